/*
 * Paints the rear layers of a room: wall and floor, the window with its curtains, then pictures,
 * plant, lamp and the wire of a light chain. The wall and floor fills cover the full width, so
 * they have to come before the rest. Depth comes from overlapping translucent shapes and
 * gradients, and each function relies on its own painting order. The wire and the bulb positions
 * come from one function, so they agree.
 */
#include "tools/assets/PaintKit.h"
#include "tools/assets/RoomParts.h"

#include <QPainter>
#include <cmath>

namespace pelomir::assets::room {

namespace {

// The line where wall meets floor. Skirting, floorboards and curtain length are measured from it;
// the plant and lamp use fixed numbers near it.
constexpr double kFloorY = 572;
const QRectF kWindow(78, 66, 300, 400);

void paintCurtain(QPainter& p, double left, double width) {
    QLinearGradient folds(QPointF(left, 0), QPointF(left + width, 0));
    constexpr int kFolds = 7;
    // Fifteen evenly spaced stops alternate light and dark, with light ones at both edges. Both
    // colours are translucent, so the window shines through.
    for (int i = 0; i <= kFolds * 2; ++i) {
        const double t = double(i) / (kFolds * 2);
        folds.setColorAt(t, i % 2 == 0 ? QColor(0xfb, 0xf3, 0xe8, 215)
                                       : QColor(0xe6, 0xd6, 0xc2, 200));
    }
    QPainterPath c;
    c.moveTo(left, 30);
    c.lineTo(left + width, 30);
    // Side curves are given as fractions of the width, so the drape keeps its shape at other
    // widths. The hem hangs 6 above the floor line.
    c.cubicTo(left + width * 0.9, 250, left + width * 1.05, 420, left + width * 0.95, kFloorY - 6);
    c.lineTo(left + width * 0.05, kFloorY - 6);
    c.cubicTo(left - width * 0.05, 420, left + width * 0.1, 250, left, 30);
    c.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(folds);
    p.drawPath(c);
}

} // namespace

void paintWallAndFloor(QPainter& p) {
    QLinearGradient wall(QPointF(0, 0), QPointF(0, kFloorY));
    wall.setColorAt(0, QColor(0xe9, 0xd8, 0xc6));
    wall.setColorAt(1, QColor(0xdb, 0xc2, 0xa8));
    p.fillRect(QRectF(0, 0, kW, kFloorY), wall);
    // Centred near the middle of the window and fading to zero alpha, so the brightening has no
    // visible edge.
    QRadialGradient daylight(QPointF(230, 250), 700);
    daylight.setColorAt(0, QColor(0xff, 0xf6, 0xea, 90));
    daylight.setColorAt(1, QColor(0xff, 0xf6, 0xea, 0));
    p.fillRect(QRectF(0, 0, kW, kFloorY), daylight);
    p.fillRect(QRectF(0, kFloorY - 14, kW, 14), QColor(0xf0, 0xe6, 0xda));
    // Soft darkening of the wall behind the sofa, widening in steps like a large blur.
    p.setPen(Qt::NoPen);
    // The faint layers add up: about 3.5 percent where one lies alone, about 19 percent where all
    // six overlap. Each step grows 12 to either side and moves up by 10.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(0x5a, 0x40, 0x2c, 9));
        p.drawRoundedRect(QRectF(300 - i * 12, 318 - i * 10, 850 + i * 24, 300), 60, 60);
    }
    // Painted after the wall shadow, whose first layer reaches y 618; the floor covers what hangs
    // below 572.
    QLinearGradient floor(QPointF(0, kFloorY), QPointF(0, kH));
    floor.setColorAt(0, QColor(0xb0, 0x82, 0x60));
    floor.setColorAt(1, QColor(0x94, 0x66, 0x48));
    p.fillRect(QRectF(0, kFloorY, kW, kH - kFloorY), floor);
    p.setPen(QPen(QColor(0x7e, 0x55, 0x3a, 70), 2));
    // Gaps widen toward the viewer: lines at 594, 625.5 and about 664.9, since each step adds a
    // quarter of the distance from the wall.
    for (double y = kFloorY + 22; y < kH; y += 26 + (y - kFloorY) * 0.25) {
        p.drawLine(QPointF(0, y), QPointF(kW, y));
    }
    // The gradient is round but the ellipse is flat, so the darker outer stops show at the left
    // and right ends alone.
    QRadialGradient rug(QPointF(700, 680), 520);
    rug.setColorAt(0, QColor(0xf1, 0xe4, 0xd8));
    rug.setColorAt(0.85, QColor(0xe8, 0xd3, 0xc4));
    rug.setColorAt(1, QColor(0xd9, 0xbf, 0xae));
    p.setPen(Qt::NoPen);
    p.setBrush(rug);
    p.drawEllipse(QPointF(700, 690), 520, 80);
    p.setBrush(QColor(0x4a, 0x34, 0x26, 90));
    p.drawRoundedRect(QRectF(236, 606, 940, 34), 17, 17);
}

