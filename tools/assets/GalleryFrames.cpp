/*
 * Paints the three round frames on a 1024-pixel square, leaving the middle unpainted so that the
 * picture behind can show. Almost everything is placed by angle and radius from the shared centre;
 * only the corner ornaments and borders of the festive frame use plain positions. Each frame lays
 * down its base first, a gold ring, red paper or a brown hoop, and then adds ornaments on top. The
 * small helpers for beads, blossoms, leaves and lanterns hold no state beyond the painter.
 */
#include "tools/assets/GalleryArt.h"
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace pelomir::assets {

namespace {

constexpr double kSize = 1024;
const QPointF kCentre(kSize / 2, kSize / 2);
const QColor kGoldEdge(0x7a, 0x4e, 0x0c);

// Odd-even filling turns the inner circle into a hole. Both circles run the same way round, so
// winding fill would paint a full disc.
QPainterPath annulus(double inner, double outer) {
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    p.addEllipse(kCentre, outer, outer);
    p.addEllipse(kCentre, inner, inner);
    return p;
}

// Brushed gold going round the ring, bright where the light catches it.
void goldRing(QPainter& p, double inner, double outer) {
    QConicalGradient g(kCentre, 60);
    const QColor light(0xfd, 0xee, 0xb0);
    const QColor mid(0xe0, 0xb0, 0x48);
    const QColor dark(0xa4, 0x70, 0x1a);
    g.setColorAt(0.00, light);
    g.setColorAt(0.12, mid);
    g.setColorAt(0.30, dark);
    g.setColorAt(0.48, light);
    g.setColorAt(0.62, mid);
    g.setColorAt(0.80, dark);
    // Must equal the colour at 0, since the sweep ends where it began and any difference would
    // show as a hard seam.
    g.setColorAt(1.00, light);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(annulus(inner, outer));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGoldEdge, 4));
    // Half of the 4-wide pen is 2, so this offset keeps both edge lines within the ring.
    p.drawEllipse(kCentre, outer - 2, outer - 2);
    p.drawEllipse(kCentre, inner + 2, inner + 2);
}

void beads(QPainter& p, double radius, int count, double size, const QColor& colour) {
    for (int i = 0; i < count; ++i) {
        // Even spacing, starting at the right and going clockwise on screen. With 56 beads at
        // radius 466 the centres are about 52 apart, which leaves gaps between beads 22 wide. A
        // count of zero draws nothing.
        const double a = i * 2 * std::numbers::pi / count;
        const QPointF c = kCentre + QPointF(std::cos(a), std::sin(a)) * radius;
        QRadialGradient g(c - QPointF(size * 0.35, size * 0.4), size * 1.3);
        g.setColorAt(0, colour.lighter(170));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(170));
        p.setPen(QPen(kGoldEdge, 2));
        p.setBrush(g);
        p.drawEllipse(c, size, size);
    }
}

// The first petal points up and the others follow every 72 degrees. Petal centres lie at 0.55 r
// with radius 0.52 r, so neighbours overlap and the flower reaches 1.07 r, slightly more than the
// radius passed in.
void blossom(QPainter& p, QPointF c, double r, const QColor& colour) {
    p.setPen(QPen(colour.darker(150), r * 0.06));
    p.setBrush(colour);
    for (int i = 0; i < 5; ++i) {
        const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.55, r * 0.52, r * 0.52);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd8, 0x4a));
    p.drawEllipse(c, r * 0.26, r * 0.26);
}

