#include "views/CCurrentFileOps.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "platform/MessageSeam.h"
#include "views/CKVDBTreeView.h"

#include <algorithm>

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

bool CCurrentFileOps::reopen() {
    const QString path = m_tree.GetCurFilePath();
    if (path.isEmpty()) return false;
    return m_tree.RepointConnection(m_tree.GetCurFileIndex());
}

bool CCurrentFileOps::CloseCurFile() {
    const int index = m_tree.GetCurFileIndex();
    if (m_tree.GetFileCount() == 0 || index < 0) return false;
    if (m_tree.IsLoading()) return false;   // its folders are still coming in

    // A change that waits for another program (or commits) ends with the
    // file closed and says itself what was not written; the closing user's
    // name would only wait behind it, and say so a second time.
    const CBookmarkFile* file = m_tree.GetCurBookmarkFile();
    if (!IsCurFileReadOnly() && !(file && file->IsWriteUnderWay()))
        m_tree.UpdateFileProperty(QStringLiteral("last_modifier"), m_userName, true);

    // The current file's own node, also when the root is selected.
    HTREEITEM fileItem = m_tree.GetFileNode(index);
    m_tree.GetRecordset()->Close();
    if (CQDDBConnect* conn = m_tree.GetConnection()) conn->Close();
    m_tree.RemoveFileDesc(index);

    if (m_tree.GetFileCount() == 0) {
        m_tree.SetCurFileIndex(-1);
        return m_tree.DeleteItemAndData(fileItem);
    }

    HTREEITEM root = m_tree.GetRootItem();
    const int pos = fileItem ? root->indexOfChild(fileItem) : -1;
    int newIndex = index;
    HTREEITEM newItem = nullptr;
    if (index > 0) {
        newIndex = index - 1;
        if (pos > 0) newItem = root->child(pos - 1);
    } else if (pos >= 0 && pos + 1 < root->childCount()) {
        newItem = root->child(pos + 1);
    }
    m_tree.SetCurFileIndex(newIndex);
    if (!newItem) newItem = m_tree.GetFileNode(newIndex);
    if (newItem) m_tree.SelectItem(newItem);
    if (!m_tree.DeleteItemAndData(fileItem)) return false;
    return reopen();
}

void CCurrentFileOps::IncModifyTimes(long count) {
    DBFileDesc* desc = m_tree.GetCurFileDesc();
    if (!desc || count <= 0) return;
    // The file's counter is raised where it is, so that what another program
    // counted meanwhile stays counted. A failed write is made good by the
    // next change, which adds what this one could not.
    desc->lModifyTimes += count;
    desc->lUnwrittenTimes += count;
    CBookmarkFile* file = m_tree.GetCurBookmarkFile();
    if (!m_tree.GetConnection() || !file) return;
    const long adding = desc->lUnwrittenTimes;
    const QString sql =
        QStringLiteral("update tx_file set modify_times = coalesce(modify_times, 0) + %1").arg(adding);
    const auto counted = [this, file, adding] {
        DBFileDesc* now = m_tree.GetCurFileDesc();
        if (!now || now->pFile.get() != file) return;
        now->lUnwrittenTimes = std::max(0L, now->lUnwrittenTimes - adding);
        ReadModifyTimes();
    };
    // Part of the edit's write when one is under way; else a write of its own,
    // which waits for another program's lock like any other.
    if (file->IsWriting()) {
        if (!m_tree.GetRecordset()->Open(sql)) return;
        counted();
        // The edit's write may still fail: then the counts carried from earlier
        // changes, which did land, are owed again (the edit's own went with it).
        const QPointer<CKVDBTreeView> tree(&m_tree);
        file->WhenWriteEnds([this, tree, file, carried = adding - count](bool committed) {
            if (committed || !tree) return;
            DBFileDesc* now = m_tree.GetCurFileDesc();
            if (!now || now->pFile.get() != file) return;
            now->lUnwrittenTimes += carried;
            ReadModifyTimes();
        });
        return;
    }
    QString why;
    if (file->BeginWrite(false, &why) != CBookmarkFile::WriteBegun) return;
    if (!m_tree.GetRecordset()->Open(sql)) {
        file->RollbackWrite();
        return;
    }
    // Read inside the write: no other program has changed it since.
    counted();
    if (!file->CommitWrite(&why))
        if (DBFileDesc* now = m_tree.GetCurFileDesc(); now && now->pFile.get() == file) now->lUnwrittenTimes += adding;
}

void CCurrentFileOps::ReadModifyTimes() {
    DBFileDesc* desc = m_tree.GetCurFileDesc();
    CQDDBRecordset* rs = m_tree.GetRecordset();
    if (!desc || !m_tree.GetConnection()) return;
    long stored = 0;
    bool read = false;
    if (rs->Open(QStringLiteral("select modify_times from tx_file")) && !rs->IsEOF())
        read = rs->GetFieldLong(QStringLiteral("modify_times"), stored);
    rs->Close();
    if (read) desc->lModifyTimes = stored + desc->lUnwrittenTimes;
}