void paintWindow(QPainter& p) {
    QLinearGradient sky(kWindow.topLeft(), kWindow.bottomLeft());
    sky.setColorAt(0, QColor(0xfd, 0xfa, 0xf2));
    sky.setColorAt(0.6, QColor(0xf8, 0xef, 0xdc));
    sky.setColorAt(1, QColor(0xe7, 0xe6, 0xc8));
    p.fillRect(kWindow, sky);
    p.save();
    // The greenery is wider than the window, with the last centre at x 383 against a right edge of
    // 378, so it has to be clipped.
    p.setClipRect(kWindow);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(0xb8, 0xcc, 0x9c, 120));
        // The remainder gives three repeating heights, 10, 28 and 46 above the sill edge, for an
        // uneven outline.
        p.drawEllipse(QPointF(kWindow.left() + 30 + i * 55, kWindow.bottom() - 10 - (i % 3) * 18),
                      60, 48);
    }
    p.restore();
    const QColor frame(0xf6, 0xef, 0xe6);
    // The stroke is centred on the window edge, so 8 units lie inside and cover the cut edge of
    // the scenery.
    p.setPen(QPen(frame, 16, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kWindow);
    p.setPen(QPen(frame, 9));
    p.drawLine(QPointF(kWindow.center().x(), kWindow.top()),
               QPointF(kWindow.center().x(), kWindow.bottom()));
    p.drawLine(QPointF(kWindow.left(), kWindow.top() + 150),
               QPointF(kWindow.right(), kWindow.top() + 150));
    p.fillRect(QRectF(kWindow.left() - 26, kWindow.bottom() + 6, kWindow.width() + 52, 14),
               QColor(0xf2, 0xe8, 0xdc));
    // Each curtain is 92 wide and overlaps the glass by 40: the left spans x 26 to 118, the right
    // 338 to 430. The rail comes last and ends at y 30, where the fabric begins.
    paintCurtain(p, kWindow.left() - 52, 92);
    paintCurtain(p, kWindow.right() - 40, 92);
    p.fillRect(QRectF(kWindow.left() - 70, 22, kWindow.width() + 140, 8), QColor(0x9a, 0x77, 0x5c));
}