// A plum branch from a corner, the corner given as a reflection of the top left.
void plumBranch(QPainter& p, double sx, double sy) {
    p.save();
    // Scaling by 1 or -1 about the canvas centre moves the branch to another corner: with both at
    // -1, the start (10, 250) lands on (1014, 774).
    p.translate(kSize / 2, kSize / 2);
    p.scale(sx, sy);
    p.translate(-kSize / 2, -kSize / 2);
    QPainterPath branch(QPointF(10, 250));
    branch.cubicTo(80, 200, 110, 120, 250, 40);
    QPainterPath twig(QPointF(110, 150));
    twig.quadTo(170, 150, 220, 160);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4a, 0x22, 0x12), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(branch);
    p.setPen(QPen(QColor(0x4a, 0x22, 0x12), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(twig);
    const QColor pink(0xff, 0xb4, 0xc6);
    const QColor white(0xff, 0xf0, 0xf2);
    blossom(p, QPointF(70, 196), 30, pink);
    blossom(p, QPointF(150, 112), 36, white);
    blossom(p, QPointF(222, 58), 26, pink);
    blossom(p, QPointF(214, 160), 24, pink);
    p.restore();
}

void hangingLantern(QPainter& p, QPointF top, double scale) {
    p.save();
    p.translate(top);
    p.scale(scale, scale);
    // Puts the top of the lantern's cord, at x = 256 in its own drawing, on the given point. At
    // scale 0.34 the tassel, which ends at 498, hangs about 169 pixels below it.
    p.translate(-256, 0);
    paintLanternBody(p);
    p.restore();
}

void leaf(QPainter& p, QPointF at, double angle, double length, const QColor& colour) {
    p.save();
    p.translate(at);
    p.rotate(angle);
    QPainterPath shape(QPointF(-length / 2, 0));
    // A quadratic curve reaches half the height of its control point, so the leaf bulges 0.18 of
    // its length to each side; one 80 long is about 29 wide.
    shape.quadTo(0, -length * 0.36, length / 2, 0);
    shape.quadTo(0, length * 0.36, -length / 2, 0);
    p.setPen(QPen(colour.darker(170), 2));
    p.setBrush(colour);
    p.drawPath(shape);
    p.setPen(QPen(colour.lighter(140), 2));
    p.drawLine(QPointF(-length * 0.4, 0), QPointF(length * 0.4, 0));
    p.restore();
}

// Red paper over the whole square but the round middle, with a faint gold lattice.
void redPaper(QPainter& p) {
    QPainterPath paper;
    paper.setFillRule(Qt::OddEvenFill);
    paper.addRect(0, 0, kSize, kSize);
    // The same radius as the inside of the festive frame's gold ring, which then covers the cut
    // edge.
    paper.addEllipse(kCentre, 410, 410);
    // 724 is the distance from the centre to a corner, so the darkest red falls in the corners.
    // The first stop, at about 398, lies just inside the hole.
    QRadialGradient red(kCentre, 724);
    red.setColorAt(0.55, QColor(0xd8, 0x16, 0x1a));
    red.setColorAt(1, QColor(0x8a, 0x06, 0x0a));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawPath(paper);
    p.save();
    // The lattice covers the whole square in steps of 64, so the clip is what keeps it out of the
    // round middle.
    p.setClipPath(paper);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf6, 0xc8, 0x50, 60), 3));
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            const QPointF c(i * 64, j * 64);
            QPolygonF d;
            d << c + QPointF(0, -18) << c + QPointF(18, 0) << c + QPointF(0, 18)
              << c + QPointF(-18, 0);
            p.drawPolygon(d);
        }
    }
    p.restore();
}

} // namespace

QImage paintRingFrame() {
    return paintFrame(QSize(1024, 1024), [](QPainter& p) {
        goldRing(p, 424, 508);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x10, 200), 3));
        p.drawEllipse(kCentre, 444, 444);
        p.drawEllipse(kCentre, 488, 488);
        // Radius 466 is halfway between the ring's edges, and the two grooves lie 22 to either
        // side of it.
        beads(p, 466, 56, 11, QColor(0xf4, 0xec, 0xde));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Angles grow clockwise because y points down: the negative ones put sparkles at the upper
        // left, on the beads, and the positive ones at the lower right, on the outer groove. The
        // first of each pair is the large one.
        for (const double deg : {-130.0, -112.0, 40.0, 62.0}) {
            const double a = deg * std::numbers::pi / 180;
            const double r = deg < 0 ? 466 : 488;
            p.drawPath(sparklePath(kCentre + QPointF(std::cos(a), std::sin(a)) * r,
                                   deg == -130.0 || deg == 40.0 ? 46 : 26));
        }
    });
}

