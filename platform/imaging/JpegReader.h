#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads a JPEG file into a picture for a box of boxPixels shown in the mode: libjpeg
// scales it down while decoding, the rest is averaged row by row; an EXIF orientation
// turns it upright.
DecodedPicture decodeJpeg(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
