/*
 * Draws the seated figure in the middle of the room picture as overlapping shapes, placed in the
 * picture's own pixel coordinates. paintGirl runs the parts from back to front, so what is painted
 * later hides the edges of what came before. The parts share the vertical axis kCx and a few base
 * colours, and many left and right halves come from one formula with a side factor of -1 or 1.
 * Shading comes from softFill, which replaces the painter's pen and brush, so code that draws
 * lines or flat spots sets its own first.
 */
#include "tools/assets/PaintKit.h"
#include "tools/assets/RoomParts.h"

#include <QPainter>
#include <QTransform>

namespace pelomir::assets::room {

namespace {

// The torso, crown and hair lock have x values written out around 700, so changing this constant
// alone would pull the parts away from each other.
constexpr double kCx = 700;
const QColor kSkin(0xf1, 0xc9, 0xab);
const QColor kHair(0x4e, 0x33, 0x2a);
const QColor kHoodie(0xe2, 0xb6, 0xbf);
const QColor kPants(0xc8, 0xc2, 0xc0);

// The transform applies the rotation first and the move second, so the shape turns about its own
// centre. Positive angles turn clockwise, as y grows downwards.
QPainterPath ellipse(QPointF c, double rx, double ry, double angle = 0) {
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), rx, ry);
    return QTransform().translate(c.x(), c.y()).rotate(angle).map(p);
}

// Maps x to 1400 - x, so a point at 664 lands at 736 and the axis at 700 stays put. The winding
// direction flips, which does not matter for filling a single outline.
QPainterPath mirrored(const QPainterPath& path) {
    return QTransform(-1, 0, 0, 1, 2 * kCx, 0).map(path);
}

void paintLegs(QPainter& p) {
    for (const double side : {-1.0, 1.0}) {
        const double x = kCx + side * 40;
        // darker(106) divides the HSV value by 1.06, taking the 200 of kPants to about 189. The
        // lower leg goes first so that the thigh overlaps its top, and the foot then covers its
        // bottom.
        softFill(p, ellipse(QPointF(x, 606), 23, 60), kPants.darker(106));
        softFill(p, ellipse(QPointF(x, 518), 44, 34), kPants);
        softFill(p, ellipse(QPointF(x + side * 4, 668), 26, 16), QColor(0xf4, 0xec, 0xe2));
    }
}

