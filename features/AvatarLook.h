#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <algorithm>

namespace pelomir {

// How the avatar picture fills the square box: stretched over it, or a square cut of it, as
// large as the picture's short side at zoom 1 and smaller as the zoom grows, around a centre
// given in fractions of the picture's width and height.
struct Framing {
    static constexpr qreal kMaxZoom = 8;

    // How a new picture of that size comes in: a square one fills the box as it is, any other
    // shows the centred square cut of its whole short side, never stretched.
    static Framing arrivalFor(QSize picture);

    bool cropped = false;
    qreal zoom = 1;
    QPointF centre{0.5, 0.5};

    // The same framing with the zoom in range and the centre where the cut stays inside a
    // picture of that size.
    Framing limitedTo(QSize picture) const;
    // The side of the square cut at this zoom, in a picture of that size.
    qreal side(QSizeF picture) const { return std::min(picture.width(), picture.height()) / zoom; }
    // The part of a picture of that size that the box shows.
    QRect sourceIn(QSize picture) const;
    // The picture point (in fractions) that shows at a point of the box, given in fractions
    // of the box's side.
    QPointF pictureAt(QPointF inBox, QSize picture) const;

    bool operator==(const Framing& other) const = default;
};

// The icon's look besides its place: its size as a factor of its starting size, its turn in
// degrees (clockwise), a mirror image, and whether it keeps the picture's own proportions
// instead of filling the square.
struct IconLook {
    static constexpr qreal kMinScale = 0.2;
    static constexpr qreal kMaxScale = 4;

    qreal scale = 1;
    qreal angle = 0;
    bool mirrored = false;
    bool keepAspect = false;

    // The same look with the scale in range and the angle in (-180, 180].
    IconLook limited() const;
    bool plain() const { return angle == 0 && !mirrored; }

    bool operator==(const IconLook& other) const = default;
};

// Where the icon is and how it looks: its centre in box coordinates and its look.
struct IconPlace {
    QPointF centre;
    IconLook look;

    // The centre nearest to `centre` at which a rectangle of that size has its top-left corner
    // on a whole pixel, so that it is drawn crisp.
    static QPointF onWholePixels(QPointF centre, QSizeF size);

    bool operator==(const IconPlace& other) const = default;
};

} // namespace pelomir
