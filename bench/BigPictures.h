#pragma once

#include <QByteArray>

namespace pelomir::bench {

// Large pictures in the formats read row by row by the program's own readers, each side x
// side pixels of thin lines on white, as scanned drawings are.
QByteArray oneBitBmp(int side);     // 1 bit a pixel, stored top-down
QByteArray rle8Bmp(int side);       // run-length coded, 8 bits a pixel
QByteArray interlacedGif(int side); // LZW coded, interlaced
QByteArray faxTiff(int side);       // 1 bit a pixel, CCITT group 4, one strip

} // namespace pelomir::bench
