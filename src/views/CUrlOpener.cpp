#include "views/CUrlOpener.h"

#include "db/CQDDBRowEditor.h"
#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "util/CBrowserLauncher.h"

#include <QDateTime>
#include <QPointer>

bool CUrlOpener::TouchLastAccess(CQDDBConnect* connection, long urlId) {
    if (!connection || urlId <= 0) return false;
    CQDDBRowEditor row;
    if (!row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), urlId, connection) || row.IsNew()) return false;
    return row.SetText(QStringLiteral("url_lastacctime"), TimeToStr(QDateTime::currentDateTime())) && row.Update();
}

bool CUrlOpener::OpenUrl(QWidget* owner, CQDDBConnect* connection, bool readOnly, const QString& address, long urlId,
                         std::function<void()> failedLater) {
    if (!readOnly) TouchLastAccess(connection, urlId);
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const int browseProg = store.GetProfileInt(QStringLiteral("SystemOption"), QStringLiteral("BrowseProg"), 0);
    const QString browserPath = store.GetProfileString(QStringLiteral("SystemOption"), QStringLiteral("BRWPath"));
    QPointer<QWidget> guard(owner);
    const int result = CBrowserLauncher::Open(browseProg, browserPath, address, [guard, failedLater](int late) {
        platform::TxMessageBox(CBrowserLauncher::ResultText(late), QStringLiteral("Tavlex"), platform::MB_OK,
                               guard.data());
        if (failedLater) failedLater();
    });
    const QString text = CBrowserLauncher::ResultText(result);
    if (!text.isEmpty()) platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK, owner);
    return text.isEmpty();
}