bool CCurrentFileOps::CheckModifyPassword() {
    // The file's own gate: the password as the file holds it now, asked
    // when it is not the one this window's user gave last.
    CBookmarkFile* file = m_tree.GetCurBookmarkFile();
    if (!file) return true;
    QString why;
    if (file->CheckModifyPassword(&why)) return true;
    if (!why.isEmpty())
        platform::TxMessageBox(why, QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, &m_tree);
    return false;
}

bool CCurrentFileOps::IsCurFileReadOnly() {
    DBFileDesc* desc = m_tree.GetCurFileDesc();
    if (!desc) return true;
    // The update passes look at the file's mode and identity here too: a
    // file replaced, removed or moved is noticed without a write.
    // The look answers read-only too, so a pass stats the file once for each.
    const QPointer<CBookmarkFile> file(desc->pFile.get());
    const bool readOnly = !file || file->CheckModeChange();
    desc = m_tree.GetCurFileDesc();
    if (!desc) return true;
    // The tree's one rule (asked again when the current file is no longer the
    // one looked at); the connection stays as it is.
    desc->bReadOnly = file && desc->pFile.get() == file ? readOnly : m_tree.IsFileReadOnly(m_tree.GetCurFileIndex());
    return desc->bReadOnly;
}

void CCurrentFileOps::SetFileReadOnly(bool readOnly) {
    DBFileDesc* desc = m_tree.GetCurFileDesc();
    if (!desc || m_tree.IsLoading()) return;
    // The connection is all that is left of a file another program removed
    // or moved: it stays open, and the name now at the path is not touched.
    if (desc->pFile && desc->pFile->GetFileFate() != CBookmarkFile::FileSame) return;
    m_tree.GetRecordset()->Close();
    if (CQDDBConnect* conn = m_tree.GetConnection()) conn->Close();
    QFile::Permissions perms = QFile::permissions(desc->strPath);
    if (readOnly)
        perms &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser);
    else
        perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (QFileInfo::exists(desc->strPath) && QFile::setPermissions(desc->strPath, perms))
        desc->bReadOnly = readOnly;
    else
        platform::TxMessageBox(QStringLiteral("Unable to write read-only file property!"), QStringLiteral("error"),
                               platform::MB_OK | platform::MB_ICONERROR);
    // The connection opens afresh, so it writes only where the file allows.
    reopen();
}

void CCurrentFileOps::UpdateLabelEditing() {
    HTREEITEM item = m_tree.currentItem();
    if (!m_tree.IsFileItem(item) && !m_tree.IsFolderItem(item)) return;
    if (IsCurFileReadOnly())
        m_tree.ModifyTreeStyle(CKVDBTreeView::TVS_EDITLABELS, 0);
    else
        m_tree.ModifyTreeStyle(0, CKVDBTreeView::TVS_EDITLABELS);
}

bool CCurrentFileOps::SendFile() {
    const QString path = m_tree.GetCurFilePath();
    if (path.isEmpty() || m_tree.IsLoading()) return false;
    if (!m_sendMail) {
        platform::TxMessageBox(QStringLiteral("Unable to load mail system support."), QStringLiteral("Tavlex"),
                               platform::MB_OK | platform::MB_ICONERROR);
        return true;
    }
    RemoveOldSendCopies();
    // The mail takes a copy of one committed state of the file, made while
    // the checks' writes wait; the mail program reads it when it likes, so
    // it stays in a folder of its own (only the user may enter it) until
    // RemoveOldSendCopies takes it.
    QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kSendFolderPrefix) + QStringLiteral("XXXXXX"));
    const QString copy = dir.filePath(QFileInfo(path).fileName());
    QString error;
    bool copied = dir.isValid() && m_tree.CopyCurFileTo(copy, &error);
    if (!dir.isValid()) error = dir.errorString();
    if (copied) {
        // The copy holds the logins too: readable by the user alone.
        const QByteArray name = QFile::encodeName(copy);
        struct stat st {};
        const mode_t mode = ::stat(name.constData(), &st) == 0 ? ((st.st_mode & 0600) | 0400) : 0600;
        copied = ::chmod(name.constData(), mode) == 0;
        if (!copied) error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!copied) {
        if (!error.isEmpty())
            platform::TxMessageBox(QStringLiteral("Tavlex could not make a copy of the file to send:\n%1.").arg(error),
                                   QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONERROR);
        return false;   // the folder goes with what it holds
    }
    // A mail window that did not open needs no copy.
    if (m_sendMail(copy)) dir.setAutoRemove(false);
    return true;
}

int CCurrentFileOps::RemoveOldSendCopies(qint64 olderThanSecs) {
    const QString temp = QDir::tempPath();
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    const QStringList names = QDir(temp).entryList({QLatin1String(kSendFolderPrefix) + QLatin1Char('*')},
                                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : names) {
        const QString folder = temp + QLatin1Char('/') + entry;
        // Only this user's own folders, never through a link.
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (qint64(now) - qint64(st.st_mtime) <= olderThanSecs) continue;
        if (QDir(folder).removeRecursively()) ++removed;
    }
    return removed;
}
