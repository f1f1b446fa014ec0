/*
 * Turns an image into an uncompressed 24-bit BMP in memory: a 54-byte header, then the pixel rows.
 * Converting to RGB888 first leaves the copy loop a single source layout. A null image gives an
 * empty array.
 */
#include "platform/imaging/BmpEncoder.h"

#include <cstring>

namespace pelomir {

namespace {

void putU16(char* at, quint16 v) {
    at[0] = char(v & 0xff);
    at[1] = char(v >> 8);
}

void putU32(char* at, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = char((v >> (8 * i)) & 0xff);
    }
}

} // namespace

QByteArray encodeBmp24(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const quint32 w = quint32(rgb.width());
    const quint32 h = quint32(rgb.height());
    // Each row is padded to a multiple of 4 bytes: w = 5 gives 15 + 3 = 18, masked down to 16.
    const quint32 stride = (w * 3 + 3) & ~3u;
    const quint32 pixelBytes = stride * h;
    constexpr quint32 kHeaderBytes = 54;

    // The zero fill also supplies the row padding and the header fields not set below.
    QByteArray out(int(kHeaderBytes + pixelBytes), '\0');
    char* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    putU32(p + 2, kHeaderBytes + pixelBytes);
    putU32(p + 10, kHeaderBytes);
    putU32(p + 14, 40);
    putU32(p + 18, w);
    putU32(p + 22, h); // positive: rows run bottom-up
    putU16(p + 26, 1);
    putU16(p + 28, 24);
    putU32(p + 30, 0); // BI_RGB
    putU32(p + 34, pixelBytes);

    char* rows = p + kHeaderBytes;
    for (quint32 y = 0; y < h; ++y) {
        const uchar* src = rgb.constScanLine(int(h - 1 - y));
        char* dst = rows + y * stride;
        for (quint32 x = 0; x < w; ++x) {
            // BMP stores blue first, so red and blue swap places.
            dst[3 * x] = char(src[3 * x + 2]);
            dst[3 * x + 1] = char(src[3 * x + 1]);
            dst[3 * x + 2] = char(src[3 * x]);
        }
    }
    return out;
}

} // namespace pelomir
