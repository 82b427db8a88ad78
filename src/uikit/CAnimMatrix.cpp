/*
 * Affine matrices in 16.16 fixed point. Rows 0 and 1 hold the linear part and row 2 the pixel
 * translation. The operators read and write only the first two columns, and each product rounds
 * through MulDiv.
 */
#include "uikit/CAnimMatrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace uikit {

// The product is taken in 64 bits, and the sign of c is moved onto the numerator so rounding is
// half away from zero. For example, MulDiv(3,1,2) = (3+1)/2 = 2, and MulDiv(-3,1,2) = -((3+1)/2) =
// -2.
int CAnimMatrix::MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t num = int64_t(a) * int64_t(b);
    int64_t den = c;
    int64_t n = num;
    if (den < 0) { den = -den; n = -n; }
    const int64_t half = den / 2;
    const int64_t q = n >= 0 ? (n + half) / den : -((-n + half) / den);
    return int(q);
}

CAnimMatrix::CAnimMatrix() {
    std::memset(m, 0, sizeof m);
    m[0][0] = m[1][1] = kOne;
    // m[2][2] is a plain 1, not 16.16; the operators never read it.
    m[2][2] = 1;
}

CAnimMatrix CAnimMatrix::Translation(int dx, int dy) {
    CAnimMatrix r;
    r.m[2][0] = dx;
    r.m[2][1] = dy;
    return r;
}

CAnimMatrix CAnimMatrix::Scale(int sx, int sy, QPoint about) {
    CAnimMatrix s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    // The point is moved to the origin, scaled, then moved back; the left factor applies first.
    // For example, sx = 2*kOne about (10,0) takes (20,0) to (10,0), then (20,0), then (30,0).
    return Translation(-about.x(), -about.y()) * s * Translation(about.x(), about.y());
}

CAnimMatrix CAnimMatrix::Rotation(int theta, QPoint about) {
    // For theta = 90*kOne, rad is pi/2. The casts truncate, giving c close to 0 and s close to
    // kOne.
    const double rad = double(theta) / kOne * M_PI / 180.0;
    const int c = int(kOne * std::cos(rad));
    const int s = int(kOne * std::sin(rad));
    CAnimMatrix r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return Translation(-about.x(), -about.y()) * r * Translation(about.x(), about.y());
}

CAnimMatrix CAnimMatrix::Blend(const CAnimMatrix& a, const CAnimMatrix& b, int w) {
    CAnimMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = Mul(a.m[i][j], w) + Mul(b.m[i][j], kOne - w);
    return r;
}

QPoint CAnimMatrix::BlendPoints(QPoint p, QPoint q, int w) {
    return QPoint(Mul(p.x(), w) + Mul(q.x(), kOne - w), Mul(p.y(), w) + Mul(q.y(), kOne - w));
}

CAnimMatrix CAnimMatrix::operator*(const CAnimMatrix& b) const {
    CAnimMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = Mul(m[i][0], b.m[0][j]) + Mul(m[i][1], b.m[1][j]) + (i == 2 ? b.m[2][j] : 0);
    return r;
}

QPoint CAnimMatrix::Apply(QPoint p) const {
    return QPoint(Mul(p.x(), m[0][0]) + Mul(p.y(), m[1][0]) + m[2][0],
                  Mul(p.x(), m[0][1]) + Mul(p.y(), m[1][1]) + m[2][1]);
}

bool CAnimMatrix::operator==(const CAnimMatrix& o) const {
    // All nine entries are compared, column 2 included.
    return std::memcmp(m, o.m, sizeof m) == 0;
}

} // namespace uikit
