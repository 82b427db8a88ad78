#include "util/CFileDeleter.h"

#include <QFile>
#include <QFileInfo>

bool CFileDeleter::OnFile(const QString& folderPath, const QString& fileName) {
    CDirWalker::OnFile(folderPath, fileName);
    const QString path = folderPath + fileName;
    // Only plain files: a link is removed itself, never what it points at.
    const QFileInfo info(path);
    if ((info.isFile() || info.isSymLink()) && QFile::remove(path)) {
        ++m_deleted;
        return true;
    }
    ++m_failed;
    return false;
}
