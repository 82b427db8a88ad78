#pragma once
// Dialog units of the dialog templates (8-point "MS Sans Serif") to pixels.

#include <QRect>

namespace uikit {

class CDlgUnits {
public:
    static constexpr int kBaseX = 6;   // average character width, pixels
    static constexpr int kBaseY = 13;  // character height, pixels

    static int X(int dlu);
    static int Y(int dlu);
    static QRect Rect(int x, int y, int cx, int cy) { return QRect(X(x), Y(y), X(cx), Y(cy)); }
    static QSize Size(int cx, int cy) { return QSize(X(cx), Y(cy)); }
};

} // namespace uikit
