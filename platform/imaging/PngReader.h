#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads a PNG file into a picture for a box of boxPixels shown in the mode.
DecodedPicture decodePng(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
