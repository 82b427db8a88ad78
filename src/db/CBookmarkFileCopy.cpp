#include "db/CBookmarkFileCopy.h"

#include "db/CQDDBConnect.h"
#include "platform/CWorkRunner.h"
#include "platform/TimeBudgets.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A busy step is tried again for about this long before the copy gives up.
constexpr int kBusyRetryMs = 5000;

// The file a chain of links ends at (path itself when it is no link); empty
// for links that go round in a circle.
QString FileTheLinksName(const QString& path) {
    QString at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink()) return at;
        at = info.symLinkTarget();
        if (at.isEmpty()) return QString();
    }
    return QString();
}

void RemoveScratch(const QString& path) {
    if (path.isEmpty()) return;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}
} // namespace

CBookmarkFileCopy::CBookmarkFileCopy() = default;

CBookmarkFileCopy::~CBookmarkFileCopy() { Abort(); }

bool CBookmarkFileCopy::fail(const QString& text) {
    if (m_strError.isEmpty()) m_strError = text;
    m_bFailed = true;
    closeAll();
    RemoveScratch(m_strScratch);
    m_strScratch.clear();
    return false;
}

void CBookmarkFileCopy::closeAll() {
    if (m_pBackup) sqlite3_backup_finish(m_pBackup);
    m_pBackup = nullptr;
    if (m_pScratch) sqlite3_close_v2(m_pScratch);
    m_pScratch = nullptr;
    releaseSource();
}

void CBookmarkFileCopy::releaseSource() {
    if (m_pSource) {
        m_pSource->Execute(QStringLiteral("rollback"));   // ends the read transaction
        if (!m_bBorrowed) {
            m_pSource->Close();
            delete m_pSource;
        }
    }
    m_pSource = nullptr;
    m_bBorrowed = false;
}

void CBookmarkFileCopy::Abort() {
    closeAll();
    RemoveScratch(m_strScratch);
    m_strScratch.clear();
}

