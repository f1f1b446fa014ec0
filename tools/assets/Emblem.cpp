/*
 * Paints the emblem as vector shapes in an 89 x 91 design space, which the painter scales up, so
 * all coordinates here are design units. The shield goes down first, then the bull's head, then
 * the lettering, each covering what lies beneath. Symmetric parts of the bull are drawn as a right
 * half and mirrored about the vertical centre line.
 */
#include "tools/assets/Emblem.h"

#include "tools/assets/PaintKit.h"

#include <QPainter>
#include <QTransform>

namespace pelomir::assets {

namespace {

constexpr double kWidth = 89;
constexpr double kHeight = 91;
constexpr double kMid = kWidth / 2;

// Heater shield: gently dipped top edge, straight flanks, curved sides meeting in a point.
QPainterPath shield(double inset) {
    const double l = 1.5 + inset;
    const double r = kWidth - 1.5 - inset;
    const double t = 1.5 + inset;
    const double b = kHeight - 1.5 - inset * 1.7;
    const double w = r - l;
    QPainterPath p;
    p.moveTo(l, t);
    p.quadTo(kMid - w * 0.25, t + 1.2, kMid, t + 3.5);
    p.quadTo(kMid + w * 0.25, t + 1.2, r, t);
    p.lineTo(r, t + (b - t) * 0.42);
    p.cubicTo(r, t + (b - t) * 0.74, kMid + w * 0.22, b - (b - t) * 0.1, kMid, b);
    p.cubicTo(kMid - w * 0.22, b - (b - t) * 0.1, l, t + (b - t) * 0.74, l, t + (b - t) * 0.42);
    p.closeSubpath();
    return p;
}

QPainterPath mirrored(const QPainterPath& half) {
    // Maps x to 89 - x, so 50.5 lands on 38.5 and points on kMid stay put, which lets the halves
    // meet without a gap.
    return QTransform(-1, 0, 0, 1, kWidth, 0).map(half);
}

QPainterPath horn() {
    QPainterPath p;
    p.moveTo(50.5, 22.5);
    p.cubicTo(60, 22.5, 67.5, 19, 68.5, 10.5);
    p.cubicTo(74.5, 16.5, 72, 28, 57.5, 30);
    p.closeSubpath();
    return p;
}

// Right half of the face, forelock to chin; the left half is its mirror image.
QPainterPath headRightHalf() {
    QPainterPath p;
    p.moveTo(kMid, 19.5);
    p.quadTo(47.5, 21.5, 49.5, 19.5);
    p.quadTo(50.5, 22, 53, 21.5);
    p.cubicTo(55, 22.5, 56.5, 23.5, 57.5, 25);
    p.cubicTo(62, 26.5, 67, 26.5, 72, 25.5); // ear, upper edge
    p.cubicTo(70, 31, 64, 34.5, 58, 33.5);
    p.cubicTo(57.5, 40, 55, 44, 54.5, 48.5);
    p.cubicTo(57.5, 51, 58, 58.5, 52, 60.5);
    p.cubicTo(49.5, 61.2, 47, 61.3, kMid, 61.3);
    p.lineTo(kMid, 19.5);
    p.closeSubpath();
    return p;
}

QPainterPath bullHead() {
    QPainterPath half = headRightHalf();
    half.addPath(horn());
    // The horn overlaps the head. Winding fill is meant to keep that overlap solid, where the
    // default odd-even rule would leave a hole.
    half.setFillRule(Qt::WindingFill);
    QPainterPath whole = half.united(mirrored(half));
    return whole.simplified();
}

// Scowling eyes, nostrils and the edge of the muzzle, cut out of the gold.
QPainterPath bullFeatures() {
    QPainterPath half;
    QPainterPath eye;
    eye.moveTo(47.8, 37.6);
    eye.lineTo(55.2, 34.6);
    eye.quadTo(53.5, 39.5, 47.8, 37.6);
    half.addPath(eye);
    QPainterPath nostril;
    nostril.addEllipse(QPointF(0, 0), 1.9, 2.6);
    // The ellipse is turned about its own centre first and moved second; Qt applies the last call
    // nearest the shape.
    half.addPath(QTransform().translate(49.2, 55.4).rotate(-18).map(nostril));
    QPainterPath muzzle;
    muzzle.moveTo(kMid, 49.2);
    muzzle.quadTo(50, 49.2, 54.6, 47.6);
    muzzle.quadTo(50, 50.4, kMid, 50.4);
    half.addPath(muzzle);
    QPainterPath whole = half;
    whole.addPath(mirrored(half));
    whole.setFillRule(Qt::WindingFill);
    return whole;
}

// Three nested outlines: the full shield in gold, a black one inset by 2.3 that leaves the rim
// showing, and a thin gold line at 4.4.
void paintShield(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QPointF(8, 0), QPointF(80, 90)));
    p.drawPath(shield(0));
    QRadialGradient black(QPointF(32, 22), 70);
    black.setColorAt(0, QColor(0x2c, 0x2a, 0x27));
    black.setColorAt(1, QColor(0x06, 0x06, 0x06));
    p.setBrush(black);
    p.drawPath(shield(2.3));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldGradient(QPointF(8, 0), QPointF(80, 90)), 0.7));
    p.drawPath(shield(4.4));
}

void paintBull(QPainter& p) {
    p.save();
    // Shrinks the head about the point (44.5, 11), which stays fixed. The chin moves from 61.3 to
    // about 57.8 and so clears the line drawn at 61.6.
    p.translate(kMid, 11);
    p.scale(0.93, 0.93);
    p.translate(-kMid, -11);
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QPointF(20, 8), QPointF(66, 62)));
    p.drawPath(bullHead());
    // The features are painted in near black over the gold; nothing is actually cut from the
    // head's path.
    p.setBrush(QColor(0x0b, 0x0a, 0x09));
    p.drawPath(bullFeatures());
    p.restore();
}

void paintLettering(QPainter& p) {
    const QPainterPath text = fittedText(QStringLiteral("PELO"),
                                         pixelFont(QStringLiteral("DejaVu Serif"), QFont::Bold, 40),
                                         QRectF(27, 64.8, 35, 9.8));
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QPointF(27, 63), QPointF(58, 77)));
    p.drawPath(text);
    // The gradient runs from 20 to 70 but the line only from 32 to 57, so its ends do not reach
    // the gradient's end colours.
    p.setPen(QPen(goldGradient(QPointF(20, 0), QPointF(70, 0)), 0.6));
    p.drawLine(QPointF(32, 61.6), QPointF(57, 61.6));
}

} // namespace

QImage paintEmblem() {
    const QSize size = QSize(int(kWidth), int(kHeight)) * kEmblemScale;
    return renderSupersampled(size, 2, [](QPainter& p) {
        // Scaling here, before any layer is drawn, lets the paint functions ignore the output
        // size.
        p.scale(kEmblemScale, kEmblemScale);
        paintShield(p);
        paintBull(p);
        paintLettering(p);
    });
}

} // namespace pelomir::assets
