/*
 * Holds the composition's state and works out where the icon and the stickers lie. Each setter
 * first brings its value to the form that is kept, compares it with the present one and signals
 * only a real change, so repeated calls are quiet. A place is a centre with a look; rectangles are
 * derived from it, and the icon's whole-pixel rectangle is stored beside its place, with
 * placeIcon() keeping the two in step. Hit testing goes the opposite way, from a point in the box
 * back into a sticker's own picture.
 */
#include "features/AvatarDocument.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pelomir {

// The members are set in the order of their declaration: m_place needs m_startCentre, and m_home
// copies m_place. The centre is taken through QRectF because QRect rounds it: 80 pixels from 0
// have their centre at 40, where QRect gives 39.
AvatarDocument::AvatarDocument(QSize boxSize, QRect iconRect)
    : m_boxSize(boxSize), m_iconBase(iconRect.size()),
      m_startCentre(QRectF(iconRect).center()), m_place{m_startCentre, IconLook{}}, m_home(m_place),
      m_iconRect(iconRect) {}

const PictureRef& AvatarDocument::picture(Layer layer) const {
    return layer == Layer::Avatar ? m_avatar : m_icon;
}

void AvatarDocument::setPicture(Layer layer, PictureRef picture) {
    PictureRef& held = layer == Layer::Avatar ? m_avatar : m_icon;
    // Compares the pointers, so an equal picture held by another object counts as new.
    if (held == picture) {
        return;
    }
    held = std::move(picture);
    if (layer == Layer::Avatar) {
        // Set before the signal, as listeners use the shown frame as an index into the new
        // avatar's frames.
        m_shownFrame = 0;
    }
    Q_EMIT pictureChanged(layer);
    if (layer == Layer::Icon && m_place.look.keepAspect) {
        placeIcon(m_place); // the new picture's proportions
    }
}

void AvatarDocument::setShownFrame(int frame) {
    const int frames = m_avatar ? m_avatar->animation().count() : 0;
    frame = frames > 1 ? qBound(0, frame, frames - 1) : 0;
    if (frame != m_shownFrame) {
        m_shownFrame = frame;
        Q_EMIT frameShown();
    }
}

void AvatarDocument::setStickerTime(qint64 ms) {
    if (ms != m_stickerTime) {
        m_stickerTime = ms;
        Q_EMIT frameShown();
    }
}

bool AvatarDocument::stickersMove() const {
    return std::any_of(m_stickers.begin(), m_stickers.end(), [](const Sticker& sticker) {
        return sticker.picture && sticker.picture->animated();
    });
}

void AvatarDocument::setFraming(const Framing& framing) {
    // Limited before it is compared, so a framing pushed further past a limit already reached
    // signals nothing.
    const Framing kept = limited(framing);
    if (kept != m_framing) {
        m_framing = kept;
        Q_EMIT framingChanged();
    }
}

Framing AvatarDocument::limited(const Framing& framing) const {
    return m_avatar ? framing.limitedTo(m_avatar->image().size()) : framing;
}

IconPlace AvatarDocument::newIconPlace(QSize picture) const {
    IconLook look;
    look.keepAspect = true;
    const QSizeF size = picture.isEmpty() ? QSizeF(m_iconBase)
                                          : QSizeF(picture).scaled(m_iconBase, Qt::KeepAspectRatio);
    return {IconPlace::onWholePixels(m_startCentre, size), look};
}

// The picture keeps its centre and is fitted into the scaled base size. With a base of 80 by 80
// and scale 2, a 320 by 160 picture comes out 160 by 80; without keepAspect it is stretched to 160
// by 160.
QRectF AvatarDocument::frameOf(const IconPlace& place, const PictureRef& picture) const {
    QSizeF size = QSizeF(m_iconBase) * place.look.scale;
    if (place.look.keepAspect && picture && !picture->image().isNull()) {
        size = QSizeF(picture->image().size()).scaled(size, Qt::KeepAspectRatio);
    }
    return QRectF(place.centre - QPointF(size.width(), size.height()) / 2, size);
}

QRectF AvatarDocument::iconFrame() const {
    return frameOf(m_place, m_icon);
}

QRect AvatarDocument::boundsOf(const IconPlace& place, const PictureRef& picture) const {
    const QRectF frame = frameOf(place, picture);
    if (place.look.angle == 0) {
        return frame.toAlignedRect();
    }
    // The last call acts on a point first: the centre moves to 0, 0, the frame turns, and the
    // centre moves back. A 100 by 100 frame about (50, 50) turned by 45 degrees reaches from -20.7
    // to 120.7, which becomes 142 whole pixels from -21 to 121.
    QTransform turn;
    turn.translate(place.centre.x(), place.centre.y());
    turn.rotate(place.look.angle);
    turn.translate(-place.centre.x(), -place.centre.y());
    return turn.mapRect(frame).toAlignedRect();
}

