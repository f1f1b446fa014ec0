/*
 * Paints the sofa with its pillows, throw and plush toys, and supplies the shaded fill that the
 * figure's code uses too. The sofa comes in two calls, body and arms, so that a caller can paint
 * the toys and the girl between them and have the arms stand in front. Shapes sit at fixed picture
 * coordinates and are stacked from back to front. softFill leaves the pen off and its gradient as
 * the brush, and the code after it either relies on that or sets its own.
 */
#include "tools/assets/PaintKit.h"
#include "tools/assets/RoomParts.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace pelomir::assets::room {

namespace {

const QColor kSage(0x9c, 0xae, 0x98);

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// The ellipse is built around the origin and moved last, so that the tilt does not shift its
// centre.
QPainterPath ellipse(QPointF c, double rx, double ry, double angle = 0) {
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), rx, ry);
    return QTransform().translate(c.x(), c.y()).rotate(angle).map(p);
}

void paintPillows(QPainter& p) {
    // The rectangle is centred on the origin so that the pillow tilts about its middle. The
    // opposite signs lean the two pillows outwards, towards the arms of the sofa.
    softFill(
        p, QTransform().translate(372, 432).rotate(-9).map(rounded(QRectF(-62, -56, 124, 112), 34)),
        QColor(0xdf, 0xb0, 0x5c));
    softFill(
        p, QTransform().translate(1004, 430).rotate(8).map(rounded(QRectF(-60, -55, 120, 110), 34)),
        QColor(0xe6, 0xb5, 0xae));
}

void paintTeddy(QPainter& p) {
    const QColor fur(0xc4, 0x96, 0x66);
    const QColor pale(0xe8, 0xcb, 0xa4);
    softFill(p, ellipse(QPointF(445, 472), 58, 54), fur);
    // One offset serves all the paired parts, scaled to spread them: the arms sit at 445 ± 56.7
    // and the ears at 445 ± 35.7. The ears are drawn before the head, which hides their lower
    // edges.
    for (const double dx : {-42.0, 42.0}) {
        softFill(p, ellipse(QPointF(445 + dx * 1.35, 462), 20, 32, dx > 0 ? -20 : 20), fur);
        softFill(p, ellipse(QPointF(445 + dx, 522), 26, 19), fur);
        softFill(p, ellipse(QPointF(445 + dx, 526), 13, 10), pale);
        softFill(p, ellipse(QPointF(445 + dx * 0.85, 352), 18, 18), fur);
        softFill(p, ellipse(QPointF(445 + dx * 0.85, 353), 9, 9), pale);
    }
    softFill(p, ellipse(QPointF(445, 390), 47, 43), fur);
    softFill(p, ellipse(QPointF(445, 404), 20, 15), pale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x28, 0x20));
    p.drawEllipse(QPointF(445, 397), 7, 5);
    p.drawEllipse(QPointF(428, 380), 4.5, 4.5);
    p.drawEllipse(QPointF(462, 380), 4.5, 4.5);
}

void paintBunny(QPainter& p) {
    const QColor fluff(0xf4, 0xee, 0xe7);
    const QColor pink(0xf0, 0xbf, 0xc3);
    // Here dx is just a sign, giving both the side and the outward tilt of 12 degrees. In the loop
    // for the feet it is a distance in pixels.
    for (const double dx : {-1.0, 1.0}) {
        softFill(p, ellipse(QPointF(955 + dx * 20, 338), 14, 44, dx * 12), fluff);
        softFill(p, ellipse(QPointF(955 + dx * 20, 342), 7, 32, dx * 12), pink);
    }
    softFill(p, ellipse(QPointF(955, 482), 46, 50), fluff);
    softFill(p, ellipse(QPointF(955, 412), 38, 35), fluff);
    for (const double dx : {-26.0, 26.0}) {
        softFill(p, ellipse(QPointF(955 + dx, 526), 20, 13), fluff);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x2c, 0x2c));
    p.drawEllipse(QPointF(941, 408), 4, 4.5);
    p.drawEllipse(QPointF(969, 408), 4, 4.5);
    p.setBrush(pink);
    p.drawEllipse(QPointF(955, 420), 5, 3.5);
    p.setBrush(QColor(0xf3, 0xa9, 0xae, 120));
    p.drawEllipse(QPointF(932, 424), 8, 5);
    p.drawEllipse(QPointF(978, 424), 8, 5);
}

