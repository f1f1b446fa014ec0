/*
 * Makes pictures in memory for tests, reads fixtures and measures how far two pictures differ.
 * Ordinary pictures go through Qt's writer or libpng, while large, truncated or interlaced ones
 * are assembled byte by byte. The hand-made PNGs all pass through pngFile, which wraps already
 * deflated rows in checksummed chunks; the GIF gets its pixel data from gifLiterals. Nothing is
 * shared between calls, so each result depends on its arguments and, for fixtures, on the file
 * read.
 */
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <png.h>
#include <vector>

namespace pelomir::test {

// A failed write only prints a warning; the caller gets whatever bytes had reached the buffer by
// then, possibly none.
QByteArray encoded(const QImage& image, const char* format, int quality, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        qWarning("cannot encode a test picture as %s: %s", format,
                 qPrintable(writer.errorString()));
    }
    return bytes;
}

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage premultipliedNoise(QSize size, quint32 seed,
                          const std::function<int(QRandomGenerator&)>& alphaOf) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Premultiplied colour may not exceed its alpha, and bounded(a + 1) draws from 0 to a:
            // alpha 10 allows 0 to 10. alphaOf has to stay within 0 to 255.
            const int a = alphaOf(random);
            row[x] = qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)),
                           int(random.bounded(a + 1)), a);
        }
    }
    return image;
}

