#include "views/CKVDBListView.h"

#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "platform/MessageSeam.h"
#include "views/IFrameServices.h"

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
    if (!FrameServices().CheckModifyPassword()) return false;
    const long id = long(GetItemData(row));
    CQDDBConnect* conn = ConnectionForUse();
    // A row editor per rename: it binds to the connection it first opens on.
    CQDDBRowEditor rowEditor;
    if (!conn || id <= 0 || !rowEditor.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), id, conn)) {
        platform::TxMessageBox(QStringLiteral("Failed to update record!"), QString(), platform::MB_OK, this);
        return false;
    }
    // A failed write keeps the old name on screen: the list shows what the file holds.
    if (!rowEditor.SetText(QStringLiteral("url_name"), text) || !rowEditor.Update()) {
        platform::TxMessageBox(QStringLiteral("Failed to update record!"), QString(), platform::MB_OK, this);
        return false;
    }
    return true;
}
