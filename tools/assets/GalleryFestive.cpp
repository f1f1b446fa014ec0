/*
 * Paints the lantern and the fu diamond stickers. The lantern is built from the cord down: glowing
 * body, ribs, two gold caps that hide the body's ends, and a tassel hanging from the lower cap.
 * Its drawing is separate from the sticker wrapper so that the festive frame can repeat it at
 * other places and scales.
 */
#include "tools/assets/GalleryArt.h"
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <cmath>

namespace pelomir::assets {

namespace {

const QColor kGoldEdge(0x7a, 0x4e, 0x0c);

void lanternCap(QPainter& p, const QRectF& box) {
    p.setPen(QPen(kGoldEdge, 4));
    p.setBrush(goldGradient(box.topLeft(), box.bottomRight()));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(QPen(QColor(0x9a, 0x64, 0x10), 3));
    // Ribs start 14 from the left and stop short of the right edge: the upper cap, 156 wide, gets
    // ten, at x = 192 to 318.
    for (double x = box.left() + 14; x < box.right() - 6; x += 14) {
        p.drawLine(QPointF(x, box.top() + 6), QPointF(x, box.bottom() - 6));
    }
}

void tassel(QPainter& p) {
    p.setPen(QPen(QColor(0xd6, 0x9a, 0x22), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(256, 400), QPointF(256, 420));
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QPointF(236, 412), QPointF(276, 438)));
    p.drawEllipse(QPointF(256, 424), 15, 13);
    // Thirteen strands leave the knot close together and fan out: the outermost start 9 from the
    // middle and end 34.8 away. For negative odd i the remainder is -1, so the test against 0
    // still alternates the two reds.
    for (int i = -6; i <= 6; ++i) {
        const double x = 256 + i * 4.6;
        QPainterPath strand(QPointF(256 + i * 1.5, 432));
        strand.quadTo(x, 460, x + i * 1.2, 498);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(i % 2 == 0 ? QColor(0xe8, 0x1a, 0x1e) : QColor(0xc0, 0x10, 0x14), 5,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand);
    }
}

} // namespace

// Coordinates assume the cord hangs at x = 256 from the top of a 512-high canvas. Callers that
// want it elsewhere must transform the painter first, as hangingLantern does.
void paintLanternBody(QPainter& p) {
    p.setPen(QPen(QColor(0xd6, 0x9a, 0x22), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(256, 4), QPointF(256, 64));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(256, 12), 10, 10);
    QPainterPath body;
    body.addEllipse(QPointF(256, 240), 196, 150);
    QRadialGradient glow(QPointF(230, 220), 225);
    glow.setColorAt(0, QColor(0xff, 0xa0, 0x48));
    glow.setColorAt(0.35, QColor(0xf2, 0x3c, 0x22));
    glow.setColorAt(0.8, QColor(0xc4, 0x10, 0x14));
    glow.setColorAt(1, QColor(0x86, 0x06, 0x0a));
    p.setPen(QPen(QColor(0x6a, 0x02, 0x06), 5));
    p.setBrush(glow);
    p.drawPath(body);
    p.save();
    // The clip keeps the rib strokes, which touch the body's top and bottom, from spilling over
    // its edge.
    p.setClipPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x7a, 0x04, 0x08, 150), 4));
    for (const double rx : {48.0, 100.0, 148.0}) {
        p.drawEllipse(QPointF(256, 240), rx, 150);
    }
    p.drawLine(QPointF(256, 88), QPointF(256, 392));
    p.restore();
    sheen(p, body, QRectF(110, 120, 130, 100), 0.35);
    lanternCap(p, QRectF(178, 64, 156, 40));
    lanternCap(p, QRectF(190, 376, 132, 30));
    tassel(p);
}

QImage paintLantern() {
    return paintSticker(QSize(512, 512), [](QPainter& p) { paintLanternBody(p); });
}

QImage paintFu() {
    return paintSticker(QSize(512, 512),
                        [](QPainter& p) { paintFuDiamond(p, QPointF(256, 256), 236); });
}

} // namespace pelomir::assets
