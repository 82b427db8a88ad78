#include "impexp/CImportRowWriter.h"

#include "db/CBookmarkFile.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRowEditor.h"
#include "impexp/CImpExpTask.h"
#include "platform/TextEncoding.h"
#include "util/TextUtil.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"
#include "views/UrlPropRecord.h"
#include "platform/TimeBudgets.h"
#include "platform/CWorkRunner.h"

#include <QCoreApplication>
#include <QThread>

#include <QRegularExpression>
#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {
const char kFailedUrl[] = "Failed to add new URL!";
const char kFailedFolder[] = "Failed to add new fodler!";

// The columns every imported bookmark sets itself, in the insert's order.
const char* const kFixedColumns[] = {"url_id", "url_name", "url_address", "url_notes", "url_type_id", "edit_flag"};
constexpr int kFixedCount = 6;

bool IsFixedColumn(const QString& name) {
    for (const char* c : kFixedColumns)
        if (name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// With keep, the bytes stay there until the statement has run (a long value
// is not copied once more); without it the engine takes a copy.
void BindText(sqlite3_stmt* st, int index, const QString& text, std::vector<QByteArray>* keep = nullptr) {
    if (text.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    QByteArray bytes = text.toUtf8();
    if (!keep) {
        sqlite3_bind_text64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    keep->push_back(std::move(bytes));
    sqlite3_bind_text64(st, index, keep->back().constData(), sqlite3_uint64(keep->back().size()), SQLITE_STATIC,
                        SQLITE_UTF8);
}

// A value for a number column: NULL when empty, the number's text (the
// column's affinity makes it a number); false for anything else, which the
// row editor refuses too.
bool BindNumber(sqlite3_stmt* st, int index, const QString& value, std::vector<QByteArray>* keep) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString v = value.trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        sqlite3_bind_null(st, index);
        return true;
    }
    if (!number.match(v).hasMatch()) return false;
    BindText(st, index, v, keep);
    return true;
}
} // namespace

CImportRowWriter::CImportRowWriter(CImpExpTask& task) : m_task(task) {
    m_pTree = task.GetTree();
    m_pConn = m_pTree ? m_pTree->GetConnection() : nullptr;
    if (m_pConn) m_connectionTask = std::make_unique<CConnectionTaskScope>(m_pTree);
    QTreeWidgetItem* target = task.GetTargetItem();
    long folderId = task.GetTargetFolderId();
    // A file node takes top-level folders (parent 0) but no bookmarks of its own.
    bool ok = target && m_pTree && !m_pTree->IsRootItem(target);
    long parentId = folderId;
    if (ok && m_pTree->IsFileItem(target)) parentId = 0;
    m_stack.push_back({target, ok ? parentId : -1, ok});
}

CImportRowWriter::CImportRowWriter(CImpExpTask& task, CQDDBConnect* connection, long folderId)
    : m_task(task), m_pConn(connection) {
    m_stack.push_back({nullptr, folderId, connection != nullptr});
}

CImportRowWriter::~CImportRowWriter() { Finish(); }

void CImportRowWriter::fail(const QString& text) {
    ++m_nFailures;
    if (m_strFirstError.isEmpty()) m_strFirstError = text;
}

bool CImportRowWriter::ensureBatch() {
    if (m_bBroken || !m_pConn) return false;
    if (m_bInBatch) return true;
    if (m_task.IsAborted()) return false;   // cancelled while a batch waited for the lock
    // The write lock is taken at the start, so a batch never fails half-way
    // on a busy file. While another program holds it the window goes on
    // handling events, until the lock is free or the user cancels.
    const auto runner = [this](const QString&, const std::function<bool()>& step) {
        while (m_task.Breathe() && step()) {
        }
        return !m_task.IsAborted();
    };
    QString why;
    // Each batch asks the open file's rules first, as every write does, and
    // again once it has the lock (the wait let events in): a file made
    // read-only meanwhile takes nothing more.
    CKVDBTreeView* tree = m_pTree ? m_pTree : GetFolderTreeView();
    const QString path = m_pConn->GetFilePath();
    const auto refused = [&] {
        CBookmarkFile* file = tree ? tree->FindBookmarkFile(path) : nullptr;
        if (!file || file->CheckWriteRules(false, &why) == CBookmarkFile::WriteBegun) return false;
        m_bBroken = true;
        fail(why);
        return true;
    };
    if (refused()) return false;
    const CBookmarkFile::WriteResult begun = CBookmarkFile::WaitForWriteLock(*m_pConn, runner, path, &why);
    if (begun == CBookmarkFile::WaitCancelled) return false;
    if (begun != CBookmarkFile::WriteBegun) {
        m_bBroken = true;
        fail(m_pConn->GetLastError());
        return false;
    }
    if (refused()) {
        m_pConn->RollbackTrans();
        return false;
    }
    m_bInBatch = true;
    m_batchClock.start();
    m_nextKey = m_nextFolderKey = -1;   // other writers may have added rows between batches
    return true;
}

bool CImportRowWriter::commitBatch() {
    if (!m_bInBatch) return true;
    // Statements end with their batch, so that nothing of the import holds the file between batches.
    for (sqlite3_stmt** st : {&m_insert, &m_folderInsert}) {
        if (*st) sqlite3_finalize(*st);
        *st = nullptr;
    }
    for (sqlite3_stmt* st : std::as_const(m_rowInserts)) sqlite3_finalize(st);
    m_rowInserts.clear();
    m_bInBatch = false;
    // The commit reaches the disk beside the window's thread, which draws
    // meanwhile; what an event does with the connection waits for its end.
    const bool onWindow = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    const auto beside = [this, onWindow](const std::function<void()>& commit) {
        if (!onWindow) {
            commit();
            return;
        }
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        m_pConn->SetBesideUse(ended);
        // Ended as soon as the commit is: a wait for the connection inside an
        // event meanwhile is over then, not only once this call returns.
        try {
            RunBeside(
                [&] {
                    commit();
                    ended->store(true);
                },
                LetWindowDraw);
        } catch (...) {
        }
        ended->store(true);
    };
    if (m_pConn->CommitTrans(beside)) {
        m_nBatchBookmarks = m_nBatchFolders = 0;
        m_batchItems.clear();
        return true;
    }
    const int rc = m_pConn->GetLastErrorCode();
    fail(m_pConn->GetLastError());
    m_pConn->RollbackTrans();
    m_bInBatch = true;   // so that the stop takes the batch's rows back from the counts
    stopOnFileError(rc);
    m_bInBatch = false;
    m_bBroken = true;
    return false;
}

bool CImportRowWriter::IsFileWriteError(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL: case SQLITE_IOERR: case SQLITE_READONLY: case SQLITE_CANTOPEN: case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

bool CImportRowWriter::stopOnFileError(int rc) {
    if (!IsFileWriteError(rc)) return false;
    if (!m_strStopReason.isEmpty()) return true;
    const QString path = m_pConn->GetFilePath();
    m_strStopReason = (rc & 0xff) == SQLITE_FULL
                          ? QStringLiteral("the disk that holds %1 is full").arg(path)
                          : QStringLiteral("the file %1 could not be written (%2)").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
    if (m_bInBatch) {
        // The engine may have taken the batch back already; what is left of it goes too.
        for (sqlite3_stmt** st : {&m_insert, &m_folderInsert}) {
            if (*st) sqlite3_finalize(*st);
            *st = nullptr;
        }
        for (sqlite3_stmt* st : std::as_const(m_rowInserts)) sqlite3_finalize(st);
        m_rowInserts.clear();
        if (m_pConn->IsInTrans()) m_pConn->RollbackTrans();
        m_bInBatch = false;
        m_nBookmarks -= m_nBatchBookmarks;
        m_nFolders -= m_nBatchFolders;
        // The tree shows no folder the file does not hold.
        for (Level& level : m_stack)
            if (level.item && m_batchItems.contains(level.item)) {
                level.item = nullptr;
                level.ok = false;
            }
        // A folder's subfolders go with it: only the batch's outermost items are deleted.
        std::vector<QTreeWidgetItem*> outermost;
        for (QTreeWidgetItem* item : std::as_const(m_batchItems)) {
            bool inner = false;
            for (QTreeWidgetItem* up = item->parent(); up && !inner; up = up->parent())
                inner = m_batchItems.contains(up);
            if (!inner) outermost.push_back(item);
        }
        for (QTreeWidgetItem* item : outermost) delete item;
    }
    m_nBatchBookmarks = m_nBatchFolders = 0;
    m_batchItems.clear();
    m_bBroken = true;
    return true;
}

QString CImportRowWriter::StopSummary() const {
    return QStringLiteral("Only %1 of the %2 bookmarks and %3 folders were imported; the rest were not, because %4.")
        .arg(m_nBookmarks)
        .arg(m_nBookmarksReported)
        .arg(m_nFolders)
        .arg(m_strStopReason);
}

bool CImportRowWriter::Finish() { return commitBatch(); }

bool CImportRowWriter::prepareInsert() {
    if (!m_bDefaultsRead) {
        m_bDefaultsRead = true;
        CQDDBRowEditor row;
        if (!row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, m_pConn)) return false;
        // The values a new bookmark starts from, as the bookmark commands give them.
        UrlPropRecord defaults;
        defaults.LoadDefaults();
        if (!defaults.WriteRow(row, false)) return false;
        for (int i = 0; i < row.GetColumnCount(); ++i) {
            const RowColumn* col = row.ColumnAt(i);
            if (!col->modified || IsFixedColumn(col->name)) continue;
            m_defaultNames << col->name;
            m_defaultValues << col->value;
            m_defaultKinds.push_back(col->kind);
        }
    }
    if (m_nextKey < 0) {
        CQDDBRowEditor keys;
        if (!keys.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, m_pConn)) return false;
        m_nextKey = keys.NextKey();
        if (m_nextKey < 0) return false;
    }
    if (m_insert) return true;
    QStringList names;
    for (const char* c : kFixedColumns) names << QString::fromLatin1(c);
    names << m_defaultNames;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    const QByteArray sql = (QStringLiteral("insert into tx_url (") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'))
                               .toUtf8();
    if (sqlite3_prepare_v2(m_pConn->GetConnection(), sql.constData(), -1, &m_insert, nullptr) != SQLITE_OK) {
        m_pConn->SetLastError(QStringLiteral("error preparing the insert"), sqlite3_errcode(m_pConn->GetConnection()),
                              QString::fromUtf8(sqlite3_errmsg(m_pConn->GetConnection())));
        m_insert = nullptr;
        return false;
    }
    for (int i = 0; i < m_defaultNames.size(); ++i) {
        const int index = kFixedCount + 1 + i;
        const QString& v = m_defaultValues.at(i);
        if (m_defaultKinds[size_t(i)] != 2 &&
            (v.trimmed().isEmpty() || v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0))
            sqlite3_bind_null(m_insert, index);
        else
            BindText(m_insert, index, v);
    }
    return true;
}

void CImportRowWriter::SetTotal(unsigned long total) { m_task.SetTotal(total); }

int CImportRowWriter::RunRow(qsizetype length, sqlite3_stmt*& st, const std::function<int(sqlite3_stmt*)>& write) {
    // A connection without a file (in memory) has no second connection to it.
    if (length < kLongRowChars || m_pConn->GetFilePath().isEmpty()) return m_nLastRowRc = write(st);
    // Converting and storing a value of megabytes, and its commit, take a
    // good part of a second: beside the window's thread, on a connection and
    // in a transaction of its own, so the window's connection stays free for
    // the window meanwhile. The batch so far is committed first; its
    // statements, st among them, end with it.
    const QByteArray sql(sqlite3_sql(st));
    const bool committed = commitBatch();
    st = nullptr;
    if (!committed) return SQLITE_ERROR;
    int rc = SQLITE_ERROR;
    QString why;
    m_task.RunAside([&, file = m_pConn->GetFilePath()] {
        CQDDBConnect own;
        if (!own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword()) || !own.BeginTrans()) {
            why = own.GetLastError();
            return;
        }
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(own.GetConnection(), sql.constData(), int(sql.size()), &insert, nullptr) == SQLITE_OK)
            rc = write(insert);
        if (rc != SQLITE_DONE) why = QString::fromUtf8(sqlite3_errmsg(own.GetConnection()));
        sqlite3_finalize(insert);
        if (rc == SQLITE_DONE && !own.CommitTrans()) {
            rc = SQLITE_ERROR;
            why = own.GetLastError();
        }
        if (rc != SQLITE_DONE) own.RollbackTrans();
    });
    if (rc != SQLITE_DONE) m_pConn->SetLastError(QStringLiteral("error adding a long row"), rc, why);
    return m_nLastRowRc = rc;
}

