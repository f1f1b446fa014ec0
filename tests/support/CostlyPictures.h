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
// tileSide is 0, otherwise in square tiles of that side.
QByteArray makeDeflateTiff(QSize size, int tileSide);

} // namespace pelomir::test
