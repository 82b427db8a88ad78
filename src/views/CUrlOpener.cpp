/*
 * Opens an address in the browser chosen in the SystemOption settings. Unless the file is
 * read-only, it first stamps the bookmark's url_lastacctime with a direct SQLite update. When the
 * connection belongs to the folder tree, that update sits between the view's BeginCurFileWrite and
 * EndCurFileWrite. Launch results become text through CBrowserLauncher::ResultText, and any
 * non-empty text is shown as a message, both for the immediate result and for a late one.
 */
#include "views/CUrlOpener.h"

#include "db/CQDDBConnect.h"
#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "util/CBrowserLauncher.h"
#include "views/CTabClassView.h"

#include <QDateTime>
#include <QPointer>

#include <sqlite3.h>

bool CUrlOpener::TouchLastAccess(CQDDBConnect* connection, long urlId) {
    // A null connection, an id of 0 or less, or no open SQLite handle returns false without
    // touching anything.
    if (!connection || urlId <= 0 || !connection->GetConnection()) return false;
    // The folder tree's file: its write waits for another program's lock with the window answering.
    CTabClassView* tree = GetFolderTreeView();
    const bool treeFile = tree && tree->GetConnection() == connection;
    // If the write cannot begin, nothing is written and false is returned.
    if (treeFile && !tree->BeginCurFileWrite(QStringLiteral("The time the bookmark was opened"), false)) return false;
    // That column alone, read nowhere before: a check's result committed
    // meanwhile stays. A row marked deleted is left as it is.
    sqlite3* db = connection->GetConnection();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "update tx_url set url_lastacctime = ?1 where url_id = ?2 "
                                "and rtrim(coalesce(edit_flag, '')) <> 'D'",
                                -1, &st, nullptr);
    // When prepare fails, rc keeps its error code, the step is skipped and that code is recorded
    // below; finalizing a null statement does nothing.
    if (rc == SQLITE_OK) {
        const QByteArray now = TimeToStr(QDateTime::currentDateTime()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the time text for the statement.
        sqlite3_bind_text(st, 1, now.constData(), int(now.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, urlId);
        rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE)
        connection->SetLastError(QStringLiteral("failed to execute the SQL statement"), rc,
                                 QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    // True only when exactly one row changed: an unknown id, or a row marked 'D', changes none and
    // gives false.
    const bool one = rc == SQLITE_DONE && sqlite3_changes(db) == 1;
    // EndCurFileWrite is called whether or not the step succeeded, and is told which; if it fails,
    // the result is false even when the row changed.
    if (treeFile && !tree->EndCurFileWrite(rc == SQLITE_DONE, QStringLiteral("Failed to update record!"))) return false;
    return one;
}

bool CUrlOpener::OpenUrl(QWidget* owner, CQDDBConnect* connection, bool readOnly, const QString& address, long urlId,
                         std::function<void()> failedLater) {
    // The stamp's result is ignored; the browser is opened even if the update fails.
    if (!readOnly) TouchLastAccess(connection, urlId);
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const int browseProg = store.GetProfileInt(QStringLiteral("SystemOption"), QStringLiteral("BrowseProg"), 0);
    const QString browserPath = store.GetProfileString(QStringLiteral("SystemOption"), QStringLiteral("BRWPath"));
    // The late callback may run after the owner is gone; the QPointer then yields null instead of
    // a dangling parent.
    QPointer<QWidget> guard(owner);
    const int result = CBrowserLauncher::Open(browseProg, browserPath, address, [guard, failedLater](int late) {
        platform::TxMessageBox(CBrowserLauncher::ResultText(late), QStringLiteral("Tavlex"), platform::MB_OK,
                               guard.data());
        if (failedLater) failedLater();
    });
    const QString text = CBrowserLauncher::ResultText(result);
    if (!text.isEmpty()) platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK, owner);
    // An empty result text means the browser started.
    return text.isEmpty();
}
