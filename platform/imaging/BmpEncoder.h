#pragma once

#include <QByteArray>
#include <QImage>

namespace pelomir {

// A 24-bit uncompressed BMP file: 14-byte file header, 40-byte info header,
// rows bottom-up as blue, green, red, each padded to a multiple of 4 bytes.
// A null image gives empty Bytes.
QByteArray encodeBmp24(const QImage& image);

} // namespace pelomir
