/*
 * Paints the whole poster back to front: background, burst, body, head and face, then the shared
 * props. Most shapes follow one pattern of filling, adding halftone shading whose dot radius
 * depends on position, and stroking the ink. Where shading or details would cover the inner half
 * of a line, the outline is drawn again. Everything uses the logical canvas of the props header
 * and is scaled down at the end.
 */
#include "tools/assets/PopArtSinger.h"

#include "tools/assets/PaintKit.h"
#include "tools/assets/PopArtProps.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pelomir::assets {

namespace {

using namespace popart;

const QPointF kHeadCentre(kCx, 152);

// Maps x to 2 * cx - x: with cx 137, a point at 184 lands on 90.
QPainterPath mirrorAbout(const QPainterPath& half, double cx) {
    return QTransform(-1, 0, 0, 1, 2 * cx, 0).map(half);
}

// The half has to reach the axis kCx, or the union would leave a gap down the middle.
QPainterPath symmetric(const QPainterPath& rightHalf) {
    QPainterPath whole = rightHalf.united(mirrorAbout(rightHalf, kCx));
    return whole.simplified();
}

void paintBackground(QPainter& p) {
    p.fillRect(QRectF(0, 0, kW, kH), kCyan);
    QPainterPath all;
    all.addRect(QRectF(0, 0, kW, kH));
    // The radius grows with the square of the distance: 0.85 at 95 units and 3.4 from 190 on. That
    // stays below half the spacing of 7, so neighbouring dots do not merge.
    halftone(p, all, kCyanDots, 7, 45, [](QPointF at) {
        const double d = std::hypot(at.x() - kCx, at.y() - 150) / 190.0;
        return 3.4 * std::clamp(d * d, 0.0, 1.0);
    });
}

QPainterPath burst() {
    QPainterPath p;
    constexpr int kSpikes = 18;
    // Points alternate between tip and valley every 10 degrees, starting straight up at (137, 24).
    for (int i = 0; i < kSpikes * 2; ++i) {
        const double a = M_PI * i / kSpikes - M_PI / 2;
        // Tips lie at 128, while valleys cycle through 100, 106 and 112 so that the star looks
        // less regular.
        const double r = (i % 2 == 0) ? 128.0 : 100.0 + 6.0 * ((i / 2) % 3);
        const QPointF at = kHeadCentre + QPointF(std::cos(a) * r * 1.05, std::sin(a) * r);
        if (i == 0) {
            p.moveTo(at);
        } else {
            p.lineTo(at);
        }
    }
    p.closeSubpath();
    return p;
}

void paintBurst(QPainter& p) {
    const QPainterPath b = burst();
    p.setPen(inkPen(3));
    p.setBrush(kYellow);
    p.drawPath(b);
    halftone(p, b, QColor(0xff, 0x9d, 0x1c), 6, 30, [](QPointF at) {
        // No dots within 80 units of the head centre, then growing to the full 2.6 at 125;
        // halfway, at 102.5, the radius is 1.3.
        const double d = std::hypot(at.x() - kHeadCentre.x(), at.y() - kHeadCentre.y());
        return std::clamp((d - 80) / 45, 0.0, 1.0) * 2.6;
    });
    // Brings back the inner half of the ink line where dots ran over it, without filling over the
    // dots.
    p.setBrush(Qt::NoBrush);
    p.drawPath(b);
}

// Jacket and shirt run 4 units past the bottom edge, which keeps their lower ends out of sight.
// The shading starts at x 150 and is full at 240, so the light seems to come from the left.
void paintTorso(QPainter& p) {
    QPainterPath jacket;
    jacket.moveTo(26, kH + 4);
    jacket.cubicTo(30, 248, 52, 232, 104, 222);
    jacket.lineTo(170, 222);
    jacket.cubicTo(222, 232, 244, 248, 248, kH + 4);
    jacket.closeSubpath();
    p.setPen(inkPen(3.5));
    p.setBrush(kMagenta);
    p.drawPath(jacket);
    halftone(p, jacket, QColor(0xa8, 0x17, 0x5c), 5.5, 45,
             [](QPointF at) { return std::clamp((at.x() - 150) / 90, 0.0, 1.0) * 2.2; });
    QPainterPath shirt;
    shirt.moveTo(112, 221);
    shirt.lineTo(kCx, kH + 4);
    shirt.lineTo(162, 221);
    shirt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(shirt);
    // Two open strokes in one path. Without clearing the brush they would be filled as closed
    // areas.
    QPainterPath lapels;
    lapels.moveTo(104, 222);
    lapels.lineTo(126, 250);
    lapels.lineTo(kCx, kH + 4);
    lapels.moveTo(170, 222);
    lapels.lineTo(148, 250);
    lapels.lineTo(kCx, kH + 4);
    p.setBrush(Qt::NoBrush);
    p.drawPath(lapels);
}

// Goes over the torso and under the head, whose chin at y 212 hides the top of the rectangle. The
// dots are largest down to y 196 and gone by 216, like a shadow below the jaw.
void paintNeck(QPainter& p) {
    QPainterPath neck;
    neck.addRect(QRectF(118, 190, 38, 40));
    p.setPen(inkPen(3.5));
    p.setBrush(kSkin);
    p.drawPath(neck);
    halftone(p, neck, kSkinDots, 4.5, 45,
             [](QPointF at) { return std::clamp((216 - at.y()) / 20, 0.0, 1.0) * 1.9; });
    QPainterPath bow;
    // Two triangles meeting at (137, 232); the red knot then covers the joint.
    bow.moveTo(kCx, 232);
    bow.lineTo(118, 222);
    bow.lineTo(118, 244);
    bow.closeSubpath();
    bow.moveTo(kCx, 232);
    bow.lineTo(156, 222);
    bow.lineTo(156, 244);
    bow.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(bow);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(kCx, 232), 5, 5.5);
}