// A plush of the app's own bird, perched on the right arm.
void paintBirdPlush(QPainter& p) {
    // The body reaches down to y 410, a little below the top of the sofa arm at 404, so the bird
    // has to be painted after the arm to look seated on it.
    softFill(p, ellipse(QPointF(1106, 374), 40, 36), QColor(0x6e, 0xa3, 0xda));
    softFill(p, ellipse(QPointF(1114, 390), 26, 18), QColor(0xf6, 0xf3, 0xee));
    softFill(p, ellipse(QPointF(1084, 372), 16, 24, 30), QColor(0x5a, 0x8c, 0xc6));
    QPainterPath beak;
    beak.moveTo(1140, 362);
    beak.lineTo(1162, 370);
    beak.lineTo(1140, 378);
    beak.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0x9a, 0x3c));
    p.drawPath(beak);
    p.setBrush(QColor(0x2a, 0x2a, 0x34));
    p.drawEllipse(QPointF(1124, 360), 4.5, 4.5);
}

} // namespace

void softFill(QPainter& p, const QPainterPath& shape, const QColor& base) {
    const QRectF b = shape.boundingRect();
    // The light centre sits up and to the left within the bounding box, and the radius follows the
    // longer side. In a 100 x 100 shape the opposite corner is about 103 away from it with a
    // radius of 105, so it comes close to the darkest tone. In a 384 x 72 seat cushion it reaches
    // only about 0.68 of the radius, so long shapes look flatter.
    QRadialGradient g(b.topLeft() + QPointF(b.width() * 0.3, b.height() * 0.25),
                      std::max(b.width(), b.height()) * 1.05);
    g.setColorAt(0, base.lighter(112));
    g.setColorAt(0.6, base);
    g.setColorAt(1, base.darker(122));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);
}

void paintSofa(QPainter& p) {
    softFill(p, rounded(QRectF(296, 318, 800, 200), 46), kSage.darker(104));
    for (int i = 0; i < 3; ++i) {
        // A step of 252 for a width of 250 leaves gaps of 2 pixels, through which the darker back
        // shows as seams.
        softFill(p, rounded(QRectF(318 + i * 252, 336, 250, 160), 40), kSage);
    }
    QLinearGradient front(QPointF(0, 540), QPointF(0, 614));
    front.setColorAt(0, kSage.darker(112));
    front.setColorAt(1, kSage.darker(135));
    p.fillRect(QRectF(300, 540, 790, 74), front);
    for (int i = 0; i < 2; ++i) {
        // The seat overlaps the lower ends of the back cushions, which stop at y 496, and the top
        // of the front panel, which starts at 540.
        softFill(p, rounded(QRectF(312 + i * 384, 480, 384, 72), 26), kSage.lighter(104));
    }
    // The pen is still off from the last softFill, so the feet get no outline.
    p.setBrush(QColor(0x6e, 0x52, 0x3e));
    for (const double x : {318.0, 1060.0}) {
        p.drawRect(QRectF(x, 612, 16, 18));
    }
    paintPillows(p);
}

void paintSofaArms(QPainter& p) {
    softFill(p, rounded(QRectF(232, 404, 104, 212), 42), kSage.darker(106));
    softFill(p, rounded(QRectF(1056, 404, 104, 212), 42), kSage.darker(110));
    // A knitted throw hangs over the right arm.
    QPainterPath throwCloth;
    throwCloth.moveTo(1046, 420);
    throwCloth.cubicTo(1080, 400, 1140, 404, 1168, 424);
    throwCloth.lineTo(1172, 560);
    throwCloth.cubicTo(1150, 572, 1120, 560, 1108, 574);
    throwCloth.cubicTo(1090, 540, 1060, 520, 1046, 420);
    throwCloth.closeSubpath();
    softFill(p, throwCloth, QColor(0xf1, 0xe5, 0xd4));
    // The knit lines run past the cloth on purpose and the clip trims them to its shape. The
    // restore must come before the bird, or the bird would be cut off at the throw's edge.
    p.save();
    p.setClipPath(throwCloth);
    p.setPen(QPen(QColor(0xd8, 0xc6, 0xae), 3));
    for (double x = 1050; x < 1180; x += 14) {
        p.drawLine(QPointF(x, 400), QPointF(x + 6, 580));
    }
    p.restore();
    paintBirdPlush(p);
}

void paintPlushToys(QPainter& p) {
    paintTeddy(p);
    paintBunny(p);
}

} // namespace pelomir::assets::room
