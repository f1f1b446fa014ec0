/*
 * Paints sunglasses, one heart, a group of hearts, a star and a flower, each as a drawing function
 * handed to paintSticker. Helpers draw the repeated parts about a given centre, mostly by moving
 * and turning the painter so that a part can be described once in its own simple coordinates. They
 * save and restore the painter around such moves, but some leave their pen and brush behind, so
 * the callers set these anew. Parts at the back are drawn first.
 */
#include "tools/assets/GalleryArt.h"
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace pelomir::assets {

namespace {

QPainterPath leftLens() {
    // Just the left lens is described; paintSunglasses mirrors it about x = 256, so a change here
    // alters both sides.
    QPainterPath p;
    p.moveTo(38, 64);
    p.cubicTo(110, 56, 180, 56, 234, 66);
    p.cubicTo(244, 120, 226, 196, 156, 202);
    p.cubicTo(86, 208, 44, 168, 38, 64);
    p.closeSubpath();
    return p;
}

void paintHeartAt(QPainter& p, QPointF c, double r, double angle, const QColor& colour) {
    // The steps apply from last to first: the unit heart is scaled to r, turned, then moved to c.
    // The gradient below stays in picture coordinates, so a tilted heart still has its light at
    // the upper left.
    const QPainterPath heart =
        QTransform().translate(c.x(), c.y()).rotate(angle).scale(r, r).map(unitHeart());
    QRadialGradient g(c + QPointF(-r * 0.4, -r * 0.45), r * 1.7);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(190));
    p.setPen(QPen(colour.darker(260), r * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(heart);
    p.save();
    p.translate(c);
    p.rotate(angle);
    // In contrast to the gradient, the gloss is placed in the heart's own turned coordinates and
    // tilts with it. The clip path is therefore the unturned heart, since the painter already adds
    // the angle; passing `heart` here would turn it twice. For r = 100 the gloss box starts at
    // (-82, -82) and measures 62 by 44.
    const QPainterPath local = QTransform().scale(r, r).map(unitHeart());
    sheen(p, local, QRectF(-r * 0.82, -r * 0.82, r * 0.62, r * 0.44), 0.85);
    p.restore();
}

// Two slanted bands of reflected light across a lens.
void lensGlare(QPainter& p, const QPainterPath& lens) {
    p.save();
    p.setClipPath(lens);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // Measured from the lens's own left edge, so both lenses get bands at the same place with the
    // same slant, as from one light, and not mirrored ones. The bands run from y = 40 to 220, past
    // the lens, and the clip trims them.
    const double x = lens.boundingRect().left();
    QPolygonF glare;
    glare << QPointF(x + 70, 40) << QPointF(x + 118, 40) << QPointF(x + 40, 220)
          << QPointF(x - 8, 220);
    p.drawPolygon(glare);
    p.setBrush(QColor(255, 255, 255, 45));
    // Corners 1 and 2 form the right side of the band. Moving them 26 px left narrows the second
    // band from 48 to 22 px.
    glare.translate(70, 0);
    glare[1].rx() -= 26;
    glare[2].rx() -= 26;
    p.drawPolygon(glare);
    p.restore();
}

void flowerLeaves(QPainter& p, QPointF c) {
    p.setPen(QPen(QColor(0x1d, 0x6a, 0x2a), 4));
    // The leaves are drawn along the x axis and then turned. They start 120 px from the centre,
    // under the outer petals that are 200 px long, and end at 246, just inside the canvas's half
    // width of 256.
    for (const double a : {35.0, 150.0, 260.0}) {
        p.save();
        p.translate(c);
        p.rotate(a);
        QPainterPath leaf(QPointF(120, 0));
        leaf.quadTo(190, -62, 246, 0);
        leaf.quadTo(190, 62, 120, 0);
        QLinearGradient g(120, -40, 240, 40);
        g.setColorAt(0, QColor(0x7c, 0xd0, 0x5a));
        g.setColorAt(1, QColor(0x22, 0x8a, 0x36));
        p.setBrush(g);
        p.drawPath(leaf);
        p.drawLine(QPointF(130, 0), QPointF(230, 0));
        p.restore();
    }
}

void petalRing(QPainter& p, QPointF c, double len, double turn, const QColor& base) {
    const int petals = 10;
    for (int i = 0; i < petals; ++i) {
        p.save();
        p.translate(c);
        // Petals are drawn pointing up and turned in steps of 36 degrees, plus `turn` for the
        // whole ring. The gradient is set in the same turned coordinates, so the dark end stays at
        // the flower's centre.
        p.rotate(i * 360.0 / petals + turn);
        QPainterPath petal(QPointF(0, 0));
        petal.cubicTo(-len * 0.42, -len * 0.3, -len * 0.32, -len, 0, -len);
        petal.cubicTo(len * 0.32, -len, len * 0.42, -len * 0.3, 0, 0);
        QLinearGradient g(0, 0, 0, -len);
        g.setColorAt(0, base.darker(160));
        g.setColorAt(0.7, base);
        g.setColorAt(1, base.lighter(130));
        p.setPen(QPen(QColor(0x80, 0x06, 0x12), 3));
        p.setBrush(g);
        p.drawPath(petal);
        p.restore();
    }
}

} // namespace

QImage paintSunglasses() {
    return paintSticker(QSize(512, 256), [](QPainter& p) {
        const QPainterPath left = leftLens();
        const QPainterPath right = mirroredX(left, 256);
        QLinearGradient tint(0, 60, 0, 205);
        tint.setColorAt(0, QColor(0x4a, 0x3a, 0x5e));
        tint.setColorAt(0.5, QColor(0x1c, 0x1a, 0x2c));
        tint.setColorAt(1, QColor(0x0a, 0x0a, 0x10));
        const QPen frame(QColor(0x0d, 0x0d, 0x10), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(frame);
        // Bridge and side stubs go before the lenses, whose fill and rim then cover the bridge's
        // ends at x = 226 and 286.
        QPainterPath bridge(QPointF(226, 84));
        bridge.quadTo(256, 62, 286, 84);
        p.drawPath(bridge);
        p.drawLine(QPointF(30, 70), QPointF(12, 76));
        p.drawLine(QPointF(482, 70), QPointF(500, 76));
        for (const QPainterPath& lens : {left, right}) {
            p.setPen(frame);
            p.setBrush(tint);
            p.drawPath(lens);
            // The glare comes after the fill, which would hide it. Its clip is the lens outline,
            // the middle of the 16 px rim, so the bands also cross the rim's inner half.
            lensGlare(p, lens);
        }
        // A heavier brow line across the top of the frame.
        p.setPen(QPen(QColor(0x0d, 0x0d, 0x10), 24, Qt::SolidLine, Qt::RoundCap));
        QPainterPath brow(QPointF(36, 66));
        brow.cubicTo(150, 52, 362, 52, 476, 66);
        p.drawPath(brow);
        p.setPen(QPen(QColor(255, 255, 255, 70), 4, Qt::SolidLine, Qt::RoundCap));
        QPainterPath shine(QPointF(60, 60));
        shine.cubicTo(150, 50, 200, 50, 226, 54);
        p.drawPath(shine);
        p.drawPath(mirroredX(shine, 256));
    });
}

QImage paintHeart() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        paintHeartAt(p, QPointF(256, 262), 214, 0, QColor(0xe8, 0x16, 0x3e));
    });
}

