/*
 * Draws the bird icon at the size asked for, from paths laid out in a 100-unit square that the
 * painter scales to pixels. Up to 24 pixels a flat, compact bird is used; above that a shaded one
 * is built back to front from far wing, body, near wing and face, so each layer hides the joins of
 * the one before. The size reaches the shaded layers only through the style values, which set pen
 * width, proportions and whether fine detail is drawn. Each layer sets its own pen and brush,
 * because the previous layer leaves its own behind.
 */
#include "tools/assets/Bird.h"

#include "tools/assets/PaintKit.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace pelomir::assets {

namespace {

// Drawing space is 100 x 100 units whatever the pixel size.
constexpr double kUnits = 100;

const QColor kInk(0x13, 0x35, 0x66);
const QColor kBlueLight(0x6c, 0xc2, 0xff);
const QColor kBlue(0x23, 0x7e, 0xe0);
const QColor kBlueDeep(0x17, 0x56, 0xb0);

// Filled by position in styleFor, so the order of the fields matters there.
struct Style {
    double pen;  // outline width in units
    bool fine;   // far wing, catchlight, blush, feather lines
    double eye;  // eye radius in units
    double wing; // wing scale about its root; small icons need a bigger body
    double beak; // beak scale about its base
    double lift; // extra wing rotation in degrees, negative raises it
};

// Below 33 pixels the outline is exactly one output pixel, for example 100 / 32 = 3.125 units.
// Above that it is 2.2 units but at least 1.2 pixels: size 48 gives 1.2 * 2.083 = 2.5 units, while
// size 256 stays at 2.2. Fine detail starts at 48, so sizes 33 to 47 have the larger proportions
// without it.
Style styleFor(int size) {
    const double onePixel = kUnits / size;
    if (size <= 32) {
        return {1.0 * onePixel, false, 9, 0.88, 1.15, -6};
    }
    return {std::max(2.2, 1.2 * onePixel), size >= 48, 7.8, 1.0, 1.0, 0};
}

// Qt applies the last call first: the pivot moves to the origin, then scaling, turning and the
// move back follow. The pivot therefore stays where it is. Positive angles turn clockwise on
// screen because y points down.
QTransform about(QPointF pivot, double angle, double scale) {
    return QTransform()
        .translate(pivot.x(), pivot.y())
        .rotate(angle)
        .scale(scale, scale)
        .translate(-pivot.x(), -pivot.y());
}

// Both wings turn about the same root, so they stay joined to the back at one place.
const QPointF kWingRoot(55, 56);
const QPointF kBeakRoot(79, 45);

// The trunk is built around the origin so that the rotation tilts it about its own centre before
// it is moved into place. Uniting the parts leaves a single outline; otherwise the stroke in
// paintBody would also show the edges where head, trunk and tail overlap.
QPainterPath body() {
    QPainterPath head;
    head.addEllipse(QPointF(63, 45), 21, 20);
    QPainterPath trunk;
    trunk.addEllipse(QPointF(0, 0), 29, 19);
    trunk = QTransform().translate(46, 60).rotate(-16).map(trunk);
    QPainterPath tail;
    tail.moveTo(27, 55);
    tail.lineTo(5, 56);
    tail.quadTo(9, 64, 7, 70);
    tail.quadTo(12, 73, 15, 79);
    tail.lineTo(33, 70);
    tail.closeSubpath();
    return head.united(trunk).united(tail).simplified();
}

// Reaches below the trunk on purpose of shape, so it must be drawn under the clip that paintBody
// sets.
QPainterPath belly() {
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), 27, 14);
    return QTransform().translate(56, 67).rotate(-22).map(p);
}

// Raised wing: root on the back, three rounded feather tips up and behind.
QPainterPath wing(double lift) {
    QPainterPath p;
    p.moveTo(58, 54);
    // Lift moves the feather tips and leaves the root alone, with the highest tip moving most: a
    // lift of 2 turns the heights 12, 17 and 23 into 10, 15.8 and 22.4.
    p.cubicTo(52, 40, 46, 26, 36, 12 - lift);
    p.quadTo(30, 11 - lift, 29, 17 - lift * 0.6);
    p.quadTo(22, 16 - lift * 0.6, 22, 23 - lift * 0.3);
    p.quadTo(15, 24 - lift * 0.3, 17, 31);
    p.cubicTo(22, 44, 30, 55, 42, 62);
    p.closeSubpath();
    return p;
}

QPainterPath beak() {
    QPainterPath p;
    p.moveTo(79, 37);
    p.quadTo(91, 38, 98, 46);
    p.quadTo(90, 53, 79, 53);
    p.closeSubpath();
    return p;
}

