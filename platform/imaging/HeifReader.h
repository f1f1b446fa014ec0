#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads the primary image of a HEIF file (HEIC, AVIF) through libheif into a picture for a
// box of boxPixels shown in the mode: turned and mirrored as the file says, its tiles joined,
// deeper samples taken to 8 bits, its colour profile (ICC or nclx) converted to sRGB.
// libheif decodes the whole picture, so one above limits::kMaxWholePixels is refused.
DecodedPicture decodeHeif(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