namespace {

void paintFrames(QPainter& p) {
    const QRectF frames[] = {QRectF(600, 120, 150, 116), QRectF(780, 138, 92, 92)};
    const QColor art[][2] = {{QColor(0xe9, 0xb8, 0x9c), QColor(0xa7, 0xbf, 0xc4)},
                             {QColor(0xd8, 0xc6, 0x8a), QColor(0xe4, 0xd8, 0xc8)}};
    // Frame and colours are paired by index, so both arrays need an entry for each i. Layers go
    // from shadow to wood, pale mount and picture: the first frame's 150 by 116 leaves 114 by 80
    // for the art.
    for (int i = 0; i < 2; ++i) {
        const QRectF f = frames[i];
        p.fillRect(f.translated(5, 7), QColor(0x8a, 0x6a, 0x52, 60));
        p.fillRect(f, QColor(0x8c, 0x68, 0x4c));
        const QRectF inner = f.adjusted(8, 8, -8, -8);
        QLinearGradient g(inner.topLeft(), inner.bottomRight());
        g.setColorAt(0, art[i][0]);
        g.setColorAt(1, art[i][1]);
        p.fillRect(inner, QColor(0xf7, 0xf1, 0xe8));
        p.fillRect(inner.adjusted(10, 10, -10, -10), g);
    }
}

void paintPlant(QPainter& p) {
    p.setPen(Qt::NoPen);
    const QColor greens[] = {QColor(0x6f, 0x8f, 0x5a), QColor(0x86, 0xa3, 0x6a),
                             QColor(0x5c, 0x7c, 0x4c)};
    for (int i = 0; i < 9; ++i) {
        // Nine leaves fan from -150 to -22 degrees in steps of 16. With y pointing down, negative
        // angles point up.
        const double a = (-150 + i * 16) * M_PI / 180;
        const QPointF tip(440 + std::cos(a) * 120, 490 + std::sin(a) * 110);
        QPainterPath leaf;
        leaf.moveTo(440, 500);
        // Out and back along two curves whose control points sit on opposite sides of the
        // midpoint; that offset makes the leaf's width.
        leaf.quadTo((440 + tip.x()) / 2 + 18, (500 + tip.y()) / 2 - 8, tip.x(), tip.y());
        leaf.quadTo((440 + tip.x()) / 2 - 18, (500 + tip.y()) / 2 + 8, 440, 500);
        p.setBrush(greens[i % 3]);
        p.drawPath(leaf);
    }
    // Drawn after the leaves, so the rim at y 500 hides the parts that dip below it.
    QPainterPath pot;
    pot.moveTo(400, 500);
    pot.lineTo(480, 500);
    pot.lineTo(470, 578);
    pot.lineTo(410, 578);
    pot.closeSubpath();
    p.setBrush(QColor(0xd9, 0x9a, 0x78));
    p.drawPath(pot);
}

void paintLamp(QPainter& p) {
    // Fades to zero alpha at radius 330, the size of the ellipse, so the glow ends without a rim.
    QRadialGradient glow(QPointF(1160, 230), 330);
    glow.setColorAt(0, QColor(0xff, 0xd9, 0x9a, 170));
    glow.setColorAt(1, QColor(0xff, 0xd9, 0x9a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(1160, 230), 330, 330);
    // The pole starts at y 280, just inside the shade that ends at 284 and is painted over it, so
    // no gap shows.
    p.fillRect(QRectF(1156, 280, 8, 290), QColor(0x5a, 0x46, 0x3a));
    p.setBrush(QColor(0x5a, 0x46, 0x3a));
    p.drawEllipse(QPointF(1160, 572), 46, 9);
    QPainterPath shade;
    shade.moveTo(1110, 170);
    shade.lineTo(1210, 170);
    shade.lineTo(1240, 284);
    shade.lineTo(1080, 284);
    shade.closeSubpath();
    QLinearGradient lit(QPointF(0, 170), QPointF(0, 284));
    lit.setColorAt(0, QColor(0xff, 0xee, 0xcc));
    lit.setColorAt(1, QColor(0xff, 0xdc, 0xa0));
    p.setBrush(lit);
    p.drawPath(shade);
}

} // namespace

// Draws the wire of the light chain and no bulbs. It passes 6 units above each position from
// fairyLightBulbs(), whose list is never empty, so first() is valid.
void paintLampAndDecor(QPainter& p) {
    paintFrames(p);
    paintPlant(p);
    paintLamp(p);
    QPainterPath wire;
    const QList<QPointF> bulbs = fairyLightBulbs();
    wire.moveTo(bulbs.first());
    for (const QPointF& b : bulbs) {
        wire.lineTo(b + QPointF(0, -6));
    }
    p.setPen(QPen(QColor(0x6a, 0x5a, 0x4a, 120), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wire);
}

QList<QPointF> fairyLightBulbs() {
    QList<QPointF> bulbs;
    constexpr double kLeft = 470;
    constexpr double kRight = 1270;
    constexpr int kCount = 24;
    for (int i = 0; i < kCount; ++i) {
        // Dividing by kCount - 1 puts the last bulb exactly on kRight; neighbours are about 34.8
        // apart.
        const double t = double(i) / (kCount - 1);
        // The absolute value turns one and a half waves into hanging arcs. The chain is highest, y
        // 58, at t = 1/6, 1/2 and 5/6, and lowest, y 84, at both ends and at 1/3 and 2/3.
        const double swag = std::sin(t * 2 * M_PI * 1.5 - M_PI / 2);
        bulbs.append(QPointF(kLeft + (kRight - kLeft) * t, 58 + 26 * std::abs(swag)));
    }
    return bulbs;
}

} // namespace pelomir::assets::room
