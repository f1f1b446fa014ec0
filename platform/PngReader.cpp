/*
 * Hands PNG data unchanged to decodeWithQt, behind the signature common to all readers.
 */
#include "platform/PngReader.h"

#include "platform/QtPictureReader.h"

namespace pelomir {

DecodedPicture decodePng(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    return decodeWithQt(bytes, boxPixels, mode);
}

} // namespace pelomir
