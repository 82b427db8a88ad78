#pragma once
// The preview's pages on the web engine. The engine lives in a module of its
// own (src/webpage), loaded when the first page is made; this header hands
// out the factory.

#include "views/IHtmlPage.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace shell {

// Whether this build has the web engine and it can run here.
bool HaveWebEngine();
// The engine refuses to start its sandbox for root and then ends the whole
// process; for root it runs only when its sandbox was switched off on purpose
// (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
bool WebEngineBlockedForRoot(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);
// A new page on the web engine, reporting to events; null without the engine.
IHtmlPage* CreateWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent);
// Whether the preview opens an address: javascript: addresses are refused,
// since they would run in whatever page the tab shows.
inline bool IsPreviewableAddress(const QString& address) {
    return !address.trimmed().startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

} // namespace shell
