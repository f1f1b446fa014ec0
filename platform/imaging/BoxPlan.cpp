/*
 * Works out which pixels of a picture a box needs and at what size, and carries that out on whole
 * images. planFor makes the decision; usedRect and storedRect translate it into the region to read
 * from the stored, perhaps turned, picture. applyPlan and upright produce the pixels.
 */
#include "platform/imaging/BoxPlan.h"

#include <QColorSpace>
#include <QRectF>
#include <QTransform>

namespace pelomir {

bool tooManyPixels(QSize size) {
    // The product is taken in 64 bits, since two sides within the limit can overflow an int.
    return size.width() > limits::kMaxSide || size.height() > limits::kMaxSide ||
           qint64(size.width()) * size.height() > limits::kMaxPixels;
}

BoxPlan planFor(QSize shown, QSize boxPixels, DisplayMode mode) {
    // A box with no area yet still gets a pixel, so the picture counts as loaded.
    const QSize box = boxPixels.expandedTo(QSize(1, 1));
    switch (mode) {
    case DisplayMode::Stretch:
        return {box, false};
    case DisplayMode::Fit:
        if (shown.width() <= box.width() && shown.height() <= box.height()) {
            return {shown, false, false};
        }
        // Very flat pictures would lose a side: 5000x2 in a 100x100 box scales to 100x0 and is
        // raised to 100x1.
        return {shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)), false, true};
    case DisplayMode::TopLeft:
        break;
    }
    return {shown.boundedTo(box), true};
}

QRect usedRect(QSize shown, const BoxPlan& plan) {
    return QRect(QPoint(0, 0), plan.crop ? plan.size : shown);
}

QImage applyPlan(const QImage& image, const BoxPlan& plan) {
    if (image.size() == plan.size) {
        return image;
    }
    if (plan.crop) {
        return image.copy(QRect(QPoint(0, 0), plan.size));
    }
    return image.scaled(plan.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage readyToDraw(QImage image) {
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QColorSpace space = image.colorSpace();
    // An image without a valid colour space is left as it is, in effect taken as sRGB.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    return image;
}

bool turnsSideways(Transformations transform) {
    // Qt's flags combine, so this also holds for the 270 degree turn, which is mirror, flip and
    // quarter turn together.
    return transform.testFlag(QImageIOHandler::TransformationRotate90);
}

QSize shownSize(QSize stored, Transformations transform) {
    return turnsSideways(transform) ? stored.transposed() : stored;
}

namespace {

// Each factor is applied after those before it. The offsets keep the result at the origin; the
// turn sends (x, y) to (h - y, x).
QTransform toShown(QSize stored, Transformations transform) {
    const qreal w = stored.width();
    const qreal h = stored.height();
    QTransform result;
    if (transform.testFlag(QImageIOHandler::TransformationMirror)) {
        result *= QTransform(-1, 0, 0, 1, w, 0);
    }
    if (transform.testFlag(QImageIOHandler::TransformationFlip)) {
        result *= QTransform(1, 0, 0, -1, 0, h);
    }
    if (turnsSideways(transform)) {
        result *= QTransform(0, 1, -1, 0, h, 0);
    }
    return result;
}

} // namespace

QRect storedRect(const QRect& shown, QSize stored, Transformations transform) {
    const QRectF back = toShown(stored, transform).inverted().mapRect(QRectF(shown));
    // Rounds outwards to whole pixels. For a 400x300 picture turned right, the shown area 100x50
    // at (0, 0) comes from 50x100 at (0, 200).
    return back.toAlignedRect().intersected(QRect(QPoint(0, 0), stored));
}

QImage upright(const QImage& stored, Transformations transform) {
    if (transform == QImageIOHandler::TransformationNone) {
        return stored;
    }
    QImage image = stored.mirrored(transform.testFlag(QImageIOHandler::TransformationMirror),
                                   transform.testFlag(QImageIOHandler::TransformationFlip));
    if (turnsSideways(transform)) {
        // No offset is needed here, as QImage::transformed shifts the result itself.
        image = image.transformed(QTransform(0, 1, -1, 0, 0, 0));
    }
    return image;
}

} // namespace pelomir
