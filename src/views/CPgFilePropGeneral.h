#pragma once
// The "General" page of the file properties: the file's name, place, size,
// times and its read-only, encrypted and compressed switches.

#include "uikit/CKVPropteryPage.h"

class CPgFilePropGeneral : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 149, IDC_NAME = 1005, IDC_SIZE = 1007, IDC_CREATED = 1008, IDC_WRITTEN = 1009, IDC_ACCESSED = 1010,
        IDC_READONLY = 1011, IDC_ENCRYPTED = 1012, IDC_COMPRESSED = 1013, IDC_PATH = 1094
    };

    CPgFilePropGeneral();

    QString m_strFileName;
    QString m_strFullPath;
    QString m_strSize;
    QString m_strCreationTime;
    QString m_strLastWriteTime;
    QString m_strLastAccessTime;
    int m_bReadOnly = 0;
    int m_bEncrypted = 0;
    int m_bCompressed = 0;

protected:
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};
