#pragma once
// The "Statics" page of the file properties: the last modifier, the number
// of changes and the five counts of the file.

#include "uikit/CKVPropteryPage.h"

class CFlatListCtrl;

class CPgFilePropStatics : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int { IDD = 151, IDC_MODIFIER = 1019, IDC_MODIFY_TIMES = 1020, IDC_COUNTS = 1093 };

    CPgFilePropStatics();

    QString m_strLastModifier;
    QString m_strModifyTimes;
    // Folders, bookmarks, valid, updated and duplicated bookmarks.
    long m_lCounts[5] = {0, 0, 0, 0, 0};

    CFlatListCtrl* CountList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void FillCounts();
    // Item a third of the list and Value the rest, each at least as wide as its texts.
    void SizeColumns();
    CFlatListCtrl* m_list;
};