QImage paintHearts() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        // The two smaller hearts come first so that the large one overlaps them.
        paintHeartAt(p, QPointF(356, 150), 100, 16, QColor(0xff, 0x6a, 0xa8));
        paintHeartAt(p, QPointF(128, 390), 82, -18, QColor(0xff, 0x8c, 0x5a));
        paintHeartAt(p, QPointF(222, 262), 150, -8, QColor(0xe8, 0x16, 0x3e));
        // paintHeartAt leaves its dark outline pen set, so it is switched off for the sparkles.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf4, 0xb0));
        p.drawPath(sparklePath(QPointF(100, 110), 40));
        p.drawPath(sparklePath(QPointF(420, 380), 30));
        p.drawPath(sparklePath(QPointF(160, 60), 18));
    });
}

QImage paintStar() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        // The centre sits 20 px below the canvas's middle because a five-pointed star reaches less
        // far down than up: the top is at y = 40, the lowest points near 276 + 236 * cos(36°) =
        // 467.
        const QPointF c(256, 276);
        const double outer = 236;
        const double inner = 98;
        const QPainterPath star = starPath(c, outer, inner);
        p.setPen(QPen(QColor(0x9a, 0x5a, 0x06), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xf2, 0xb4, 0x1c));
        p.drawPath(star);
        // Each arm as two facets, lit from the upper left.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
            const QPointF tip = c + QPointF(std::cos(a), std::sin(a)) * outer;
            for (const int side : {-1, 1}) {
                // The valleys lie 36 degrees to either side of a tip, the angles starPath uses for
                // its inner corners. Each facet is the triangle of centre, tip and valley, so the
                // ten facets fit the star only while both use the same radii.
                const double b = a + side * std::numbers::pi / 5;
                const QPointF valley = c + QPointF(std::cos(b), std::sin(b)) * inner;
                const QPointF mid = (tip + valley) / 2 - c;
                const double light = -(mid.x() * 0.6 + mid.y() * 0.8) / outer;
                QPolygonF facet;
                facet << c << tip << valley;
                p.setBrush(light > 0 ? QColor(0xff, 0xf0, 0x90, int(80 + 300 * light))
                                     : QColor(0xb0, 0x6a, 0x00, int(60 - 300 * light)));
                p.drawPolygon(facet);
            }
        }
        sheen(p, star, QRectF(150, 120, 150, 130), 0.55);
        p.setBrush(QColor(0xff, 0xfb, 0xe0));
        p.drawPath(sparklePath(QPointF(70, 80), 44));
        p.drawPath(sparklePath(QPointF(450, 440), 30));
    });
}

QImage paintFlower() {
    return paintSticker(QSize(512, 512), [](QPainter& p) {
        const QPointF c(256, 256);
        flowerLeaves(p, c);
        petalRing(p, c, 200, 0, QColor(0xe8, 0x1c, 0x2c));
        // Turned by 18 degrees, half the step between petals, so the shorter inner petals fall
        // between the outer ones.
        petalRing(p, c, 140, 18, QColor(0xff, 0x52, 0x5e));
        QRadialGradient heart(c - QPointF(14, 14), 70);
        heart.setColorAt(0, QColor(0xff, 0xf2, 0x8a));
        heart.setColorAt(1, QColor(0xf0, 0x9c, 0x0c));
        p.setPen(QPen(QColor(0xa8, 0x5c, 0x00), 4));
        p.setBrush(heart);
        p.drawEllipse(c, 58, 58);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xb8, 0x62, 0x00, 150));
        for (int i = 0; i < 14; ++i) {
            const double a = i * 2 * std::numbers::pi / 14;
            // Dots of radius 5 on a ring of 38 reach out to 43, well inside the disc of 58.
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 38, 5, 5);
        }
    });
}

} // namespace pelomir::assets
