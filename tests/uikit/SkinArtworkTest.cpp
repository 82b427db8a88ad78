// The skin's artwork: drawn here once and committed as PNGs under
// src/uikit/skin/ (run with TAVLEX_WRITE_SKIN=1 to draw them again). The
// normal run checks that every shipped bitmap has the size the layout needs.

#include "uikit/CSkinBitmaps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Colours of the artwork: a grey ground, two blue stripe shades, two lilac stripe shades, and the
// rim and outer-edge colours.
const QColor kGrey(207, 207, 207);
const QColor kBlueA(47, 112, 175), kBlueB(15, 80, 143);
const QColor kLilacA(160, 160, 175), kLilacB(143, 144, 159);
const QColor kRimLight(236, 236, 236), kRimDark(168, 168, 168), kOuter(8, 36, 72);

// FillStripes uses a on even rows or columns and b on odd ones.
struct Stripes {
    QColor a, b;
};

// Fine stripes: rows (horizontal) or columns (vertical), phase by the
// piece's position so adjoining pieces line up.
void FillStripes(QImage& img, Stripes s, bool horizontal, int phase = 0) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The phase shifts the parity; for example, phase 1 gives row 0 colour b.
            const int n = (horizontal ? y : x) + phase;
            img.setPixelColor(x, y, (n & 1) ? s.b : s.a);
        }
}

// x1 = -1 means up to the right edge. The range is half-open, so x1 itself is not painted.
void HLine(QImage& img, int y, const QColor& c, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = img.width();
    for (int x = x0; x < x1; ++x) img.setPixelColor(x, y, c);
}

// y1 = -1 means down to the bottom edge, and y1 itself is not painted.
void VLine(QImage& img, int x, const QColor& c, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = img.height();
    for (int y = y0; y < y1; ++y) img.setPixelColor(x, y, c);
}

void RoundOuterCorner(QImage& img, QPoint corner, int r) {
    // Pixels outside a quarter circle at the window's outer corner.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    // sx and sy point from the corner into the image, so the circle's centre lies r pixels inward
    // on both axes. Corner (0, 0) with r = 8 gives centre (8, 8); corner (94, 0) gives (86, 8).
    const int sx = corner.x() == 0 ? 1 : -1, sy = corner.y() == 0 ? 1 : -1;
    const QPointF c(corner.x() + sx * r, corner.y() + sy * r);
    // The r x r square at the corner, minus the circle, is the part painted grey outside the
    // rounded edge.
    outside.addRect(QRectF(corner.x() == 0 ? 0 : corner.x() - r, corner.y() == 0 ? 0 : corner.y() - r, r, r));
    QPainterPath circle;
    circle.addEllipse(c, r, r);
    p.fillPath(outside.subtracted(circle), kGrey);
    p.setPen(QPen(kOuter, 1));
    // Angles are in sixteenths of a degree. The start and the sign of the 90-degree span select
    // the quarter of the circle that faces the corner.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), corner.x() == 0 ? 90 * 16 : 0,
              (corner.x() == 0) == (corner.y() == 0) ? 90 * 16 : -90 * 16);
}

// The rounded step where the caption band meets a side border.
void Step(QImage& img, int x0, int x1) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath notch;
    // The rectangle starts at y = 39 and is 30 high, so on a 49-pixel band only rows 39 to 48 show
    // and the lower rounding falls outside.
    notch.addRoundedRect(QRectF(x0, 39, x1 - x0, 30), 7, 7);
    p.fillPath(notch, kGrey);
    // A dark rim half a pixel down-right and a light rim half a pixel up-left outline the notch.
    p.setPen(QPen(kRimDark, 1));
    p.drawPath(notch.translated(0.5, 0.5));
    p.setPen(QPen(kRimLight, 1));
    p.drawPath(notch.translated(-0.5, -0.5));
}

// A horizontal stripe band with the outer colour on the top row, the light rim on the second-last
// row and the dark rim on the last.
QImage Band(int w, int h, Stripes s) {
    QImage img(w, h, QImage::Format_RGB888);
    FillStripes(img, s, true);
    HLine(img, 0, kOuter);
    HLine(img, h - 2, kRimLight);
    HLine(img, h - 1, kRimDark);
    return img;
}

