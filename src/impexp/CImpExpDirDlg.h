#pragma once
// The file-or-directory chooser of every import and export command: an
// edit box for the path, a browse button (a folder picker in directory mode,
// an open or save file dialog with the command's pattern in file mode) and,
// for the favorites import, "&Include subdirectory". The caller sets the
// title and the switches, runs it, and reads the path after OK.

#include "uikit/CSkinDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CImpExpDirDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8198 };
    enum : int {
        IDC_INCLUDE_SUBDIR = 1042, IDC_DIR_LABEL = 1121, IDC_BROWSE = 1122, IDC_PATH = 1123, IDC_SETTINGS = 1124,
        IDC_SETTINGS_LABEL = 1125
    };

    explicit CImpExpDirDlg(QWidget* parent = nullptr);

    void ShowSubdirOption(bool show) { m_bShowSubdir = show; }
    void SetFilePattern(const QString& pattern) { m_strFilePattern = pattern; }
    // The filter of the file dialogs: the pattern as label and mask.
    QString FileFilter() const;

    // In declaration order.
    int m_bIncludeSubdir = 0;
    QString m_strPath;
    bool m_bExportMode = true;   // true: the destination of an export; false: the source of an import
    bool m_bDirMode = true;      // true: a directory; false: a file
    bool m_bImportOnlyNew = false, m_bImportIgnoreDup = false, m_bImportIgnoreAcross = false;
    long m_lExportSettings[4] = {0, 0, 0, 0};
    bool m_bShowSubdir = false;
    QString m_strFilePattern = QStringLiteral("*.*");

    void OnBrowse();

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    QLabel* m_dirLabel;
    QLineEdit* m_pathEdit;
    QPushButton* m_btnBrowse;
    QCheckBox* m_checkSubdir;
    QLabel* m_settingsLabel;
    QPushButton* m_btnSettings;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
