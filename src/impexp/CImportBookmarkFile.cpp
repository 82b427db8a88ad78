/*
 * Imports another bookmark database into the target folder. Run refuses the file open in the tree
 * and any path that is not a regular file, then opens the source and checks its open-password
 * switch. Rows are then relayed: CImportRelay runs the reader on the source connection while a
 * CImportRowWriter writes them on this thread. Each failure leaves its text through SetError, and
 * Run returns false.
 */
#include "impexp/CImportBookmarkFile.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CBookmarkFileReader.h"
#include "impexp/CImportRelay.h"
#include "impexp/CImportRowWriter.h"
#include "platform/CCheckedFileWriter.h"
#include "views/CTabClassView.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// True only when the query opens, yields a row and its first column reads; on false, value may be
// left as it was.
bool QueryText(CQDDBConnect& conn, const char* sql, QString& value) {
    CQDDBRecordset rs(&conn);
    return rs.Open(QString::fromLatin1(sql)) && !rs.IsEOF() && rs.GetFieldTextAt(0, value);
}
} // namespace

bool CImportBookmarkFile::IsSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // Device and inode match hard links and symbolic links alike; when either stat fails, the
    // canonical paths are compared, and a path that does not exist has none, so it never matches.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

bool CImportBookmarkFile::Run() {
    CTabClassView* tree = GetTree();
    const QString current = tree ? tree->GetCurFilePath() : QString();
    if (IsSameFile(m_strPath, current)) {
        SetError(QStringLiteral("The file %1 is the file you import into.\nChoose another bookmark file.").arg(m_strPath));
        return false;
    }
    BeginCounting();
    const QString refusal = platform::NotRegularFileRefusal(m_strPath);
    if (!refusal.isEmpty()) {
        SetError(refusal);
        return false;
    }
    CQDDBConnect source;
    if (m_strPath.isEmpty() || !QFileInfo(m_strPath).isFile() ||
        !source.OpenAccess(m_strPath, QString(), CQDDBConnect::DatabasePassword())) {
        SetError(QStringLiteral("Unable to open the file %1.").arg(m_strPath));
        return false;
    }
    QString needPwd, digest;
    const bool switchRead = QueryText(source, "select is_need_openpwd from tx_file", needPwd);
    // When the switch cannot be read, the digest is still tried: if it reads non-empty, the
    // password is asked; if not, the import goes on unasked. A switch of "N" skips the check
    // whatever the digest holds.
    if (needPwd == QLatin1String("Y") || !switchRead) {
        const bool digestRead = QueryText(source, "select open_pwd from tx_file", digest);
        if (needPwd == QLatin1String("Y") && !digestRead) {
            SetError(QStringLiteral("Unable to open the file %1.").arg(m_strPath));
            return false;
        }
        // Any answer but the right password ends the import quietly.
        if (!digest.isEmpty() && !(tree && tree->AskPassword(digest))) return false;
    }
    // The source is read on a thread of its own (the connection is the
    // task's alone), its rows written here as they come.
    CImportRowWriter sink(*this);
    bool counted = true;
    const bool read = CImportRelay::Run(sink, [&source, &counted](IImportSink& queue) {
        const long total = CBookmarkFileReader::CountRows(source);
        if (total < 0) {
            counted = false;
            return false;
        }
        queue.SetTotal((unsigned long)total);
        return CBookmarkFileReader::Read(source, queue);
    });
    // Finish is called after every relay, even one whose count failed, before any error is set.
    const bool committed = sink.Finish();
    if (!counted) {
        SetError(QStringLiteral("Unable to read the file %1.").arg(m_strPath));
        return false;
    }
    FlushProgress();
    m_nFolders = sink.FoldersAdded();
    m_nBookmarks = sink.BookmarksAdded();
    // A read failure outranks the writer's failures. An abort alone returns false with no error
    // text, so a cancelled import is not reported as an error.
    if (!read) SetError(QStringLiteral("Unable to read the file %1.").arg(m_strPath));
    else if (sink.Failures() > 0 || !committed)
        SetError(sink.FailureSummary());
    return read && committed && !IsAborted() && GetError().isEmpty();
}
