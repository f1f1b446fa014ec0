#pragma once

#include <QByteArray>
#include <QImageIOHandler>

namespace pelomir {

// The orientation that an EXIF block (an APP1 segment's data, from "Exif\0\0" on) gives,
// as the turn that shows the picture upright; none when it gives none.
QImageIOHandler::Transformations exifOrientation(const QByteArray& app1);

} // namespace pelomir
