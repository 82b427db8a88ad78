#pragma once
// The flat look of dialog controls: thin flat borders while a control is
// neither hot (under the mouse) nor focused, the usual three-dimensional
// borders while it is. Everything else is drawn by the application's style.

#include <QProxyStyle>

class QPainter;

namespace uikit {

class CFlatLookStyle : public QProxyStyle {
    Q_OBJECT
public:
    CFlatLookStyle();

    // The six system colours of the borders, from a palette.
    struct Colors {
        QColor face, shadow, highlight, dkShadow, light, window;
    };
    static Colors ColorsOf(const QPalette& pal);
    // A frame (c1 top and left, c2 bottom and right) on a rectangle.
    static void Frame(QPainter* p, const QRect& r, const QColor& c1, const QColor& c2);
    // The plain border: hot or focused, disabled or read-only, small (< 30 high).
    static void PlainBorder(QPainter* p, const QRect& r, const Colors& c, bool hot, bool disabledOrReadOnly);
    // The 12 x 12 radio circle point lists.
    static const QList<QPoint>& RadioPoints(int list);

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w = nullptr) const override;
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w = nullptr) const override;
    int pixelMetric(PixelMetric m, const QStyleOption* opt = nullptr, const QWidget* w = nullptr) const override;

    // Two-pixel edges of a tab on top of a tab strip: the near edges (left
    // and top) and the far edge (right); under the cursor they stand out.
    static void TabEdges(QPainter* p, const QRect& r, const Colors& c, bool hot);

private:
    void pushButton(const QStyleOption* opt, QPainter* p, const QWidget* w) const;
    void trackBar(const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const;
    void arrowSquare(QPainter* p, const QRect& r, const Colors& c, bool hot, bool enabled) const;
    void flatScrollBar(const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const;
};

} // namespace uikit
