/*
 * Builds each skin bar from labels, one per skin bitmap, falling back to drawn pictures when a
 * bitmap is missing. LayoutPieces places them against the bar's current size and runs on every
 * resize and, for the top bar, on every state change of the main window, which the bar watches
 * through an event filter. The top bar hands its caption, close, maximise and minimise areas to
 * the two caption band statics, which handle clicks on the caption; the bar itself only starts
 * system resizes from its edges and sets the resize cursors. ShowActiveLook swaps the blue and
 * grey versions of the caption and corners.
 */
#include "uikit/CSkinBar.h"

#include "uikit/CCaptionStatic.h"
#include "uikit/CKVNeoFrmWnd.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace uikit {

namespace {

// The bar's palette background and the fill of the drawn pieces, so pieces and bar meet without a
// seam.
const QColor kBarFace(207, 207, 207);

// Skin bitmaps of the frame.
enum Bitmap {
    BmpBottomBorder = 132, BmpClose = 133, BmpLeftBorder = 134, BmpBottomLeft = 135,
    BmpMaximise = 136, BmpMinimise = 137, BmpRestore = 138, BmpRightBorder = 139,
    BmpBottomRight = 140, BmpCaption = 141, BmpCaptionInactive = 142, BmpTopLeft = 143,
    BmpTopLeftInactive = 144, BmpTopRight = 145, BmpTopRightInactive = 146
};

// A vertical gradient from top to bottom: blue shades for the active look, greys for the inactive
// one.
void fillBand(QPainter& p, const QRect& r, bool active) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (active) {
        g.setColorAt(0.0, QColor(92, 140, 212));
        g.setColorAt(0.5, QColor(36, 78, 160));
        g.setColorAt(1.0, QColor(20, 52, 120));
    } else {
        g.setColorAt(0.0, QColor(190, 190, 190));
        g.setColorAt(0.5, QColor(160, 160, 160));
        g.setColorAt(1.0, QColor(136, 136, 136));
    }
    p.fillRect(r, g);
}

void drawButton(QPainter& p, const QSize& s, int bitmap) {
    // One pixel short on each side so the outline's right and bottom edges fall inside the pixmap.
    const QRect r(0, 0, s.width() - 1, s.height() - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(240, 244, 252));
    g.setColorAt(1.0, QColor(170, 186, 220));
    p.setPen(QColor(30, 50, 100));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(QColor(20, 30, 60), 2));
    // The glyph sits 5 pixels inside the button's outline.
    const QRect in = r.adjusted(5, 5, -5, -5);
    switch (bitmap) {
    case BmpClose:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
        break;
    case BmpMinimise:
        p.drawLine(in.bottomLeft(), in.bottomRight());
        break;
    case BmpMaximise:
        p.setBrush(Qt::NoBrush);
        p.drawRect(in);
        break;
    case BmpRestore:
        p.setBrush(Qt::NoBrush);
        // The restore glyph: two squares offset by 2 pixels that overlap.
        p.drawRect(in.adjusted(2, 0, 0, -2));
        p.drawRect(in.adjusted(0, 2, -2, 0));
        break;
    default:
        break;
    }
}

} // namespace

QSize CSkinBar::PieceSize(int bitmapId) { return CSkinBitmaps::Size(bitmapId); }

