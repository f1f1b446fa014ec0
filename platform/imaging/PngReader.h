#pragma once

#include "platform/imaging/DecodedPicture.h"

namespace pelomir {

class PictureStream;

// Reads a PNG file from the stream, in order, into a picture for a box of boxPixels shown in the
// mode.
DecodedPicture decodePng(PictureStream& stream, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
