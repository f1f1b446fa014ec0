/*
 * Paints three hats, a crown, a party hat and a Santa hat, each as a drawing function handed to
 * paintSticker. Coordinates are logical pixels on a 512 by 512 canvas with y growing downwards.
 * Later shapes cover earlier ones, so the order of calls decides what lies in front: the body
 * first, then its surface detail, then trims that hide its raw edges. The small helpers leave
 * their own pen and brush in the painter, so code that draws after them sets both again. Scattered
 * puffs and dots take their numbers from Rng with fixed seeds.
 */
#include "tools/assets/GalleryArt.h"
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace pelomir::assets {

namespace {

const QColor kGoldEdge(0x7a, 0x4e, 0x0c);

// Crown above the band: five points with concave flanks, tallest in the middle.
QPainterPath crownBody() {
    QPainterPath p;
    // The bottom edge at y = 338 ends up under the band, which paintCrown starts at y = 318. The
    // five tops have to stay in step with the pearl centres listed there, which sit 8 to 10 px
    // above them.
    p.moveTo(100, 338);
    p.lineTo(62, 168);
    p.quadTo(120, 238, 146, 262);
    p.lineTo(180, 138);
    p.quadTo(215, 222, 228, 252);
    p.lineTo(256, 108);
    p.quadTo(284, 222, 284, 252);
    p.quadTo(297, 222, 332, 138);
    p.lineTo(366, 262);
    p.quadTo(392, 238, 450, 168);
    p.lineTo(412, 338);
    p.closeSubpath();
    return p;
}

// The gradient starts up and to the left of the middle, which puts the light there: in a 60 by 62
// box it is shifted by 12 px and 15.5 px. A small translucent white ellipse on the same side adds
// the glint.
void gem(QPainter& p, const QRectF& box, const QColor& colour) {
    QRadialGradient g(box.center() - QPointF(box.width() * 0.2, box.height() * 0.25),
                      box.width() * 0.7);
    g.setColorAt(0, colour.lighter(190));
    g.setColorAt(0.45, colour);
    g.setColorAt(1, colour.darker(220));
    p.setPen(QPen(kGoldEdge, 3));
    p.setBrush(g);
    p.drawEllipse(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(box.x() + box.width() * 0.22, box.y() + box.height() * 0.18,
                         box.width() * 0.22, box.height() * 0.16));
}

// The far rim is about 1.53 r away from the shifted gradient centre, beyond the gradient's radius
// of 1.3 r, so the lower right edge gets the plain last colour and reads as shade.
void pearl(QPainter& p, QPointF c, double r) {
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.5, QColor(0xf1, 0xe9, 0xdc));
    g.setColorAt(1, QColor(0xa8, 0x98, 0x86));
    p.setPen(QPen(kGoldEdge, 2.5));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

} // namespace

QImage paintCrown() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        const QPainterPath body = crownBody();
        p.setPen(QPen(kGoldEdge, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(goldGradient(QPointF(120, 110), QPointF(380, 360)));
        p.drawPath(body);
        // Inner bevel along the flanks.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 246, 200, 150), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // QTransform applies the last call first: the outline moves (256, 300) to the origin,
        // shrinks and moves back. The left point (62, 168) lands near (81, 186), inside the dark
        // edge.
        p.drawPath(
            QTransform().translate(256, 300).scale(0.9, 0.86).translate(-256, -300).map(body));
        sheen(p, body, QRectF(120, 150, 140, 150), 0.45);
        const QRectF band(84, 318, 344, 80);
        p.setPen(QPen(kGoldEdge, 6));
        p.setBrush(goldGradient(QPointF(84, 300), QPointF(300, 420)));
        p.drawRoundedRect(band, 18, 18);
        // This light line comes before the gems so that the middle one, whose box starts at y =
        // 326, covers it.
        p.setPen(QPen(QColor(255, 240, 190, 170), 4));
        p.drawLine(QPointF(102, 332), QPointF(410, 332));
        gem(p, QRectF(226, 326, 60, 62), QColor(0xd8, 0x12, 0x2a));
        gem(p, QRectF(150, 336, 44, 42), QColor(0x1f, 0x5f, 0xd8));
        gem(p, QRectF(318, 336, 44, 42), QColor(0x1f, 0x5f, 0xd8));
        gem(p, QRectF(104, 342, 30, 30), QColor(0x12, 0xa0, 0x5a));
        gem(p, QRectF(378, 342, 30, 30), QColor(0x12, 0xa0, 0x5a));
        gem(p, QRectF(236, 214, 40, 56), QColor(0xd8, 0x12, 0x2a));
        for (const QPointF tip : {QPointF(62, 160), QPointF(180, 130), QPointF(256, 98),
                                  QPointF(332, 130), QPointF(450, 160)}) {
            // Just the middle tip, at y = 98, passes the test and gets the larger pearl.
            pearl(p, tip, tip.y() < 100 ? 22 : 17);
        }
    });
}

