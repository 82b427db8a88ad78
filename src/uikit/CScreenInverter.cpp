/*
 * Draws line figures straight onto the X root window through an inverting graphics context,
 * calling the X protocol library through function pointers looked up at run time. Available
 * decides once per process whether that can work; the constructor builds the graphics context only
 * when it can, and m_gc stays 0 otherwise, which every later method checks. Polyline queues a line
 * request, changing the context's width only when it differs from the last one sent; Flush pushes
 * the queued requests to the server; the destructor frees the context. Sleep leaves the pacing to
 * m_pace.
 */
#include "uikit/CScreenInverter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QVector>

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

namespace uikit {

namespace {

// The X protocol library is in the process whenever the xcb platform runs (the
// toolkit's own libraries load it), but the program does not link it: its
// functions are looked up once.
struct XcbCalls {
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_screen_next) screenNext = nullptr;
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_create_gc) createGc = nullptr;
    decltype(&xcb_change_gc) changeGc = nullptr;
    decltype(&xcb_poly_line) polyLine = nullptr;
    decltype(&xcb_free_gc) freeGc = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_selection_owner) selectionOwner = nullptr;
    decltype(&xcb_get_selection_owner_reply) selectionOwnerReply = nullptr;
    bool complete = false;

    // The && chain stops at the first name not found, so complete is true only when all thirteen
    // pointers were resolved, and the pointers after a failed one stay null.
    XcbCalls() {
        auto find = [this](auto& fn, const char* name) {
            // dlsym with RTLD_DEFAULT searches the libraries already loaded into the process and
            // yields null for a name none of them exports.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(RTLD_DEFAULT, name));
            return fn != nullptr;
        };
        complete = find(getSetup, "xcb_get_setup") && find(rootsIterator, "xcb_setup_roots_iterator") &&
                   find(screenNext, "xcb_screen_next") && find(generateId, "xcb_generate_id") &&
                   find(createGc, "xcb_create_gc") && find(changeGc, "xcb_change_gc") &&
                   find(polyLine, "xcb_poly_line") && find(freeGc, "xcb_free_gc") && find(flush, "xcb_flush") &&
                   find(internAtom, "xcb_intern_atom") && find(internAtomReply, "xcb_intern_atom_reply") &&
                   find(selectionOwner, "xcb_get_selection_owner") &&
                   find(selectionOwnerReply, "xcb_get_selection_owner_reply");
    }
};

// A function-local static, so the lookup runs once, on the first call, and every later call shares
// its result.
const XcbCalls& Xcb() {
    static const XcbCalls calls;
    return calls;
}

// Null off the xcb platform or without a GUI application; every caller treats null as "cannot
// draw".
xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of the display name (":0.1" is screen 1).
int DisplayScreenNumber() {
    const QByteArray name = qgetenv("DISPLAY");
    const int colon = name.lastIndexOf(':');
    // The search for the dot starts at the colon, so dots in a host name are skipped: for
    // "a.b:0.1" colon is 3, dot is 5 and the result is 1; for ":0" there is no dot and the result
    // is 0.
    const int dot = name.indexOf('.', colon < 0 ? 0 : colon);
    return dot > 0 ? std::max(0, name.mid(dot + 1).toInt()) : 0;
}

xcb_screen_t* XScreen(xcb_connection_t* c) {
    const XcbCalls& x = Xcb();
    xcb_screen_iterator_t it = x.rootsIterator(x.getSetup(c));
    // Stops on the last screen (rem > 1), so a screen number past the count picks the last screen
    // instead of none.
    for (int n = DisplayScreenNumber(); n > 0 && it.rem > 1; --n) x.screenNext(&it);
    return it.rem > 0 ? it.data : nullptr;
}

// A compositing manager shows the windows from pictures of their own, over
// which nothing drawn on the screen itself would show.
bool HasCompositor(xcb_connection_t* c) {
    const XcbCalls& x = Xcb();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DisplayScreenNumber());
    xcb_intern_atom_reply_t* atom =
        x.internAtomReply(c, x.internAtom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    // Without an atom reply the screen is taken as composited, so Available turns drawing off.
    if (!atom) return true;
    xcb_get_selection_owner_reply_t* owner = x.selectionOwnerReply(c, x.selectionOwner(c, atom->atom), nullptr);
    // A missing owner reply also counts as composited; only a reply whose owner is XCB_NONE means
    // no compositing manager.
    const bool composited = !owner || owner->owner != XCB_NONE;
    // xcb replies are allocated with malloc and belong to the caller, hence free.
    std::free(owner);
    std::free(atom);
    return composited;
}

} // namespace

bool CScreenInverter::Available() {
    static const bool available = [] {
        // A Wayland session is refused even if X clients are also served.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
        // The figures come in the window's logical pixels; the root takes device pixels.
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->devicePixelRatio() != 1.0) return false;
        xcb_connection_t* c = XConnection();
        // complete is tested before XScreen and HasCompositor call through the pointers; &&
        // short-circuits, so a null pointer is never called.
        return c && Xcb().complete && XScreen(c) && !HasCompositor(c);
    }();
    return available;
}

CScreenInverter::CScreenInverter() {
    if (!Available()) return;
    xcb_connection_t* c = XConnection();
    const XcbCalls& x = Xcb();
    const xcb_screen_t* screen = XScreen(c);
    if (!c || !screen) return;
    m_root = screen->root;
    m_gc = x.generateId(c);
    // The values follow the mask bits in ascending order: function, plane mask, line width,
    // subwindow mode. Limiting the planes to those where black and white differ makes inverting
    // swap black and white.
    const uint32_t values[] = {XCB_GX_INVERT, screen->black_pixel ^ screen->white_pixel, 0,
                               XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    x.createGc(c, m_gc, m_root,
               XCB_GC_FUNCTION | XCB_GC_PLANE_MASK | XCB_GC_LINE_WIDTH | XCB_GC_SUBWINDOW_MODE, values);
    // Matches the width 0 set in the context, so a first Polyline with width 0 or 1 sends no width
    // change.
    m_nPenWidth = 0;
}

CScreenInverter::~CScreenInverter() {
    if (!m_gc) return;
    if (xcb_connection_t* c = XConnection()) {
        Xcb().freeGc(c, m_gc);
        Xcb().flush(c);
    }
}

void CScreenInverter::Polyline(const QVector<QPoint>& pts, int penWidth) {
    xcb_connection_t* c = m_gc ? XConnection() : nullptr;
    // Fewer than two points make no line, so nothing is sent.
    if (!c || pts.size() < 2) return;
    // Width 0 is the server's fast one-pixel line.
    const int width = penWidth > 1 ? penWidth : 0;
    if (width != m_nPenWidth) {
        const uint32_t value = uint32_t(width);
        Xcb().changeGc(c, m_gc, XCB_GC_LINE_WIDTH, &value);
        m_nPenWidth = width;
    }
    std::vector<xcb_point_t> points;
    points.reserve(size_t(pts.size()));
    // X protocol points are 16-bit coordinates.
    for (const QPoint& p : pts) points.push_back({int16_t(p.x()), int16_t(p.y())});
    // The request only queues on the connection; it reaches the server at Flush.
    Xcb().polyLine(c, XCB_COORD_MODE_ORIGIN, m_root, m_gc, uint32_t(points.size()), points.data());
}

void CScreenInverter::Flush() {
    if (xcb_connection_t* c = m_gc ? XConnection() : nullptr) Xcb().flush(c);
}

void CScreenInverter::Sleep(int ms) { m_pace.Sleep(ms); }

} // namespace uikit
