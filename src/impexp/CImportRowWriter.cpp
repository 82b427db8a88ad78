#include "impexp/CImportRowWriter.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRowEditor.h"
#include "impexp/CImpExpTask.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"
#include "views/UrlPropRecord.h"

#include <QTreeWidgetItem>

#include <sqlite3.h>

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

void BindText(sqlite3_stmt* st, int index, const QString& text) {
    if (text.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}
} // namespace

CImportRowWriter::CImportRowWriter(CImpExpTask& task) : m_task(task) {
    m_pTree = task.GetTree();
    m_pConn = m_pTree ? m_pTree->GetConnection() : nullptr;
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
    if (!m_pConn->BeginTrans()) {
        m_bBroken = true;
        fail(m_pConn->GetLastError());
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
    m_bInBatch = false;
    if (m_pConn->CommitTrans()) return true;
    fail(m_pConn->GetLastError());
    m_pConn->RollbackTrans();
    m_bBroken = true;
    return false;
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

bool CImportRowWriter::KeepGoing() {
    if (m_bInBatch && m_batchClock.elapsed() >= kCommitIntervalMs) commitBatch();
    return m_task.Step();
}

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
    const int rc = sqlite3_step(m_folderInsert);
    sqlite3_reset(m_folderInsert);
    if (rc != SQLITE_DONE) {
        m_nextFolderKey = -1;   // asked afresh for the next folder
        return false;
    }
    folderId = m_nextFolderKey++;
    return true;
}

bool CImportRowWriter::insertFolderRow(const QString& name, long parentId, const ImportRowValues& values,
                                       long& folderId) {
    CQDDBRowEditor row;
    if (!row.Open(QStringLiteral("tx_type"), QStringLiteral("type_id"), -1, m_pConn)) return false;
    for (const auto& kv : values)
        if (kv.first.compare(QLatin1String("type_id"), Qt::CaseInsensitive) != 0 &&
            kv.first.compare(QLatin1String("parent_id"), Qt::CaseInsensitive) != 0)
            row.SetText(kv.first, kv.second);
    m_nextFolderKey = -1;   // the prepared insert asks for its next key afresh
    if (!row.SetText(QStringLiteral("type_name"), name) || !row.SetLong(QStringLiteral("parent_id"), parentId) ||
        !row.Update())
        return false;
    folderId = row.GetKeyValue();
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
        if (values ? insertFolderRow(name, parent.folderId, *values, folderId)
                   : insertFolder(name, parent.folderId, folderId)) {
            level.folderId = folderId;
            level.ok = true;
            ++m_nFolders;
            m_task.MarkChanged();
            if (m_pTree && parent.item) {
                level.item = m_pTree->InsertFolderItem(name, level.folderId, parent.item);
                level.ok = level.item != nullptr;
            }
        } else {
            fail(QString::fromLatin1(kFailedFolder));
        }
    }
    m_stack.push_back(level);
    m_task.ItemDone(level.item ? level.item : parent.item, name);
    return level.ok;
}

bool CImportRowWriter::AddBookmarkRow(const ImportRowValues& values) {
    ++m_nReported;
    const Level& level = m_stack.back();
    bool added = false;
    if (level.ok && level.folderId > 0 && ensureBatch()) {
        CQDDBRowEditor row;
        if (row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, m_pConn)) {
            for (const auto& kv : values)
                if (kv.first.compare(QLatin1String("url_id"), Qt::CaseInsensitive) != 0) row.SetText(kv.first, kv.second);
            added = row.SetLong(QStringLiteral("url_type_id"), level.folderId) && row.Update();
        }
        m_nextKey = -1;   // the prepared insert asks for its next key afresh
        if (added) {
            ++m_nBookmarks;
            m_task.MarkChanged();
        } else {
            fail(QString::fromLatin1(kFailedUrl));
        }
    }
    m_task.ItemDone(level.item, IImportSink::Value(values, "url_name"));
    return added;
}

void CImportRowWriter::EndFolder() {
    if (m_stack.size() > 1) m_stack.pop_back();
}

bool CImportRowWriter::AddBookmark(const QString& name, const QString& address, const QString& notes) {
    ++m_nReported;
    const Level& level = m_stack.back();
    bool added = false;
    if (level.ok && level.folderId > 0 && ensureBatch()) {
        if (prepareInsert()) {
            const QString fixed[] = {name, address, notes};
            sqlite3_bind_int64(m_insert, 1, m_nextKey);
            for (int i = 0; i < 3; ++i) BindText(m_insert, 2 + i, fixed[i]);
            sqlite3_bind_int64(m_insert, 5, level.folderId);
            sqlite3_bind_text(m_insert, 6, "A", 1, SQLITE_STATIC);
            const int rc = sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
            if (rc == SQLITE_DONE) {
                ++m_nextKey;
                ++m_nBookmarks;
                m_task.MarkChanged();
                added = true;
            } else {
                m_nextKey = -1;   // asked afresh for the next row
            }
        }
        if (!added) fail(QString::fromLatin1(kFailedUrl));
    }
    m_task.ItemDone(level.item, name);
    return added;
}

void CImportRowWriter::Error(const QString& text) {
    if (m_nParseErrors++ == 0) m_strFirstParseError = text;
}

QString CImportRowWriter::FailureSummary(const QString& what) const {
    if (m_nFailures <= 1) return m_strFirstError;
    return QStringLiteral("%1\n%2 %3 could not be added.").arg(m_strFirstError, QString::number(m_nFailures), what);
}
