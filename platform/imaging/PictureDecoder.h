#pragma once

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>
#include <QString>

namespace pelomir {

// Decodes the bytes of a whole picture file by content (never by name):
// BMP, GIF (first frame), JPEG, PNG, ICO (largest image), TIFF, WebP.
// boxPixels is the box's size in device pixels; a box with no area yet gets a
// 1 x 1 image, so that a picture that decodes always has one.
//
// Each format with a reader of its own is dispatched by its signature to a function of
// this shape:
//     DecodedPicture decodeXxx(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);
// which plans the box with planFor() and hands back an image readyToDraw(). The rest go
// through Qt's image plugins (decodeWithQt).
class PictureDecoder {
public:
    // Pictures above this many pixels are refused as too large to decode safely.
    static constexpr qint64 kMaxPixels = limits::kMaxPixels;

    static DecodedPicture decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

    // Reads one of the program's own pictures (a resource), by content as decode() does;
    // scaledTo, when valid, lets the decoder shrink it while reading.
    static QImage readBuiltIn(const QString& path, QSize scaledTo = QSize());

    // Where the decoded image goes inside a box of boxPixels for the mode.
    static QPoint placement(const DecodedPicture& picture, QSize boxPixels, DisplayMode mode);
};

} // namespace pelomir
