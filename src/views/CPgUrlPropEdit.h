#pragma once
// The "Edit" page of the bookmark properties: name, address, folder, level
// as stars, note, keywords in a sorted list and the two update switches.

#include "uikit/CKVPropteryPage.h"

class CNotifyListBox;
class QPushButton;
class QSpinBox;

class CPgUrlPropEdit : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8184, IDC_NAME = 1070, IDC_ADDRESS = 1032, IDC_FOLDER = 1034, IDC_CHOOSE_FOLDER = 1071,
        IDC_LEVEL_SPIN = 1027, IDC_LEVEL = 1028, IDC_NOTES = 1037, IDC_KEYWORD = 1082, IDC_ADD = 1038,
        IDC_KEYWORDS = 1083, IDC_REMOVE = 1040, IDC_UPDATE_TITLE = 1042, IDC_UPDATE_ADDRESS = 1043
    };

    CPgUrlPropEdit();
    ~CPgUrlPropEdit() override;

    // 0 to 5 (values outside are brought inside), shown as that many stars.
    void SetLevel(long level);
    long GetLevel() const { return m_nLevel; }
    void SetFolderId(long id);
    long GetFolderId() const;
    void SetKeywords(const QString& text);
    QString GetKeywords() const;

    void OnAddKeyword();
    void OnRemoveKeywords();
    void OnChooseFolder();
    // A step of the level spin: the values typed elsewhere are kept.
    void OnLevelChanged(int level);

    CNotifyListBox* KeywordList() const { return m_wndKeywords; }
    QSpinBox* LevelSpin() const { return m_wndSpin; }

    int m_bUpdateTitle = 0;
    int m_bUpdateAddress = 0;
    QString m_strFolderPath;
    QString m_strAddress;
    QString m_strName;
    QString m_strNotes;
    QString m_strLevel;
    QString m_strKeyword;
    long m_nLevel = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void UpdateButtons();

    CNotifyListBox* m_wndKeywords;
    QPushButton* m_btnRemove;
    QPushButton* m_btnAdd;
    QPushButton* m_btnFolder;
    QSpinBox* m_wndSpin;
};