QImage paintFestiveFrame() {
    return paintFrame(QSize(1024, 1024), [](QPainter& p) {
        redPaper(p);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(goldGradient(QPointF(0, 0), QPointF(kSize, kSize)), 14));
        p.drawRect(QRectF(16, 16, kSize - 32, kSize - 32));
        p.setPen(QPen(QColor(0xf6, 0xc8, 0x50), 3));
        p.drawRect(QRectF(36, 36, kSize - 72, kSize - 72));
        goldRing(p, 410, 444);
        beads(p, 427, 64, 7, QColor(0xe8, 0x20, 0x24));
        // The branches take the top left and bottom right corners, and the lanterns the two that
        // remain.
        plumBranch(p, 1, 1);
        plumBranch(p, -1, -1);
        hangingLantern(p, QPointF(880, 20), 0.34);
        hangingLantern(p, QPointF(144, 792), 0.3);
        paintFuDiamond(p, QPointF(512, 948), 70);
    });
}

QImage paintWreathFrame() {
    return paintFrame(QSize(1024, 1024), [](QPainter& p) {
        // The leaves draw their random values from this one generator in sequence, so adding or
        // removing a call in the loop shifts the values for what follows.
        Rng rng(0x3ea7);
        const QColor greens[] = {QColor(0x3c, 0x9a, 0x3e), QColor(0x2a, 0x7c, 0x34),
                                 QColor(0x6c, 0xbc, 0x4c), QColor(0x1e, 0x64, 0x2c)};
        p.setPen(QPen(QColor(0x6a, 0x46, 0x22), 18));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(kCentre, 458, 458);
        for (int i = 0; i < 150; ++i) {
            const double deg = i * 360.0 / 150 + rng.range(-1, 1);
            const double a = deg * std::numbers::pi / 180;
            // Leaves fall in turn on three rows at radii 436, 458 and 480, each off by up to 4.
            // Their tilt starts from the ring's tangent, deg + 90, and leans 34 degrees to
            // alternate sides, which gives the wreath its ragged edge.
            const double r = 458 + (i % 3 - 1) * 22 + rng.range(-4, 4);
            const QPointF at = kCentre + QPointF(std::cos(a), std::sin(a)) * r;
            const double tilt = deg + 90 + (i % 2 == 0 ? 34 : -34);
            leaf(p, at, tilt, rng.range(70, 86), greens[i % 4]);
        }
        const QColor petals[] = {QColor(0xff, 0x8a, 0xb0), Qt::white, QColor(0xff, 0xd2, 0x4a)};
        for (int i = 0; i < 18; ++i) {
            // Blossoms stand at 10, 30, 50 degrees and so on. Size alternates by two and colour by
            // three, so the pattern repeats every six.
            const double a = (i * 20 + 10) * std::numbers::pi / 180;
            const QPointF at = kCentre + QPointF(std::cos(a), std::sin(a)) * 458;
            blossom(p, at, i % 2 == 0 ? 40 : 30, petals[i % 3]);
        }
        p.setPen(QPen(QColor(0x7a, 0x08, 0x10), 2));
        p.setBrush(QColor(0xe0, 0x1c, 0x2c));
        for (int i = 0; i < 36; ++i) {
            // Berries stand at 4, 14, 24 degrees and so on, so none shares an angle with a
            // blossom. They alternate between 30 inside and 30 outside the hoop's radius of 458.
            const double a = (i * 10 + 4) * std::numbers::pi / 180;
            const double r = i % 2 == 0 ? 428 : 488;
            p.drawEllipse(kCentre + QPointF(std::cos(a), std::sin(a)) * r, 9, 9);
        }
    });
}

} // namespace pelomir::assets
