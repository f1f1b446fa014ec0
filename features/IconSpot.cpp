#include "features/IconSpot.h"

#include "features/CircleCoverage.h"

namespace pelomir {

namespace {

// Eyewear's centre and a badge's centre, in fractions of the box.
constexpr qreal kEyeLine = 0.49;
constexpr qreal kBadgeCentre = 0.72;
// How far below the box's top edge headwear's visible top sits, as a fraction of the box.
constexpr qreal kHeadroom = 0.02;

// The first row of the picture with a visible pixel, as a fraction of its height.
qreal visibleTop(const QImage& picture) {
    if (!picture.hasAlphaChannel() || picture.height() == 0) {
        return 0;
    }
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) >= CircleCoverage::kVisibleAlpha) {
                return qreal(y) / argb.height();
            }
        }
    }
    return 0;
}

} // namespace

IconPlace IconSpot::placeFor(const QImage& picture, QSizeF box, QSizeF base) const {
    IconLook look;
    look.keepAspect = true;
    const qreal side = width * box.width();
    look.scale = side / base.width();
    const QSizeF shown =
        picture.isNull() ? base * look.scale
                         : QSizeF(picture.size()).scaled(base * look.scale, Qt::KeepAspectRatio);
    QPointF centre(box.width() / 2, box.height() / 2);
    switch (kind) {
    case Kind::Frame:
        break;
    case Kind::Headwear:
        centre.ry() = box.height() * kHeadroom + shown.height() * (0.5 - visibleTop(picture));
        break;
    case Kind::Eyewear:
        centre.ry() = box.height() * kEyeLine;
        break;
    case Kind::Badge:
        centre = QPointF(box.width() * kBadgeCentre, box.height() * kBadgeCentre);
        break;
    }
    return {IconPlace::onWholePixels(centre, shown), look.limited()};
}

} // namespace pelomir
