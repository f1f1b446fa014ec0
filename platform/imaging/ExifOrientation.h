#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImageIOHandler>

namespace pelomir {

// The orientation that an EXIF block (an APP1 segment's data, from "Exif\0\0" on) gives,
// as the turn that shows the picture upright; none when it gives none.
QImageIOHandler::Transformations exifOrientation(const QByteArray& app1);

// The same for EXIF data with or without the "Exif\0\0" in front, as a PNG's eXIf chunk and
// a WebP's EXIF chunk hold it.
QImageIOHandler::Transformations exifDataOrientation(const QByteArray& data);

// The orientation of a WebP file's EXIF chunk; none when it has none.
QImageIOHandler::Transformations webpOrientation(QByteArrayView file);

} // namespace pelomir
