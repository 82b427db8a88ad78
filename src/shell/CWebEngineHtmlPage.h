#pragma once
// The preview's pages on the web engine. The engine's headers stay in the
// source file; this header only hands out the factory.

#include "views/IHtmlPage.h"

namespace shell {

// Whether this build has the web engine.
bool HaveWebEngine();
// A new page on the web engine, reporting to events; null without the engine.
IHtmlPage* CreateWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent);
// Whether the preview opens an address: javascript: addresses are refused,
// since they would run in whatever page the tab shows.
bool IsPreviewableAddress(const QString& address);

} // namespace shell
