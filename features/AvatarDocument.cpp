#include "features/AvatarDocument.h"

namespace pelomir {

AvatarDocument::AvatarDocument(QSize boxSize, QRect iconRect)
    : m_boxSize(boxSize), m_iconRect(iconRect) {}

void AvatarDocument::setIconPos(QPoint pos) {
    if (pos != m_iconRect.topLeft()) {
        m_iconRect.moveTopLeft(pos);
        Q_EMIT iconMoved(pos);
    }
}

const PictureRef& AvatarDocument::picture(Layer layer) const {
    return layer == Layer::Avatar ? m_avatar : m_icon;
}

void AvatarDocument::setPicture(Layer layer, PictureRef picture) {
    PictureRef& held = layer == Layer::Avatar ? m_avatar : m_icon;
    if (held != picture) {
        held = std::move(picture);
        Q_EMIT pictureChanged(layer);
    }
}

} // namespace pelomir
