#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>

namespace pelomir {

// Reads the first page of a TIFF file through libtiff into a picture for a box of boxPixels
// shown in the mode, turned upright by its orientation tag. An extra sample is alpha only
// when marked as associated or unassociated alpha. Anything libtiff reports as an error
// refuses the file as damaged.
DecodedPicture decodeTiff(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
