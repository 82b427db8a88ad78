#include "impexp/CCompressFileTask.h"

#include "platform/CWorkRunner.h"

#include "db/CBookmarkFile.h"

#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CImpExpProgressDlg.h"
#include "util/PathUtil.h"
#include "check/CScheduleThread.h"
#include "views/CTabClassView.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

struct Column {
    QString name, type;
    bool operator==(const Column& o) const {
        return name.compare(o.name, Qt::CaseInsensitive) == 0 && type.compare(o.type, Qt::CaseInsensitive) == 0;
    }
};

std::vector<Column> TableColumns(sqlite3* db, const char* schema, const char* table) {
    std::vector<Column> columns;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("PRAGMA ") + schema + ".table_info(" + table + ")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return columns;
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
    sqlite3_finalize(st);
    return columns;
}

// The indexes of a table: (name, the statement that made it).
std::vector<std::pair<QByteArray, QByteArray>> TableIndexes(sqlite3* db, const char* schema, const char* table) {
    std::vector<std::pair<QByteArray, QByteArray>> indexes;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("select name, sql from ") + schema +
                           ".sqlite_master where type = 'index' and tbl_name = ?1 and sql is not null";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return indexes;
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return indexes;
}

bool QueryInt(sqlite3* db, const QByteArray& sql, long long& value) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    const bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok) value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

// The copy of one table, as statements run in order inside the copy's transaction.
struct TablePlan {
    std::vector<QByteArray> before, copy, after;
};

// A table's rows from tx_src into main. With the same columns the engine
// copies whole records (as its own VACUUM does) when the indexes of main are
// also in the source; an index the source lacks is dropped for the copy and
// made afresh after it. Otherwise the columns both have, by name.
TablePlan PlanTable(sqlite3* db, const char* table, const char* key, bool firstRowOnly) {
    TablePlan plan;
    const std::vector<Column> target = TableColumns(db, "main", table);
    const std::vector<Column> source = TableColumns(db, "tx_src", table);
    QStringList common;
    for (const Column& c : target)
        if (std::any_of(source.begin(), source.end(),
                        [&](const Column& s) { return s.name.compare(c.name, Qt::CaseInsensitive) == 0; }))
            common << c.name;
    plan.before.push_back(QByteArray("delete from main.") + table);
    if (!common.contains(QString::fromLatin1(key), Qt::CaseInsensitive)) return plan;   // no such table: nothing to copy
    if (firstRowOnly) {
        // The file's one row is always row 1.
        QStringList values = common;
        for (QString& v : values)
            if (v.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) v = QStringLiteral("1");
        plan.copy.push_back(QStringLiteral("insert into main.%1 (%2) select %3 from tx_src.%1 order by %4 limit 1")
                                .arg(QLatin1String(table), common.join(QStringLiteral(", ")),
                                     values.join(QStringLiteral(", ")), QLatin1String(key))
                                .toUtf8());
        return plan;
    }
    if (target == source) {
        const auto theirs = TableIndexes(db, "tx_src", table);
        for (const auto& [name, sql] : TableIndexes(db, "main", table)) {
            const bool shared = std::any_of(theirs.begin(), theirs.end(), [&](const auto& t) {
                return t.first.compare(name, Qt::CaseInsensitive) == 0 && t.second == sql;
            });
            if (shared) continue;
            plan.before.push_back("drop index main." + name);
            plan.after.push_back(sql);
        }
        plan.copy.push_back(QByteArray("insert into main.") + table + " select * from tx_src." + table);
    } else {
        const QByteArray list = common.join(QStringLiteral(", ")).toUtf8();
        plan.copy.push_back(QByteArray("insert into main.") + table + " (" + list + ") select " + list +
                            " from tx_src." + table + " order by " + key);
    }
    return plan;
}

// What a long statement on the other thread shows the window's thread.
struct AsideState {
    sqlite3* db = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<long long> pagesRead{0};   // pages the connection has read from its files
};

// Called by the engine every so many steps of a statement, on its own thread.
int OnEngineProgress(void* state) {
    auto* s = static_cast<AsideState*>(state);
    int now = 0, highest = 0;
    if (sqlite3_db_status(s->db, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 0) == SQLITE_OK) s->pagesRead = now;
    return s->stop ? 1 : 0;
}

