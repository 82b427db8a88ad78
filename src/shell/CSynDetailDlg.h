#pragma once
// The synchronisation details dialog: where a browser's collection lives,
// which folder it keeps in step with, and whether to import and export. Its
// two setting buttons open the import and export setting dialogs; nothing
// is read or written.

#include "uikit/CSkinDialog.h"

class QPushButton;

class CSynDetailDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 8195, IDC_FOLDER = 1028, IDC_DO_IMPORT = 1042, IDC_BROWSER = 1043, IDC_DO_EXPORT = 1044,
        IDC_BROWSE_DIR = 1061, IDC_BROWSE_FOLDER = 1062, IDC_IMPORT_SETTING = 1063, IDC_DIRECTORY = 1112,
        IDC_EXPORT_SETTING = 1114
    };

    explicit CSynDetailDlg(QWidget* parent = nullptr);
    ~CSynDetailDlg() override;

    void OnImportSetting();
    void OnExportSetting();

protected:
    int OnCreate(int cx, int cy) override;

private:
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
};
