#pragma once

#include "features/AvatarLook.h"

#include <QImage>
#include <QSizeF>

namespace pelomir {

// Where a built-in icon lands on the avatar and how large, by what it is: a frame covers the
// whole avatar; headwear sits centred at the avatar's top, its visible top at the box's top
// edge, so all of it is saved; eyewear lies centred across the upper middle; a badge sits at
// the lower right, inside the round crop of chat programs. Every one comes upright, not
// mirrored, in its own proportions.
struct IconSpot {
    enum class Kind { Frame, Headwear, Eyewear, Badge };

    Kind kind = Kind::Badge;
    // The side of the square the icon fits in, as a fraction of the box's width.
    qreal width = 1.0 / 3;

    // The place, in box coordinates, of a picture in a box of that size, for a document whose
    // icon is base large at scale 1.
    IconPlace placeFor(const QImage& picture, QSizeF box, QSizeF base) const;
};

} // namespace pelomir
