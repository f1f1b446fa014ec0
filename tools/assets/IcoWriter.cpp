/*
 * Builds the bytes of a Windows icon file in memory. Images are checked and encoded first, because
 * the directory at the front must state the size and position of each one. Directory and image
 * data are then written in the same order, with numbers stored low byte first. One unsuitable
 * image makes the whole result empty.
 */
#include "tools/assets/IcoWriter.h"

#include <QBuffer>

namespace pelomir::assets {

namespace {

void putU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        out.append(char((v >> (8 * i)) & 0xff));
    }
}

QByteArray pngEntry(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Info header, straight (not premultiplied) BGRA rows bottom-up, then the 1-bit AND mask
// (set = transparent) with rows padded to 32 bits. The header's height counts both halves.
QByteArray bmpEntry(const QImage& image) {
    const int n = image.width();
    // Mask rows take one bit per pixel, rounded up to 4 bytes: n = 16 gives 4 bytes, n = 48 gives
    // 8 although 6 would hold the bits.
    const int maskStride = ((n + 31) / 32) * 4;
    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(n));
    putU32(out, quint32(n * 2));
    putU16(out, 1);
    putU16(out, 32);
    putU32(out, 0); // BI_RGB
    // Pixels plus mask, without the header: 1024 + 64 = 1088 bytes for n = 16.
    putU32(out, quint32(n * n * 4 + maskStride * n));
    for (int i = 0; i < 4; ++i) {
        putU32(out, 0); // resolution and palette fields, unused
    }
    for (int y = n - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            putU32(out, line[x]); // 0xAARRGGBB little-endian is B, G, R, A
        }
    }
    for (int y = n - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < n; ++x) {
            if (qAlpha(line[x]) == 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Partly
                // transparent pixels stay unset and rely on their alpha.
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

} // namespace

QByteArray encodeIco(const QList<QImage>& images) {
    QList<QByteArray> entries;
    for (const QImage& source : images) {
        const int n = source.width();
        // A null image has width 0 and is refused here too.
        if (n < 1 || n > 256 || source.height() != n) {
            return {};
        }
        // Both the alpha test and the row layout in bmpEntry read 32-bit pixels with straight
        // alpha, so other formats must be converted first.
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        entries.append(n > 128 ? pngEntry(image) : bmpEntry(image));
    }
    QByteArray out;
    putU16(out, 0);
    putU16(out, 1); // icon, not cursor
    putU16(out, quint16(entries.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry: with two images
    // the first is at 38 and the second at 38 plus the first one's size.
    quint32 offset = quint32(6 + 16 * entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const int n = images.at(i).width();
        out.append(char(n == 256 ? 0 : n)); // 0 means 256
        out.append(char(n == 256 ? 0 : n));
        out.append('\0'); // no palette
        out.append('\0');
        putU16(out, 1);  // planes
        putU16(out, 32); // bits per pixel
        putU32(out, quint32(entries.at(i).size()));
        putU32(out, offset);
        offset += quint32(entries.at(i).size());
    }
    for (const QByteArray& entry : entries) {
        out.append(entry);
    }
    return out;
}

} // namespace pelomir::assets
