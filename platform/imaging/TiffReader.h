#pragma once

#include "platform/imaging/DecodedPicture.h"
#include "platform/imaging/PictureStream.h"

namespace pelomir {

// Reads the first page of a TIFF file through libtiff into a picture for a box of boxPixels
// shown in the mode, turned upright by its orientation tag. An extra sample is alpha only
// when marked as associated or unassociated alpha. Anything libtiff reports as an error
// refuses the file as damaged. The file is read from the stream as libtiff needs it; an
// embedded colour profile is applied.
DecodedPicture decodeTiff(PictureStream& stream, QSize boxPixels, DisplayMode mode);
DecodedPicture decodeTiff(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
