#pragma once

#include "features/AvatarLook.h"
#include "features/HeldPicture.h"
#include "features/Sticker.h"

#include <QObject>
#include <QRect>

namespace pelomir {

// The two pictures the user composes.
enum class Layer { Avatar, Icon };

// What the user is making: the avatar picture in the avatar box, stretched or framed, the
// stickers over it, and the icon picture over them, anywhere, scaled, turned or mirrored. The
// stickers live in the avatar box: every output and the screen cut them at its edge; the icon
// stays on top, as its own box is on screen. Places are in box coordinates
// (logical pixels, the box's top-left corner at 0, 0). The document is the one source of what
// every output draws: the screen, the save, the clipboard and the exports.
class AvatarDocument : public QObject {
    Q_OBJECT
public:
    // iconRect: where the icon starts, at its starting size.
    AvatarDocument(QSize boxSize, QRect iconRect);

    QSize boxSize() const { return m_boxSize; }

    // nullptr while the layer has no picture.
    const PictureRef& picture(Layer layer) const;
    void setPicture(Layer layer, PictureRef picture);

    // The avatar animation's frame that every output draws; 0 for a still avatar, and again
    // for each new avatar.
    int shownFrame() const { return m_shownFrame; }
    void setShownFrame(int frame);

    // How long the stickers' animations have played, in milliseconds: each shows its frame
    // of that moment on its own clock (AnimationFrames::frameAt).
    qint64 stickerTime() const { return m_stickerTime; }
    void setStickerTime(qint64 ms);
    // Whether a sticker's picture moves.
    bool stickersMove() const;

    const Framing& framing() const { return m_framing; }
    void setFraming(const Framing& framing);
    // The framing as setFraming would keep it for the avatar shown now.
    Framing limited(const Framing& framing) const;

    // The rectangle, in whole pixels, that the icon covers as it shows: the screen's icon
    // box. Moving it moves the icon.
    QRect iconRect() const { return m_iconRect; }
    QPoint iconPos() const { return m_iconRect.topLeft(); }
    void setIconPos(QPoint pos);
    // The icon picture's own rectangle before its turn.
    QRectF iconFrame() const;
    QSize iconBaseSize() const { return m_iconBase; }
    const IconPlace& iconPlace() const { return m_place; }
    void setIconPlace(const IconPlace& place);
    // Where a new icon picture of that size (an import, a paste, a drop) comes: the starting
    // icon's place and size, neither turned nor mirrored, in its own proportions.
    IconPlace newIconPlace(QSize picture) const;
    // Where the icon picture shown came in, as the icon's 复位 brings it back.
    const IconPlace& iconHome() const { return m_home; }
    void setIconHome(const IconPlace& place) { m_home = place; }

    // At most kMaxStickers stickers, from the lowest to the topmost.
    static constexpr int kMaxStickers = 64;
    const StickerStack& stickers() const { return m_stickers; }
    void setStickers(const StickerStack& stickers);
    // A sticker's rectangle before its turn.
    QRectF stickerFrame(const Sticker& sticker) const;
    // The topmost sticker with a visible pixel (alpha of at least visibleAlpha, as drawn), or
    // its words' letters or edge, at a point in box coordinates; -1 for none. Hidden stickers
    // are passed over, and locked ones too unless withLocked.
    int stickerAt(QPointF at, int visibleAlpha, bool withLocked = false) const;
    // Where a new sticker of that picture comes: centred in the box, its long side about
    // kStickerShare of the box's, upright, in its own proportions.
    static constexpr qreal kStickerShare = 0.4;
    IconPlace newStickerPlace(QSize picture) const;

Q_SIGNALS:
    void pictureChanged(Layer layer);
    // Another frame of the avatar or of a sticker is shown, or how they play changed.
    void frameShown();
    void stickersChanged();
    void framingChanged();
    // The icon's rectangle or look changed.
    void iconChanged();

private:
    QRectF frameOf(const IconPlace& place, const PictureRef& picture) const;
    QRect boundsOf(const IconPlace& place, const PictureRef& picture) const;
    void placeIcon(const IconPlace& place);

    QSize m_boxSize;
    QSize m_iconBase;
    QPointF m_startCentre;
    IconPlace m_place;
    IconPlace m_home;
    QRect m_iconRect;
    Framing m_framing;
    PictureRef m_avatar;
    PictureRef m_icon;
    StickerStack m_stickers;
    int m_shownFrame = 0;
    qint64 m_stickerTime = 0;
};

} // namespace pelomir
