#pragma once
// The "Summary" page of the file properties: title, topic, class, note and
// the keyword list with its add and remove buttons.

#include "uikit/CKVPropteryPage.h"

class CNotifyListBox;
class QLineEdit;
class QPushButton;

class CPgFilePropSummary : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 150, IDC_TITLE = 1012, IDC_TOPIC = 1013, IDC_CLASS = 1014, IDC_KEYWORD = 1015, IDC_NOTE = 1016,
        IDC_KEYWORDS = 1017, IDC_ADD = 1018, IDC_REMOVE = 1019
    };

    CPgFilePropSummary();

    // The keyword list joined with ",", and filled from such a text.
    QString GetKeywords() const;
    void SetKeywords(const QString& text);

    void OnAdd();
    void OnRemove();

    QString m_strTitle;
    QString m_strTopic;
    QString m_strClass;
    QString m_strNote;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void OnListNotify(int ctrlId, int code);

    QLineEdit* m_editKeyword;
    QPushButton* m_btnAdd;
    QPushButton* m_btnRemove;
    CNotifyListBox* m_listKeywords;
};