QPixmap CSkinBar::PiecePixmap(int bitmapId) {
    // The shipped skin; a drawn stand-in only where a bitmap is missing.
    const QPixmap shipped = CSkinBitmaps::Load(bitmapId);
    if (!shipped.isNull()) return shipped;
    const QSize s = PieceSize(bitmapId);
    // No known size means no piece: a null pixmap, so addPiece makes a label of zero size.
    if (s.isEmpty()) return {};
    QPixmap pm(s);
    pm.fill(kBarFace);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(QPoint(0, 0), s);
    switch (bitmapId) {
    case BmpCaption: case BmpCaptionInactive:
    case BmpTopRight: case BmpTopRightInactive:
        // The band leaves 4 pixels of face colour above and below; only BmpCaption and BmpTopRight
        // get the blue gradient.
        fillBand(p, r.adjusted(0, 4, 0, -4), bitmapId == BmpCaption || bitmapId == BmpTopRight);
        break;
    case BmpTopLeft: case BmpTopLeftInactive: {
        const bool active = bitmapId == BmpTopLeft;
        fillBand(p, r.adjusted(0, 4, 0, -4), active);
        // The logo: a ring with the program's initial.
        const QRect logo(10, 8, 32, 32);
        p.setPen(QPen(active ? QColor(255, 200, 40) : QColor(230, 230, 230), 3));
        p.setBrush(active ? QColor(200, 40, 30) : QColor(120, 120, 120));
        p.drawEllipse(logo);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(logo, Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case BmpClose: case BmpMaximise: case BmpMinimise: case BmpRestore:
        drawButton(p, s, bitmapId);
        break;
    default:
        // Borders: the face colour with a darker outer line.
        p.setPen(QColor(128, 128, 128));
        // Each border gets a grey line on its outer side; the bottom corners get two.
        if (bitmapId == BmpLeftBorder || bitmapId == BmpBottomLeft) p.drawLine(0, 0, 0, s.height());
        if (bitmapId == BmpRightBorder || bitmapId == BmpBottomRight)
            p.drawLine(s.width() - 1, 0, s.width() - 1, s.height());
        if (bitmapId == BmpBottomBorder || bitmapId == BmpBottomLeft || bitmapId == BmpBottomRight)
            p.drawLine(0, s.height() - 1, s.width(), s.height() - 1);
        break;
    }
    return pm;
}

CSkinBar::CSkinBar(int templateId, QWidget* frame, QWidget* parent)
    : QWidget(parent), m_template(templateId), m_frame(frame) {
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBarFace);
    setPalette(pal);
    setMouseTracking(true);

    // Order matters: addPiece raises each piece that is not a band, so later pieces cover earlier
    // ones. The visibility given to the six caption and corner pieces is overridden by
    // ShowActiveLook below.
    switch (templateId) {
    case TopBar:
        addPiece({IdCaption, BmpCaption, {0, 0}, true});
        addPiece({IdTopLeft, BmpTopLeft, {0, 0}, true});
        // Starting positions only; LayoutPieces moves the buttons and the right corners against
        // the bar's width.
        addPiece({IdTopRight, BmpTopRight, {410, 0}, true});
        addPiece({IdMinimise, BmpMinimise, {452, 0}, true});
        addPiece({IdMaximise, BmpMaximise, {470, 0}, true});
        addPiece({IdRestore, BmpRestore, {434, 0}, true});
        addPiece({IdClose, BmpClose, {486, 0}, true});
        addPiece({IdCaptionInactive, BmpCaptionInactive, {0, 0}, false});
        addPiece({IdTopRightInactive, BmpTopRightInactive, {410, 0}, true});
        addPiece({IdTopLeftInactive, BmpTopLeftInactive, {0, 0}, false});
        break;
    case LeftBar:
        addPiece({IdLeftBorder, BmpLeftBorder, {0, 0}, true});
        addPiece({IdBottomLeft, BmpBottomLeft, {0, 212}, true});
        break;
    case RightBar:
        addPiece({IdRightBorder, BmpRightBorder, {0, 0}, true});
        addPiece({IdBottomRight, BmpBottomRight, {0, 214}, true});
        break;
    case BottomBar:
        addPiece({IdBottomBorder, BmpBottomBorder, {0, 0}, true});
        break;
    default:
        break;
    }

    const int t = Thickness();
    // Only the side across the docking edge is fixed; the length follows the window.
    if (templateId == TopBar || templateId == BottomBar) {
        setFixedHeight(t);
        setMinimumWidth(0);
    } else {
        setFixedWidth(t);
    }

    if (templateId == TopBar) {
        // Watching the frame lets a maximise or restore relayout the bar and swap the maximise and
        // restore images.
        if (m_frame) m_frame->installEventFilter(this);
        // Blue only once the window is activated: a window that comes up
        // behind a dialog (the tip of the day at start-up) stays grey.
        ShowActiveLook(m_frame && m_frame->isActiveWindow());
    }
    // The first layout uses the bar's current size; resizeEvent repeats it once the bar is placed.
    LayoutPieces();
}

CSkinBar::~CSkinBar() = default;

int CSkinBar::Thickness() const {
    switch (m_template) {
    case TopBar: return 48;
    case LeftBar: return 10;
    case RightBar: return 14;
    case BottomBar: return 12;
    default: return 0;
    }
}

void CSkinBar::addPiece(const PieceDef& def) {
    // The two caption bands are caption statics aimed at the main window; the
    // other pieces let the mouse through to the band below, as plain bitmap
    // statics do.
    const bool band = def.id == IdCaption || def.id == IdCaptionInactive;
    QLabel* l = band ? new CCaptionStatic(this) : new QLabel(this);
    if (band) static_cast<CCaptionStatic*>(l)->m_nTargetMode = 2;
    else l->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap pm = PiecePixmap(def.bitmap);
    l->setPixmap(pm);
    l->setScaledContents(true);
    l->setGeometry(QRect(def.pos, pm.size()));
    // IdBottomBorder is -1, so the bottom border gets no control id but is still stored in
    // m_pieces under -1.
    if (def.id > 0) SetCtrlId(l, def.id);
    l->setVisible(def.visible);
    // Later pieces cover earlier ones; the bands lie under everything (lowering
    // also keeps a band ahead of its title layer among the bar's children).
    if (band) l->lower();
    else l->raise();
    m_pieces.insert(def.id, l);
}

QLabel* CSkinBar::PieceWidget(int id) const { return m_pieces.value(id, nullptr); }

bool CSkinBar::frameMaximised() const { return m_frame && m_frame->isMaximized(); }

void CSkinBar::ShowActiveLook(bool active) {
    m_active = active;
    for (int id : {IdTopLeft, IdCaption, IdTopRight})
        if (QLabel* l = PieceWidget(id)) { l->setVisible(active); l->update(); }
    for (int id : {IdTopLeftInactive, IdCaptionInactive, IdTopRightInactive})
        if (QLabel* l = PieceWidget(id)) { l->setVisible(!active); l->update(); }
    // The images stay above the bands.
    for (int id : {IdClose, IdMaximise, IdRestore, IdMinimise})
        if (QLabel* l = PieceWidget(id)) l->raise();
}

void CSkinBar::LayoutPieces() {
    const int W = width();
    const int H = height();

    int captionLeft = 0;
    int captionRight = W - 1;
    if (QLabel* c = PieceWidget(IdClose)) {
        const QSize s = c->size();
        // Buttons go right to left 5 pixels from the top and right, each one width further left:
        // at width 800 with 16-pixel buttons, close is at x 779, maximise and restore at 763,
        // minimise at 747.
        c->move(W - s.width() - 5, 5);
        c->raise();
        m_closeArea = c->geometry();
    }
    if (QLabel* m = PieceWidget(IdMaximise)) {
        const QSize s = m->size();
        m->move(W - 2 * s.width() - 5, 5);
        m->raise();
        m_maxArea = m->geometry();
        // Maximise and restore share a place and only one is shown; m_maxArea is taken from the
        // maximise label, so the area holds while it is hidden.
        m->setVisible(!frameMaximised());
    }
    if (QLabel* r = PieceWidget(IdRestore)) {
        const QSize s = r->size();
        r->move(W - 2 * s.width() - 5, 5);
        r->raise();
        r->setVisible(frameMaximised());
    }
    if (QLabel* n = PieceWidget(IdMinimise)) {
        const QSize s = n->size();
        n->move(W - 3 * s.width() - 5, 5);
        n->raise();
        m_minArea = n->geometry();
    }
    for (int id : {IdTopRight, IdTopRightInactive})
        if (QLabel* l = PieceWidget(id)) l->move(W - l->width(), 0);
    // The caption ends before the active right corner.
    if (QLabel* tr = PieceWidget(IdTopRight)) captionRight = tr->x() - 1;
    for (int id : {IdBottomLeft, IdBottomRight})
        if (QLabel* l = PieceWidget(id)) l->move(0, H - l->height());
    if (QLabel* rb = PieceWidget(IdRightBorder)) {
        rb->move(W - rb->width(), 0);
        // The border reaches down to the corner's top but is never shorter than its bitmap: bar
        // height 400 and a 20-pixel corner give y 380 and height max(bitmap, 380).
        if (QLabel* corner = PieceWidget(IdBottomRight)) rb->resize(rb->width(), qMax(rb->pixmap().height(), corner->y()));
    }
    if (QLabel* lb = PieceWidget(IdLeftBorder))
        if (QLabel* corner = PieceWidget(IdBottomLeft)) lb->resize(lb->width(), qMax(lb->pixmap().height(), corner->y()));
    if (QLabel* bb = PieceWidget(IdBottomBorder)) bb->resize(qMax(bb->pixmap().width(), W), bb->height());
    // One past the logo's right edge plus one: a logo 50 wide at x 0 has right() 49, so the
    // caption starts at 51.
    if (QLabel* tl = PieceWidget(IdTopLeft)) captionLeft = tl->geometry().right() + 1 + 1;
    // A band narrower than the window is stretched to it.
    for (int id : {IdCaption, IdCaptionInactive})
        if (QLabel* l = PieceWidget(id)) l->resize(qMax(l->pixmap().width(), W), l->height());

    if (m_template == TopBar) {
        // Left edge: one past the logo; right edge: one before the right corner
        // (rectangles here are given as left, top, right, bottom, right exclusive).
        m_captionArea = QRect(QPoint(captionLeft, 5), QPoint(captionRight - 1, H - 5 - 1));
        // Both bands take the areas, so the first click on an inactive window works too.
        for (int id : {IdCaption, IdCaptionInactive}) {
            // Only the band pieces are caption statics; the cast leaves the other pieces alone.
            if (auto* c = qobject_cast<CCaptionStatic*>(PieceWidget(id))) {
                c->m_rcCaption = m_captionArea;
                c->m_rcClose = m_closeArea;
                c->m_rcMaximize = m_maxArea;
                c->m_rcMinimize = m_minArea;
            }
        }
    } else {
        // The other bars have no caption, so HitTest never returns HitCaption for them.
        m_captionArea = QRect();
    }
}

void CSkinBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutPieces();
}

