#pragma once

#include <QByteArray>
#include <QSize>

namespace pelomir::test {

// Valid pictures, small as files, that cost much time or memory to decode.

// A progressive grey JPEG of the given number of scans (at most 640), each sending one bit
// of one coefficient.
QByteArray makeProgressiveJpeg(QSize size, int scans);
// The header of a progressive 4:2:0 JPEG declaring `size`, up to its first scan.
QByteArray makeProgressiveJpegHeader(QSize size);

// An 8-bit RGB TIFF of one colour, deflated: its planes apart in one strip each when
// tileSide is 0, otherwise in square tiles of that side; orientation as the tag gives it.
QByteArray makeDeflateTiff(QSize size, int tileSide, int orientation = 1);

// A deflated 4:2:0 YCbCr TIFF of mid grey in one strip, which libtiff's RGBA interface reads.
QByteArray makeYCbCrTiff(QSize size);
// The head of an uncompressed 8-bit RGB TIFF in one strip, which starts where the head ends:
// the file's zero-filled rest makes it black.
QByteArray makeUncompressedTiffHead(QSize size);
// The head of a bottom-up BMP (a grey palette below 16 bits), its pixels right after it.
QByteArray makeBmpHead(QSize size, int bitCount, int compression = 0);

} // namespace pelomir::test