void paintTorso(QPainter& p) {
    QPainterPath back;
    back.moveTo(652, 236);
    back.cubicTo(626, 300, 612, 380, 620, 452);
    back.lineTo(780, 452);
    back.cubicTo(788, 380, 774, 300, 748, 236);
    back.closeSubpath();
    softFill(p, back, kHair.darker(110));
    QPainterPath body;
    body.moveTo(646, 328);
    body.cubicTo(612, 332, 604, 356, 606, 404);
    body.lineTo(610, 506);
    body.quadTo(kCx, 516, 790, 506);
    body.lineTo(794, 404);
    body.cubicTo(796, 356, 788, 332, 754, 328);
    body.closeSubpath();
    softFill(p, body, kHoodie);
    // The neck ends at y 336 with a square edge. The collar ellipse, spanning y 320 to 352, hides
    // that edge, and the face painted later reaches down to 312 and hides the top.
    p.fillRect(QRectF(688, 296, 24, 40), kSkin.darker(108));
    softFill(p, ellipse(QPointF(kCx, 336), 58, 16), kHoodie.darker(108));
    p.setPen(QPen(QColor(0xf6, 0xee, 0xe8), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(686, 344), QPointF(682, 392));
    p.drawLine(QPointF(714, 344), QPointF(718, 392));
}

void paintFace(QPainter& p) {
    softFill(p, ellipse(QPointF(kCx, 262), 41, 50, 3), kSkin);
    p.setPen(QPen(QColor(0x4a, 0x30, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
    // Without this the gradient left by softFill would fill the lids, since drawPath closes open
    // curves when filling.
    p.setBrush(Qt::NoBrush);
    for (const double side : {-1.0, 1.0}) {
        QPainterPath lid;
        lid.moveTo(kCx + side * 9, 268);
        // The control point lies below both ends, so the lid sags to y 271 in the middle and reads
        // as a lowered eye.
        lid.quadTo(kCx + side * 17, 274, kCx + side * 25, 268);
        p.drawPath(lid);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0x9a, 0x98, 90));
    p.drawEllipse(QPointF(kCx - 24, 286), 10, 6);
    p.drawEllipse(QPointF(kCx + 24, 286), 10, 6);
    p.setPen(QPen(QColor(0xc0, 0x6a, 0x68), 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath smile;
    smile.moveTo(kCx - 8, 295);
    smile.quadTo(kCx, 300, kCx + 8, 295);
    p.drawPath(smile);
}

void paintHairFront(QPainter& p) {
    QPainterPath crown;
    crown.moveTo(656, 280);
    crown.cubicTo(646, 226, 672, 204, kCx, 204);
    crown.cubicTo(730, 204, 756, 226, 745, 280);
    crown.cubicTo(740, 256, 728, 236, 712, 234);
    crown.cubicTo(700, 246, 680, 246, 664, 246);
    crown.cubicTo(660, 256, 658, 266, 656, 280);
    crown.closeSubpath();
    softFill(p, crown, kHair);
    // Long hair falling over the shoulders on both sides of the face.
    QPainterPath lock;
    lock.moveTo(664, 236);
    lock.cubicTo(646, 280, 640, 330, 630, 410);
    lock.quadTo(648, 404, 662, 384);
    lock.cubicTo(664, 340, 664, 300, 670, 262);
    lock.closeSubpath();
    softFill(p, lock, kHair);
    // The lock on the right is a shade darker, being farther from the window.
    softFill(p, mirrored(lock), kHair.darker(108));
}

// The centre line of a sleeve from shoulder past the elbow to the wrist, left open because
// paintArms gives it thickness with wide pens.
QPainterPath armPath(double side) {
    QPainterPath arm;
    arm.moveTo(kCx + side * 80, 350);
    arm.quadTo(kCx + side * 100, 420, kCx + side * 88, 446);
    arm.lineTo(kCx + side * 46, 442);
    return arm;
}

// Sleeves: a darker edge, the cloth, then a highlight on the side facing the window.
void paintArms(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    for (const double side : {-1.0, 1.0}) {
        const QPainterPath arm = armPath(side);
        // A 46 pixel stroke under a 40 pixel one leaves a 3 pixel dark rim along both sides.
        p.setPen(QPen(kHoodie.darker(122), 46, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arm);
        p.setPen(QPen(kHoodie.darker(104), 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arm);
        p.setPen(QPen(kHoodie.lighter(106), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shift is the same for both arms and not mirrored, because the light comes from the
        // left for both.
        p.drawPath(arm.translated(-9, -6));
        p.setPen(QPen(kHoodie.darker(116), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(kCx + side * 54, 426), QPointF(kCx + side * 54, 458));
    }
}

void paintController(QPainter& p) {
    QPainterPath pad;
    pad.addRoundedRect(QRectF(kCx - 52, 412, 104, 32), 14, 14);
    pad.addPath(ellipse(QPointF(kCx - 40, 446), 20, 22, 20));
    pad.addPath(ellipse(QPointF(kCx + 40, 446), 20, 22, -20));
    // Merges the body and the two grips into one outline. With the path's default odd-even rule,
    // the areas where they overlap would otherwise be left as holes.
    softFill(p, pad.simplified(), QColor(0xee, 0xef, 0xf2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x58, 0x62));
    p.drawEllipse(QPointF(kCx - 16, 434), 7, 7);
    p.drawEllipse(QPointF(kCx + 16, 434), 7, 7);
    const QColor buttons[] = {QColor(0xe0, 0x6a, 0x6a), QColor(0x6a, 0x9a, 0xe0),
                              QColor(0x7a, 0xc0, 0x7a), QColor(0xe8, 0xc4, 0x5a)};
    // The x values are offsets from kCx while the y values are absolute, so the first button lands
    // at (736, 422).
    const QPointF at[] = {{36, 422}, {44, 428}, {36, 434}, {28, 428}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(buttons[i]);
        p.drawEllipse(QPointF(kCx, 0) + at[i], 3.2, 3.2);
    }
    p.setBrush(QColor(0x70, 0x72, 0x7a));
    p.drawRect(QRectF(kCx - 44, 426, 14, 4));
    p.drawRect(QRectF(kCx - 39, 421, 4, 14));
    // The hands come last so that they close over the grips.
    for (const double side : {-1.0, 1.0}) {
        softFill(p, ellipse(QPointF(kCx + side * 44, 448), 17, 15), kSkin);
    }
}

} // namespace

void paintGirl(QPainter& p) {
    paintLegs(p);
    paintTorso(p);
    paintFace(p);
    paintHairFront(p);
    paintArms(p);
    paintController(p);
}

} // namespace pelomir::assets::room
