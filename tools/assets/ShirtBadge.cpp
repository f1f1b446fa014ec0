/*
 * Paints a small picture of a T-shirt in a 100 x 100 unit space, which renderSupersampled turns
 * into the image. The backdrop comes first, then the cloth, collar and lettering, and last a thin
 * outline. One shirt path serves as fill, clip and outline, so these three cannot drift apart.
 */
#include "tools/assets/ShirtBadge.h"

#include "tools/assets/PaintKit.h"

#include <QPainter>

namespace pelomir::assets {

namespace {

const QColor kBlue(0x2a, 0x74, 0xd8);
const QColor kBlueDark(0x18, 0x4c, 0xa0);
const QColor kSeam(0x13, 0x3d, 0x85);

// Runs clockwise from the left end of the neckline and is symmetric about x 50: the sleeve tip at
// 95 pairs with 5, the armpit at 75 with 25. A change on one side needs its twin on the other.
QPainterPath shirt() {
    QPainterPath p;
    p.moveTo(38, 13);
    p.quadTo(50, 24, 62, 13);
    p.cubicTo(68, 15, 75, 17, 80, 19);
    p.lineTo(95, 38);
    p.lineTo(83, 47);
    p.lineTo(75, 39);
    p.cubicTo(74, 56, 75, 74, 76, 91);
    p.quadTo(50, 94, 24, 91);
    p.cubicTo(25, 74, 26, 56, 25, 39);
    p.lineTo(17, 47);
    p.lineTo(5, 38);
    p.lineTo(20, 19);
    p.cubicTo(25, 17, 32, 15, 38, 13);
    p.closeSubpath();
    return p;
}

void paintBackdrop(QPainter& p) {
    QRadialGradient g(QPointF(50, 38), 72);
    g.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    g.setColorAt(1, QColor(0xdc, 0xe3, 0xec));
    p.fillRect(QRectF(0, 0, 100, 100), g);
    // The gradient is a circle cut to a flat ellipse, so the shadow fades out sideways, towards x
    // 10 and 90.
    QRadialGradient shadow(QPointF(50, 93), 40);
    shadow.setColorAt(0, QColor(0x30, 0x40, 0x58, 70));
    shadow.setColorAt(1, QColor(0x30, 0x40, 0x58, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(50, 93), 40, 6);
}

void paintCloth(QPainter& p, const QPainterPath& s) {
    QLinearGradient g(QPointF(20, 14), QPointF(80, 92));
    g.setColorAt(0, kBlue.lighter(118));
    g.setColorAt(0.55, kBlue);
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(s);
    // Keeps the round pen caps and seams inside the shirt. The restore lifts the clip again, since
    // the collar stroke reaches beyond the cloth.
    p.save();
    p.setClipPath(s);
    // Soft folds: pale and dark streaks falling from the armpits.
    p.setPen(QPen(QColor(255, 255, 255, 38), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 44), QPointF(36, 88));
    p.setPen(QPen(QColor(0, 20, 70, 45), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(70, 44), QPointF(64, 88));
    p.setPen(QPen(kSeam, 1.1));
    p.drawLine(QPointF(17.5, 44), QPointF(7.5, 36));
    p.drawLine(QPointF(82.5, 44), QPointF(92.5, 36));
    p.drawLine(QPointF(24, 88.5), QPointF(76, 88.5));
    p.restore();
}

void paintCollar(QPainter& p) {
    QPainterPath rib;
    rib.moveTo(38, 13);
    // Repeats the neckline curve of shirt(), so the two must be changed together.
    rib.quadTo(50, 24, 62, 13);
    p.setPen(QPen(kSeam, 3.2, Qt::SolidLine, Qt::RoundCap));
    // The restore in paintCloth brought the cloth gradient back as the brush, which would fill the
    // neck opening.
    p.setBrush(Qt::NoBrush);
    p.drawPath(rib);
    QPainterPath inside;
    inside.moveTo(39.5, 13);
    // Two curves of different depth enclose a thin crescent, 1.5 units high in the middle, that
    // shows the inside of the shirt's back.
    inside.quadTo(50, 17, 60.5, 13);
    inside.quadTo(50, 20, 39.5, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueDark.darker(130));
    p.drawPath(inside);
}

void paintLogo(QPainter& p) {
    QFont f = pixelFont(QStringLiteral("Nimbus Sans"), QFont::Black, 60);
    f.setItalic(true);
    const QPainterPath text = fittedText(QStringLiteral("EX"), f, QRectF(36, 38, 28, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 70));
    // A dark copy, moved slightly down and to the right, goes under the white letters as their
    // shadow.
    p.drawPath(text.translated(0.7, 0.9));
    p.setBrush(Qt::white);
    p.drawPath(text);
    p.setBrush(QColor(0xff, 0xa4, 0x2b));
    p.drawRoundedRect(QRectF(37, 57.5, 26, 2.4), 1.2, 1.2);
}

} // namespace

QImage paintShirtBadge() {
    return renderSupersampled(QSize(100, 100), 4, [](QPainter& p) {
        paintBackdrop(p);
        const QPainterPath s = shirt();
        paintCloth(p, s);
        paintCollar(p);
        paintLogo(p);
        p.setPen(QPen(kSeam, 0.8));
        // Without this, the orange of the bar under the letters would fill the whole shirt.
        p.setBrush(Qt::NoBrush);
        p.drawPath(s);
    });
}

} // namespace pelomir::assets
