#pragma once
// "Searching...": the modal dialog a search runs in. Its first timer tick
// runs the search; the dialog closes by itself when the search ends, and
// Cancel stops the search at its next look at the stop flag.

#include "uikit/CSkinDialog.h"

class CUrlSearch;
class QLabel;
class QPushButton;

class CSearchingDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8201, IDC_ANIMATE = 1142, IDC_ITEM_TEXT = 1144 };

    explicit CSearchingDlg(QWidget* parent = nullptr);
    ~CSearchingDlg() override;

    void SetEngine(CUrlSearch* engine) { m_pEngine = engine; }
    // The name of the bookmark being tested.
    void SetItemText(const QString& text);
    QString GetItemText() const;
    bool IsSearching() const { return m_bSearching; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void timerEvent(QTimerEvent* e) override;

private:
    QWidget* m_wndAnimate;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOK;
    CUrlSearch* m_pEngine = nullptr;
    int m_nTimer = 0;
    QLabel* m_wndItemText;
    bool m_bSearching = false;
};
