#pragma once
// The facts of a bookmark file on disk as the file properties show them;
// times in local time, "%Y-%m-%d %H:%M:%S".

#include <QString>

struct FileStatusRecord {
    QString strLastAccessTime;
    QString strCreationTime;
    QString strFileName;
    QString strLastWriteTime;
    QString strFullPath;
    QString strSize;
    bool bReadOnly = false;

    // "212 KB  (217,088 Bytes)" for 217,088 bytes.
    static QString FormatSize(quint64 bytes);
};