bool CBookmarkFileCopy::Begin(const QString& source, const QString& target, CQDDBConnect* open) {
    Abort();
    m_strError.clear();
    m_bFailed = m_bCopied = false;
    m_nDone = m_nTotal = 0;
    m_strSourcePath = source;
    // A link stays a link: the copy replaces the file it names.
    m_strTarget = FileTheLinksName(target);
    if (m_strTarget.isEmpty()) return fail(QStringLiteral("the links to the target go round in a circle"));
    const QFileInfo from(source), to(m_strTarget);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return fail(QStringLiteral("the file cannot be copied onto itself"));
    if (open && open->IsOpen() && !open->IsInTrans()) {
        m_pSource = open;
        m_bBorrowed = true;
    } else if (open) {
        return fail(QStringLiteral("the file is being written"));
    } else {
        m_pSource = new CQDDBConnect;
    }
    if (!m_bBorrowed && !m_pSource->OpenAccess(source, QString(), CQDDBConnect::DatabasePassword())) {
        const QString detail = m_pSource->GetLastErrorDetail();
        return fail(QStringLiteral("the file could not be read (%1)")
                        .arg(detail.isEmpty() ? m_pSource->GetLastError().trimmed() : detail));
    }
    // One read transaction from the first page to the last: what is copied
    // is one committed state, whatever other connections write meanwhile.
    if (!m_pSource->Execute(QStringLiteral("begin")) ||
        !m_pSource->Execute(QStringLiteral("select count(*) from tx_file")))
        return fail(QStringLiteral("the file could not be read (%1)").arg(m_pSource->GetLastErrorDetail()));

    // A name of its own beside the target: a file of the user's is never taken for it.
    QString scratch = m_strTarget + QStringLiteral(".tavlex-copy");
    for (int n = 1; QFileInfo::exists(scratch) || QFileInfo(scratch).isSymLink(); ++n)
        scratch = m_strTarget + QStringLiteral(".tavlex-copy%1").arg(n);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(scratch).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK || !CQDDBConnect::HardenConnection(db)) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (db) sqlite3_close(db);
        RemoveScratch(scratch);
        return fail(QStringLiteral("the copy could not be written (%1)").arg(why));
    }
    m_pScratch = db;
    m_strScratch = scratch;
    // The scratch file is removed whenever the copy does not end well, so
    // its commits need no undo file and no syncs of their own: the one sync
    // that matters, of the finished copy, runs beside the window before the
    // copy takes the target's name.
    sqlite3_exec(m_pScratch, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_exec(m_pScratch, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    // The copy has the file's mode from the start: a file only its owner
    // may read is never readable by others while it is copied. A source no
    // longer at its path is copied for its owner alone.
    QFile::setPermissions(m_strScratch, sourcePermissions());
    m_pBackup = sqlite3_backup_init(m_pScratch, "main", m_pSource->GetConnection(), "main");
    if (!m_pBackup)
        return fail(QStringLiteral("the copy could not be written (%1)").arg(QString::fromUtf8(sqlite3_errmsg(m_pScratch))));
    return true;
}

QFile::Permissions CBookmarkFileCopy::sourcePermissions() {
    m_sourcePermissions = QFileInfo::exists(m_strSourcePath) ? QFile::permissions(m_strSourcePath)
                                                             : QFile::ReadOwner | QFile::WriteOwner;
    return m_sourcePermissions;
}

bool CBookmarkFileCopy::Step(int pages) {
    if (!m_pBackup || m_bFailed || m_bCopied) return false;
    for (int waited = 0;; waited += TimeBudget::kBusyPauseMs) {
        const int rc = sqlite3_backup_step(m_pBackup, pages > 0 ? pages : kPagesPerStep);
        m_nTotal = sqlite3_backup_pagecount(m_pBackup);
        m_nDone = m_nTotal - sqlite3_backup_remaining(m_pBackup);
        if (rc == SQLITE_OK) return true;
        if (rc == SQLITE_DONE) {
            m_bCopied = true;
            return false;
        }
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kBusyRetryMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
            continue;
        }
        fail(QStringLiteral("the copy could not be written (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        return false;
    }
}

bool CBookmarkFileCopy::Finish() {
    while (Step()) {
    }
    if (m_bFailed) return false;
    if (!m_bCopied) return fail(QStringLiteral("the copy was not made"));
    const int rc = sqlite3_backup_finish(m_pBackup);
    m_pBackup = nullptr;
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("the copy could not be written (%1)").arg(QString::fromUtf8(sqlite3_errmsg(m_pScratch))));
    // The copy holds what it read: the source is let go before the check.
    releaseSource();
    // The rest touches only the copy: it runs beside the calling thread,
    // which turns (m_idle) until it is done.
    bool ok = false;
    RunBeside([this, &ok] { ok = finishCopy(); }, m_idle);
    return ok;
}

bool CBookmarkFileCopy::finishCopy() {
    if (m_bClearMarks &&
        sqlite3_exec(m_pScratch, "update tx_url set url_ischecking = 'N' where url_ischecking = 'Y'", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return fail(QStringLiteral("the copy could not be written (%1)").arg(QString::fromUtf8(sqlite3_errmsg(m_pScratch))));
    // The engine's own check of every page, before the copy replaces anything.
    sqlite3_stmt* st = nullptr;
    QString verdict;
    int crc = sqlite3_prepare_v2(m_pScratch, "PRAGMA integrity_check", -1, &st, nullptr);
    if (crc == SQLITE_OK && (crc = sqlite3_step(st)) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        verdict = QString::fromUtf8(sqlite3_errmsg(m_pScratch));
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok")) return fail(QStringLiteral("the copy is damaged (%1)").arg(verdict));
    if (sqlite3_close(m_pScratch) != SQLITE_OK) {
        m_pScratch = nullptr;   // closed by the engine once it can
        return fail(QStringLiteral("the copy could not be closed"));
    }
    m_pScratch = nullptr;
    // The copy's one sync (it was written without any of its own).
    const QByteArray name = QFile::encodeName(m_strScratch);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced)
        return fail(QStringLiteral("the copy could not be written (%1)").arg(QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR))));

    // The copy keeps the file's permissions, as a file copy would.
    QFile::setPermissions(m_strScratch, m_sourcePermissions);
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(m_strScratch).constData(), QFile::encodeName(m_strTarget).constData()) != 0)
        return fail(QStringLiteral("the copy could not be put in place (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)).toLower()));
    m_strScratch.clear();
    return true;
}

bool CopyBookmarkFile(const QString& source, const QString& target, QString* error) {
    CBookmarkFileCopy copy;
    const bool ok = copy.Begin(source, target) && copy.Finish();
    if (!ok && error) *error = copy.GetError();
    return ok;
}
