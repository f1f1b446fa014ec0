#pragma once

#include "platform/imaging/AnimationFrames.h"
#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/DecodedPicture.h"
#include "platform/imaging/PictureStream.h"

#include <QByteArray>
#include <QString>

namespace pelomir {

// Decodes a picture file by content (never by name): BMP, GIF (first frame), JPEG, PNG,
// ICO (largest image), TIFF, WebP, HEIF and AVIF (the primary image), JPEG XL (first frame);
// from its bytes in memory, or from the file itself. Every frame of an animated GIF, PNG or
// WebP comes from decodeAnimation. boxPixels is the box's size in device pixels; a box with no
// area yet gets a 1 x 1 image, so that a picture that decodes always has one.
//
// Each format with a reader of its own is dispatched by its signature to a function of
// this shape:
//     DecodedPicture decodeXxx(PictureStream& stream, QSize boxPixels, DisplayMode mode);
// which plans the box with planFor() and hands back an image readyToDraw(). PNG, JPEG, TIFF
// and BMP read the stream as they decode; GIF and the formats that go through Qt's image
// plugins (decodeWithQt) take the whole file, up to limits::kMaxHeldBytes of it.
class PictureDecoder {
public:
    // Pictures above this many pixels are refused as too large to decode safely.
    static constexpr qint64 kMaxPixels = limits::kMaxPixels;

    // Files are read no further than this.
    static constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

    static DecodedPicture decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

    // Decodes the file at path as decode() does its bytes, reading it a block at a time as
    // the decoder goes and never holding it whole (PNG, JPEG, TIFF, BMP; the rest are read
    // whole within limits::kMaxHeldBytes). The
    // file is refused as no picture when its first block names no format, and as too large
    // once more than maxBytes are read or its reported size is over that. readOutcome, when
    // given, says whether the file could be read: anything but Ok means it could not be read
    // (wholly), and the picture's status says no more than NotAPicture, TooLarge or Empty.
    static DecodedPicture decodeFile(const QString& path, QSize boxPixels, DisplayMode mode,
                                     PictureStream::Outcome* readOutcome = nullptr,
                                     qint64 maxBytes = kMaxFileBytes);

    // Every frame of an animated GIF, PNG or WebP, by content; Empty for any other picture
    // and for an animation of one frame.
    static DecodedAnimation decodeAnimation(const QByteArray& bytes);
    // The same for the stream of a picture that decode() read as stillFrames frames; read
    // again from its start only when it may move.
    static DecodedAnimation decodeAnimation(PictureStream& stream, int stillFrames);

    // Reads one of the program's own pictures (a resource), by content as decode() does;
    // scaledTo, when valid, lets the decoder shrink it while reading.
    static QImage readBuiltIn(const QString& path, QSize scaledTo = QSize());

    // Where the decoded image goes inside a box of boxPixels for the mode.
    static QPoint placement(const DecodedPicture& picture, QSize boxPixels, DisplayMode mode);
};

} // namespace pelomir
