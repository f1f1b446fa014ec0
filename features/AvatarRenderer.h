#pragma once

#include "features/AvatarDocument.h"

#include <QImage>
#include <cstdint>

class QPainter;
class QTransform;

namespace pelomir {

// Draws the document, for the screen and for every output, so that what is saved is what is
// shown. Sizes are the box's logical size times scale (the screen's device pixel ratio, or an
// export's enlargement), and every picture is drawn from its own held pixels at that scale.
class AvatarRenderer {
public:
    // Whether the sizes drawn are kept with the pictures for the next paint (the screen's use),
    // or made once and not kept (an export).
    enum class Use { Keep, Once };

    // One layer at scale, as its own box shows it, tagged with scale as its device pixel
    // ratio: the avatar over the avatar box, framed; the icon, scaled, turned and mirrored,
    // within iconRect(). Null while the layer has no picture.
    static QImage layer(const AvatarDocument& document, Layer layer, qreal scale,
                        Use use = Use::Keep);
    // The layer as its box on screen shows it: the avatar with the stickers over it, cut to
    // the box as in every output (the icon's box lies over it, as the icon lies over the
    // stickers in the outputs); the icon's part outside the avatar box, which no output
    // holds, drawn at kOutsideOpacity, so that the user sees what is cut off.
    static QImage screenLayer(const AvatarDocument& document, Layer layer, qreal scale);
    static constexpr qreal kOutsideOpacity = 0.4;

    // What lies under one sticker on screen: the avatar and the stickers below it, kept while
    // only that sticker and those above it change (a drag).
    struct Under {
        QImage image;
        StickerStack below;
        PictureRef avatar;
        Framing framing;
        qreal scale = 0;
        int frame = 0;          // of the avatar's animation
        qint64 stickerTime = 0; // of the stickers' animations
    };
    // The avatar's box as screenLayer shows it, the part under the sticker `over` (the
    // selected one, or -1) drawn once into under and kept for the next paint. The same pixels.
    static QImage screenAvatar(const AvatarDocument& document, qreal scale, int over, Under& under);

    // The avatar box's content at scale: the backdrop (what lies behind the box, drawn over
    // the result's whole size), the avatar and the icon over it, cut to the box.
    static QImage render(const AvatarDocument& document, qreal scale,
                         const QImage& backdrop = QImage(), Use use = Use::Keep);

    static QSize pixelsAt(QSize logical, qreal scale);

    // A sticker alone, turned and mirrored as it lies, fitted into a square of side logical
    // pixels at scale (the layers' list); drawn whether hidden or not.
    static QImage thumbnail(const AvatarDocument& document, const Sticker& sticker, int side,
                            qreal scale);

    // The selected sticker's outline and corner handles, for the screen only: no output
    // draws them. The painter's device is the avatar box.
    static void paintSelection(QPainter& painter, const AvatarDocument& document, int sticker);
    static constexpr int kHandleSide = 5;
    // The round handle that turns a selected sticker, in box coordinates: kTurnHandleGap
    // above the middle of its top edge, as turned; below its bottom edge when above would
    // leave the box.
    static QPointF turnHandleAt(const AvatarDocument& document, const Sticker& sticker);
    static constexpr qreal kTurnHandleGap = 12;
    static constexpr qreal kTurnHandleRadius = 3.5;
    // An animated avatar's frame number (and pause) in the box's top-left corner, for the
    // screen only.
    static void paintFrameLabel(QPainter& painter, const AvatarDocument& document, bool paused);

private:
    // Draws the layers onto a painter whose device is the box at scale.
    static void paint(QPainter& painter, const AvatarDocument& document, qreal scale, Use use);
    static QImage avatarLayer(const AvatarDocument& document, qreal scale, Use use);
    static QImage iconLayer(const AvatarDocument& document, qreal scale, Use use);
    static void paintIcon(QPainter& painter, const AvatarDocument& document, qreal scale, Use use);
    // The stickers from index `from` up, or those below `to`.
    static void paintStickers(QPainter& painter, const AvatarDocument& document, qreal scale,
                              Use use, size_t from = 0, size_t to = SIZE_MAX);
    // Words in their frame, turned about its centre and mirrored as the look says.
    static void paintText(QPainter& painter, const StickerText& text, const QRectF& frame,
                          const IconLook& look);
    static void fillWords(QPainter& painter, const StickerText& text, QColor all);
    static void paintTextLayers(QPainter& painter, const StickerText& text,
                                const QTransform& placed);
    // A picture in its frame, turned about its centre and mirrored as the look says.
    static void paintTurned(QPainter& painter, const HeldPicture& picture, const QRectF& frame,
                            const IconLook& look, qreal scale, Use use, int shown = 0);
};

} // namespace pelomir