void AvatarDocument::setIconPos(QPoint pos) {
    // pos is the corner of the turned bounds, not of the frame, so only the difference is applied
    // to the centre. The centre's fraction of a pixel survives the move.
    const QPoint by = pos - m_iconRect.topLeft();
    if (!by.isNull()) {
        placeIcon({m_place.centre + by, m_place.look});
    }
}

void AvatarDocument::setIconPlace(const IconPlace& place) {
    placeIcon({place.centre, place.look.limited()});
}

void AvatarDocument::placeIcon(const IconPlace& place) {
    const QRect bounds = boundsOf(place, m_icon);
    // Compared before m_place is set, because place may be m_place itself, as after a new icon
    // picture; then only the bounds can differ. The place is compared too, since mirroring leaves
    // the bounds as they were.
    const bool changed = bounds != m_iconRect || !(place == m_place);
    m_place = place;
    m_iconRect = bounds;
    if (changed) {
        Q_EMIT iconChanged();
    }
}

void AvatarDocument::setStickers(const StickerStack& stickers) {
    if (stickers != m_stickers) {
        m_stickers = stickers;
        Q_EMIT stickersChanged();
    }
}

// The scale of words multiplies their own size, that of a picture the icon's base size.
QRectF AvatarDocument::stickerFrame(const Sticker& sticker) const {
    if (!sticker.text) {
        return frameOf(sticker.place, sticker.picture);
    }
    const QSizeF size = sticker.text->bounds().size() * sticker.place.look.scale;
    return QRectF(sticker.place.centre - QPointF(size.width(), size.height()) / 2, size);
}

IconPlace AvatarDocument::newStickerPlace(QSize picture) const {
    IconLook look;
    look.keepAspect = true;
    // In a 200 by 200 box with a 50 by 50 base, side is 80 and the scale 1.6, and a 200 by 100
    // picture comes in at 80 by 40. The 1 keeps an empty base from dividing by zero.
    const qreal side = kStickerShare * std::min(m_boxSize.width(), m_boxSize.height());
    look.scale = side / std::max(1, std::max(m_iconBase.width(), m_iconBase.height()));
    look = look.limited();
    // Uses the scale after its limits, so the size passed on is the one that will be drawn.
    const QSizeF base = QSizeF(m_iconBase) * look.scale;
    const QSizeF size =
        picture.isEmpty() ? base : QSizeF(picture).scaled(base, Qt::KeepAspectRatio);
    return {IconPlace::onWholePixels(QRectF(QPointF(0, 0), QSizeF(m_boxSize)).center(), size),
            look};
}

int AvatarDocument::stickerAt(QPointF at, int visibleAlpha, bool withLocked) const {
    // Goes from the end because the topmost sticker is last; a sticker that is transparent at the
    // point lets the search go on below it.
    for (int i = int(m_stickers.size()) - 1; i >= 0; --i) {
        const Sticker& s = m_stickers[size_t(i)];
        if (s.hidden || (s.locked && !withLocked) ||
            (!s.text && (!s.picture || s.picture->image().isNull()))) {
            continue;
        }
        // Back into the picture's own pixels: unturned, unmirrored, about the frame's centre.
        const QRectF frame = stickerFrame(s);
        QTransform placed;
        placed.translate(frame.center().x(), frame.center().y());
        placed.rotate(s.place.look.angle);
        placed.scale(s.place.look.mirrored ? -1 : 1, 1);
        const QPointF local = placed.inverted().map(at);
        if (s.text) {
            const QRectF own = s.text->bounds();
            // local runs from minus half to plus half the frame; dividing and adding 0.5 makes it
            // 0 to 1, which is then spread over the words' own bounds.
            const QPointF inOwn(own.left() + (local.x() / frame.width() + 0.5) * own.width(),
                                own.top() + (local.y() / frame.height() + 0.5) * own.height());
            if (s.text->covers(inOwn) && s.opacity * 255 >= visibleAlpha) {
                return i;
            }
            continue;
        }
        const QImage& image = s.picture->image();
        // With a frame 80 wide and an image 200 wide, a local x of 20 gives 0.75 and column 150.
        // floor() matters just outside the left or top edge: -0.4 becomes -1 and is refused, where
        // a plain cast would give 0.
        const QPoint pixel(int(std::floor((local.x() / frame.width() + 0.5) * image.width())),
                           int(std::floor((local.y() / frame.height() + 0.5) * image.height())));
        // Alpha as drawn: a pixel of alpha 200 at opacity 0.5 counts as 100.
        if (image.valid(pixel) && qAlpha(image.pixel(pixel)) * s.opacity >= visibleAlpha) {
            return i;
        }
    }
    return -1;
}

} // namespace pelomir
