#pragma once

#include <QImage>
#include <QSize>

namespace pelomir {

// How a picture box places its picture.
enum class DisplayMode {
    TopLeft = 0, // own size from the top-left corner, cropped
    Stretch = 1, // stretched over the whole box, aspect not kept
    Fit = 2,     // centred; own size, or shrunk to fit with aspect kept when larger
};

struct DecodedPicture {
    // Damaged: the format's decoder found corrupt or missing data. TooLargeForFormat: within
    // the pixel limit, but a picture of its kind must be held whole, which would not fit the
    // memory set aside for decoding. The rest are within the pixel limit too, but take more
    // than a picture of their kind may: TooLargeProgressive, a progressive (or multi-scan)
    // JPEG's coefficients; TooLargeBlocks, a TIFF strip or row of tiles read at once;
    // TooManyScans, a JPEG's scans, each a pass over the whole picture; TooLargeWhole, a
    // picture that its library decodes whole (HEIF, AVIF, JPEG XL); TooLargeToHold, the file
    // itself, of a kind that is read whole (limits::kMaxHeldBytes). TooManyFrames and
    // TooLargeAnimation: an animation with more frames, or more pixels in all of its frames,
    // than one may hold. NotInstalled: the library that reads the format cannot be loaded.
    enum class Status {
        Ok,
        Empty,
        NotAPicture,
        TooLarge,
        Damaged,
        TooLargeForFormat,
        TooLargeProgressive,
        TooLargeBlocks,
        TooManyScans,
        TooManyFrames,
        TooLargeAnimation,
        TooLargeWhole,
        TooLargeToHold,
        NotInstalled,
    };
    Status status = Status::Empty;
    QImage image;       // ready to draw: premultiplied ARGB, already cropped/scaled for the mode
    QSize sourceSize;   // the picture's own pixel size, upright
    int frameCount = 0; // frames of an animation; 1 for a still picture

    bool ok() const { return status == Status::Ok; }

    static DecodedPicture refused(Status why) {
        DecodedPicture picture;
        picture.status = why;
        return picture;
    }
};

} // namespace pelomir