// The scratch file goes, and with it whatever the engine left beside it.
void RemoveCompressScratch(const QString& temp) {
    for (const QString& name : {temp, temp + QStringLiteral("-journal")}) {
        struct stat st {};
        const QByteArray file = QFile::encodeName(name);
        if (::lstat(file.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(file.constData());
    }
}

// Gives the scratch file the original's permissions and modification time,
// through a handle of the file that was made (never through a link).
bool StampCompressScratch(const QString& temp, const CDBTemplate::FileIdentity& made, const struct stat& original) {
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && CDBTemplate::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)} == made;
    if (ok) {
        ::fchmod(fd, original.st_mode & 0777);
        const timespec times[2] = {{0, UTIME_OMIT}, original.st_mtim};
        ::futimens(fd, times);
    }
    ::close(fd);
    return ok;
}

// The header's change counter: it moves with every write any connection commits.
QByteArray ChangeCounter(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24)) return {};
    return f.read(4);
}

} // namespace

QString CCompressFileTask::RealPathFor(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

QString CCompressFileTask::TempPathFor(const QString& path) {
    return GetPathFolder(RealPathFor(path)) + QString::fromLatin1(kTempName);
}

bool CCompressFileTask::fail(const QString& text) {
    if (!IsAborted()) SetError(text);
    return false;
}

bool CCompressFileTask::RunCompress() {
    BeginCounting();
    CTabClassView* tree = GetTree();
    CQDDBConnect* conn = tree ? tree->GetConnection() : nullptr;
    if (!conn) return fail(QStringLiteral("No bookmark file is open."));
    CQDDBRecordset rs(conn);
    long folders = 0, urls = 0;
    if (!rs.Open(QStringLiteral("select count(*) as TCount from tx_type")) ||
        !rs.GetFieldLong(QStringLiteral("TCount"), folders) ||
        !rs.Open(QStringLiteral("select count(*) as UCount from tx_url")) ||
        !rs.GetFieldLong(QStringLiteral("UCount"), urls))
        return fail(conn->GetLastError());
    rs.Close();
    Step();
    m_nFolders = folders;
    m_nTotal = folders + urls;
    SetTotal((unsigned long)m_nTotal);
    return CompactFile();
}

bool CCompressFileTask::CompactFile() {
    Step();
    CTabClassView* tree = GetTree();
    const QString path = tree ? tree->GetCurFilePath() : QString();
    CQDDBConnect* conn = tree ? tree->GetConnection() : nullptr;
    if (path.isEmpty() || !conn) return fail(QStringLiteral("No bookmark file is open."));
    m_strFolder = GetPathFolder(path);
    m_strFileName = QFileInfo(path).fileName().left(128);
    const QString temp = TempPathFor(path);

    // No other writer may change the file between the copy and the rename:
    // the checks' writes wait, and the copy reads through a connection of its
    // own that holds the file's write lock, so it reads one consistent state.
    // The file's hold pauses the checks (counted, released however this ends);
    // its wait lets the window's events in.
    QString why;
    // Compress rewrites the file: it asks the file's rules as every write does.
    CBookmarkFile* file = tree->GetCurBookmarkFile();
    if (!file) return fail(QStringLiteral("No bookmark file is open."));
    if (file->CheckWriteRules(false, &why) != CBookmarkFile::WriteBegun) return fail(why);
    CBookmarkFile::HoldGuard hold(file, &why);
    if (!hold)
        return fail(QStringLiteral("Checks are writing to the file %1. Try again when they have ended.").arg(path));
    return compactLocked(tree, path, temp);
}

bool CCompressFileTask::compactLocked(CTabClassView* tree, const QString& path, const QString& temp) {
    const QString real = RealPathFor(path);
    CQDDBConnect source;
    if (!source.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return fail(source.GetLastError());
    // Another program's lock is waited for in turns, the progress answering and Cancel live.
    QString busyWhy;
    const auto runner = [this](const QString&, const std::function<bool()>& step) {
        while (Breathe() && step()) {
        }
        return !IsAborted();
    };
    if (CBookmarkFile::WaitForWriteLock(source, runner, path, &busyWhy) != CBookmarkFile::WriteBegun)
        return fail(QStringLiteral("The file %1 is in use: %2").arg(path, busyWhy));
    // The scratch name sits in the file's folder, where others may write too:
    // it is made anew, and what is renamed over the file is checked to be it.
    // A journal left under the engine's name beside it would be read into the new file.
    RemoveCompressScratch(temp);
    CDBTemplate::FileIdentity made;
    QString whyNot;
    if (CDBTemplate::WriteFresh(temp, &whyNot, &made) != CDBTemplate::Ok)
        return fail(QStringLiteral("Unable to create the file %1: %2.").arg(temp, whyNot));
    const auto stillOurs = [&] {
        CDBTemplate::FileIdentity now;
        return CDBTemplate::IdentityOf(temp, now) && now == made;
    };
    const QString replacedText =
        QStringLiteral("The file %1 was replaced by another program while it was written; the file %2 was left as "
                       "it was.")
            .arg(temp, path);
    bool copied = false;
    {
        CQDDBConnect target;
        if (!target.OpenAccess(temp, QString(), CQDDBConnect::DatabasePassword())) {
            RemoveCompressScratch(temp);
            return fail(target.GetLastError());
        }
        if (!stillOurs()) {
            target.Close();
            RemoveCompressScratch(temp);
            return fail(replacedText);
        }
        // The copy's undo stays in memory: no second name beside the file,
        // none left behind when a write fails (a full disk).
        sqlite3_exec(target.GetConnection(), "PRAGMA main.journal_mode = MEMORY", nullptr, nullptr, nullptr);
        copied = CopyRows(source, target);
        target.Close();
    }
    if (!copied || IsAborted()) {
        RemoveCompressScratch(temp);
        return false;   // the error is set, or the user cancelled
    }
    // Every row is in the checked copy; from here on the file is replaced and Cancel has nothing to stop.
    if (m_nTotal > 0) {
        m_nItemCounter = m_nTotal - 1;
        ItemDone(m_strFolder, m_strFileName, rowNameAt(source.GetConnection(), m_nTotal - 1));
        FlushProgress();
    }
    if (m_pProgressDlg) m_pProgressDlg->EnableCancel(false);

    // The copy is complete: it takes the original's times and permissions
    // and replaces it in one rename, so there is never a moment without the file.
    struct stat st {};
    const bool known = ::stat(QFile::encodeName(real).constData(), &st) == 0;
    const QDateTime modified = QFileInfo(real).lastModified();
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    const bool linked = known && st.st_nlink > 1;
    bool replaced = false;
    QString why;
    if (!known || !stillOurs()) {
        why = known ? replacedText : QStringLiteral("Unable to read the status of the file %1.").arg(path);
        RemoveCompressScratch(temp);
    } else if (linked) {
        // A rename would give only this name the new file.
        replaced = replaceInPlace(source, temp, real);
        if (replaced) {
            QFile file(real);
            if (file.open(QIODevice::ReadWrite)) file.setFileTime(modified, QFileDevice::FileModificationTime);
        }
        why = GetError();
        RemoveCompressScratch(temp);
    } else {
        // The copy takes the original's times and permissions; only the file
        // made here is renamed over the original.
        replaced = StampCompressScratch(temp, made, st) && stillOurs() &&
                   std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(real).constData()) == 0;
        if (!replaced) {
            if (!stillOurs()) why = replacedText;
            RemoveCompressScratch(temp);
        }
    }
    // Closing the last handle of a replaced file frees its space, which can
    // take a while for a large file: on the other thread too.
    runAside(nullptr, [&] {
        source.Execute(QStringLiteral("rollback"));
        return source.Close();
    });
    // Every connection of the file is opened afresh on the new file: the
    // tree's here, the checks' when their writer next needs the file.
    const bool reopened = tree->ConnectDBFile(tree->GetCurFileIndex());
    // The file at the path is this program's own copy: no other program replaced it.
    if (CBookmarkFile* file = tree->GetCurBookmarkFile()) file->NoteReopened();
    Step();
    if (!replaced)
        return fail(why.isEmpty() ? QStringLiteral("Unable to replace the file %1 with its compressed copy.").arg(path)
                                  : why);
    if (!reopened) return fail(QStringLiteral("Unable to open the file %1.").arg(path));
    return true;
}

bool CCompressFileTask::replaceInPlace(CQDDBConnect& source, const QString& temp, const QString& real) {
    // Taken while the lock still keeps every other writer out.
    const QByteArray counter = ChangeCounter(real);
    source.Execute(QStringLiteral("rollback"));   // the backup takes the lock afresh
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        !CQDDBConnect::HardenConnection(copy)) {
        sqlite3_close(copy);
        return fail(QStringLiteral("Unable to open the file %1.").arg(temp));
    }
    sqlite3* db = source.GetConnection();
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", copy, "main");
    bool ok = false;
    QString why;
    if (!backup) {
        why = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        // No pages yet: the file is locked, and nothing may have been written since the copy was read.
        int rc = sqlite3_backup_step(backup, 0);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            why = QString::fromUtf8(sqlite3_errstr(rc));
        } else if (counter.size() != 4 || ChangeCounter(real) != counter) {
            why = QStringLiteral("The file %1 was changed by another program while it was compressed; it was left "
                                 "as it was.")
                      .arg(real);
        } else {
            ok = runAside(db, [&] {
                rc = sqlite3_backup_step(backup, -1);
                return rc == SQLITE_DONE;
            });
            if (!ok) why = QString::fromUtf8(sqlite3_errstr(rc));
        }
        // Ends the backup; when it did not finish, the file is rolled back as it was.
        if (sqlite3_backup_finish(backup) != SQLITE_OK && ok) {
            ok = false;
            why = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_close(copy);
    if (!ok) return fail(why.isEmpty() ? QStringLiteral("Unable to write the compressed copy into %1.").arg(real)
                                       : why);
    return true;
}

bool CCompressFileTask::runAside(sqlite3* db, const std::function<bool()>& work,
                                 const std::function<void(long long)>& waiting) {
    AsideState state;
    state.db = db;
    int now = 0, highest = 0;
    if (db) {
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 0);
        sqlite3_progress_handler(db, 1000, OnEngineProgress, &state);
    }
    const long long readBefore = now;
    state.pagesRead = now;
    bool ok = false;
    RunAside([&] { ok = work(); },
             [&] {
                 if (IsAborted() && !state.stop) {
                     state.stop = true;
                     if (db) sqlite3_interrupt(db);
                 }
                 if (waiting) waiting(state.pagesRead - readBefore);
             });
    if (db) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return ok;
}

