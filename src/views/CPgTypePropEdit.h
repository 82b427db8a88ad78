#pragma once
// The "Edit" page of the folder properties: name, parent folder (chosen in
// the folder chooser), keywords in a sorted list and a note.

#include "uikit/CKVPropteryPage.h"

class CNotifyListBox;
class QPlainTextEdit;
class QPushButton;

class CPgTypePropEdit : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8181, IDC_NAME = 1031, IDC_PARENT = 1032, IDC_CHOOSE_PARENT = 1033, IDC_SET_PWD = 1034,
        IDC_KEYWORD = 1035, IDC_NOTES = 1036, IDC_ADD = 1037, IDC_REMOVE = 1038, IDC_KEYWORDS = 1039,
        IDC_NEED_PWD = 1058
    };
    static constexpr int kKeywordLimit = 64, kNotesLimit = 255;

    CPgTypePropEdit();
    ~CPgTypePropEdit() override;

    void SetParentId(long id);
    long GetParentId() const;
    void SetKeywords(const QString& text);
    QString GetKeywords() const;

    // Adds the entered keyword, refusing one already listed (without case).
    void OnAddKeyword();
    void OnRemoveKeywords();
    // The folder chooser for the parent.
    void OnChooseParent();

    CNotifyListBox* KeywordList() const { return m_wndKeywords; }
    // The values are taken and checked once, when the dialog's OK checks them.
    bool OnKillActive() override { return true; }

    int m_bNeedPwd = 0;
    QString m_strKeyword;
    QString m_strNotes;
    QString m_strParentPath;
    QString m_strName;
    long m_lFolderId = -1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void UpdateButtons();

    CNotifyListBox* m_wndKeywords;
    QPushButton* m_btnRemove;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSetPwd;
    QPushButton* m_btnParent;
    QPlainTextEdit* m_wndNotes;
    int m_nNotesShown = 0;   // the length the note field may reach
};
