#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QImageIOHandler>
#include <QRect>

namespace pelomir {

// Limits every format reader applies to the size a file declares.
namespace limits {
constexpr int kMaxSide = 65535;
constexpr qint64 kMaxPixels = 150'000'000;
// Pictures whose library decodes them whole before handing over a row (HEIF, AVIF, JPEG XL).
constexpr qint64 kMaxWholePixels = 50'000'000;
// The most of a file that a reader holds whole, for a format it cannot read as it goes.
constexpr qint64 kMaxHeldBytes = 64LL * 1024 * 1024;
} // namespace limits

bool tooManyPixels(QSize size);

// What the box keeps of a picture shown at `shown`: the top-left `size` pixels when
// cropping, otherwise the whole picture scaled to `size`.
struct BoxPlan {
    QSize size;
    bool crop = false;
    // The picture may come a little smaller than size, keeping its proportions, where that
    // spares a reader work (a JPEG's cheapest scales): a fitted picture, not a box's.
    bool nearSize = false;
};

BoxPlan planFor(QSize shown, QSize boxPixels, DisplayMode mode);

// The part of the upright picture that the plan keeps.
QRect usedRect(QSize shown, const BoxPlan& plan);

// Crops or smoothly scales a whole picture to the plan's size.
QImage applyPlan(const QImage& image, const BoxPlan& plan);

// Premultiplied ARGB in sRGB.
QImage readyToDraw(QImage image);

// Orientation of a stored picture (mirror and flip first, then a quarter turn right).
using Transformations = QImageIOHandler::Transformations;
bool turnsSideways(Transformations transform);
QSize shownSize(QSize stored, Transformations transform);
// Maps a rectangle of the upright picture back onto the picture as stored.
QRect storedRect(const QRect& shown, QSize stored, Transformations transform);
// Turns a stored picture upright.
QImage upright(const QImage& stored, Transformations transform);

} // namespace pelomir
