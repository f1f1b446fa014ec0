#pragma once

#include "features/HeldPicture.h"

#include <QObject>
#include <QRect>

namespace pelomir {

// The two pictures the user composes.
enum class Layer { Avatar, Icon };

// What the user is making: the avatar picture stretched over the avatar box, and the icon
// picture stretched over its own rectangle, which lies anywhere in box coordinates (logical
// pixels, the box's top-left corner at 0, 0). The document is the one source of what every
// output draws: the screen, the save, the clipboard.
class AvatarDocument : public QObject {
    Q_OBJECT
public:
    AvatarDocument(QSize boxSize, QRect iconRect);

    QSize boxSize() const { return m_boxSize; }
    QRect iconRect() const { return m_iconRect; }
    QPoint iconPos() const { return m_iconRect.topLeft(); }
    void setIconPos(QPoint pos);

    // nullptr while the layer has no picture.
    const PictureRef& picture(Layer layer) const;
    void setPicture(Layer layer, PictureRef picture);

Q_SIGNALS:
    void pictureChanged(Layer layer);
    void iconMoved(QPoint pos);

private:
    QSize m_boxSize;
    QRect m_iconRect;
    PictureRef m_avatar;
    PictureRef m_icon;
};

} // namespace pelomir
