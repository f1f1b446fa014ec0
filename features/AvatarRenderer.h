#pragma once

#include "features/AvatarDocument.h"

#include <QImage>

class QPainter;

namespace pelomir {

// Draws the document, for the screen and for every output, so that what is saved is what is
// shown. Sizes are the box's logical size times scale (the screen's device pixel ratio, or
// an output's enlargement); each layer's picture is stretched over its rectangle.
class AvatarRenderer {
public:
    // One layer at scale, as its own box shows it: the picture at the layer's size in device
    // pixels, tagged with scale as its device pixel ratio. Null while it has no picture.
    static QImage layer(const AvatarDocument& document, Layer layer, qreal scale);

    // The avatar box's content at scale: the backdrop (what lies behind the box, of the
    // result's size), the avatar and the icon over it, cut to the box.
    static QImage render(const AvatarDocument& document, qreal scale,
                         const QImage& backdrop = QImage());

    // Draws render()'s layers onto a painter whose device is the box at scale.
    static void paint(QPainter& painter, const AvatarDocument& document, qreal scale);

    static QSize pixelsAt(QSize logical, qreal scale);
};

} // namespace pelomir