QString CCompressFileTask::rowNameAt(sqlite3* db, long index) const {
    // The engine copies each table in key order, so the row at a place lies
    // about as far along the keys: found through the key's index, in one step.
    const bool folder = index < m_nFolders;
    const long place = folder ? index : index - m_nFolders;
    const long count = folder ? m_nFolders : m_nTotal - m_nFolders;
    const char* table = folder ? "tx_type" : "tx_url";
    const char* key = folder ? "type_id" : "url_id";
    const char* name = folder ? "type_name" : "url_name";
    long long low = 0, high = 0;
    if (!db || count <= 0 || !QueryInt(db, QByteArray("select min(") + key + ") from " + table, low) ||
        !QueryInt(db, QByteArray("select max(") + key + ") from " + table, high))
        return QString();
    const long long at = low + (count > 1 ? (long double)(high - low) * place / (count - 1) : 0);
    sqlite3_stmt* st = nullptr;
    QString text;
    const QByteArray sql = QByteArray("select ") + name + " from " + table + " where " + key + " >= ?1 order by " + key +
                           " limit 1";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_int64(st, 1, at) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        // The label shows a name's start: a name may be megabytes long.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int size = sqlite3_column_bytes(st, 0);
        int take = std::min(size, 8192);
        while (take > 0 && take < size && (uchar(bytes[take]) & 0xC0) == 0x80) --take;
        text = QString::fromUtf8(bytes, take).left(2048);
        if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    }
    sqlite3_finalize(st);
    return text;
}

