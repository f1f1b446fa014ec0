#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pelomir {

// How a picture box places its picture.
enum class DisplayMode {
    TopLeft = 0, // own size from the top-left corner, cropped
    Stretch = 1, // stretched over the whole box, aspect not kept
    Fit = 2,     // centred; own size, or shrunk to fit with aspect kept when larger
};

struct DecodedPicture {
    enum class Status { Ok, Empty, NotAPicture, TooLarge };
    Status status = Status::Empty;
    QImage image;       // ready to draw: premultiplied ARGB, already cropped/scaled for the mode
    QSize sourceSize;   // the picture's own pixel size, upright
    int frameCount = 0; // frames of an animation; 1 for a still picture

    bool ok() const { return status == Status::Ok; }
};

// Decodes the bytes of a whole picture file by content (never by name):
// BMP, GIF (first frame), JPEG, PNG, ICO (largest image), TIFF, WebP.
// boxPixels is the box's size in device pixels; a box with no area yet gets a
// 1 x 1 image, so that a picture that decodes always has one.
class PictureDecoder {
public:
    // Pictures above this many pixels are refused as too large to decode safely.
    static constexpr qint64 kMaxPixels = 150'000'000;

    static DecodedPicture decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

    // Reads one of the program's own pictures (a resource), by content as decode() does;
    // scaledTo, when valid, lets the decoder shrink it while reading.
    static QImage readBuiltIn(const QString& path, QSize scaledTo = QSize());

    // Where the decoded image goes inside a box of boxPixels for the mode.
    static QPoint placement(const DecodedPicture& picture, QSize boxPixels, DisplayMode mode);
};

} // namespace pelomir