namespace {

QImage halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so it no longer holds the image when that is
    // returned. An odd width gives blue the extra column: 5 splits into 2 red and 3 blue.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char ch : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the
        // checksum.
        crc ^= uchar(ch);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - 1u is all ones and 0u - 0u is zero, so the polynomial is mixed in only when the
            // bit shifted out is 1.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

// The length counts the body alone, while the checksum covers type and body. An empty body is
// valid and gives 12 bytes. type needs at least four characters.
QByteArray pngChunk(const char* type, const QByteArray& body) {
    QByteArray out(4, '\0');
    qToBigEndian(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + typed + crc;
}

QByteArray withPngChunks(const QByteArray& png, const QByteArray& chunks) {
    // The header chunk is 4 length, 4 type, 13 body and 4 checksum bytes, 25 in all. The input
    // must therefore hold at least 33 bytes and start with that chunk.
    constexpr qsizetype kAfterHeader = 8 + 25; // signature, IHDR
    return png.first(kAfterHeader) + chunks + png.sliced(kAfterHeader);
}

namespace {

// A PNG, 8-bit RGB unless told; zlibData is the deflated rows (qCompress output without its
// length prefix).
QByteArray pngFile(QSize size, const QByteArray& zlibData, int depth = 8, int colourType = 2) {
    // Bytes 10 to 12 stay zero: deflate, the standard filter set, no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(size.width()), ihdr.data());
    qToBigEndian(quint32(size.height()), ihdr.data() + 4);
    ihdr[8] = char(depth);
    ihdr[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", zlibData) + pngChunk("IEND", {});
}

void putLe16(QByteArray& out, int v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// libpng calls this for each piece of output; the io pointer is the QByteArray handed to
// png_set_write_fn.
void appendPng(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

} // namespace

// LZW data that sends each index as a 9-bit literal, with a clear code often enough that
// the codes never grow.
QByteArray gifLiterals(const std::vector<uchar>& indices) {
    constexpr quint32 kClear = 256;
    constexpr quint32 kEnd = 257;
    QByteArray bytes;
    quint32 acc = 0;
    int count = 0;
    // Codes are packed lowest bit first. At most 7 bits wait from the last call, so 9 more make 16
    // at most, and the loop leaves 0 to 7 behind.
    const auto put = [&](quint32 code) {
        acc |= code << count;
        for (count += 9; count >= 8; count -= 8, acc >>= 8) {
            bytes.append(char(acc & 0xff));
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        // A decoder adds one table entry per code after the first, starting at 258. After 250
        // literals the last entry is 506, still below 512, where codes would widen to 10 bits.
        if (i % 250 == 0) {
            put(kClear);
        }
        put(indices[i]);
    }
    put(kEnd);
    if (count > 0) {
        bytes.append(char(acc & 0xff));
    }
    QByteArray blocks(1, char(8)); // minimum code size
    // A sub-block's length is a single byte, hence 255 at most: 600 bytes go out as 255, 255 and
    // 90. The zero-length block after them ends the data.
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray part = bytes.mid(at, 255);
        blocks.append(char(part.size())).append(part);
    }
    return blocks.append('\0');
}

// Alpha is ignored, and b must be at least as large as a. If every channel is off by 1, the mean
// square error is 1 and the result about 48.1 dB.
double psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d[] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Equal pictures would divide by zero, so they get a fixed high value.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

QString fixturePath(const QString& name) {
    return QDir(QStringLiteral(PELOMIR_FIXTURES_DIR)).filePath(name);
}

QByteArray fixtureBytes(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read fixture %s", qPrintable(file.fileName()));
        return {};
    }
    return file.readAll();
}

QByteArray makeLargeJpeg(QSize size) {
    return encoded(halves(size), "jpeg", 90);
}

// Written by hand: each row after the first says "same as above", so a 100-megapixel picture
// deflates in well under a second, where Qt's PNG writer takes several.
QByteArray makeLargePng(QSize size) {
    // One filter byte, then three bytes a pixel. The cast makes the buffer size below a qsizetype
    // product, which an int could not hold for very large pictures.
    const qsizetype rowBytes = 1 + 3 * qsizetype(size.width());
    QByteArray rows(rowBytes * size.height(), '\0');
    // Only the first row gets real pixels; its filter byte stays 0, meaning unfiltered.
    char* first = rows.data() + 1;
    for (int x = 0; x < size.width(); ++x) {
        const bool left = x < size.width() / 2;
        first[3 * x] = left ? char(255) : '\0';
        first[3 * x + 2] = left ? '\0' : char(255);
    }
    for (int y = 1; y < size.height(); ++y) {
        rows[y * rowBytes] = 2; // filter "up"
    }
    return pngFile(size, qCompress(rows, 1).mid(4));
}

QByteArray makeLargeOneBitPng(QSize size) {
    // Pixels are packed eight to a byte and rounded up: 20 pixels take 3 bytes, plus the filter
    // byte.
    const qsizetype rowBytes = 1 + (qsizetype(size.width()) + 7) / 8;
    QByteArray rows(rowBytes * size.height(), '\0');
    // White starts on a whole byte, so the split can fall left of the middle: width 20 gives 8
    // black and 12 white pixels, width 32 gives 16 each.
    std::fill(rows.begin() + 1 + size.width() / 16, rows.begin() + rowBytes, char(0xff));
    for (int y = 1; y < size.height(); ++y) {
        rows[y * rowBytes] = 2; // filter "up"
    }
    // Depth 1 with colour type 0 is greyscale, where a 0 bit is black and a 1 bit white.
    return pngFile(size, qCompress(rows, 9).mid(4), 1, 0);
}

QByteArray makeRgbPng(const QImage& image, bool interlaced) {
    // libpng is given rows of three bytes a pixel, so other formats are converted first; alpha is
    // dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On an error libpng jumps back here with a nonzero value, and the caller gets an empty array.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<png_bytep> rows(size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        rows[size_t(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    }
    // Given all rows at once, libpng runs the seven Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray makeStripes(QSize size, const char* format, bool oneBit) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    if (oneBit) {
        image.convertTo(QImage::Format_Mono, Qt::ThresholdDither);
    }
    return encoded(image, format, 95);
}

// 37 is odd, so y * 37 % 256 differs for each y from 0 to 255 and no two rows share a colour. Row
// 3 is (111, 222, 255).
QRgb rowColour(int y) {
    return qRgb(y * 37 % 256, 255 - y * 11 % 256, y % 2 ? 255 : y * 3 % 256);
}

QByteArray makeInterlacedGif(QSize size) {
    QByteArray out("GIF89a");
    putLe16(out, size.width());
    putLe16(out, size.height());
    out.append(char(0xf7)).append('\0').append('\0'); // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const QRgb c = rowColour(i);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    out.append(',');
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, size.width());
    putLe16(out, size.height());
    out.append('\x40'); // interlaced
    // The rows in the order sent: every 8th from 0, every 8th from 4, every 4th from 2,
    // every 2nd from 1.
    std::vector<uchar> sent;
    // With 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < size.height(); y += steps[pass]) {
            // The row number is also its index in the colour table, which is why rows past 255
            // would wrap.
            sent.insert(sent.end(), size_t(size.width()), uchar(y));
        }
    }
    return out.append(gifLiterals(sent)).append(';');
}

QByteArray makePngHeader(QSize declared) {
    // The zlib stream is valid in itself but inflates to 64 bytes whatever size is declared.
    return pngFile(declared, qCompress(QByteArray(64, '\0')).mid(4));
}

} // namespace pelomir::test
