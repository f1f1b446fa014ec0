#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pelomir {

// Codes palette indices as a GIF image's data: the minimum code size, the LZW codes in
// sub-blocks of at most 255 bytes, and the terminator. Every index must be below
// 1 << minCodeSize; minCodeSize is 2 to 8.
QByteArray gifLzwData(const uchar* indices, qsizetype count, int minCodeSize);

} // namespace pelomir
