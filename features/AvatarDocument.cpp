#include "features/AvatarDocument.h"

#include <QTransform>

namespace pelomir {

AvatarDocument::AvatarDocument(QSize boxSize, QRect iconRect)
    : m_boxSize(boxSize), m_iconBase(iconRect.size()),
      m_startCentre(QRectF(iconRect).center()), m_place{m_startCentre, IconLook{}}, m_home(m_place),
      m_iconRect(iconRect) {}

const PictureRef& AvatarDocument::picture(Layer layer) const {
    return layer == Layer::Avatar ? m_avatar : m_icon;
}

void AvatarDocument::setPicture(Layer layer, PictureRef picture) {
    PictureRef& held = layer == Layer::Avatar ? m_avatar : m_icon;
    if (held == picture) {
        return;
    }
    held = std::move(picture);
    Q_EMIT pictureChanged(layer);
    if (layer == Layer::Icon && m_place.look.keepAspect) {
        placeIcon(m_place); // the new picture's proportions
    }
}

void AvatarDocument::setFraming(const Framing& framing) {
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

QRectF AvatarDocument::frameOf(const IconPlace& place) const {
    QSizeF size = QSizeF(m_iconBase) * place.look.scale;
    if (place.look.keepAspect && m_icon && !m_icon->image().isNull()) {
        size = QSizeF(m_icon->image().size()).scaled(size, Qt::KeepAspectRatio);
    }
    return QRectF(place.centre - QPointF(size.width(), size.height()) / 2, size);
}

QRectF AvatarDocument::iconFrame() const {
    return frameOf(m_place);
}

QRect AvatarDocument::boundsOf(const IconPlace& place) const {
    const QRectF frame = frameOf(place);
    if (place.look.angle == 0) {
        return frame.toAlignedRect();
    }
    QTransform turn;
    turn.translate(place.centre.x(), place.centre.y());
    turn.rotate(place.look.angle);
    turn.translate(-place.centre.x(), -place.centre.y());
    return turn.mapRect(frame).toAlignedRect();
}

void AvatarDocument::setIconPos(QPoint pos) {
    const QPoint by = pos - m_iconRect.topLeft();
    if (!by.isNull()) {
        placeIcon({m_place.centre + by, m_place.look});
    }
}

void AvatarDocument::setIconPlace(const IconPlace& place) {
    placeIcon({place.centre, place.look.limited()});
}

void AvatarDocument::placeIcon(const IconPlace& place) {
    const QRect bounds = boundsOf(place);
    const bool moved = bounds.topLeft() != m_iconRect.topLeft();
    const bool changed = moved || bounds != m_iconRect || !(place == m_place);
    m_place = place;
    m_iconRect = bounds;
    if (changed) {
        Q_EMIT iconChanged();
    }
    if (moved) {
        Q_EMIT iconMoved(bounds.topLeft());
    }
}

} // namespace pelomir
