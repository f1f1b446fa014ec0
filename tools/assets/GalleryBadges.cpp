/*
 * Paints the medal, the verified badge and the cat ears, each as a function handed to paintSticker
 * together with the canvas size. Positions are fixed pixels on that canvas, so changing a size
 * means reworking the numbers. Within each picture the drawing order does the hiding: ribbon ends
 * vanish under the medal's disc and the headband under the ears. The medal and the badge share the
 * scalloped outline, which differs only in radius, number of bumps and depth.
 */
#include "tools/assets/GalleryArt.h"
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace pelomir::assets {

namespace {

// A disc whose rim is a ring of `bumps` round scallops.
QPainterPath scalloped(QPointF c, double r, int bumps, double depth) {
    // The absolute cosine peaks once per bump, so the radius swings between r at a crest and r -
    // depth in a notch. The medal's values 196, 24 and 16 give 576 short segments with radii from
    // 180 to 196. The walk begins at a crest at the top and goes clockwise; its last step returns
    // to the start.
    QPainterPath p;
    const int steps = bumps * 24;
    for (int i = 0; i <= steps; ++i) {
        const double a = i * 2 * std::numbers::pi / steps;
        const double rr = r - depth + depth * std::abs(std::cos(a * bumps / 2));
        const QPointF at = c + QPointF(std::sin(a), -std::cos(a)) * rr;
        if (i == 0) {
            p.moveTo(at);
        } else {
            p.lineTo(at);
        }
    }
    p.closeSubpath();
    return p;
}

void ribbonTail(QPainter& p, double angle, const QColor& colour) {
    p.save();
    // Moving before turning makes the ribbon swing about (256, 250), which the medal's disc later
    // covers. A positive angle sends the hanging end to the left. The gradient and stripes are
    // given in the turned coordinates, so they follow the ribbon.
    p.translate(256, 250);
    p.rotate(angle);
    QPainterPath tail;
    tail.moveTo(-48, 0);
    tail.lineTo(48, 0);
    tail.lineTo(52, 250);
    tail.lineTo(0, 212);
    tail.lineTo(-52, 250);
    tail.closeSubpath();
    QLinearGradient g(-52, 0, 52, 0);
    g.setColorAt(0, colour.darker(140));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(160));
    p.setPen(QPen(colour.darker(250), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tail);
    p.setPen(QPen(QColor(255, 255, 255, 170), 8));
    // The stripes end at 214 to stay clear of the notch, whose edge lies at about 225 where x is
    // 18.
    p.drawLine(QPointF(-18, 20), QPointF(-18, 214));
    p.drawLine(QPointF(18, 20), QPointF(18, 214));
    p.restore();
}

QPainterPath catEar(bool left) {
    QPainterPath p;
    p.moveTo(40, 236);
    p.cubicTo(34, 150, 60, 60, 100, 22);
    p.cubicTo(150, 50, 200, 110, 226, 190);
    p.closeSubpath();
    // 256 is the middle column of the 512-wide canvas, so the ears sit symmetrically on the band.
    return left ? p : mirroredX(p, 256);
}

} // namespace

QImage paintMedal() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        ribbonTail(p, 22, QColor(0x1f, 0x63, 0xd6));
        ribbonTail(p, -22, QColor(0xe0, 0x22, 0x2e));
        // The disc sits above the middle to make room for the ribbons, whose lowest corners reach
        // about y = 501 after the 22 degree turn.
        const QPointF c(256, 210);
        const QPainterPath rim = scalloped(c, 196, 24, 16);
        p.setPen(QPen(QColor(0x7a, 0x4e, 0x0c), 5));
        p.setBrush(goldGradient(QPointF(80, 30), QPointF(420, 400)));
        p.drawPath(rim);
        QRadialGradient red(c - QPointF(40, 50), 200);
        red.setColorAt(0, QColor(0xf2, 0x40, 0x3a));
        red.setColorAt(1, QColor(0x9a, 0x0c, 0x12));
        p.setPen(QPen(QColor(0x7a, 0x4e, 0x0c), 6));
        p.setBrush(red);
        p.drawEllipse(c, 138, 138);
        p.setPen(QPen(QColor(0xf6, 0xd2, 0x6a), 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 120, 120);
        const QPainterPath star = starPath(c + QPointF(0, 6), 96, 40);
        p.setPen(QPen(QColor(0x7a, 0x4e, 0x0c), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(goldGradient(c - QPointF(90, 90), c + QPointF(90, 90)));
        p.drawPath(star);
        // Comes last so that the highlight lies over the star and the red disc as well as the rim.
        sheen(p, rim, QRectF(100, 40, 200, 160), 0.4);
    });
}

QImage paintVerified() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        const QPointF c(256, 256);
        const QPainterPath seal = scalloped(c, 236, 12, 26);
        QRadialGradient blue(c - QPointF(70, 80), 320);
        blue.setColorAt(0, QColor(0x6c, 0xc4, 0xff));
        blue.setColorAt(0.55, QColor(0x1d, 0x8c, 0xf0));
        blue.setColorAt(1, QColor(0x0a, 0x4c, 0xb0));
        p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(blue);
        p.drawPath(seal);
        // Drawn before the tick, so the highlight tints the seal and leaves the tick pure white.
        sheen(p, seal, QRectF(90, 70, 230, 170), 0.45);
        QPainterPath tick(QPointF(150, 262));
        tick.lineTo(224, 336);
        tick.lineTo(370, 184);
        // The tick is an open path, and Qt would fill it as if its ends were joined. Without this
        // the blue brush would colour the triangle between the arms.
        p.setBrush(Qt::NoBrush);
        p.setPen(
            QPen(QColor(0x06, 0x3a, 0x88, 110), 54, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shadow is 4 wider than the tick and 8 lower, so about 10 pixels show beneath a level
        // edge and none above it.
        p.drawPath(tick.translated(0, 8));
        p.setPen(QPen(Qt::white, 50, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    });
}

QImage paintCatEars() {
    return paintSticker(QSize(512, 256), [](QPainter& p) {
        p.setPen(QPen(QColor(0x2a, 0x22, 0x24), 22, Qt::SolidLine, Qt::RoundCap));
        QPainterPath band(QPointF(26, 232));
        band.cubicTo(96, 150, 416, 150, 486, 232);
        p.drawPath(band);
        for (const bool left : {true, false}) {
            const QPainterPath ear = catEar(left);
            QLinearGradient fur(0, 20, 0, 240);
            fur.setColorAt(0, QColor(0x5a, 0x4a, 0x4c));
            fur.setColorAt(1, QColor(0x24, 0x1c, 0x1e));
            p.setPen(QPen(QColor(0x14, 0x10, 0x10), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(fur);
            p.drawPath(ear);
            // The inner ear shrinks towards a point 22 below the centre of the box, so the dark
            // margin is wider at the tip than at the base. The sideways shift changes sign to keep
            // the two ears mirrored.
            const QPointF mid = ear.boundingRect().center() + QPointF(left ? 6 : -6, 22);
            const QPainterPath inner = QTransform()
                                           .translate(mid.x(), mid.y())
                                           .scale(0.58, 0.62)
                                           .translate(-mid.x(), -mid.y())
                                           .map(ear);
            QLinearGradient pink(0, 60, 0, 220);
            pink.setColorAt(0, QColor(0xff, 0xb6, 0xc8));
            pink.setColorAt(1, QColor(0xf0, 0x78, 0x98));
            p.setPen(Qt::NoPen);
            p.setBrush(pink);
            p.drawPath(inner);
            sheen(p, ear, QRectF(left ? 60 : 300, 40, 150, 110), 0.25);
        }
    });
}

} // namespace pelomir::assets
