#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads a JPEG XL file (a bare codestream or the container) through libjxl into a picture for
// a box of boxPixels shown in the mode: the first frame of an animation, turned upright by its
// orientation, its colours converted to sRGB. libjxl decodes the whole frame, so a picture
// above limits::kMaxWholePixels is refused.
DecodedPicture decodeJxl(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
