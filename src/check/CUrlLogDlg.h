#pragma once
// "Logs": a read-only text (a bookmark's last error, the check log) that can
// be saved to a text file.

#include "uikit/CSkinDialog.h"

class QPlainTextEdit;
class QPushButton;

class CUrlLogDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 154, IDC_LOG_EDIT = 1027, IDC_CLEAR = 1090, IDC_SAVE_AS = 1091 };

    explicit CUrlLogDlg(QWidget* parent = nullptr);

    // Set before the dialog is shown.
    QString m_strLogText;

    void OnSaveAs();
    void OnClear();
    QPlainTextEdit* LogEdit() const { return m_edit; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_btnSaveAs = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnOk = nullptr;
};
