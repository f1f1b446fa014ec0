#pragma once

#include "platform/DecodedPicture.h"

#include <QByteArray>
#include <QImageReader>

namespace pelomir {

// Decodes, through Qt's image plugins, the formats that have no reader of their own
// (ICO, WebP, ...). Such a decode holds the whole picture, so pictures above
// kMaxPixels are refused as too large.
DecodedPicture decodeWithQt(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

// Pins the reader to the format the file's first bytes name, when they do beyond doubt:
// Qt then skips its probing, which loads every image plugin and its libraries.
void pinFormat(QImageReader& reader, const QByteArray& head);

} // namespace pelomir