void CSkinBar::paintEvent(QPaintEvent*) {
    // The background comes from the palette; nothing else to draw.
}

// Buttons are tested first, then the resize zones, then the caption, so each point gets a single
// meaning.
CSkinBar::Hit CSkinBar::HitTest(const QPoint& p) const {
    if (m_template != TopBar) return ResizeEdges(p) ? HitResize : HitNone;
    if (m_closeArea.contains(p)) return HitClose;
    if (m_maxArea.contains(p)) return HitMaxRestore;
    if (m_minArea.contains(p)) return HitMinimise;
    if (ResizeEdges(p)) return HitResize;
    if (m_captionArea.contains(p)) return HitCaption;
    return HitNone;
}

Qt::Edges CSkinBar::ResizeEdges(const QPoint& p) const {
    // A maximised window has no resize zones, which also keeps its cursor an arrow.
    if (frameMaximised()) return {};
    const int W = width();
    const int H = height();
    constexpr int corner = 12;
    switch (m_template) {
    case LeftBar:
        // The lowest 12 pixels of a side bar resize diagonally with the bottom edge.
        return p.y() >= H - corner ? (Qt::LeftEdge | Qt::BottomEdge) : Qt::Edges(Qt::LeftEdge);
    case RightBar:
        return p.y() >= H - corner ? (Qt::RightEdge | Qt::BottomEdge) : Qt::Edges(Qt::RightEdge);
    case BottomBar:
        return Qt::BottomEdge;
    case TopBar:
        // On the top bar only the outer 4 pixels resize: the top strip, with 12-pixel corner zones
        // at each end, and 4-pixel strips at the left and right below it.
        if (p.y() < 4) {
            if (p.x() < corner) return Qt::TopEdge | Qt::LeftEdge;
            if (p.x() >= W - corner) return Qt::TopEdge | Qt::RightEdge;
            return Qt::TopEdge;
        }
        if (p.x() < 4) return Qt::LeftEdge;
        if (p.x() >= W - 4) return Qt::RightEdge;
        return {};
    default:
        return {};
    }
}