bool CImportRowWriter::KeepGoing() {
    if (m_bInBatch && m_batchClock.elapsed() >= TimeBudget::kWriteLockMs) commitBatch();
    return m_task.Step();
}

bool CImportRowWriter::Breathe() { return m_task.Breathe(); }

bool CImportRowWriter::insertFolder(const QString& name, long parentId, long& folderId) {
    sqlite3* db = m_pConn->GetConnection();
    if (m_nextFolderKey < 0) {
        CQDDBRowEditor keys;
        if (!keys.Open(QStringLiteral("tx_type"), QStringLiteral("type_id"), -1, m_pConn)) return false;
        m_nextFolderKey = keys.NextKey();
        if (m_nextFolderKey < 0) return false;
    }
    if (!m_folderInsert &&
        sqlite3_prepare_v2(db, "insert into tx_type (type_id, type_name, parent_id, edit_flag) values (?, ?, ?, 'A')",
                           -1, &m_folderInsert, nullptr) != SQLITE_OK) {
        m_pConn->SetLastError(QStringLiteral("error preparing the insert"), sqlite3_errcode(db),
                              QString::fromUtf8(sqlite3_errmsg(db)));
        m_folderInsert = nullptr;
        return false;
    }
    sqlite3_bind_int64(m_folderInsert, 1, m_nextFolderKey);
    BindText(m_folderInsert, 2, name);
    sqlite3_bind_int64(m_folderInsert, 3, parentId);
    const int rc = m_nLastRowRc = sqlite3_step(m_folderInsert);
    sqlite3_reset(m_folderInsert);
    if (rc != SQLITE_DONE) {
        m_nextFolderKey = -1;   // asked afresh for the next folder
        return false;
    }
    folderId = m_nextFolderKey++;
    return true;
}