bool CCompressFileTask::CopyRows(CQDDBConnect& source, CQDDBConnect& target) {
    sqlite3* db = target.GetConnection();
    sqlite3* src = source.GetConnection();
    if (!db || !src) return fail(QStringLiteral("No bookmark file is open."));
    auto engineError = [db] { return QString::fromUtf8(sqlite3_errmsg(db)); };
    {
        sqlite3_stmt* attach = nullptr;
        const QByteArray file = QFile::encodeName(QFileInfo(source.GetFilePath()).absoluteFilePath());
        const bool ok = sqlite3_prepare_v2(db, "attach database ?1 as tx_src", -1, &attach, nullptr) == SQLITE_OK &&
                        sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_STATIC) == SQLITE_OK &&
                        sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        if (!ok) return fail(engineError());
    }
    target.ForgetStatements();
    const TablePlan plans[] = {PlanTable(db, "tx_file", "file_id", true), PlanTable(db, "tx_type", "type_id", false),
                               PlanTable(db, "tx_url", "url_id", false)};

    // The progress: the pages of the source read so far (the copy reads each
    // page in use once), against the rows in the source.
    long long pages = 0, freePages = 0;
    QueryInt(src, "PRAGMA page_count", pages);
    QueryInt(src, "PRAGMA freelist_count", freePages);
    const double sourcePages = double(std::max(1LL, pages - freePages));
    const long total = m_nTotal;
    auto progress = [&](long long pagesRead) {
        const long items = long(std::clamp(double(pagesRead) / sourcePages, 0.0, 1.0) * total);
        if (items <= m_nItemCounter || items >= total) return;
        m_nItemCounter = items - 1;
        ItemDone(m_strFolder, m_strFileName, rowNameAt(src, items - 1));
    };

    enum Outcome { Copied, Failed, Incomplete, Damaged } outcome = Failed;
    QString why;
    const bool ran = runAside(
        db,
        [&] {
            auto exec = [&](const QByteArray& sql) {
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
                why = engineError();
                return false;
            };
            // The scratch file is removed whenever the copy does not end
            // well, so the commit needs no syncs of its own: the one sync that
            // matters, of the finished copy, runs while the copy is checked.
            bool ok = exec("PRAGMA main.synchronous = OFF") && exec("begin");
            for (const TablePlan& plan : plans) {
                for (const auto* part : {&plan.before, &plan.copy, &plan.after})
                    for (const QByteArray& sql : *part) ok = ok && exec(sql);
            }
            ok = ok && exec("commit");
            if (!ok) {
                sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
                return false;
            }
            bool synced = false;
            CBesideWork flush = CBesideWork::Start([&synced, name = QFile::encodeName(target.GetFilePath())] {
                const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
                synced = fd >= 0 && ::fdatasync(fd) == 0;
                if (fd >= 0) ::close(fd);
            });
            // The check: every row arrived and the engine finds the file sound.
            outcome = [&] {
                for (const char* table : {"tx_type", "tx_url"}) {
                    long long a = -1, b = -2;
                    if (!QueryInt(db, QByteArray("select count(*) from tx_src.") + table, a) ||
                        !QueryInt(db, QByteArray("select count(*) from main.") + table, b) || a != b)
                        return Incomplete;
                }
                sqlite3_stmt* st = nullptr;
                bool sound = false;
                if (sqlite3_prepare_v2(db, "PRAGMA main.quick_check", -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW)
                    sound = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
                sqlite3_finalize(st);
                return sound ? Copied : Damaged;
            }();
            flush.Wait();
            if (outcome == Copied && !synced) {
                outcome = Failed;
                why = QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR));
            }
            return outcome == Copied;
        },
        progress);
    sqlite3_exec(db, "detach database tx_src", nullptr, nullptr, nullptr);
    if (IsAborted()) return false;
    if (ran && outcome == Copied) return true;
    switch (outcome) {
    case Incomplete: return fail(QStringLiteral("The compressed copy is incomplete; the file was left as it was."));
    case Damaged: return fail(QStringLiteral("The compressed copy is damaged; the file was left as it was."));
    default: return fail(why.isEmpty() ? engineError() : why);
    }
}