namespace {

// Pink stripes and yellow dots on the blue cone, lit from the left.
void partyPattern(QPainter& p, const QPainterPath& cone) {
    // The clip holds stripes, dots and shade inside the cone. It has to be undone at the end,
    // because paintPartyHat strokes the outline next and would lose the outer half of that stroke.
    p.save();
    p.setClipPath(cone);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x4f, 0x8b));
    for (int i = -4; i <= 6; ++i) {
        // Stripes are 34 px high and 76 px apart, which leaves 42 px of blue, and they climb 130
        // px from left to right. The index runs from -4 to 6 so that they pass both ends of the
        // cone.
        const double y = 90 + i * 76;
        QPainterPath stripe;
        stripe.moveTo(60, y + 90);
        stripe.lineTo(460, y - 40);
        stripe.lineTo(460, y - 6);
        stripe.lineTo(60, y + 124);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    p.setBrush(QColor(0xff, 0xe1, 0x4d));
    Rng rng(0x9a47);
    for (int i = 0; i < 26; ++i) {
        p.drawEllipse(QPointF(rng.range(110, 400), rng.range(130, 420)), 8, 8);
    }
    // Spans the cone's width, 110 to 402, and is laid over the stripes and dots so that they take
    // the same light and shade as the cone.
    QLinearGradient shade(110, 0, 402, 0);
    shade.setColorAt(0, QColor(255, 255, 255, 90));
    shade.setColorAt(0.45, QColor(255, 255, 255, 0));
    shade.setColorAt(1, QColor(0, 0, 40, 110));
    p.setBrush(shade);
    p.drawRect(0, 0, 512, 512);
    p.restore();
}

// Ruffled trim along the brim and a fluffy pompom on the tip.
void partyTrim(QPainter& p) {
    p.setPen(QPen(QColor(0xc8, 0x9a, 0x10), 3));
    p.setBrush(QColor(0xff, 0xd3, 0x2a));
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        const double x = 110 + t * 292;
        // The row follows the curved brim: y is 412 at both ends and 460 in the middle, where t =
        // 0.5 and x = 256. Centres are about 24 px apart and the ellipses 40 px wide, so they
        // overlap.
        const double y = 404 + 4 * std::sin(t * std::numbers::pi) * 12 + 8;
        p.drawEllipse(QPointF(x, y), 20, 16);
    }
    Rng fluff(0x51ab);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        const double a = fluff.range(0, 2 * std::numbers::pi);
        // Picking the radius evenly crowds the puffs towards the centre. At most 34 px plus a 16
        // px puff keeps the pompom within 50 px of (256, 66), so it stays on the canvas.
        const double r = fluff.range(0, 34);
        const QPointF c(256 + std::cos(a) * r, 66 + std::sin(a) * r);
        p.setBrush(mix(QColor(0xff, 0x9f, 0x1c), QColor(0xff, 0xe8, 0x6a), fluff.uniform()));
        p.drawEllipse(c, 16, 16);
    }
}

} // namespace