void Logo(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A circle 30 pixels across from (16, 6), whose centre is (31, 21); the gradient highlight
    // sits 5 pixels up-left of it, at (26, 16).
    const QRectF r(16, 6, 30, 30);
    QRadialGradient g(r.center() - QPointF(5, 5), 20);
    g.setColorAt(0, QColor(255, 232, 150));
    g.setColorAt(1, QColor(226, 150, 28));
    p.setBrush(g);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(r);
    // A bookmark ribbon with a tick: the program's emblem.
    QPainterPath ribbon;
    ribbon.moveTo(25, 12);
    ribbon.lineTo(37, 12);
    ribbon.lineTo(37, 31);
    ribbon.lineTo(31, 26);
    ribbon.lineTo(25, 31);
    ribbon.closeSubpath();
    p.setPen(QPen(QColor(20, 50, 110), 1));
    p.setBrush(QColor(30, 80, 160));
    p.drawPath(ribbon);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(27.5, 18), QPointF(30.5, 21), QPointF(35, 15)}));
}

// Left caption corner, 81 x 49. Each later step paints over the earlier ones: band, outer left
// column, the step from x 8 to 30, the rounded corner, then the logo on top.
QImage TopLeft(Stripes s) {
    QImage img = Band(81, 49, s);
    VLine(img, 0, kOuter);
    Step(img, 8, 30);
    RoundOuterCorner(img, QPoint(0, 0), 8);
    Logo(img);
    return img;
}

// Right caption corner, 94 x 49. Its outer column is 93, and RoundOuterCorner takes x = 94, the
// width, as the corner, so its square spans 86 to 94.
QImage TopRight(Stripes s) {
    QImage img = Band(94, 49, s);
    VLine(img, 93, kOuter);
    Step(img, 64, 83);
    RoundOuterCorner(img, QPoint(94, 0), 8);
    return img;
}

// Vertical stripes 800 pixels tall, with the outer colour on the outside column. On both sides the
// dark rim is the column next to the inside and the light rim lies one column further out.
QImage SideBorder(int w, bool left) {
    QImage img(w, 800, QImage::Format_RGB888);
    FillStripes(img, {kBlueA, kBlueB}, false);
    VLine(img, left ? 0 : w - 1, kOuter);
    VLine(img, left ? w - 2 : 0, left ? kRimLight : kRimDark);
    VLine(img, left ? w - 1 : 1, left ? kRimDark : kRimLight);
    return img;
}

// A 1024 x 12 strip with the dark rim on row 0 (the inside edge), the light rim on row 1 and the
// outer colour on the last row.
QImage BottomBorder() {
    QImage img(1024, 12, QImage::Format_RGB888);
    FillStripes(img, {kBlueA, kBlueB}, true);
    HLine(img, 0, kRimDark);
    HLine(img, 1, kRimLight);
    HLine(img, 11, kOuter);
    return img;
}

QImage BottomCorner(int w, bool left) {
    QImage img(w, 12, QImage::Format_RGB888);
    FillStripes(img, {kBlueA, kBlueB}, true);
    HLine(img, 11, kOuter);
    VLine(img, left ? 0 : w - 1, kOuter);
    // The rim turns the corner from the side border into the bottom border.
    const int rx = left ? w - 2 : 0;
    VLine(img, rx, left ? kRimLight : kRimDark, 0, 2);
    VLine(img, rx + 1, left ? kRimDark : kRimLight, 0, 2);
    HLine(img, 0, kRimDark, left ? rx : 0, left ? w : 2);
    HLine(img, 1, kRimLight, left ? rx : 0, left ? w : 2);
    // The rounded corner is at the bottom edge: (0, 12) for the left piece, (w, 12) for the right,
    // with radius 5.
    RoundOuterCorner(img, QPoint(left ? 0 : w, 12), 5);
    return img;
}

// Circular caption buttons on a clear ground: the active or the inactive
// band they sit on shows around them.
QImage CaptionButton(int kind) {
    // ARGB filled transparent, so only the 15-pixel circle from (1, 2) is opaque. The
    // inactive-pieces test checks this at two corners and at the centre.
    QImage img(17, 19, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(6.5, 6.5), 11);
    g.setColorAt(0, QColor(140, 185, 235));
    g.setColorAt(1, QColor(30, 85, 160));
    p.setBrush(g);
    p.setPen(QPen(QColor(225, 235, 250), 1.2));
    p.drawEllipse(QRectF(1, 2, 15, 15));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Draw passes 0 to 3; any kind above 2 draws the minimise bar.
    switch (kind) {
    case 0:  // close: a cross
        p.drawLine(QPointF(5.5, 6.5), QPointF(11.5, 12.5));
        p.drawLine(QPointF(11.5, 6.5), QPointF(5.5, 12.5));
        break;
    case 1:  // maximise: a square
        p.drawRect(QRectF(5, 6, 7, 7));
        break;
    case 2:  // restore: two squares
        p.setPen(QPen(Qt::white, 1.2));
        p.drawRect(QRectF(6.5, 5.5, 5, 5));
        p.drawRect(QRectF(4.5, 8.5, 5, 5));
        break;
    default:  // minimise: a bar
        p.drawLine(QPointF(5.5, 12), QPointF(11.5, 12));
        break;
    }
    return img;
}

