/*
 * Works out which square of a picture the box shows, and keeps framing and icon look within their
 * ranges. sourceIn passes a crop through limitedTo first, and pictureAt builds on sourceIn, so a
 * point in the box maps to the very pixels that are drawn there. No method changes its object; a
 * limited copy is returned.
 */
#include "features/AvatarLook.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace pelomir {

namespace {

// std::clamp is undefined when low exceeds high, so a reversed range, such as 50.1 to 49.9, gives
// its middle, 50.
qreal within(qreal value, qreal low, qreal high) {
    return low > high ? (low + high) / 2 : std::clamp(value, low, high);
}

} // namespace

Framing Framing::arrivalFor(QSize picture) {
    if (picture.width() == picture.height()) {
        return {};
    }
    return {true, 1, QPointF(0.5, 0.5)};
}

Framing Framing::limitedTo(QSize picture) const {
    Framing f = *this;
    f.zoom = std::clamp(zoom, 1.0, kMaxZoom);
    if (picture.isEmpty()) {
        return f;
    }
    const qreal half = f.side(picture) / 2;
    const qreal w = picture.width();
    const qreal h = picture.height();
    f.centre = QPointF(within(centre.x() * w, half, w - half) / w,
                       within(centre.y() * h, half, h - half) / h);
    return f;
}

QRect Framing::sourceIn(QSize picture) const {
    if (!cropped || picture.isEmpty()) {
        return QRect(QPoint(0, 0), picture);
    }
    const Framing f = limitedTo(picture);
    const qreal side = std::max(1.0, f.side(picture));
    const QPointF c(f.centre.x() * picture.width(), f.centre.y() * picture.height());
    // s never exceeds the short side, so both upper limits stay at 0 or more. A 200 by 100 picture
    // at zoom 2, centred, gives side 50, left 75, top 25.
    const int s = std::max(1, int(std::lround(side)));
    const int left = std::clamp(int(std::lround(c.x() - side / 2)), 0, picture.width() - s);
    const int top = std::clamp(int(std::lround(c.y() - side / 2)), 0, picture.height() - s);
    return QRect(left, top, std::min(s, picture.width()), std::min(s, picture.height()));
}

QPointF Framing::pictureAt(QPointF inBox, QSize picture) const {
    const QRectF source(sourceIn(picture));
    if (picture.isEmpty()) {
        return inBox;
    }
    return QPointF((source.left() + inBox.x() * source.width()) / picture.width(),
                   (source.top() + inBox.y() * source.height()) / picture.height());
}

QPointF IconPlace::onWholePixels(QPointF centre, QSizeF size) {
    const QPointF half(size.width() / 2, size.height() / 2);
    const QPointF corner = centre - half;
    return QPointF(std::round(corner.x()), std::round(corner.y())) + half;
}

IconLook IconLook::limited() const {
    IconLook l = *this;
    l.scale = std::clamp(scale, kMinScale, kMaxScale);
    // fmod keeps the sign and leaves less than a full turn, so one step of 360 is enough: 270
    // becomes -90, and -180 becomes 180.
    qreal a = std::fmod(angle, 360.0);
    if (a <= -180) {
        a += 360;
    } else if (a > 180) {
        a -= 360;
    }
    l.angle = a;
    return l;
}

} // namespace pelomir
