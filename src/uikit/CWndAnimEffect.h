#pragma once
// Opening effects (five line-drawn figures growing into a window's
// rectangle) and the closing zoom rectangle. The figures of every step are
// computed here and handed to a renderer; the default renderer draws on the
// X screen itself (CScreenInverter) where it can, else a screen overlay
// (CAnimOverlay), and where neither can be placed nothing is drawn.

#include "uikit/CAnimMatrix.h"
#include "uikit/IAnimRenderer.h"

#include <QRect>

#include <memory>

namespace uikit {

class CWndAnimEffect;

// One run's state, handed to the effect routine.
struct AnimFrame {
    bool open = true;
    IAnimRenderer* renderer = nullptr;
    int trail = 1;
    int steps = 20;
    int left = 0, top = 0, right = 0, bottom = 0;
    QPoint c;       // centre
    QPoint e;       // (right - c.x, top - c.y); e.y is negative
    int param = 0;  // the effect parameter
    int phase = 0;  // 0 prepare, 1 draw, 2 erase, 3 finish
    int k = 0;
    // The effects' own data.
    CAnimMatrix matrix;           // type 1
    QPoint points[10];            // type 4
    QPoint tri[16][3];            // type 3
    QPoint centroid[16];
    QPoint target[16];
    CAnimMatrix offset[16];
};

class CWndAnimEffect {
public:
    using EffectRoutine = void (*)(AnimFrame&);

    // renderer: where to draw; nullptr = the screen overlay when one can be
    // placed, else nothing is drawn (the run still takes its pick).
    explicit CWndAnimEffect(IAnimRenderer* renderer = nullptr);
    virtual ~CWndAnimEffect();

    // 0..4 select an effect and set its parameter; any other value (-1 =
    // random) is stored as it is.
    void SetType(int type);
    int Type() const { return m_nType; }
    int Param() const { return m_nParam; }
    void SetStepsAndTrail(int steps, int trail);
    int Steps() const { return m_nSteps; }
    int Trail() const { return m_nTrail; }

    void RunToOpen(const QRect& wndRect) { Run(true, wndRect); }
    void RunToClose(const QRect& wndRect) { Run(false, wndRect); }

    // The shrinking rectangle of closing: ten outlines from `from` towards
    // `to`, each shown for msPerStep and erased.
    void ZoomRect(const QRect& from, const QRect& to, int msPerStep);

    // Drawing primitives on a renderer (closed polygon; rectangle outline
    // around a centre with half sizes).
    static void DrawPolygon(IAnimRenderer* r, const QPoint* pts, int n, int penWidth = 1);
    static void DrawRectOutline(IAnimRenderer* r, QPoint centre, QPoint half, int penWidth = 1);

    static EffectRoutine Routine(int type);
    static void Effect0(AnimFrame& f);
    static void Effect1(AnimFrame& f);
    static void Effect2(AnimFrame& f);
    static void Effect3(AnimFrame& f);
    static void Effect4(AnimFrame& f);

    // True where an overlay can be put over the screen (an X11 session).
    static bool CanAnimateScreen();
    // Puts a renderer in place of the screen for effects built without one
    // (tests); nullptr restores the screen.
    static void SetScreenRenderer(IAnimRenderer* renderer);

private:
    void Run(bool open, const QRect& wndRect);
    IAnimRenderer* Renderer(const QRect& area);

    int m_nParam = 360;
    int m_nTrail = 1;
    int m_nSteps = 20;
    int m_nDelay = 1;
    int m_nType = -1;
    EffectRoutine m_pRoutine = nullptr;
    IAnimRenderer* m_pRenderer;
    std::unique_ptr<IAnimRenderer> m_ownRenderer;
};

} // namespace uikit