QImage ButtonIcon(int kind) {
    // Opaque RGB on the grey ground, unlike the transparent caption buttons.
    QImage img(16, 16, QImage::Format_RGB888);
    img.fill(kGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0:  // save as default: a disk
        p.setPen(QPen(QColor(30, 50, 90), 1));
        p.setBrush(QColor(60, 100, 170));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case 1:  // OK: a green tick
        p.setPen(QPen(QColor(20, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
        break;
    case 2:  // Cancel: a red cross
        p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    default: {  // Help: a question mark in a blue circle
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 180));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    return img;
}

// Maps each id in kIds to the function that draws it, with the blue stripes for one piece of each
// pair and lilac for the other. An id not listed gives a null image, which would fail to save.
QImage Draw(int id) {
    switch (id) {
    case 132: return BottomBorder();
    case 133: return CaptionButton(0);
    case 134: return SideBorder(10, true);
    case 135: return BottomCorner(10, true);
    case 136: return CaptionButton(1);
    case 137: return CaptionButton(3);
    case 138: return CaptionButton(2);
    case 139: return SideBorder(13, false);
    case 140: return BottomCorner(13, false);
    case 141: return Band(1024, 49, {kBlueA, kBlueB});
    case 142: return Band(1025, 49, {kLilacA, kLilacB});
    case 143: return TopLeft({kBlueA, kBlueB});
    case 144: return TopLeft({kLilacA, kLilacB});
    case 145: return TopRight({kBlueA, kBlueB});
    case 146: return TopRight({kLilacA, kLilacB});
    case 149: return ButtonIcon(0);
    case 150: return ButtonIcon(1);
    case 151: return ButtonIcon(2);
    case 152: return ButtonIcon(3);
    }
    return {};
}

// Both tests walk this list, so an id added to Draw must also be added here.
const int kIds[] = {132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 149, 150, 151, 152};

} // namespace

// When TAVLEX_WRITE_SKIN is set, the images are redrawn first, and the size check below still runs
// against what CSkinBitmaps loads.
TEST(SkinArtwork, ShippedBitmapsHaveTheLayoutSizes) {
    if (qEnvironmentVariableIsSet("TAVLEX_WRITE_SKIN")) {
        const QString dir = qEnvironmentVariable("TAVLEX_SOURCE_DIR") + QStringLiteral("/src/uikit/skin");
        QDir().mkpath(dir);
        for (int id : kIds) ASSERT_TRUE(Draw(id).save(dir + QStringLiteral("/bmp%1.png").arg(id)));
    }
    for (int id : kIds) {
        const QPixmap pm = uikit::CSkinBitmaps::Load(id);
        ASSERT_FALSE(pm.isNull()) << id;
        EXPECT_EQ(pm.size(), uikit::CSkinBitmaps::Size(id)) << id;
    }
}

// The inactive caption pieces carry none of the active band's blue stripes,
// and the caption images let the band they sit on show around them.
TEST(SkinArtwork, InactivePiecesAreFreeOfTheActiveBlue) {
    // Counts only exact matches with the two stripe shades, so antialiased pixels of other blues
    // do not count.
    for (int id : {142, 144, 146}) {
        const QImage img = uikit::CSkinBitmaps::Load(id).toImage();
        int blue = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c == kBlueA || c == kBlueB) ++blue;
            }
        EXPECT_EQ(blue, 0) << id;
    }
    for (int id : {133, 136, 137, 138}) {
        const QImage img = uikit::CSkinBitmaps::Load(id).toImage();
        // Transparent top-left and bottom-right corners and an opaque centre: (8, 9) lies inside
        // the circle drawn from (1, 2) with a diameter of 15.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << id;
        EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0) << id;
        EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255) << id;
    }
}
