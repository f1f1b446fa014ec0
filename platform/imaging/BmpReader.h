#pragma once

#include "platform/imaging/DecodedPicture.h"
#include "platform/imaging/PictureStream.h"

namespace pelomir {

// Reads a BMP file (Windows and OS/2 headers; palettes of 1 to 8 bits, 16, 24 and 32 bits
// with or without channel masks; RLE4 and RLE8) into a picture for a box of boxPixels shown
// in the mode. Plain rows are read from the stream a band at a time into the box-size result;
// RLE pixels are held whole, up to limits::kMaxHeldBytes.
DecodedPicture decodeBmp(PictureStream& stream, QSize boxPixels, DisplayMode mode);
DecodedPicture decodeBmp(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

} // namespace pelomir
