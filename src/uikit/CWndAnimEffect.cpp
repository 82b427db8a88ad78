/*
 * Computes the line figures of the window opening effects and the closing zoom, and hands every
 * step to an IAnimRenderer. Run picks an effect routine and fills an AnimFrame with the window's
 * edges, its centre c and its corner offset e. It calls the routine once in phase 0, then for each
 * step in phase 1 to draw and in phase 2 to erase the same figure, then once in phase 3. The
 * routines keep their per-run data in the frame between phases. CAnimPace keeps the sleeps on a
 * running schedule.
 */
#include "uikit/CWndAnimEffect.h"

#include "uikit/CAnimOverlay.h"
#include "uikit/CAnimRandom.h"
#include "uikit/CScreenInverter.h"

#include <QGuiApplication>
#include <QThread>

namespace uikit {

using M = CAnimMatrix;

namespace {
// Not owned here; it is used by every effect built without a renderer until SetScreenRenderer
// replaces it.
IAnimRenderer* g_screenRenderer = nullptr;
constexpr int kOne = CAnimMatrix::kOne;
// Deg(d) is d * kOne, the scale of the angles handed to M::Rotation; five turns of Deg(72) make
// the full circle of Effect1.
int Deg(int d) { return d * kOne; }
} // namespace

CWndAnimEffect::CWndAnimEffect(IAnimRenderer* renderer) : m_pRenderer(renderer) {}

CWndAnimEffect::~CWndAnimEffect() = default;

void CWndAnimEffect::SetType(int type) {
    // Indexed by type. A type outside 0..4 is stored, but the previous parameter stays, so
    // SetType(-1) after SetType(2) leaves 4.
    static const int params[5] = {360, 180, 4, 180, 360};
    m_nType = type;
    if (type >= 0 && type <= 4) m_nParam = params[type];
}

void CWndAnimEffect::SetStepsAndTrail(int steps, int trail) {
    // Steps are clamped to 1..255, so the effects never divide by zero steps, and trail is clamped
    // to 0..32; (0, 40) becomes 1 and 32.
    m_nSteps = steps < 1 ? 1 : (steps > 255 ? 255 : steps);
    m_nTrail = trail < 0 ? 0 : (trail > 32 ? 32 : trail);
}

bool CWndAnimEffect::CanAnimateScreen() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    // Under XWayland the screen cannot be read back, so the overlay would
    // show a black picture.
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE") != QByteArrayLiteral("wayland");
}

void CWndAnimEffect::SetScreenRenderer(IAnimRenderer* renderer) { g_screenRenderer = renderer; }

IAnimRenderer* CWndAnimEffect::Renderer(const QRect& area) {
    // The choice goes in order: the constructor's renderer, the process-wide one, then one made
    // here. A renderer made here replaces, and so destroys, the one from the previous call.
    if (m_pRenderer) return m_pRenderer;
    if (g_screenRenderer) return g_screenRenderer;
    if (!CanAnimateScreen()) return nullptr;
    // Drawing on the screen itself costs nothing but the lines; the overlay
    // first copies the whole area from the screen and back.
    if (CScreenInverter::Available()) {
        auto inverter = std::make_unique<CScreenInverter>();
        if (inverter->IsReady()) {
            m_ownRenderer = std::move(inverter);
            return m_ownRenderer.get();
        }
    }
    m_ownRenderer = std::make_unique<CAnimOverlay>(area);
    return m_ownRenderer.get();
}

void CWndAnimEffect::DrawPolygon(IAnimRenderer* r, const QPoint* pts, int n, int penWidth) {
    // The line starts at the last point, so n points give n + 1 and the figure closes; four
    // corners draw p3, p0, p1, p2, p3. Nothing is drawn when the first and last points coincide,
    // as when a figure is scaled to its centre at step 0.
    if (n == 0 || pts[n - 1] == pts[0]) return;
    QVector<QPoint> line;
    line.reserve(n + 1);
    line.push_back(pts[n - 1]);
    for (int i = 0; i < n; ++i) line.push_back(pts[i]);
    r->Polyline(line, penWidth);
}

