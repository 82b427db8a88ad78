#pragma once
// The tip of the day: one tip of tips.txt at a time in a framed area with a
// light bulb, "Next" for the next one, and the switch that shows the dialog
// at start-up (Tip\StartUp, written by Exit only).

#include "uikit/CTxDialog.h"

#include <QFont>
#include <QRect>

#include <memory>

class QCheckBox;
class QPushButton;
class QLabel;

namespace shell {

class CTipReader;

class CTipOfDayDlg : public uikit::CTxDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 8191, IDOK_EXIT = 1, IDCANCEL_BTN = 2, IDC_TIPSTRING = 5522, IDC_STARTUP = 5523, IDC_NEXTTIP = 5524
    };
    static constexpr const char* kHeading = "Did you know...";
    static constexpr const char* kCaption = "Tip of the day";

    // path: the tips file, or empty for the program's.
    explicit CTipOfDayDlg(const QString& path = QString(), QWidget* parent = nullptr);
    ~CTipOfDayDlg() override;

    // Whether the dialog shows at start-up (Tip\StartUp is 0).
    bool WantsToShowAtStartup() const { return m_bStartup != 0; }
    QString GetTipText() const { return m_strTip; }
    bool IsTipsFileOpen() const;

    virtual void SetTipFonts(const QFont& heading, const QFont& tip);
    virtual bool GetNextTipString(QString& tip);
    virtual void SetTipText(const QString& tip);
    virtual void SetTipsFilePath(const QString& path);

    void OnNextTip();

    QRect TipRect() const { return m_rcTip; }
    QRect TipArea() const { return m_rcArea; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void closeTips();

    QFont m_fontHeading, m_fontTip;
    QString m_strHeading, m_strTip, m_strPath;
    std::unique_ptr<CTipReader> m_reader;
    QRect m_rcFrame, m_rcArea, m_rcBand, m_rcRight, m_rcTip;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnExit = nullptr;
    QCheckBox* m_chkStartup = nullptr;
    QPushButton* m_btnNext = nullptr;
    QLabel* m_tipArea = nullptr;
    int m_bStartup = 1;
};

} // namespace shell
