#include "impexp/CCompressFileTask.h"

#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CImpExpProgressDlg.h"
#include "util/PathUtil.h"
#include "check/CScheduleThread.h"
#include "views/CTabClassView.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <climits>
#include <cstdio>

namespace {

QStringList TableColumns(sqlite3* db, const QString& table) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return names;
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return names;
}

bool CountRows(sqlite3* db, const QString& table, long long& count) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("select count(*) from %1").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    const bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok) count = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

} // namespace

QString CCompressFileTask::TempPathFor(const QString& path) {
    return GetPathFolder(path) + QString::fromLatin1(kTempName);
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
    SetTotal((unsigned long)(folders + urls));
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
    CScheduleThread& checks = tree->Scheduler();
    if (!checks.PauseFile(path, kPauseWaitMs))
        return fail(QStringLiteral("Checks are writing to the file %1. Try again when they have ended.").arg(path));
    const bool done = compactLocked(tree, path, temp);
    checks.ResumeFile(path);
    return done;
}

bool CCompressFileTask::compactLocked(CTabClassView* tree, const QString& path, const QString& temp) {
    CQDDBConnect source;
    if (!source.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return fail(source.GetLastError());
    if (!source.Execute(QStringLiteral("begin immediate")))
        return fail(QStringLiteral("The file %1 is in use: %2").arg(path, source.GetLastError().trimmed()));
    if (!CDBTemplate::Write(temp, nullptr)) return fail(QStringLiteral("Unable to create the file %1.").arg(temp));
    bool copied = false;
    {
        CQDDBConnect target;
        if (!target.OpenAccess(temp, QString(), CQDDBConnect::DatabasePassword())) {
            QFile::remove(temp);
            return fail(target.GetLastError());
        }
        copied = CopyRows(source, target);
        target.Close();
    }
    if (!copied) {
        QFile::remove(temp);
        return false;   // the error is set, or the user cancelled
    }

    // The copy is complete: it takes the original's times and permissions
    // and replaces it in one rename, so there is never a moment without the file.
    const QFileInfo original(path);
    const QFile::Permissions perms = original.permissions();
    const QDateTime modified = original.lastModified();
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    {
        QFile copy(temp);
        copy.setPermissions(perms);
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(modified, QFileDevice::FileModificationTime);
            copy.close();
        }
    }
    const bool renamed = std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
    if (!renamed) QFile::remove(temp);
    source.Execute(QStringLiteral("rollback"));
    source.Close();
    // Every connection of the file is opened afresh on the new file: the
    // tree's here, the checks' when their writer next needs the file.
    const bool reopened = tree->ConnectDBFile(tree->GetCurFileIndex());
    Step();
    if (!renamed) return fail(QStringLiteral("Unable to replace the file %1 with its compressed copy.").arg(path));
    if (!reopened) return fail(QStringLiteral("Unable to open the file %1.").arg(path));
    return true;
}

bool CCompressFileTask::CopyRows(CQDDBConnect& source, CQDDBConnect& target) {
    sqlite3* dst = target.GetConnection();
    if (!Exec(dst, "BEGIN")) return fail(QString::fromUtf8(sqlite3_errmsg(dst)));
    bool ok = copyTable(source, target, QStringLiteral("tx_file"), QStringLiteral("file_id"), QString()) &&
              copyTable(source, target, QStringLiteral("tx_type"), QStringLiteral("type_id"),
                        QStringLiteral("type_name")) &&
              copyTable(source, target, QStringLiteral("tx_url"), QStringLiteral("url_id"),
                        QStringLiteral("url_name"));
    if (!ok) {
        Exec(dst, "ROLLBACK");
        return false;
    }
    if (!Exec(dst, "COMMIT")) {
        Exec(dst, "ROLLBACK");
        return fail(QString::fromUtf8(sqlite3_errmsg(dst)));
    }
    // The check: every row arrived and the engine finds the file sound.
    for (const char* table : {"tx_type", "tx_url"}) {
        long long a = -1, b = -2;
        if (!CountRows(source.GetConnection(), QString::fromLatin1(table), a) ||
            !CountRows(dst, QString::fromLatin1(table), b) || a != b)
            return fail(QStringLiteral("The compressed copy is incomplete; the file was left as it was."));
    }
    sqlite3_stmt* st = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(dst, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        sound = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    if (!sound) return fail(QStringLiteral("The compressed copy is damaged; the file was left as it was."));
    return true;
}

bool CCompressFileTask::copyTable(CQDDBConnect& source, CQDDBConnect& target, const QString& table,
                                  const QString& key, const QString& nameColumn) {
    sqlite3* src = source.GetConnection();
    sqlite3* dst = target.GetConnection();
    const QStringList srcColumns = TableColumns(src, table);
    QStringList columns;
    for (const QString& c : TableColumns(dst, table))
        if (srcColumns.contains(c, Qt::CaseInsensitive)) columns << c;
    if (!columns.contains(key, Qt::CaseInsensitive)) return fail(QStringLiteral("The file has no table %1.").arg(table));
    const int nameIndex = nameColumn.isEmpty() ? -1 : int(columns.indexOf(nameColumn));
    const bool fileRow = table == QLatin1String("tx_file");

    if (!Exec(dst, QStringLiteral("delete from %1").arg(table).toUtf8().constData()))
        return fail(QString::fromUtf8(sqlite3_errmsg(dst)));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QByteArray insertSql = QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                     .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(dst, insertSql.constData(), -1, &insert, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(dst)));

    // Read in chunks in key order; no read statement stays open while events are let in.
    const QByteArray selectSql = QStringLiteral("select %1 from %2 where %3 > ? order by %3 limit %4")
                                     .arg(columns.join(QStringLiteral(", ")), table, key)
                                     .arg(fileRow ? 1 : kChunkRows)
                                     .toUtf8();
    const int keyIndex = int(columns.indexOf(key));
    long long last = LLONG_MIN;
    bool ok = true;
    for (bool more = true; more && ok;) {
        if (!Step()) {
            ok = false;
            break;
        }
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(src, selectSql.constData(), -1, &select, nullptr) != SQLITE_OK) {
            ok = fail(QString::fromUtf8(sqlite3_errmsg(src)));
            break;
        }
        sqlite3_bind_int64(select, 1, last);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            ++rows;
            last = sqlite3_column_int64(select, keyIndex);
            for (int i = 0; i < columns.size(); ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
            // The file's one row is always row 1.
            if (fileRow) sqlite3_bind_int64(insert, keyIndex + 1, 1);
            const int irc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (irc != SQLITE_DONE) {
                ok = fail(QString::fromUtf8(sqlite3_errmsg(dst)));
                break;
            }
            if (!fileRow) {
                const QString name = nameIndex >= 0
                    ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, nameIndex)))
                    : QString();
                ItemDone(m_strFolder, m_strFileName, name);
            }
        }
        if (ok && rc != SQLITE_DONE && rc != SQLITE_ROW) ok = fail(QString::fromUtf8(sqlite3_errmsg(src)));
        sqlite3_finalize(select);
        more = !fileRow && rows == kChunkRows;
    }
    sqlite3_finalize(insert);
    return ok && !IsAborted();
}
