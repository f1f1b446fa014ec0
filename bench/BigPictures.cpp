/*
 * Builds large line drawings as complete files in memory, with ink() deciding each pixel. The two
 * BMP makers prepare their pixel bytes and let bmpFile() put the headers and palette in front. The
 * GIF maker lists colour indices in interlaced order, which lzw() turns into codes and LzwWriter
 * packs into bytes. The TIFF maker leaves the coding to libtiff and reads its temporary file back.
 */
#include "bench/BigPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <tiffio.h>
#include <vector>

namespace pelomir::bench {

namespace {

// Writes the low byte first whatever the machine's own order: 0x1234 becomes 34 12.
void le16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void le32(QByteArray& out, quint32 v) {
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}

// Black where a line of the drawing passes: every 64th column and every 48th row.
bool ink(int x, int y) {
    return x % 64 == 0 || y % 48 == 0;
}

QByteArray bmpFile(int width, int height, int bits, int compression, const QByteArray& palette,
                   const QByteArray& pixels) {
    QByteArray file("BM");
    // The pixels follow the 14-byte file header, the 40-byte info header and the palette. With two
    // colours of 4 bytes each they start at 14 + 40 + 8 = 62.
    const int offset = 14 + 40 + int(palette.size());
    le32(file, quint32(offset + pixels.size()));
    le32(file, 0);
    le32(file, quint32(offset));
    le32(file, 40);
    le32(file, quint32(width));
    // A negative height keeps its bits in the cast, and BMP readers take the field as signed: it
    // means the top row comes first.
    le32(file, quint32(height));
    le16(file, 1);
    le16(file, quint32(bits));
    le32(file, quint32(compression));
    le32(file, quint32(pixels.size()));
    le32(file, 2835);
    le32(file, 2835);
    le32(file, quint32(palette.size() / 4));
    le32(file, 0);
    return file + palette + pixels;
}

// Black and white, as BMP palette entries.
QByteArray inkPalette() {
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    return QByteArray("\0\0\0\0\xff\xff\xff\0", 8);
}

// Codes of up to 12 bits, least significant first, in sub-blocks of 255 bytes.
class LzwWriter {
public:
    void put(int code, int bits) {
        // Fewer than 8 bits wait here between calls. After 4 and then 1, at 3 bits each, the
        // accumulator holds 4 + (1 << 3) = 12 with 6 bits waiting, and no byte has been written
        // yet.
        m_acc |= quint64(code) << m_count;
        for (m_count += bits; m_count >= 8; m_count -= 8, m_acc >>= 8) {
            m_data.append(char(m_acc & 0xff));
        }
    }
    QByteArray blocks() {
        if (m_count > 0) {
            m_data.append(char(m_acc & 0xff));
        }
        QByteArray out;
        // A length byte leads each sub-block: 600 bytes are split into 255, 255 and 90. The zero
        // length after the loop ends the data.
        for (qsizetype at = 0; at < m_data.size(); at += 255) {
            const QByteArray part = m_data.mid(at, 255);
            out.append(char(part.size())).append(part);
        }
        return out.append('\0');
    }

private:
    QByteArray m_data;
    quint64 m_acc = 0;
    int m_count = 0;
};

// Two colours: minimum code size 2, so clear is 4 and the end 5.
QByteArray lzw(const std::vector<uchar>& indices) {
    constexpr int kClear = 4;
    LzwWriter out;
    // The entry at prefix * 2 + c is the code for the prefix's string followed by c, or -1 while
    // that string is new. The indices 1, 1, 1 give clear, 1, 6 and end: the first pair is stored
    // as code 6, which the second pair then finds.
    std::vector<qint16> next(4096 * 2, -1); // the code of a string and one more index
    int free = kClear + 2;
    int bits = 3;
    out.put(kClear, bits);
    int prefix = indices.empty() ? -1 : indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        if (const int known = next[size_t(prefix * 2 + c)]; known >= 0) {
            prefix = known;
            continue;
        }
        out.put(prefix, bits);
        // All 12-bit codes are used up. The clear code still goes out at the old width, and only
        // then do the table and the width start afresh.
        if (free == 4096) {
            out.put(kClear, bits);
            std::fill(next.begin(), next.end(), -1);
            free = kClear + 2;
            bits = 3;
        } else {
            next[size_t(prefix * 2 + c)] = qint16(free);
            // The width grows once the code just stored no longer fits: storing 8 at 3 bits moves
            // on to 4 bits.
            if (free++ == (1 << bits) && bits < 12) {
                ++bits;
            }
        }
        prefix = c;
    }
    out.put(prefix, bits);
    if (free == (1 << bits) && bits < 12) {
        ++bits; // the reader adds an entry for this last code too
    }
    out.put(kClear + 1, bits);
    return QByteArray(1, char(2)) + out.blocks();
}

} // namespace

QByteArray oneBitBmp(int side) {
    // BMP rows are padded to whole groups of 4 bytes: 33 pixels take (33 + 31) / 32 * 4 = 8 bytes.
    const int stride = (side + 31) / 32 * 4;
    QByteArray pixels(qsizetype(stride) * side, '\0');
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (!ink(x, y)) {
                // The leftmost pixel is the highest bit. A set bit picks palette entry 1, white,
                // so lines stay 0.
                pixels[qsizetype(y) * stride + x / 8] |= char(0x80 >> (x % 8));
            }
        }
    }
    return bmpFile(side, -side, 1, 0, inkPalette(), pixels);
}

QByteArray rle8Bmp(int side) {
    QByteArray pixels;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            // A white run begins just after a column line, so 63 pixels end exactly before the
            // next one: from x = 1 the run covers 1 to 63, and 64 is ink.
            const int run = ink(x, y) ? 1 : std::min(63, side - x);
            pixels.append(char(run)).append(char(ink(x, y) ? 0 : 1));
            x += run;
        }
        // The pair 0, 0 ends a row; the pair 0, 1 below ends the picture.
        pixels.append('\0').append('\0');
    }
    return bmpFile(side, side, 8, 1, inkPalette(), pixels.append('\0').append('\1'));
}

QByteArray interlacedGif(int side) {
    std::vector<uchar> indices;
    indices.reserve(size_t(side) * size_t(side));
    // The passes take rows 0, 8, 16, then 4, 12, then 2, 6, 10, then the odd rows, so each row
    // comes exactly once.
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < side; y += steps[pass]) {
            for (int x = 0; x < side; ++x) {
                indices.push_back(ink(x, y) ? 0 : 1);
            }
        }
    }
    QByteArray gif("GIF89a");
    le16(gif, quint32(side));
    le16(gif, quint32(side));
    gif.append("\x80\0\0", 3).append("\0\0\0\xff\xff\xff", 6); // black, white
    gif.append(',');
    le32(gif, 0);
    le16(gif, quint32(side));
    le16(gif, quint32(side));
    gif.append('\x40'); // interlaced
    return gif + lzw(indices) + ";";
}

QByteArray faxTiff(int side) {
    // The directory and its file are removed on return, after the bytes have been read.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("fax.tiff")));
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    if (!tiff) {
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    // Here a 0 bit is white, so rows start as zeros and ink sets bits, the reverse of oneBitBmp().
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<uchar> row(size_t(side + 7) / 8);
    for (int y = 0; y < side; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < side; ++x) {
            if (ink(x, y)) {
                row[size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            }
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    // Closing writes out what libtiff still holds, so it must come before the file is read.
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pelomir::bench
