#pragma once

#include "platform/imaging/DecodedPicture.h"

namespace pelomir {

class PictureStream;

// Reads the first page of a TIFF file from the stream through libtiff into a picture for a box of
// boxPixels shown in the mode, turned upright by its orientation tag. An extra sample is alpha only
// when marked as associated or unassociated alpha. Anything libtiff reports as an error
// refuses the file as damaged.
DecodedPicture decodeTiff(PictureStream& stream, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
