#include "views/CKVDBListView.h"

#include "db/CQDDBConnect.h"
#include "platform/MessageSeam.h"
#include "views/CTabClassView.h"
#include "views/IFrameServices.h"

#include <sqlite3.h>

CKVDBListView::CKVDBListView(QWidget* parent) : CKVListView(parent) {}

CKVDBListView::~CKVDBListView() = default;

int CKVDBListView::OnCreate() {
    if (CKVListView::OnCreate() < 0) return -1;
    InitColumnNames();
    InitColumns();
    return 0;
}

CQDDBConnect* CKVDBListView::ConnectionForUse() {
    // Asked each time: a connection the tree could not re-point tries again here.
    if (CQDDBConnect* current = FrameServices().GetConnection()) m_pConnection = current;
    return m_pConnection;
}

bool CKVDBListView::OnEndlabeledit(int row, const QString& text) {
    const long id = long(GetItemData(row));
    if (!ConnectionForUse() || id <= 0) {
        platform::TxMessageBox(QStringLiteral("Failed to update record!"), QString(), platform::MB_OK, this);
        return false;
    }
    if (!BeginCurrentFileWrite(QStringLiteral("The new name \"%1\" of the bookmark").arg(text.left(300)), true, this)) return false;
    CQDDBConnect* conn = ConnectionForUse();
    // The name alone, read nowhere before: what a check or another edit
    // wrote into the row meanwhile stays. A failed write keeps the old name
    // on screen, so the list shows what the file holds; the message keeps the typed one.
    return EndCurrentFileWrite(conn && RenameRow(conn, id, text),
                               QStringLiteral("Failed to update record!\n\nThe name typed: %1").arg(text.left(300)), this);
}

bool CKVDBListView::RenameRow(CQDDBConnect* conn, long urlId, const QString& name) {
    sqlite3* db = conn ? conn->GetConnection() : nullptr;
    sqlite3_stmt* st = nullptr;
    if (!db || sqlite3_prepare_v2(db, "update tx_url set url_name = ?1, edit_flag = 'E' where url_id = ?2", -1, &st,
                                  nullptr) != SQLITE_OK)
        return false;
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, urlId);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        conn->SetLastError(QStringLiteral("failed to execute the SQL statement"), rc, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    // No row of that key (deleted meanwhile): nothing was renamed.
    return rc == SQLITE_DONE && sqlite3_changes(db) == 1;
}
