#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// What a picture box shows: the file bytes and the picture decoded from them for the
// box's device size. Both are implicitly shared, so keeping one costs no copy.
struct ShownPicture {
    QByteArray bytes;
    DecodedPicture decoded;
    QSize decodedFor; // the box's size in device pixels at the decode
    DisplayMode mode = DisplayMode::Stretch;
};

} // namespace pelomir