// The path itself is transformed here, not the painter, so the outline keeps its full pen width
// although the wing is shrunk to 0.82.
void paintFarWing(QPainter& p, const Style& s) {
    const QPainterPath far = about(kWingRoot, 24, 0.82).map(wing(0));
    p.setPen(QPen(kInk, s.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlueDeep);
    p.drawPath(far);
}

// The outline comes last because the shading and the belly would otherwise cover the inner half of
// its stroke.
void paintBody(QPainter& p, const Style& s) {
    const QPainterPath b = body();
    QRadialGradient shade(QPointF(55, 36), 62);
    shade.setColorAt(0, kBlueLight);
    shade.setColorAt(0.55, kBlue);
    shade.setColorAt(1, kBlueDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(b);
    p.save();
    p.setClipPath(b);
    QLinearGradient white(QPointF(56, 55), QPointF(56, 80));
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(0xd9, 0xe8, 0xf5));
    p.setBrush(white);
    p.drawPath(belly());
    p.restore();
    if (s.fine) {
        p.setBrush(QColor(255, 255, 255, 70)); // gloss on the crown
        p.drawEllipse(QPointF(57, 33), 9, 5);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, s.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(b);
}

void paintWing(QPainter& p, const Style& s) {
    QLinearGradient g(QPointF(25, 12), QPointF(52, 58));
    g.setColorAt(0, kBlueLight);
    g.setColorAt(0.5, kBlue);
    g.setColorAt(1, kBlueDeep);
    p.setBrush(g);
    p.setPen(QPen(kInk, s.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.save();
    // The true argument combines this with the scale already on the painter. Replacing that scale
    // would make the wing's units count as pixels. The pen is scaled along with the wing, so at
    // 0.88 its outline is slightly thinner than the body's.
    p.setTransform(about(kWingRoot, s.lift, s.wing), true);
    p.drawPath(wing(s.fine ? 2 : 0));
    p.restore();
    if (!s.fine) {
        return;
    }
    // These lines are drawn after the restore, without the wing's transform. They still lie on the
    // wing because styles with fine detail have a wing scale of 1 and no extra rotation.
    p.setPen(QPen(QColor(255, 255, 255, 150), s.pen * 0.7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath lines;
    lines.moveTo(29, 19);
    lines.quadTo(36, 36, 46, 50);
    lines.moveTo(22, 27);
    lines.quadTo(30, 42, 40, 54);
    p.drawPath(lines);
}

void paintFace(QPainter& p, const Style& s) {
    const QPen ink(kInk, s.pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QLinearGradient orange(QPointF(80, 36), QPointF(88, 54));
    orange.setColorAt(0, QColor(0xff, 0xc2, 0x4a));
    orange.setColorAt(1, QColor(0xf3, 0x7a, 0x12));
    p.setPen(ink);
    p.setBrush(orange);
    p.drawPath(about(kBeakRoot, 0, s.beak).map(beak()));
    if (s.fine) {
        p.drawLine(QPointF(81, 46), QPointF(91, 46.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x7d, 0x9a, 150));
        p.drawEllipse(QPointF(71, 53), 5, 3.2);
    }
    const QPointF eye(68, 39);
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawEllipse(eye, s.eye, s.eye);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x18, 0x28));
    // The pupil stays inside the white: with an eye radius of 7.8 it has radius 4.5 and is shifted
    // by 2.3, reaching 6.9.
    const double pupil = s.eye * 0.58;
    p.drawEllipse(eye + QPointF(s.eye * 0.3, 0.3), pupil, pupil);
    if (s.fine) {
        p.setBrush(Qt::white);
        p.drawEllipse(eye + QPointF(s.eye * 0.5, -s.eye * 0.3), pupil * 0.38, pupil * 0.38);
    }
}

// Tiny sizes: a rounder bird filling the square, flat colours, pixel-sized outline.
QPainterPath compactBody() {
    QPainterPath b;
    b.addEllipse(QPointF(50, 60), 30, 27);
    QPainterPath tail;
    tail.moveTo(30, 52);
    tail.lineTo(4, 50);
    tail.lineTo(14, 74);
    tail.lineTo(34, 76);
    tail.closeSubpath();
    return b.united(tail).simplified();
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

void paintCompactBird(QPainter& p, int size) {
    // Nine tenths of an output pixel, so 5.6 units at 16 pixels.
    const QPen ink(kInk, kUnits / size * 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPainterPath b = compactBody();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(b);
    p.save();
    p.setClipPath(b);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(58, 80), 30, 16);
    p.restore();
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    p.drawPath(b);
    QPainterPath w;
    w.moveTo(30, 64);
    w.quadTo(10, 36, 12, 6);
    w.quadTo(38, 14, 54, 50);
    w.closeSubpath();
    p.setBrush(kBlueDeep);
    p.drawPath(w);
    // At 16 px an outline would swallow the whole beak.
    p.setPen(size < 20 ? QPen(Qt::NoPen) : ink);
    p.setBrush(QColor(0xff, 0x9a, 0x1a));
    p.drawPath(triangle(QPointF(75, 44), QPointF(99, 57), QPointF(75, 69)));
    // The pen has to be set again, since the beak may have been drawn without one.
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(63, 46), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x18, 0x28));
    p.drawEllipse(QPointF(67, 46), 6.5, 6.5);
}

} // namespace

QImage paintBird(int size) {
    if (size <= 24) {
        return renderSupersampled(QSize(size, size), 4, [&](QPainter& p) {
            p.scale(size / kUnits, size / kUnits);
            paintCompactBird(p, size);
        });
    }
    const Style style = styleFor(size);
    const int factor = size >= 128 ? 2 : 4;
    return renderSupersampled(QSize(size, size), factor, [&](QPainter& p) {
        // Scaling comes before the shift, so the 5 is in drawing units: 12.8 pixels at size 256.
        p.scale(size / kUnits, size / kUnits);
        p.translate(0, 5); // the raised wing makes the figure top-heavy
        if (style.fine) {
            paintFarWing(p, style);
        }
        paintBody(p, style);
        paintWing(p, style);
        paintFace(p, style);
    });
}

} // namespace pelomir::assets