// The right half is closed along kCx, as symmetric() needs.
QPainterPath face() {
    QPainterPath half;
    half.moveTo(kCx, 96);
    half.cubicTo(160, 96, 182, 108, 184, 134);
    half.cubicTo(186, 160, 182, 178, 172, 194);
    half.cubicTo(162, 208, 150, 212, kCx, 212);
    half.lineTo(kCx, 96);
    half.closeSubpath();
    return symmetric(half);
}

void paintHead(QPainter& p) {
    p.setPen(inkPen(3.5));
    p.setBrush(kSkin);
    // The ears come before the face, which hides their inner halves.
    for (const double side : {-1.0, 1.0}) {
        p.drawEllipse(QPointF(kCx + side * 48, 156), 10, 15);
    }
    const QPainterPath f = face();
    p.drawPath(f);
    halftone(p, f, kSkinDots, 4.5, 45, [](QPointF at) {
        // Sums a rightward and a downward ramp. At (167, 190) the result is 0.5, a radius of 0.95;
        // at (184, 150) the two cancel, so the upper right stays clear.
        const double shade = (at.x() - 150) / 34 + (at.y() - 190) / 40;
        return std::clamp(shade, 0.0, 1.0) * 1.9;
    });
    p.setBrush(QColor(0xff, 0x8f, 0x8f, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(104, 176), 9, 5);
    p.drawEllipse(QPointF(170, 176), 9, 5);
    p.setPen(inkPen(3.5));
    p.setBrush(Qt::NoBrush);
    // Restores the ink line that dots and cheeks may have covered.
    p.drawPath(f);
}

// Runs from one temple over the crown to the other and back along the fringe, covering the top of
// the face, so it has to follow paintHead().
void paintHair(QPainter& p) {
    QPainterPath hair;
    hair.moveTo(89, 146);
    hair.cubicTo(80, 118, 82, 92, 98, 80);
    hair.cubicTo(104, 62, 130, 48, 158, 52);
    hair.cubicTo(180, 54, 198, 64, 194, 86);
    hair.cubicTo(199, 104, 194, 126, 186, 146);
    hair.cubicTo(182, 126, 176, 112, 166, 104);
    hair.cubicTo(150, 96, 138, 108, 124, 104);
    hair.cubicTo(112, 102, 98, 114, 89, 146);
    hair.closeSubpath();
    p.setPen(inkPen(3));
    p.setBrush(kInk);
    p.drawPath(hair);
    p.setPen(QPen(QColor(0x3d, 0x6f, 0xe0), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Three separate strokes in one path, drawn with no brush so that the curves are not filled.
    QPainterPath shine;
    shine.moveTo(100, 92);
    shine.cubicTo(108, 72, 134, 60, 160, 62);
    shine.moveTo(112, 94);
    shine.cubicTo(122, 80, 146, 72, 170, 76);
    shine.moveTo(180, 70);
    shine.quadTo(188, 78, 186, 92);
    p.drawPath(shine);
}

void paintEyes(QPainter& p) {
    p.setPen(inkPen(5));
    p.setBrush(Qt::NoBrush);
    QPainterPath brows;
    brows.moveTo(96, 122);
    brows.quadTo(112, 108, 130, 116);
    brows.moveTo(178, 122);
    brows.quadTo(162, 108, 144, 116);
    p.drawPath(brows);
    p.setPen(Qt::NoPen);
    // Pupils and highlights are shifted right by the same amount in both eyes rather than
    // mirrored, which gives one gaze and one light direction.
    for (const double x : {115.0, 159.0}) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, 143), 10, 9);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(x + 1, 141), 5.5, 6);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + 3, 139), 1.8, 1.8);
    }
}

