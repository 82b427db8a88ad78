#pragma once
// The preview's pages on the web engine. The engine's headers stay in the
// source file; this header only hands out the factory.

#include "views/IHtmlPage.h"

#include <QByteArray>

class QWidget;

namespace shell {

// Whether this build has the web engine and it can run here.
bool HaveWebEngine();
// The engine refuses to start its sandbox for root and then ends the whole
// process; for root it runs only when its sandbox was switched off on purpose
// (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
bool WebEngineBlockedForRoot(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);
// Readies the window that will hold the pages, before it first shows: the
// engine draws through the window's GPU surface, and a window made without
// one is made anew (black meanwhile) when the first page appears.
void PrepareWindowForPages(QWidget* pane);
// A new page on the web engine, reporting to events; null without the engine.
IHtmlPage* CreateWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent);
// Whether the preview opens an address: javascript: addresses are refused,
// since they would run in whatever page the tab shows.
bool IsPreviewableAddress(const QString& address);

} // namespace shell
