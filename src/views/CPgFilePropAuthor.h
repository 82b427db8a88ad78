/*
 * Declares the Author page of the file properties, its dialog and control ids, and the four
 * strings DoDataExchange moves to and from its edits.
 */
#pragma once
// The "Author" page of the file properties.

#include "uikit/CKVPropteryPage.h"

class CPgFilePropAuthor : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int { IDD = 152, IDC_ADDRESS = 1014, IDC_NOTE = 1015, IDC_AUTHOR = 1022, IDC_COMPANY = 1023 };

    CPgFilePropAuthor();

    QString m_strName;
    QString m_strCompany;
    QString m_strAddress;
    QString m_strNote;

protected:
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};