void CWndAnimEffect::DrawRectOutline(IAnimRenderer* r, QPoint c, QPoint h, int penWidth) {
    // A half size of zero in both axes, as at step 0, draws nothing.
    if (h.x() == 0 && h.y() == 0) return;
    const int x = c.x(), y = c.y(), hx = h.x(), hy = h.y();
    r->Polyline({QPoint(x - hx, y - hy), QPoint(x - hx, y + hy), QPoint(x + hx, y + hy),
                 QPoint(x + hx, y - hy), QPoint(x - hx, y - hy)},
                penWidth);
}

void CWndAnimEffect::ZoomRect(const QRect& from, const QRect& to, int msPerStep) {
    // Rectangles as left, top, right (exclusive), bottom (exclusive).
    const int fl = from.left(), ft = from.top(), fr = from.left() + from.width(), fb = from.top() + from.height();
    const int tl = to.left(), tt = to.top(), tr = to.left() + to.width(), tb = to.top() + to.height();
    IAnimRenderer* r = Renderer(from.united(to));
    if (!r) return;
    r->Flush();
    r->Sleep(50);
    // t runs from 0.0 to 0.9, so the last outline stops a tenth short of `to`: from.left 0 and
    // to.left 100 give lefts 0, 10, ..., 90.
    for (int i = 0; i < 10; ++i) {
        const double t = i / 10.0;
        const int l = fl + int((tl - fl) * t), rt = fr + int((tr - fr) * t);
        const int tp = ft + int((tt - ft) * t), bt = fb + int((tb - fb) * t);
        const QVector<QPoint> outline{QPoint(l, tp), QPoint(rt, tp), QPoint(rt, bt), QPoint(l, bt), QPoint(l, tp)};
        r->Polyline(outline, 2);
        r->Flush();
        r->Sleep(msPerStep);
        // Drawing the same outline again after the pause erases it, so only one outline shows at a
        // time.
        r->Polyline(outline, 2);
        r->Flush();
    }
}

CWndAnimEffect::EffectRoutine CWndAnimEffect::Routine(int type) {
    switch (type) {
    case 0: return &Effect0;
    case 1: return &Effect1;
    case 2: return &Effect2;
    case 3: return &Effect3;
    case 4: return &Effect4;
    default: return nullptr;
    }
}

void CWndAnimEffect::Run(bool open, const QRect& wndRect) {
    EffectRoutine routine = nullptr;
    if (m_nType == -1) {
        // A random pick sets the type and its parameter for this run. m_nType goes back to -1 so
        // the next run picks again, while m_nParam keeps the picked value.
        SetType(CAnimRandom::Next() % 5);
        routine = Routine(m_nType);
        m_nType = -1;
    } else {
        routine = Routine(m_nType);
    }
    if (!routine) return;
    m_pRoutine = routine;

    AnimFrame f;
    f.open = open;
    f.trail = m_nTrail;
    f.steps = m_nSteps;
    f.left = wndRect.left();
    f.top = wndRect.top();
    f.right = wndRect.left() + wndRect.width();
    f.bottom = wndRect.top() + wndRect.height();
    f.c = QPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    // For wndRect (0, 0, 100, 60): c = (50, 30) and e = (50, -30).
    f.e = QPoint(f.right - f.c.x(), f.top - f.c.y());
    f.param = m_nParam;

    // The figures spread to about three times the window's size.
    const QRect area = wndRect.adjusted(-wndRect.width() * 2, -wndRect.height() * 2, wndRect.width() * 2,
                                        wndRect.height() * 2);
    // The area reaches two window widths and heights beyond each edge, so a 100 x 60 window gives
    // 500 x 300.
    IAnimRenderer* r = Renderer(area);
    if (!r) return;
    f.renderer = r;

    auto call = [&](int phase, int k) {
        f.phase = phase;
        f.k = k;
        r->BeginPhase(phase, k);
        routine(f);
    };
    const int N = f.steps, T = f.trail;
    call(0, 0);
    // Step i is drawn on pass i and erased T passes later, so every drawn step is erased once.
    // With N = 3 and T = 1: draw 0; draw 1, erase 0; draw 2, erase 1; erase 2.
    if (open) {
        for (int i = 0; i < N + T; ++i) {
            if (i < N) { call(1, i); r->Flush(); }
            r->Sleep(m_nDelay);
            if (i >= T) { call(2, i - T); r->Flush(); }
        }
    } else {
        // Closing runs the same schedule backwards, from step N - 1 down to 0: draw 2; draw 1,
        // erase 2; draw 0, erase 1; erase 0.
        for (int i = N + T - 1; i >= 0; --i) {
            if (i >= T) { call(1, i - T); r->Flush(); }
            r->Sleep(m_nDelay);
            if (i < N) { call(2, i); r->Flush(); }
        }
    }
    call(3, 0);
}

