#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads the first frame of a GIF file onto its canvas, which is transparent wherever the
// frame does not reach, into a picture for a box of boxPixels shown in the mode; counts the
// frames of an animation. A frame whose data is cut short or corrupt is refused as damaged.
DecodedPicture decodeGif(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
