#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>
#include <QImageReader>

namespace pelomir {

// Pictures that Qt decodes are held whole, at up to 8 bytes a pixel, before they are
// scaled: above this many pixels they would not fit the memory set aside for decoding.
constexpr qint64 kQtMaxPixels = 16'000'000;

// Decodes, through Qt's image plugins, the formats that have no reader of their own
// (ICO, WebP, ...); pictures above kQtMaxPixels are refused as too large for their format.
DecodedPicture decodeWithQt(const QByteArray& bytes, QSize boxPixels, DisplayMode mode);

// Pins the reader to the format the file's first bytes name, when they do beyond doubt:
// Qt then skips its probing, which loads every image plugin and its libraries.
void pinFormat(QImageReader& reader, const QByteArray& head);

} // namespace pelomir
