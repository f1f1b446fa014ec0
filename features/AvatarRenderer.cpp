/*
 * Draws the avatar, the stickers over it and the icon on top, by two routes that share the same
 * helpers. render and paint lay everything into one image in a single pass, while screenAvatar and
 * screenLayer give the avatar's box and the icon's box as separate images. Both routes paint in
 * logical box coordinates on images whose device pixel ratio is the scale, so positions need no
 * conversion. The class holds no state: scaled pictures are kept by HeldPicture when Use::Keep
 * asks for it, and the cache for a drag belongs to the caller, who passes the same Under again.
 */
#include "features/AvatarRenderer.h"

#include "features/Messages.h"

#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <algorithm>

namespace pelomir {

namespace {

// Neither turned nor mirrored, and filling its whole-pixel rectangle: the picture is drawn
// as it was scaled, and kept for the next paint.
bool plainIcon(const AvatarDocument& document) {
    return document.iconPlace().look.plain() && document.iconFrame() == QRectF(document.iconRect());
}

} // namespace

QSize AvatarRenderer::pixelsAt(QSize logical, qreal scale) {
    // toSize rounds to the nearest pixel, so 35 at scale 1.5 gives 53. The floor of one pixel
    // keeps a tiny size from making a null image, on which no painter can start.
    return (QSizeF(logical) * scale).toSize().expandedTo(QSize(1, 1));
}

// The turned frame's bounding box decides the fit, so that no corner is cut off. A 40 by 20 frame
// turned by 90 degrees has bounds of 20 by 40, and a side of 32 then gives a fit of 0.8.
QImage AvatarRenderer::thumbnail(const AvatarDocument& document, const Sticker& sticker, int side,
                                 qreal scale) {
    QImage out(pixelsAt(QSize(side, side), scale), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    if (!sticker.text && (!sticker.picture || sticker.picture->image().isNull())) {
        return out;
    }
    const QRectF frame = document.stickerFrame(sticker);
    QTransform turn;
    // The call made last acts on a point first: the centre goes to the origin, the turn follows,
    // and the centre goes back.
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotate(sticker.place.look.angle);
    turn.translate(-frame.center().x(), -frame.center().y());
    const QRectF bounds = turn.mapRect(frame);
    // The small third value keeps the division defined for a frame with no extent.
    const qreal fit = side / std::max({bounds.width(), bounds.height(), 1e-6});
    QPainter p(&out);
    p.translate(side / 2.0, side / 2.0);
    p.scale(fit, fit);
    p.translate(-frame.center());
    p.setOpacity(sticker.opacity);
    if (sticker.text) {
        paintText(p, *sticker.text, frame, sticker.place.look);
    } else {
        // The painter is already scaled by fit, so the picture has to be prepared at scale * fit
        // to match the pixels it will cover.
        paintTurned(p, *sticker.picture, frame, sticker.place.look, scale * fit, Use::Once);
    }
    p.end();
    return out;
}

QImage AvatarRenderer::layer(const AvatarDocument& document, Layer layer, qreal scale, Use use) {
    // avatarLayer and iconLayer dereference the picture without a check of their own, so they rely
    // on this one.
    if (!document.picture(layer)) {
        return {};
    }
    return layer == Layer::Avatar ? avatarLayer(document, scale, use)
                                  : iconLayer(document, scale, use);
}

QImage AvatarRenderer::screenLayer(const AvatarDocument& document, Layer layer, qreal scale) {
    if (layer == Layer::Avatar && !document.stickers().empty()) {
        QImage shown(pixelsAt(document.boxSize(), scale), QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(scale);
        shown.fill(Qt::transparent);
        QPainter p(&shown);
        p.setClipRect(QRect(QPoint(0, 0), document.boxSize()));
        // The parameter named layer hides the member function, so the call needs the class name.
        const QImage avatar = AvatarRenderer::layer(document, Layer::Avatar, scale);
        if (!avatar.isNull()) {
            p.drawImage(QPointF(0, 0), avatar);
        }
        paintStickers(p, document, scale, Use::Keep);
        p.end();
        return shown;
    }
    QImage shown = AvatarRenderer::layer(document, layer, scale);
    const QRect icon = document.iconRect();
    const QRect box(QPoint(0, 0), document.boxSize());
    if (layer == Layer::Avatar || shown.isNull() || box.contains(icon)) {
        return shown;
    }
    // DestinationIn below changes alpha, so the image needs a format that has an alpha channel.
    shown.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shown); // a copy: the kept size stays as it was
    // The clip is the icon's rectangle less the box, both in the icon's own coordinates. With the
    // icon at (-10, 20), 40 wide, and a box 100 wide, the box starts at x = 10 and only the
    // columns 0 to 9 are dimmed.
    p.setClipRegion(QRegion(QRect(QPoint(0, 0), icon.size())) -
                    QRegion(box.translated(-icon.topLeft())));
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // DestinationIn ignores the black and multiplies what is there by the fill's alpha, 102 of
    // 255.
    p.fillRect(shown.rect(), QColor(0, 0, 0, qRound(255 * kOutsideOpacity)));
    p.end();
    return shown;
}

// With five stickers and over at 2, stickers 0 and 1 come from under, while 2, 3 and 4 are painted
// on every call. An index outside the stack clears under, which also lets go of its image and
// picture.
QImage AvatarRenderer::screenAvatar(const AvatarDocument& document, qreal scale, int over,
                                    Under& under) {
    const StickerStack& all = document.stickers();
    if (over < 0 || over >= int(all.size())) {
        under = {};
        return screenLayer(document, Layer::Avatar, scale);
    }
    const StickerStack below(all.begin(), all.begin() + over);
    const PictureRef& avatar = document.picture(Layer::Avatar);
    // Whatever the lower part is drawn from must be compared here and stored below. An input
    // missing from either place would leave an outdated image on screen.
    if (under.image.isNull() || under.scale != scale || under.avatar != avatar ||
        !(under.framing == document.framing()) || under.below != below ||
        under.frame != document.shownFrame() || under.stickerTime != document.stickerTime()) {
        QImage image(pixelsAt(document.boxSize(), scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setClipRect(QRect(QPoint(0, 0), document.boxSize()));
        const QImage shown = layer(document, Layer::Avatar, scale);
        if (!shown.isNull()) {
            p.drawImage(QPointF(0, 0), shown);
        }
        paintStickers(p, document, scale, Use::Keep, 0, size_t(over));
        p.end();
        under = {image,
                 below,
                 avatar,
                 document.framing(),
                 scale,
                 document.shownFrame(),
                 document.stickerTime()};
    }
    // Painting goes onto a deep copy, so the stickers from over upwards never end up in the kept
    // image.
    QImage shown = under.image.copy(); // the same pixels screenLayer would have drawn by now
    QPainter p(&shown);
    p.setClipRect(QRect(QPoint(0, 0), document.boxSize()));
    paintStickers(p, document, scale, Use::Keep, size_t(over));
    p.end();
    return shown;
}

QImage AvatarRenderer::avatarLayer(const AvatarDocument& document, qreal scale, Use use) {
    const HeldPicture& picture = *document.picture(Layer::Avatar);
    // The crop is taken from the size of image(), and the same part is then used for whichever
    // animation frame is shown.
    const QRect part = document.framing().sourceIn(picture.image().size());
    return picture.scaledFrame(document.shownFrame(), part, pixelsAt(document.boxSize(), scale),
                               scale, use == Use::Keep);
}

QImage AvatarRenderer::iconLayer(const AvatarDocument& document, qreal scale, Use use) {
    const HeldPicture& picture = *document.picture(Layer::Icon);
    const QRect bounds = document.iconRect();
    // A plain icon needs no painter: the scaled picture is itself the layer. Otherwise the picture
    // is painted into a transparent image the size of iconRect().
    if (plainIcon(document)) {
        return picture.scaled(picture.image().rect(), pixelsAt(bounds.size(), scale), scale,
                              use == Use::Keep);
    }
    QImage out(pixelsAt(bounds.size(), scale), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // paintIcon works in box coordinates, so the icon's top-left corner is moved to the image's
    // origin.
    p.translate(-QPointF(bounds.topLeft()));
    paintIcon(p, document, scale, use);
    p.end();
    return out;
}

// The icon drawn turned about its centre, in box coordinates.
void AvatarRenderer::paintIcon(QPainter& p, const AvatarDocument& document, qreal scale, Use use) {
    const HeldPicture& picture = *document.picture(Layer::Icon);
    const QRectF frame = document.iconFrame();
    const IconLook& look = document.iconPlace().look;
    // iconLayer and paintIcon call each other, and this shared test keeps them from looping: for a
    // plain icon iconLayer returns before it would call paintIcon.
    if (plainIcon(document)) {
        p.drawImage(QPointF(frame.topLeft()), iconLayer(document, scale, use));
        return;
    }
    paintTurned(p, picture, frame, look, scale, use);
}

void AvatarRenderer::paintTurned(QPainter& p, const HeldPicture& picture, const QRectF& frame,
                                 const IconLook& look, qreal scale, Use use, int shown) {
    const QSize framePixels = (frame.size() * scale).toSize().expandedTo(QSize(1, 1));
    // The pixel size is rounded while the frame may be fractional. A side of 20.3 at scale 1.5
    // gives 30 pixels, which drawImage below stretches over the exact 20.3.
    const QImage drawn =
        picture.scaledFrame(shown, picture.image().rect(), framePixels, scale, use == Use::Keep);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(frame.center());
    p.rotate(look.angle);
    // Set after the turn, the mirroring acts on the picture first, so a positive angle turns
    // clockwise whether or not it is mirrored.
    if (look.mirrored) {
        p.scale(-1, 1);
    }
    const QSizeF half = frame.size() / 2;
    p.drawImage(QRectF(QPointF(-half.width(), -half.height()), frame.size()), drawn);
    p.restore();
}

// From the lowest to the topmost, each at its own opacity.
void AvatarRenderer::paintStickers(QPainter& p, const AvatarDocument& document, qreal scale,
                                   Use use, size_t from, size_t to) {
    const StickerStack& all = document.stickers();
    // The default end is SIZE_MAX, so the stack's own size is the limit that counts then.
    for (size_t i = from; i < std::min(to, all.size()); ++i) {
        const Sticker& sticker = all[i];
        if ((!sticker.picture && !sticker.text) || sticker.opacity <= 0 || sticker.hidden) {
            continue;
        }
        // setOpacity replaces the former value and does not multiply it, so one sticker's opacity
        // does not carry over to the next.
        p.setOpacity(sticker.opacity);
        const QRectF frame = document.stickerFrame(sticker);
        if (sticker.text) {
            paintText(p, *sticker.text, frame, sticker.place.look);
        } else {
            // One stickerTime serves the whole stack, and each animation picks its own frame for
            // that moment.
            paintTurned(p, *sticker.picture, frame, sticker.place.look, scale, use,
                        sticker.picture->animation().frameAt(document.stickerTime()));
        }
    }
    // The icon is painted with the same painter afterwards and would otherwise take on the last
    // sticker's opacity.
    p.setOpacity(1);
}

// The outlines filled through the painter's own scale: as sharp as the device's pixels.
void AvatarRenderer::paintText(QPainter& p, const StickerText& text, const QRectF& frame,
                               const IconLook& look) {
    const QRectF own = text.bounds();
    // Read from the last call up: the words' own centre goes to the origin, they are scaled to the
    // frame, mirrored, turned and moved to the frame's centre. Words 80 by 20 in a frame of 40 by
    // 10 are scaled by 0.5 both ways.
    QTransform placed;
    placed.translate(frame.center().x(), frame.center().y());
    placed.rotate(look.angle);
    placed.scale(look.mirrored ? -1 : 1, 1);
    placed.scale(frame.width() / own.width(), frame.height() / own.height());
    placed.translate(-own.center().x(), -own.center().y());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Opaque words without a shadow can be filled directly. Below full opacity the edge would show
    // through the letters lying over it.
    if (text.choice().shadow || p.opacity() < 1) {
        paintTextLayers(p, text, placed);
    } else {
        p.setTransform(placed, true);
        // An invalid colour tells fillWords to use the text's own colours; a valid one paints edge
        // and letters alike, as the shadow needs.
        fillWords(p, text, QColor());
    }
    p.restore();
}

// The edge, then the letters over it, in their colours or all in one.
void AvatarRenderer::fillWords(QPainter& p, const StickerText& text, QColor all) {
    if (!text.edge().isEmpty()) {
        p.fillPath(text.edge(), all.isValid() ? all : text.choice().outlineColour);
    }
    p.fillPath(text.letters(), all.isValid() ? all : text.choice().colour);
}

// The shadow and the words each filled into a picture of the device's own pixels, then laid
// on pixel for pixel at their opacity: where the letters, their edge and the shadow overlap,
// each shows once.
void AvatarRenderer::paintTextLayers(QPainter& p, const StickerText& text,
                                     const QTransform& placed) {
    const QTransform toDevice = placed * p.deviceTransform();
    // The area is rounded outwards to whole device pixels, then cut to the device, so that greatly
    // enlarged words take no more memory than the device's size calls for.
    const QRect area = toDevice.mapRect(text.reach())
                           .toAlignedRect()
                           .intersected(QRect(0, 0, p.device()->width(), p.device()->height()));
    if (area.isEmpty()) {
        return;
    }
    const qreal ratio = p.device()->devicePixelRatioF();
    const auto layer = [&](const QTransform& from, QColor all) {
        QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter lp(&out);
        lp.setRenderHint(QPainter::Antialiasing);
        // The area's top-left corner becomes pixel (0, 0) of the layer.
        lp.setTransform(from * QTransform::fromTranslate(-area.left(), -area.top()));
        fillWords(lp, text, all);
        lp.end();
        // The ratio is set only after painting, because toDevice already includes it; set earlier,
        // it would scale the words twice.
        out.setDevicePixelRatio(ratio);
        return out;
    };
    const qreal opacity = p.opacity();
    // The painter still applies the device pixel ratio once its world transform is cleared, so the
    // position is divided by it: device pixel 30 at ratio 1.5 is 20. The restore in paintText
    // brings the transform back.
    const QPointF at = QPointF(area.topLeft()) / ratio;
    p.setWorldTransform(QTransform());
    if (text.choice().shadow) {
        const QPointF by = text.shadowOffset();
        // rgb() drops the shadow colour's alpha, so that alpha is applied here, once for the whole
        // shadow, together with the sticker's opacity.
        p.setOpacity(opacity * StickerText::kShadowColour.alphaF());
        // The offset acts before toDevice, so the shadow is scaled, turned and mirrored along with
        // the words.
        p.drawImage(at, layer(QTransform::fromTranslate(by.x(), by.y()) * toDevice,
                              StickerText::kShadowColour.rgb()));
    }
    p.setOpacity(opacity);
    p.drawImage(at, layer(toDevice, QColor()));
}

QPointF AvatarRenderer::turnHandleAt(const AvatarDocument& document, const Sticker& sticker) {
    const QRectF frame = document.stickerFrame(sticker);
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotate(sticker.place.look.angle);
    // A frame 40 high gives a reach of 20 + 12 = 32. Unturned, the handle lies 32 above the
    // centre; turned by 90 degrees, 32 to its right.
    const qreal reach = frame.height() / 2 + kTurnHandleGap;
    const QPointF above = turn.map(QPointF(0, -reach));
    // The box is shrunk by the radius, so the test on the handle's centre covers its whole disc.
    const QRectF inside =
        QRectF(QPointF(0, 0), QSizeF(document.boxSize()))
            .adjusted(kTurnHandleRadius, kTurnHandleRadius, -kTurnHandleRadius, -kTurnHandleRadius);
    const QPointF below = turn.map(QPointF(0, reach));
    // When neither place fits, the handle stays above.
    return !inside.contains(above) && inside.contains(below) ? below : above;
}

namespace {

// A stem from the sticker's edge to the turn handle, light under dark as the outline.
void paintTurnHandle(QPainter& p, const AvatarDocument& document, const Sticker& s) {
    const QRectF frame = document.stickerFrame(s);
    const QPointF handle = AvatarRenderer::turnHandleAt(document, s);
    const QPointF centre = frame.center();
    const qreal reach = frame.height() / 2 + AvatarRenderer::kTurnHandleGap;
    // Measured along the line to the handle, this finds the right edge whether the handle is above
    // or below: 20 / 32 of the way for a frame 40 high.
    const QPointF edge = centre + (handle - centre) * (frame.height() / 2 / reach);
    const qreal r = AvatarRenderer::kTurnHandleRadius;
    // The stem ends at the circle's rim, 3.5 of the 12 units short of its centre.
    const QPointF stemEnd = handle + (edge - handle) * (r / AvatarRenderer::kTurnHandleGap);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    p.drawLine(edge, stemEnd);
    p.setPen(QPen(QColor(88, 48, 224), 1));
    p.drawLine(edge, stemEnd);
    p.setBrush(Qt::white);
    p.drawEllipse(handle, r, r);
}

} // namespace

void AvatarRenderer::paintSelection(QPainter& p, const AvatarDocument& document, int sticker) {
    if (sticker < 0 || sticker >= int(document.stickers().size())) {
        return;
    }
    const Sticker& s = document.stickers()[size_t(sticker)];
    const QRectF frame = document.stickerFrame(s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The handle is placed in box coordinates, so it is drawn before the painter moves to the
    // sticker's centre and turns.
    paintTurnHandle(p, document, s);
    p.translate(frame.center());
    p.rotate(s.place.look.angle);
    const QRectF outline(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
    // Light under dark dashes, so that it shows over any picture.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1));
    p.drawRect(outline);
    QPen dashes(QColor(88, 48, 224), 1, Qt::DashLine);
    p.setPen(dashes);
    p.drawRect(outline);
    p.setPen(QPen(QColor(88, 48, 224), 1));
    p.setBrush(Qt::white);
    // Each square is centred on its corner, so half of its side, 2.5, reaches beyond the outline.
    const qreal half = kHandleSide / 2.0;
    for (const QPointF corner :
         {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()}) {
        p.drawRect(QRectF(corner - QPointF(half, half), QSizeF(kHandleSide, kHandleSide)));
    }
    p.restore();
}

void AvatarRenderer::paintFrameLabel(QPainter& p, const AvatarDocument& document, bool paused) {
    const PictureRef& avatar = document.picture(Layer::Avatar);
    if (!avatar || !avatar->animated()) {
        return;
    }
    const QString text =
        messages::frameLabel(document.shownFrame() + 1, avatar->animation().count(), paused);
    p.save();
    QFont font = p.font();
    // The size must be set before the text is measured, or the label would not fit its words.
    font.setPixelSize(10);
    p.setFont(font);
    const QSize room = p.fontMetrics().size(0, text) + QSize(6, 2);
    const QRect label(QPoint(2, 2), room); // the icon starts in the opposite corner
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(label, 3, 3);
    p.setPen(Qt::white);
    p.drawText(label, Qt::AlignCenter, text);
    p.restore();
}

// The clip cuts stickers and icon at the box's edge, and the closing restore removes it. The order
// of the calls is the stacking order.
void AvatarRenderer::paint(QPainter& painter, const AvatarDocument& document, qreal scale,
                           Use use) {
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), document.boxSize()));
    const QImage avatar = layer(document, Layer::Avatar, scale, use);
    if (!avatar.isNull()) {
        painter.drawImage(QPointF(0, 0), avatar);
    }
    paintStickers(painter, document, scale, use);
    if (document.picture(Layer::Icon)) {
        paintIcon(painter, document, scale, use);
    }
    painter.restore();
}

QImage AvatarRenderer::render(const AvatarDocument& document, qreal scale, const QImage& backdrop,
                              Use use) {
    QImage out(pixelsAt(document.boxSize(), scale), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (!backdrop.isNull()) {
        // The target comes from the rounded pixel size, not from the box: a side of 35 at scale
        // 1.5 has 53 pixels, or 35.33 logical units, and the backdrop fills the last one too. It
        // is drawn before paint sets its clip.
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(out.size()) / scale), backdrop);
    }
    paint(p, document, scale, use);
    p.end();
    return out;
}

} // namespace pelomir
