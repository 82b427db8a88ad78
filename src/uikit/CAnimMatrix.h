#pragma once
// 16.16 fixed-point arithmetic and 3 x 3 affine matrices of the window
// animations. Points are row vectors; A * B applies A first.

#include <QPoint>

namespace uikit {

class CAnimMatrix {
public:
    static constexpr int kOne = 65536;

    // a * b / c rounded to nearest (halves away from zero); -1 when c is 0.
    static int MulDiv(int a, int b, int c);
    // Product of a 16.16 value with a 16.16 or pixel value.
    static int Mul(int a, int b) { return MulDiv(a, b, kOne); }
    // a / b as 16.16; 0 when a or b is 0.
    static int Quot(int a, int b) { return (a == 0 || b == 0) ? 0 : MulDiv(kOne, a, b); }

    CAnimMatrix();  // identity

    static CAnimMatrix Identity() { return CAnimMatrix(); }
    static CAnimMatrix Translation(int dx, int dy);
    static CAnimMatrix Translation(QPoint d) { return Translation(d.x(), d.y()); }
    static CAnimMatrix Scale(int sx, int sy, QPoint about = QPoint());
    // theta: degrees as 16.16.
    static CAnimMatrix Rotation(int theta, QPoint about = QPoint());
    // A * w + B * (1 - w), w as 16.16.
    static CAnimMatrix Blend(const CAnimMatrix& a, const CAnimMatrix& b, int w);
    static QPoint BlendPoints(QPoint p, QPoint q, int w);

    CAnimMatrix operator*(const CAnimMatrix& b) const;
    QPoint Apply(QPoint p) const;

    bool operator==(const CAnimMatrix& o) const;

    int m[3][3];
};

inline QPoint operator*(QPoint p, const CAnimMatrix& mx) { return mx.Apply(p); }

} // namespace uikit