QImage paintPartyHat() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        QPainterPath cone;
        cone.moveTo(256, 70);
        cone.lineTo(402, 404);
        cone.quadTo(256, 470, 110, 404);
        cone.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2b, 0x9e, 0xe8));
        p.drawPath(cone);
        partyPattern(p, cone);
        // Stroked without a brush, since filling the cone again would paint over the pattern.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x1b, 0x3a, 0x6b), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(cone);
        partyTrim(p);
    });
}

namespace {

// White fur: overlapping puffs inside `area`, shaded darker towards its lower edge.
void fur(QPainter& p, const QPainterPath& area, quint64 seed) {
    const QRectF box = area.boundingRect();
    p.setPen(Qt::NoPen);
    // A plain fill comes first so that gaps between the random puffs show pale fur and not the hat
    // behind.
    p.setBrush(QColor(0xe4, 0xe8, 0xef));
    p.drawPath(area);
    Rng rng(seed);
    p.save();
    // The clip is the shape joined with a copy enlarged about its centre, so puffs can stick out a
    // little and roughen the edge, but no further than that copy.
    p.setClipPath(area.united(QTransform()
                                  .translate(box.center().x(), box.center().y())
                                  .scale(1.06, 1.12)
                                  .translate(-box.center().x(), -box.center().y())
                                  .map(area)));
    // One try per 260 square px of the bounding box: 368 * 96 / 260 gives 135 for the hat's band.
    // Tries outside the shape are dropped, not repeated, so n is an upper limit.
    const int n = int(box.width() * box.height() / 260);
    for (int i = 0; i < n; ++i) {
        const QPointF c(rng.range(box.left(), box.right()), rng.range(box.top(), box.bottom()));
        if (!area.contains(c)) {
            continue;
        }
        const double t = (c.y() - box.top()) / box.height();
        // Squaring t holds the grey back: halfway down, just a quarter of it is mixed in.
        const QColor light = mix(Qt::white, QColor(0xc9, 0xd0, 0xdc), t * t);
        const double r = rng.range(9, 17);
        QRadialGradient g(c - QPointF(r * 0.3, r * 0.4), r * 1.2);
        g.setColorAt(0, light);
        g.setColorAt(1, light.darker(106));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    p.restore();
}

} // namespace

QImage paintSantaHat() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        QPainterPath body;
        body.moveTo(96, 390);
        body.cubicTo(104, 250, 160, 112, 290, 92);
        body.cubicTo(380, 80, 446, 150, 462, 290);
        body.cubicTo(436, 230, 404, 196, 372, 200);
        body.cubicTo(394, 262, 410, 330, 414, 390);
        body.closeSubpath();
        QRadialGradient red(QPointF(210, 170), 300);
        red.setColorAt(0, QColor(0xf4, 0x4a, 0x3c));
        red.setColorAt(0.55, QColor(0xd0, 0x16, 0x1c));
        red.setColorAt(1, QColor(0x80, 0x06, 0x0e));
        p.setPen(QPen(QColor(0x5e, 0x04, 0x0a), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(red);
        p.drawPath(body);
        // Both soft strokes are clipped to the body. That clip must be gone before fur() runs,
        // because fur() fills its base before setting its own clip, and the band is wider than the
        // body.
        p.save();
        p.setClipPath(body);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x60, 0x00, 0x08, 120), 14, Qt::SolidLine, Qt::RoundCap));
        QPainterPath fold(QPointF(330, 380));
        fold.cubicTo(320, 300, 300, 220, 340, 150);
        p.drawPath(fold);
        p.setPen(QPen(QColor(255, 160, 150, 90), 10, Qt::SolidLine, Qt::RoundCap));
        QPainterPath light(QPointF(150, 360));
        light.cubicTo(160, 260, 200, 170, 270, 128);
        p.drawPath(light);
        p.restore();
        QPainterPath band;
        band.addRoundedRect(QRectF(72, 352, 368, 96), 46, 46);
        fur(p, band, 0x5a17a);
        // The ball is centred close to the tail's end at (462, 290) and hides it, so the two have
        // to be moved together.
        QPainterPath ball;
        ball.addEllipse(QPointF(452, 304), 46, 46);
        fur(p, ball, 0xb0b);
    });
}

} // namespace pelomir::assets