bool CImportRowWriter::readShape(bool folder) {
    TableShape& shape = m_shapes[folder ? 1 : 0];
    if (shape.read) return true;
    CQDDBRowEditor row;
    if (!row.Open(folder ? QStringLiteral("tx_type") : QStringLiteral("tx_url"),
                  folder ? QStringLiteral("type_id") : QStringLiteral("url_id"), -1, m_pConn))
        return false;
    for (int i = 0; i < row.GetColumnCount(); ++i) {
        shape.names << row.ColumnAt(i)->name;
        shape.kinds.push_back(row.ColumnAt(i)->kind);
    }
    shape.read = true;
    return true;
}

bool CImportRowWriter::insertRow(bool folder, const ImportRowValues& values, const QString* name, long parentId,
                                 long& key) {
    if (!readShape(folder)) return false;
    const TableShape& shape = m_shapes[folder ? 1 : 0];
    const QLatin1String keyColumn(folder ? "type_id" : "url_id");
    const QLatin1String parentColumn(folder ? "parent_id" : "url_type_id");
    const QLatin1String nameColumn("type_name");
    // The columns of the table the row sets, a later value of a column over an earlier one.
    std::vector<int> columns;
    std::vector<const QString*> texts;
    for (const auto& kv : values) {
        const qsizetype c = shape.names.indexOf(kv.first, 0);
        if (c < 0) continue;
        const QString& column = shape.names.at(c);
        if (column.compare(keyColumn, Qt::CaseInsensitive) == 0 ||
            column.compare(parentColumn, Qt::CaseInsensitive) == 0 ||
            column.compare(QLatin1String("edit_flag"), Qt::CaseInsensitive) == 0 ||
            (name && column.compare(nameColumn, Qt::CaseInsensitive) == 0))
            continue;
        bool seen = false;
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k] == int(c)) {
                texts[k] = &kv.second;
                seen = true;
            }
        if (!seen) {
            columns.push_back(int(c));
            texts.push_back(&kv.second);
        }
    }
    QString names = QStringLiteral("%1, %2, edit_flag").arg(keyColumn, parentColumn);
    if (name) names += QStringLiteral(", ") + nameColumn;
    for (int c : columns) names += QStringLiteral(", ") + shape.names.at(c);
    sqlite3* db = m_pConn->GetConnection();
    const QString cacheKey = (folder ? QStringLiteral("T:") : QStringLiteral("U:")) + names;
    sqlite3_stmt* st = m_rowInserts.value(cacheKey);
    if (!st) {
        const int bound = int(columns.size()) + (name ? 1 : 0);
        QString marks = QStringLiteral("?, ?, 'A'");
        for (int i = 0; i < bound; ++i) marks += QStringLiteral(", ?");
        const QByteArray sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(folder ? QStringLiteral("tx_type") : QStringLiteral("tx_url"), names, marks)
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_pConn->SetLastError(QStringLiteral("error preparing the insert"), sqlite3_errcode(db),
                                  QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        m_rowInserts.insert(cacheKey, st);
    }
    long& next = folder ? m_nextFolderKey : m_nextKey;
    if (next < 0) {
        CQDDBRowEditor keys;
        if (!keys.Open(folder ? QStringLiteral("tx_type") : QStringLiteral("tx_url"), keyColumn, -1, m_pConn))
            return false;
        next = keys.NextKey();
        if (next < 0) return false;
    }
    std::vector<QByteArray> keep;
    bool ok = true;
    int rc = SQLITE_MISMATCH;
    qsizetype length = name ? name->size() : 0;
    for (const QString* text : texts) length += text->size();
    rc = RunRow(length, st, [&](sqlite3_stmt* row) {
        sqlite3_bind_int64(row, 1, next);
        sqlite3_bind_int64(row, 2, parentId);
        int index = 3;
        if (name) BindText(row, index++, *name, &keep);
        for (size_t k = 0; k < columns.size() && ok; ++k, ++index) {
            if (shape.kinds[size_t(columns[k])] == 2) BindText(row, index, *texts[k], &keep);
            else ok = BindNumber(row, index, *texts[k], &keep);
        }
        return ok ? sqlite3_step(row) : SQLITE_MISMATCH;
    });
    if (st) {   // none after a long row: it ended with its batch
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    if (rc != SQLITE_DONE) {
        if (ok) next = -1;   // asked afresh for the next row
        return false;
    }
    key = next++;
    return true;
}

bool CImportRowWriter::BeginFolder(const QString& name) { return beginFolder(name, nullptr); }

bool CImportRowWriter::BeginFolderRow(const ImportRowValues& row) {
    return beginFolder(IImportSink::Value(row, "type_name"), &row);
}

bool CImportRowWriter::beginFolder(const QString& name, const ImportRowValues* values) {
    ++m_nReported;
    const Level parent = m_stack.back();
    Level level{nullptr, -1, false};
    if (parent.ok && ensureBatch()) {
        long folderId = -1;
        if (values ? insertRow(true, *values, &name, parent.folderId, folderId)
                   : insertFolder(name, parent.folderId, folderId)) {
            level.folderId = folderId;
            level.ok = true;
            ++m_nFolders;
            // A long row is committed on its own: no batch takes it back.
            if (m_bInBatch) ++m_nBatchFolders;
            m_task.MarkChanged();
            if (m_pTree && parent.item) {
                level.item = m_pTree->InsertFolderItem(name, level.folderId, parent.item);
                level.ok = level.item != nullptr;
                if (level.item && m_bInBatch) m_batchItems.insert(level.item);
            }
        } else {
            fail(QString::fromLatin1(kFailedFolder));
            stopOnFileError(m_nLastRowRc);
        }
    }
    m_stack.push_back(level);
    m_task.ItemDone(level.item ? level.item : parent.item, name);
    return level.ok;
}

bool CImportRowWriter::AddBookmarkRow(const ImportRowValues& values) {
    ++m_nReported;
    ++m_nBookmarksReported;
    const Level& level = m_stack.back();
    bool added = false;
    if (level.ok && level.folderId > 0 && ensureBatch()) {
        long key = -1;
        added = insertRow(false, values, nullptr, level.folderId, key);
        if (added) {
            ++m_nBookmarks;
            if (m_bInBatch) ++m_nBatchBookmarks;   // a long row is committed on its own
            m_task.MarkChanged();
        } else {
            fail(QString::fromLatin1(kFailedUrl));
            stopOnFileError(m_nLastRowRc);
        }
    }
    // What the progress keeps of the name is its own (a long value may be a view of the parser's text).
    m_task.ItemDone(level.item, ShownText(IImportSink::Value(values, "url_name")));
    return added;
}

void CImportRowWriter::EndFolder() {
    if (m_stack.size() > 1) m_stack.pop_back();
}

bool CImportRowWriter::AddBookmark(const QString& name, const QString& address, const QString& notes) {
    return addBookmark(name, nullptr, address, notes);
}

bool CImportRowWriter::AddBookmarkUtf8(const QByteArray& name, const QString& address, const QString& notes) {
    // The progress shows the start of the name only.
    QByteArrayView head = QByteArrayView(name).first(std::min<qsizetype>(name.size(), 4 * kMaxShownChars));
    head.chop(platform::Utf8CutTail(head));
    return addBookmark(QString::fromUtf8(head), &name, address, notes);
}

bool CImportRowWriter::addBookmark(const QString& name, const QByteArray* nameUtf8, const QString& address,
                                   const QString& notes) {
    ++m_nReported;
    ++m_nBookmarksReported;
    const Level& level = m_stack.back();
    bool added = false;
    if (level.ok && level.folderId > 0 && ensureBatch()) {
        if (prepareInsert()) {
            std::vector<QByteArray> keep;
            keep.reserve(3);
            int rc = SQLITE_ERROR;
            rc = RunRow((nameUtf8 ? nameUtf8->size() : name.size()) + address.size() + notes.size(), m_insert,
                        [&](sqlite3_stmt* insert) {
                            sqlite3_bind_int64(insert, 1, m_nextKey);
                            if (nameUtf8)   // the bytes stay there until the insert has run
                                sqlite3_bind_text64(insert, 2, nameUtf8->constData(), sqlite3_uint64(nameUtf8->size()),
                                                    SQLITE_STATIC, SQLITE_UTF8);
                            else
                                BindText(insert, 2, name, &keep);
                            BindText(insert, 3, address, &keep);
                            BindText(insert, 4, notes, &keep);
                            sqlite3_bind_int64(insert, 5, level.folderId);
                            sqlite3_bind_text(insert, 6, "A", 1, SQLITE_STATIC);
                            return sqlite3_step(insert);
                        });
            if (m_insert) {   // none after a long row: it ended with its batch
                sqlite3_reset(m_insert);
                for (int i = 2; i <= 4; ++i) sqlite3_bind_null(m_insert, i);   // the bytes go with keep
            }
            if (rc == SQLITE_DONE) {
                ++m_nextKey;
                ++m_nBookmarks;
                if (m_bInBatch) ++m_nBatchBookmarks;   // a long row is committed on its own
                m_task.MarkChanged();
                added = true;
            } else {
                m_nextKey = -1;   // asked afresh for the next row
            }
        }
        if (!added) {
            fail(QString::fromLatin1(kFailedUrl));
            stopOnFileError(m_nLastRowRc);
        }
    }
    // What the progress keeps of the name is its own (a long name may be a view of the parser's text).
    m_task.ItemDone(level.item, ShownText(name));
    return added;
}

void CImportRowWriter::Error(const QString& text) {
    if (m_nParseErrors++ == 0) m_strFirstParseError = text;
}

QString CImportRowWriter::ParseErrorSummary(const QString& path) const {
    QString text = QStringLiteral("Part of the file %1 could not be read and was left out:\n%2").arg(path, m_strFirstParseError);
    if (m_nParseErrors > 1) text += QStringLiteral("\n%1 places of the file were left out.").arg(m_nParseErrors);
    return text;
}

QString CImportRowWriter::FailureSummary(const QString& what) const {
    if (!m_strStopReason.isEmpty()) return StopSummary();
    if (m_nFailures <= 1) return m_strFirstError;
    return QStringLiteral("%1\n%2 %3 could not be added.").arg(m_strFirstError, QString::number(m_nFailures), what);
}