// Spinning rectangle.
void CWndAnimEffect::Effect0(AnimFrame& f) {
    if (f.phase != 1 && f.phase != 2) return;
    const int N = f.steps, k = f.k;
    // s is the fraction k/N on the matrix scale, and theta rises from -param at k = 0 toward 0.
    // The rectangle grows out of its centre while turning, a full turn for type 0.
    const int s = M::Quot(k, N);
    const int theta = M::Quot((k - N) * f.param, N);
    const M mx = M::Scale(s, s) * M::Rotation(theta);
    const QPoint a = f.e * mx;
    const QPoint b = QPoint(f.e.x(), -f.e.y()) * mx;
    // a and b are the transformed top-right and bottom-right half diagonals, so c - a, c - b, c +
    // a and c + b walk the four corners in turn.
    const QPoint pts[4] = {f.c - a, f.c - b, f.c + a, f.c + b};
    DrawPolygon(f.renderer, pts, 4);
}

// Five orbiting rectangles.
void CWndAnimEffect::Effect1(AnimFrame& f) {
    if (f.phase == 0) {
        f.matrix = M::Rotation(Deg(72), f.c);
        return;
    }
    if (f.phase != 1 && f.phase != 2) return;
    const int N = f.steps, k = f.k;
    // Half sizes grow with k: e = (50, -30), N = 20 and k = 10 give h = (25, -15).
    const QPoint h(f.e.x() * k / N, f.e.y() * k / N);
    // fs falls from 4/3 at k = 0 toward 0 at k = N, so the orbit closes in on the centre while it
    // turns through param degrees.
    const int fs = M::Quot(4 * (N - k), 3 * N);
    const int theta = M::Quot(f.param * k, N);
    const M mx = M::Translation(f.e) * M::Scale(fs, fs, f.c) * M::Rotation(theta, f.c);
    QPoint centre = f.c * mx;
    for (int i = 0; i < 5; ++i) {
        DrawRectOutline(f.renderer, centre, h);
        centre = centre * f.matrix;
    }
}

// Gathering grid.
void CWndAnimEffect::Effect2(AnimFrame& f) {
    if (f.phase != 1 && f.phase != 2) return;
    const int N = f.steps, k = f.k, n = f.param;
    if (n <= 0) return;
    // Each cell's half size grows toward e/n, and a falls from 3 toward 1, so the grid starts
    // spread to three times its place and gathers.
    const QPoint h(f.e.x() * k / (n * N), f.e.y() * k / (n * N));
    const int a = M::Quot(3 * N - 2 * k, N);
    const M mx = M::Scale(a, a) * M::Translation(f.c);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Cell centres spread evenly round the origin before mx scales them and moves them to
            // c. For n = 4 and e.x = 50 the x offsets are -37, -12, 12 and 37, because integer
            // division truncates.
            const QPoint cell((2 * i - n + 1) * f.e.x() / n, (2 * j - n + 1) * f.e.y() / n);
            DrawRectOutline(f.renderer, cell * mx, h);
        }
}

