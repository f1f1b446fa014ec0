/*
 * Composes the finished background photo from painted layers and then treats it like a photograph.
 * The room and the sofa group are drawn and blurred separately, the second on a transparent ground
 * so that it can be laid over the first. Light spots, a sunbeam, a glow, colour grading and grain
 * follow, working in place on the same image. The order matters, since each of these steps works
 * on the result of the ones before it.
 */
#include "tools/assets/RoomPhoto.h"

#include "tools/assets/PaintKit.h"
#include "tools/assets/RoomParts.h"

#include <QPainter>

namespace pelomir::assets {

namespace {

using namespace room;

// A new QImage holds undefined pixels, so the fill is needed in both cases. Premultiplied alpha
// lets the blur average clear and coloured pixels without dragging in the colour of the clear
// ones.
QImage layer(bool opaque) {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? QColor(0xe0, 0xcc, 0xb6) : QColor(Qt::transparent));
    return image;
}

QImage paintBackLayer() {
    QImage image = layer(true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintWallAndFloor(p);
    paintWindow(p);
    paintLampAndDecor(p);
    p.end();
    boxBlur(image, 9);
    return image;
}

// Shadows cast away from the window onto the sofa, blurred much more than the objects.
QImage paintShadowLayer() {
    QImage image = layer(false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x2c, 0x22, 80));
    // The shapes repeat the figures' outlines moved to the right: the face is centred at (700,
    // 262) and its shadow at (730, 276). If a figure moves, its shadow has to be moved here by
    // hand.
    p.drawEllipse(QPointF(730, 276), 46, 54);
    p.drawRoundedRect(QRectF(626, 330, 210, 176), 50, 50);
    p.drawEllipse(QPointF(474, 462), 70, 74);
    p.drawEllipse(QPointF(982, 462), 56, 70);
    p.setBrush(QColor(0x3c, 0x2c, 0x22, 60));
    p.drawEllipse(QPointF(712, 548), 120, 18);
    p.setBrush(QColor(0x3c, 0x2c, 0x22, 110));
    p.drawEllipse(QPointF(668, 682), 36, 9);
    p.drawEllipse(QPointF(752, 682), 36, 9);
    p.end();
    boxBlur(image, 14);
    return image;
}

QImage paintFrontLayer() {
    QImage image = layer(false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintSofa(p);
    // Drawn after the sofa so that the shadows fall on it, and before the toys and the girl so
    // that they do not darken what casts them. The arms come last to cover the outer edges of the
    // pillows.
    p.drawImage(0, 0, paintShadowLayer());
    paintPlushToys(p);
    paintGirl(p);
    paintSofaArms(p);
    p.end();
    boxBlur(image, 3);
    return image;
}

// Out-of-focus fairy lights: soft discs with a slightly brighter rim, as a lens renders them.
void paintBokeh(QPainter& p) {
    const QColor tints[] = {QColor(0xff, 0xd8, 0x8a), QColor(0xff, 0xc4, 0x7a),
                            QColor(0xff, 0xe6, 0xb0)};
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setPen(Qt::NoPen);
    int i = 0;
    for (const QPointF& at : fairyLightBulbs()) {
        const QColor c = tints[i % 3];
        // As 7 and 9 share no factor, nine lights in a row get nine different radii from 11 to 19,
        // starting 11, 18, 16, 14, 12.
        const double r = 11 + (i * 7) % 9;
        QRadialGradient g(at, r);
        g.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 110));
        g.setColorAt(0.8, QColor(c.red(), c.green(), c.blue(), 135));
        g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
        p.setBrush(g);
        p.drawEllipse(at, r, r);
        ++i;
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A broad, faint beam of daylight slanting in from the window.
void addSunbeam(QImage& image) {
    // A quarter of the size leaves about a sixteenth of the pixels to blur, and the stretch back
    // to full size softens the beam further.
    QImage beam(kW / 4, kH / 4, QImage::Format_ARGB32_Premultiplied);
    beam.fill(Qt::transparent);
    {
        QPainter p(&beam);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(0.25, 0.25);
        QPolygonF shaft;
        shaft << QPointF(100, 80) << QPointF(370, 80) << QPointF(980, kH) << QPointF(330, kH);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf1, 0xd8, 60));
        p.drawPolygon(shaft);
    }
    boxBlur(beam, 10);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.drawImage(QRectF(0, 0, kW, kH), beam);
}

void addBloom(QImage& image) {
    // The copy is taken before the painter opens, so the glow comes from the picture as it stood.
    // Screening at 0.2 lifts a mid grey of 128 over an equal glow to about 141.
    QImage glow = image.scaled(kW / 4, kH / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    boxBlur(glow, 8);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setOpacity(0.2);
    p.drawImage(QRectF(0, 0, kW, kH), glow);
}

void gradeAndVignette(QImage& image) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SoftLight);
    p.fillRect(image.rect(), QColor(0xff, 0xc8, 0x96, 70));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The radius is about 922 pixels, so the middle stays untouched out to about 507. The farthest
    // corner, at about 764, gets an alpha near 50 and not the full 80.
    QRadialGradient v(QPointF(kW * 0.52, kH * 0.48), kW * 0.72);
    v.setColorAt(0.55, QColor(0x40, 0x28, 0x1c, 0));
    v.setColorAt(1, QColor(0x40, 0x28, 0x1c, 80));
    p.fillRect(image.rect(), v);
}

} // namespace

QImage paintRoomPhoto() {
    QImage image = paintBackLayer();
    {
        // The block ends this painter before addSunbeam opens its own, as an image can have just
        // one active painter at a time.
        QPainter p(&image);
        p.drawImage(0, 0, paintFrontLayer());
        paintBokeh(p);
    }
    addSunbeam(image);
    addBloom(image);
    gradeAndVignette(image);
    image = image.convertToFormat(QImage::Format_RGB32);
    // Grain goes on last so that no blur or rescaling softens it.
    addGrain(image, 1.2, 0x5eed7001);
    return image;
}

} // namespace pelomir::assets
