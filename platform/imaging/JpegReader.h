#pragma once

#include "platform/imaging/DecodedPicture.h"

namespace pelomir {

class PictureStream;

// Reads a JPEG file from the stream into a picture for a box of boxPixels shown in the mode:
// libjpeg scales it down while decoding, the rest is averaged row by row; an EXIF orientation turns
// it upright.
DecodedPicture decodeJpeg(PictureStream& stream, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