// Assembling triangles.
void CWndAnimEffect::Effect3(AnimFrame& f) {
    const int N = f.steps, k = f.k;
    if (f.phase == 0) {
        // Sixteen border points go round the window, four per side, and border[16] closes the
        // loop; the triangles fan out from c between neighbouring points and tile the window.
        QPoint border[17];
        int n = 0;
        for (int i = 0; i < 4; ++i)  // bottom, left to right
            border[n++] = QPoint(f.left + (f.right - f.left) * i / 4, f.bottom);
        for (int i = 0; i < 4; ++i)  // right side, upwards
            border[n++] = QPoint(f.right, f.bottom + (f.top - f.bottom) * i / 4);
        for (int i = 0; i < 4; ++i)  // top, right to left
            border[n++] = QPoint(f.right + (f.left - f.right) * i / 4, f.top);
        for (int i = 0; i < 4; ++i)  // left side, downwards
            border[n++] = QPoint(f.left, f.top + (f.bottom - f.top) * i / 4);
        border[16] = border[0];
        // start lies 4(e.x + e.y)/5 below c, which is 16 pixels for e = (50, -30). Each target is
        // start turned by 33 - 22m degrees round c, and offset carries the centroid there.
        const QPoint start(f.c.x(), f.c.y() + 4 * (f.e.x() + f.e.y()) / 5);
        for (int m = 0; m < 16; ++m) {
            const QPoint p = border[m], q = border[m + 1];
            f.tri[m][0] = f.c;
            f.tri[m][1] = p;
            f.tri[m][2] = q;
            f.centroid[m] = QPoint((f.c.x() + p.x() + q.x()) / 3, (f.c.y() + p.y() + q.y()) / 3);
            f.target[m] = start * M::Rotation(Deg(33 - 22 * m), f.c);
            f.offset[m] = M::Translation(f.target[m] - f.centroid[m]);
        }
        return;
    }
    if (f.phase != 1 && f.phase != 2) return;
    const int s = M::Quot(k, N);
    for (int m = 0; m < 16; ++m) {
        const QPoint g = f.centroid[m];
        M mx;
        // In the first half of the steps, each triangle grows about its centroid and turns from
        // param degrees down to none, with offset placing it at its target. After that, M::Blend
        // mixes the identity and the offset by u, which rises from 0.
        if (k < N / 2) {
            const int u = M::Quot(2 * k, N);
            mx = M::Scale(s, s, g) * M::Rotation((kOne - u) * f.param, g) * f.offset[m];
        } else {
            const int u = M::Quot(2 * k - N, N);
            mx = M::Scale(s, s, g) * M::Blend(M::Identity(), f.offset[m], u);
        }
        const QPoint pts[3] = {f.tri[m][0] * mx, f.tri[m][1] * mx, f.tri[m][2] * mx};
        DrawPolygon(f.renderer, pts, 3);
    }
}

// Converging rectangles.
void CWndAnimEffect::Effect4(AnimFrame& f) {
    if (f.phase == 0) {
        // Ten points, 36 degrees apart, on a circle of radius 5(e.x + e.y)/3 round c; e = (50,
        // -30) gives 33.
        const QPoint start(f.c.x(), f.c.y() + 5 * (f.e.x() + f.e.y()) / 3);
        for (int i = 0; i < 10; ++i) f.points[i] = start * M::Rotation(Deg(36 * i), f.c);
        return;
    }
    if (f.phase != 1 && f.phase != 2) return;
    const int s = M::Quot(f.k, f.steps);
    // Every rectangle is the window's rectangle scaled by s and turned by (1 - s) * param, a full
    // turn at k = 0 for type 4. M::BlendPoints places each of the ten between c and its circle
    // point by s.
    const M m0 = M::Scale(s, s) * M::Rotation((kOne - s) * f.param);
    const QPoint corners[4] = {QPoint(-f.e.x(), f.e.y()), QPoint(f.e.x(), f.e.y()), QPoint(f.e.x(), -f.e.y()),
                               QPoint(-f.e.x(), -f.e.y())};
    for (int i = 0; i < 10; ++i) {
        const QPoint pos = M::BlendPoints(f.c, f.points[i], s);
        const M mx = m0 * M::Translation(pos);
        const QPoint pts[4] = {corners[0] * mx, corners[1] * mx, corners[2] * mx, corners[3] * mx};
        DrawPolygon(f.renderer, pts, 4);
    }
}

void CAnimPace::Sleep(int ms) {
    // The schedule starts on the first call, and every call adds its time to the due time, so
    // drawing time comes out of the next sleep. Sleep(10) three times with 4 ms of drawing between
    // calls sleeps about 10, 6 and 6 ms. A run behind schedule skips sleeping until it catches up,
    // and negative times add nothing.
    if (!m_clock.isValid()) m_clock.start();
    m_nDueMs += qMax(0, ms);
    const qint64 left = m_nDueMs - m_clock.elapsed();
    if (left > 0) QThread::msleep(ulong(left));
}

} // namespace uikit
