/*
 * Paints the small eye, padlock and cross as vector shapes and returns them as icons. Each public
 * function hands a painting routine to drawn(), which prepares a transparent pixmap and runs the
 * routine at once. The routines work in a square of 16 by 16 units, whatever the pixmap's real
 * pixels.
 */
#include "app/LayerGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace pelomir::glyphs {

namespace {

const QColor kInk(70, 60, 110);
const QColor kFaint(170, 165, 190);

// Drawn at twice the pixels, which stays sharp on a doubled screen and is scaled down cleanly.
QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSide * 2, kSide * 2);
    // With this ratio the painter's units are logical: the 32 pixels are addressed as 0 to 16.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon eye(bool shown) {
    return drawn([shown](QPainter& p) {
        const QColor ink = shown ? kInk : kFaint;
        QPainterPath lids;
        lids.moveTo(1.5, 8);
        // The curve reaches only halfway to its control point: the lids peak at y 4.5 and 11.5,
        // not 1 and 15.
        lids.quadTo(8, 1, 14.5, 8);
        lids.quadTo(8, 15, 1.5, 8);
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lids);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        if (!shown) {
            p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        }
    });
}

QIcon padlock(bool locked) {
    return drawn([locked](QPainter& p) {
        const QColor ink = locked ? kInk : kFaint;
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        const qreal lift = locked ? 0 : 2.5;
        shackle.moveTo(5, 8 - lift);
        shackle.lineTo(5, 5.5 - lift);
        shackle.arcTo(QRectF(5, 2 - lift, 6, 7), 180, -180);
        // Locked, the right leg runs to y 8, just inside the body that starts at 7.5. Unlocked,
        // the line ends where the arc did, at y 3, so the leg is missing.
        shackle.lineTo(11, locked ? 8 : 5.5 - lift);
        p.drawPath(shackle);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1.5, 1.5);
    });
}

QIcon cross() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

} // namespace pelomir::glyphs
