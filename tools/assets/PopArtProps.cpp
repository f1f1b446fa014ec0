/*
 * Paints the poster's foreground props straight onto the caller's painter: the hand with the
 * microphone, the music notes, the title and the border. Later shapes cover earlier ones, so the
 * order of calls decides what is in front. The microphone and the fist share one pose transform,
 * which keeps the grip on the handle when the pose changes. Pens and brushes are left as last set,
 * while clips and transforms are undone with save and restore.
 */
#include "tools/assets/PopArtProps.h"

#include "tools/assets/PaintKit.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

namespace pelomir::assets::popart {

namespace {

// The microphone is drawn upright at the origin, then tilted toward the mouth.
const QTransform kMicPose = QTransform().translate(96, 214).rotate(28);

// The lower corners lie 4 units below the canvas, so the bottom ink line falls outside and the arm
// seems to continue beyond the picture.
void paintSleeve(QPainter& p) {
    QPainterPath sleeve;
    sleeve.moveTo(10, kH + 4);
    sleeve.cubicTo(16, 262, 40, 250, 62, 246);
    sleeve.lineTo(78, 272);
    sleeve.lineTo(70, kH + 4);
    sleeve.closeSubpath();
    p.setPen(inkPen(3.5));
    p.setBrush(kMagenta);
    p.drawPath(sleeve);
}

// Tapers from 18 units wide to 10. In the tilted pose its lower end (0, 62) lands near (67, 269),
// within the sleeve.
void paintMicHandle(QPainter& p) {
    QPainterPath handle;
    handle.moveTo(-9, 12);
    handle.lineTo(9, 12);
    handle.lineTo(5, 62);
    handle.lineTo(-5, 62);
    handle.closeSubpath();
    p.setPen(inkPen(3));
    p.setBrush(QColor(0x2a, 0x2a, 0x33));
    p.drawPath(handle);
    p.setPen(QPen(QColor(0x8a, 0x8f, 0xa8), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-4, 16), QPointF(-2, 54));
}

// Steel mesh ball with a dark band where it meets the handle.
void paintMicHead(QPainter& p) {
    // The gradient centre sits up and left of the ball's centre, which places the highlight there
    // and the dark rim lower right.
    QRadialGradient metal(QPointF(-6, -8), 24);
    metal.setColorAt(0, Qt::white);
    metal.setColorAt(0.6, QColor(0xc4, 0xca, 0xd6));
    metal.setColorAt(1, QColor(0x7d, 0x86, 0x99));
    QPainterPath ball;
    ball.addEllipse(QPointF(0, -2), 17, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    p.drawPath(ball);
    // The diagonals run past the ball, so they are clipped to it. The clip is lifted before the
    // outline, which would otherwise lose its outer half.
    p.save();
    p.setClipPath(ball);
    p.setPen(QPen(QColor(0x4e, 0x55, 0x66), 1.3));
    for (int i = -20; i <= 20; i += 5) {
        p.drawLine(QPointF(i - 20, -22), QPointF(i + 20, 18));
        p.drawLine(QPointF(i + 20, -22), QPointF(i - 20, 18));
    }
    p.restore();
    p.setPen(inkPen(3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ball);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(-11, 11, 22, 6), 2, 2);
}

// Passing true combines the pose with the current transform; replacing it would drop the caller's
// scaling.
void paintMicrophone(QPainter& p) {
    p.save();
    p.setTransform(kMicPose, true);
    paintMicHandle(p);
    paintMicHead(p);
    p.restore();
}

// Uses the microphone's own coordinates: the fist spans y 26 to 56 of a handle running from 12 to
// 62, so it must be painted after the handle.
void paintFist(QPainter& p) {
    p.save();
    p.setTransform(kMicPose, true);
    QPainterPath fist;
    fist.addRoundedRect(QRectF(-16, 26, 30, 30), 11, 11);
    p.setPen(inkPen(3.2));
    p.setBrush(kSkin);
    p.drawPath(fist);
    p.setPen(inkPen(2.2));
    for (const double y : {34.0, 41.0, 48.0}) {
        p.drawLine(QPointF(-15, y), QPointF(-4, y));
    }
    QPainterPath thumb;
    thumb.moveTo(2, 27);
    thumb.cubicTo(12, 26, 16, 32, 12, 38);
    // The skin brush is still set, so this open curve is filled as well as outlined.
    p.drawPath(thumb);
    p.restore();
}

// A single eighth note: tilted head, stem and flag, with a white halo for contrast.
QPainterPath note(QPointF head) {
    QPainterPath n;
    // The ellipse is built around the origin because the rotation turns about the origin; it is
    // moved to the head position afterwards.
    n.addPath(QTransform().translate(head.x(), head.y()).rotate(-25).map([] {
        QPainterPath e;
        e.addEllipse(QPointF(0, 0), 7, 5);
        return e;
    }()));
    n.addRect(QRectF(head.x() + 4.5, head.y() - 30, 3, 29));
    QPainterPath flag;
    flag.moveTo(head.x() + 7.5, head.y() - 30);
    flag.cubicTo(head.x() + 14, head.y() - 24, head.x() + 20, head.y() - 20, head.x() + 15,
                 head.y() - 8);
    flag.cubicTo(head.x() + 16, head.y() - 18, head.x() + 12, head.y() - 20, head.x() + 7.5,
                 head.y() - 22);
    flag.closeSubpath();
    n.addPath(flag);
    n.setFillRule(Qt::WindingFill);
    return n.simplified();
}

} // namespace

void paintMicrophoneHand(QPainter& p) {
    paintSleeve(p);
    paintMicrophone(p);
    paintFist(p);
}

void paintNotes(QPainter& p) {
    for (const QPointF at : {QPointF(222, 122), QPointF(238, 176)}) {
        const QPainterPath n = note(at);
        // The ink fill covers the inner half of this 5-unit stroke, leaving a halo 2.5 wide.
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(n);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(n);
    }
}

void paintTitle(QPainter& p) {
    const QPainterPath text = fittedText(
        QStringLiteral("LIVE!"), pixelFont(QStringLiteral("Nimbus Sans Narrow"), QFont::Bold, 80),
        QRectF(30, 9, 214, 52), true);
    p.setPen(inkPen(7));
    p.setBrush(kInk);
    p.drawPath(text.translated(4, 4));
    p.drawPath(text);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPath(text);
    p.save();
    // Confines the lighter red to the letters; it reaches y 26, the top 17 of their 52 units.
    p.setClipPath(text);
    p.setBrush(QColor(0xff, 0x6a, 0x55));
    p.drawRect(QRectF(0, 0, kW, 26));
    p.restore();
}

// Inset by half the pen width, so the whole 5-unit line stays on the canvas.
void paintFrame(QPainter& p) {
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, kW - 5, kH - 5));
}

} // namespace pelomir::assets::popart