void CSkinBar::updateCursor(const QPoint& p) {
    const Qt::Edges e = ResizeEdges(p);
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corner pairs get the diagonal cursors, single edges the straight ones; anything else the
    // arrow.
    if (e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge)) shape = Qt::SizeFDiagCursor;
    else if (e == (Qt::RightEdge | Qt::TopEdge) || e == (Qt::LeftEdge | Qt::BottomEdge)) shape = Qt::SizeBDiagCursor;
    else if (e == Qt::LeftEdge || e == Qt::RightEdge) shape = Qt::SizeHorCursor;
    else if (e == Qt::TopEdge || e == Qt::BottomEdge) shape = Qt::SizeVerCursor;
    setCursor(shape);
}

bool CSkinBar::handlePress(const QPoint& p, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return false;
    m_pressed = HitTest(p);
    QWindow* wh = m_frame ? m_frame->windowHandle() : nullptr;
    if (m_pressed == HitResize) {
        m_pressed = HitNone;
        // The window system runs the drag; returning true keeps the press from the base class.
        if (wh) wh->startSystemResize(ResizeEdges(p));
        return true;
    }
    // Clicks on the band and its images are the caption statics' own.
    m_pressed = HitNone;
    return false;
}

void CSkinBar::mousePressEvent(QMouseEvent* e) {
    // Presses the bar does not take go on to the base class.
    if (!handlePress(e->position().toPoint(), e->button())) QWidget::mousePressEvent(e);
}

void CSkinBar::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking, set in the constructor, delivers moves without a button held, so the cursor
    // follows the zones.
    updateCursor(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

bool CSkinBar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_frame) {
        // A maximise or restore changes which image and which resize zones apply.
        if (e->type() == QEvent::WindowStateChange) LayoutPieces();
    }
    // The base result is returned, so the frame still gets the event.
    return QWidget::eventFilter(watched, e);
}

} // namespace uikit