void paintGlasses(QPainter& p) {
    QPainterPath lenses;
    lenses.addRoundedRect(QRectF(93, 125, 43, 37), 12, 12);
    lenses.addRoundedRect(QRectF(138, 125, 43, 37), 12, 12);
    // Largely transparent, so the eyes painted before it show through the lenses.
    p.setBrush(QColor(0xd8, 0xf4, 0xff, 90));
    p.setPen(QPen(kInk, 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(lenses);
    p.drawLine(QPointF(135, 136), QPointF(139, 136));
    p.setPen(inkPen(4.5));
    p.drawLine(QPointF(93, 136), QPointF(86, 140));
    p.drawLine(QPointF(181, 136), QPointF(188, 140));
    p.save();
    p.setClipPath(lenses);
    // The lenses are 45 units apart (138 - 93), so one offset repeats both streaks; the clip trims
    // them at the lens shapes.
    for (const double dx : {0.0, 45.0}) {
        p.setPen(QPen(QColor(255, 255, 255, 210), 3.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(95 + dx, 147), QPointF(110 + dx, 126));
        p.setPen(QPen(QColor(255, 255, 255, 170), 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(101 + dx, 150), QPointF(116 + dx, 129));
    }
    p.restore();
}

void paintMouth(QPainter& p) {
    QPainterPath nose;
    nose.moveTo(kCx + 2, 152);
    nose.cubicTo(kCx + 8, 162, kCx + 9, 170, kCx + 1, 170);
    p.setPen(inkPen(3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    QPainterPath mouth;
    mouth.moveTo(118, 181);
    mouth.cubicTo(126, 176, 148, 176, 156, 181);
    mouth.cubicTo(156, 196, 146, 204, kCx, 204);
    mouth.cubicTo(128, 204, 118, 196, 118, 181);
    mouth.closeSubpath();
    p.setPen(inkPen(3.5));
    p.setBrush(QColor(0x8a, 0x10, 0x20));
    p.drawPath(mouth);
    p.save();
    // Teeth and tongue are simple oversized shapes cut to the mouth: the teeth end at y 185.5 and
    // just the top of the tongue shows above the lower lip.
    p.setClipPath(mouth);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(110, 170, 60, 15.5));
    p.setBrush(QColor(0xff, 0x6f, 0x7d));
    p.drawEllipse(QPointF(kCx + 2, 206), 14, 9);
    p.restore();
    // The teeth and tongue covered the inner half of the lip line, so it is stroked again.
    p.setPen(inkPen(3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

} // namespace

// The order is the layering: eyes before glasses, mouth before microphone, frame last. A factor of
// 3 means painting on 822 by 825 pixels.
QImage paintPopArtSinger() {
    return renderSupersampled(QSize(int(kW), int(kH)), 3, [](QPainter& p) {
        paintBackground(p);
        paintBurst(p);
        paintTorso(p);
        paintNeck(p);
        paintHead(p);
        paintHair(p);
        paintEyes(p);
        paintGlasses(p);
        paintMouth(p);
        paintMicrophoneHand(p);
        paintNotes(p);
        paintTitle(p);
        paintFrame(p);
    });
}

} // namespace pelomir::assets
