/*
 * Hands out the skin's bitmaps from compiled-in resources, caching each one that loads. It also
 * reports each bitmap's expected pixel size by id, without loading anything.
 */
#include "uikit/CSkinBitmaps.h"

#include <QHash>

// Resources of a static library need registering by hand.
static void InitSkinResources() {
    // The lambda runs only on the first call, under C++'s thread-safe static initialisation, so
    // the resource is registered once however often Load is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(uikit_skin);
        return true;
    }();
    (void)done;
}

namespace uikit {

QPixmap CSkinBitmaps::Load(int id) {
    InitSkinResources();
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return *it;
    // Id 141, for example, reads :/uikit/skin/bmp141.png.
    QPixmap pm(QStringLiteral(":/uikit/skin/bmp%1.png").arg(id));
    // Only pixmaps that loaded are cached, so an unknown id is looked up in the resources again on
    // every call and keeps yielding a null pixmap.
    if (!pm.isNull()) cache.insert(id, pm);
    return pm;
}

QSize CSkinBitmaps::Size(int id) {
    switch (id) {
    case IDB_BOTTOM: return {1024, 12};
    case IDB_CLOSE: case IDB_MAXIMIZE: case IDB_MINIMIZE: case IDB_RESTORE: return {17, 19};
    case IDB_LEFT: return {10, 800};
    case IDB_BOTTOMLEFT: return {10, 12};
    case IDB_RIGHT: return {13, 800};
    case IDB_BOTTOMRIGHT: return {13, 12};
    case IDB_CAPTION: return {1024, 49};
    case IDB_CAPTION_INACTIVE: return {1025, 49};
    case IDB_TOPLEFT: case IDB_TOPLEFT_INACTIVE: return {81, 49};
    case IDB_TOPRIGHT: case IDB_TOPRIGHT_INACTIVE: return {94, 49};
    case IDB_SAVEDEFAULT: case IDB_OK: case IDB_CANCEL: case IDB_HELP: return {16, 16};
    }
    // Any id not listed gets an empty QSize.
    return {};
}

} // namespace uikit
