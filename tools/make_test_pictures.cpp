// Writes the small pictures in tests/fixtures/ that the decoder tests read.
//
//   make_test_pictures <output dir>
//
// From the repository root: `build/dev/tools/make_test_pictures tests/fixtures`, or build the
// `regenerate_test_pictures` target. The output is the same on every run.
//
// Most pictures show the same 4 x 3 colour grid (colourAt below); the JPEGs, being lossy, show
// four flat quadrants instead.
#include "raw_test_pictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

QString g_outDir;

QRgb colourAt(int x, int y) {
    static const QRgb grid[3][4] = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)},
        {qRgb(128, 128, 128), qRgb(255, 128, 0), qRgb(128, 0, 128), qRgb(0, 128, 128)},
    };
    return grid[y][x];
}

// The grid; with alpha, (0,0) is fully transparent and (1,0) half transparent.
QImage gridImage(bool withAlpha) {
    QImage image(4, 3, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.setPixel(x, y, colourAt(x, y));
        }
    }
    if (withAlpha) {
        image.setPixel(0, 0, qRgba(255, 0, 0, 0));
        image.setPixel(1, 0, qRgba(0, 255, 0, 128));
    }
    return image;
}

void save(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(g_outDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_test_pictures: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(name), qlonglong(bytes.size()));
}

QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "make_test_pictures: %s: %s\n", format,
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

// ---- GIF: a global 256-entry palette and LZW codes that never grow past 9 bits ----

class GifBits {
public:
    void put(int code) {
        m_acc |= quint32(code) << m_count;
        m_count += kCodeBits;
        while (m_count >= 8) {
            m_bytes.append(char(m_acc & 0xff));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish() {
        if (m_count > 0) {
            m_bytes.append(char(m_acc & 0xff));
        }
        QByteArray blocks;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray part = m_bytes.mid(at, 255);
            blocks.append(char(part.size())).append(part);
        }
        return blocks.append('\0');
    }
    static constexpr int kCodeBits = 9;

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_count = 0;
};

// Every index is sent as a literal; a clear code before the table could need 10-bit codes.
QByteArray gifPixelData(const std::vector<uchar>& indices) {
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    constexpr int kRun = 250;
    GifBits bits;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % kRun == 0) {
            bits.put(kClear);
        }
        bits.put(indices[i]);
    }
    bits.put(kEnd);
    return QByteArray(1, char(8)) + bits.finish();
}

void putLe16(QByteArray& out, int v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

struct GifFrame {
    std::vector<uchar> indices; // palette index per pixel, row by row
    int transparentIndex = -1;
    QRect rect;              // on the canvas; empty: all of it
    bool interlaced = false; // rows sent in the four passes of every 8th, 8th, 4th, 2nd row
};

// The rows of a frame in the order they are sent.
std::vector<uchar> gifRowsSent(const GifFrame& frame, int width, int height) {
    if (!frame.interlaced) {
        return frame.indices;
    }
    std::vector<uchar> sent;
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            const auto row = frame.indices.begin() + qsizetype(y) * width;
            sent.insert(sent.end(), row, row + width);
        }
    }
    return sent;
}

QByteArray gifFile(QSize size, const std::vector<QRgb>& palette,
                   const std::vector<GifFrame>& frames) {
    QByteArray out("GIF89a");
    putLe16(out, size.width());
    putLe16(out, size.height());
    out.append(char(0xf7)).append('\0').append('\0'); // global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    if (frames.size() > 1) {
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        out.append('\0').append('\0').append('\0'); // loop forever
    }
    for (const GifFrame& frame : frames) {
        const bool transparent = frame.transparentIndex >= 0;
        out.append("\x21\xf9\x04", 3).append(char(transparent ? 0x09 : 0x08));
        putLe16(out, 20); // 0.2 s per frame
        out.append(char(transparent ? frame.transparentIndex : 0)).append('\0');
        const QRect rect = frame.rect.isEmpty() ? QRect(QPoint(0, 0), size) : frame.rect;
        out.append(',');
        putLe16(out, rect.x());
        putLe16(out, rect.y());
        putLe16(out, rect.width());
        putLe16(out, rect.height());
        out.append(frame.interlaced ? '\x40' : '\0');
        out.append(gifPixelData(gifRowsSent(frame, rect.width(), rect.height())));
    }
    return out.append(';');
}

void writeGifs() {
    std::vector<QRgb> palette;
    GifFrame grid;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            grid.indices.push_back(uchar(palette.size()));
            palette.push_back(colourAt(x, y));
        }
    }
    save("grid.gif", gifFile(QSize(4, 3), palette, {grid}));

    // Frame 1 red with a transparent top-left pixel, frame 2 blue.
    GifFrame red{std::vector<uchar>(12, 1), 0, {}, false};
    red.indices[0] = 0;
    const GifFrame blue{std::vector<uchar>(12, 2), -1, {}, false};
    save("animated.gif",
         gifFile(QSize(4, 3), {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)}, {red, blue}));

    // The grid's middle 2 x 2 cells alone, on the grid's canvas.
    const GifFrame middle{{5, 6, 9, 10}, -1, QRect(1, 1, 2, 2), false};
    save("small_frame.gif", gifFile(QSize(4, 3), palette, {middle}));

    // Ten rows of two pixels, row y in colour y of the palette.
    GifFrame rows;
    for (uchar y = 0; y < 10; ++y) {
        rows.indices.insert(rows.indices.end(), {y, y});
    }
    rows.interlaced = true;
    std::vector<QRgb> ramp;
    for (int y = 0; y < 10; ++y) {
        ramp.push_back(qRgb(y * 25, 255 - y * 25, y % 2 ? 255 : 0));
    }
    save("interlaced.gif", gifFile(QSize(2, 10), ramp, {rows}));
}

// ---- JPEG through libjpeg: CMYK, and an EXIF orientation ----

// 64 x 32 in four 32 x 16 quadrants: red, blue / green, yellow.
QRgb quadrantColour(int x, int y) {
    static const QRgb quadrants[2][2] = {{qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                         {qRgb(0, 255, 0), qRgb(255, 255, 0)}};
    return quadrants[y / 16][x / 32];
}

// An EXIF block holding only the orientation tag.
QByteArray exifOrientation(quint16 orientation) {
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0", 14);
    putLe16(exif, 1);                           // one IFD entry
    exif.append("\x12\x01\x03\0\x01\0\0\0", 8); // 0x0112, SHORT, count 1
    putLe16(exif, orientation);
    exif.append("\0\0\0\0\0\0", 6); // value padding, no next IFD
    return exif;
}

// One row of the quadrants; cmyk is Adobe-style inverted CMYK (255 = no ink), as photo
// editors write it.
void quadrantRow(int y, bool cmyk, JSAMPLE* out) {
    for (int x = 0; x < 64; ++x) {
        const QRgb c = quadrantColour(x, y);
        if (!cmyk) {
            *out++ = JSAMPLE(qRed(c));
            *out++ = JSAMPLE(qGreen(c));
            *out++ = JSAMPLE(qBlue(c));
            continue;
        }
        const int white = qMax(qRed(c), qMax(qGreen(c), qBlue(c))); // 255 - black ink
        *out++ = JSAMPLE(white ? qRed(c) * 255 / white : 0);
        *out++ = JSAMPLE(white ? qGreen(c) * 255 / white : 0);
        *out++ = JSAMPLE(white ? qBlue(c) * 255 / white : 0);
        *out++ = JSAMPLE(white);
    }
}

QByteArray libjpegQuadrants(bool cmyk, const QByteArray& app1) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = 64;
    cinfo.image_height = 32;
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1; // no chroma subsampling: crisp quadrants
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (!app1.isEmpty()) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.constData()),
                          unsigned(app1.size()));
    }
    std::vector<JSAMPLE> row(size_t(64 * cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        quadrantRow(int(cinfo.next_scanline), cmyk, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::free(data);
    return bytes;
}

// Noise does not compress, so cutting the file in half cuts into the pixel data.
QImage noiseImage() {
    QImage image(64, 64, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(int(seed >> 24), int((seed >> 16) & 0xff), (x * 4) & 0xff));
        }
    }
    return image;
}

// A restart marker planted in the middle of the scan: libjpeg warns of corrupt data and
// fills the rest with grey.
QByteArray corruptScan(QByteArray jpeg) {
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    const qsizetype scan = sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
    const qsizetype middle = scan + (jpeg.size() - scan) / 2;
    jpeg[middle] = char(0xff);
    jpeg[middle + 1] = char(0xd5);
    return jpeg;
}

// The quadrants as a progressive JPEG with stray bytes before its end marker, as some
// cameras write them: every pixel is there.
QByteArray progressiveWithStrayEnd() {
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.setPixel(x, y, quadrantColour(x, y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes.insert(bytes.size() - 2, QByteArray(40, '\0'));
}

void writeJpegs() {
    save("quadrants.jpg", libjpegQuadrants(false, {}));
    save("cmyk.jpg", libjpegQuadrants(true, {}));
    save("rotated.jpg", libjpegQuadrants(false, exifOrientation(6))); // shown turned right
    const QByteArray noise = encode(noiseImage(), "jpeg", 90);
    save("truncated_scan.jpg", noise.left(noise.size() / 2));
    save("truncated_header.jpg", noise.left(120));
    save("corrupt_scan.jpg", corruptScan(noise));
    save("progressive_stray_end.jpg", progressiveWithStrayEnd());
}

// ---- PNG ----

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char ch : bytes) {
        crc ^= uchar(ch);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& body) {
    QByteArray typed = QByteArray(type, 4) + body;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(body.size()), out.data());
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + crc;
}

// A valid header declaring 100000 x 100000 pixels, followed by one tiny row of data.
QByteArray pictureBomb() {
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(100000), ihdr.data());
    qToBigEndian(quint32(100000), ihdr.data() + 4);
    ihdr[8] = 8; // bits per channel
    ihdr[9] = 2; // RGB
    // qCompress puts a length before the zlib stream; PNG wants the stream alone.
    const QByteArray idat = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

// A PNG from its rows as stored (each with its filter byte), with extra chunks before the data.
QByteArray rawPng(QSize size, int depth, int colourType, const QByteArray& rows,
                  const QByteArray& extra = {}) {
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(size.width()), ihdr.data());
    qToBigEndian(quint32(size.height()), ihdr.data() + 4);
    ihdr[8] = char(depth);
    ihdr[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + extra +
           pngChunk("IDAT", qCompress(rows, 9).mid(4)) + pngChunk("IEND", {});
}

void putBe16(QByteArray& out, int v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

// The grid at 16 bits per channel (each value doubled into both bytes), yellow marked as the
// transparent colour; (2,1) differs from it in the low bytes only, so it stays opaque.
QByteArray deepTransparentColour() {
    QByteArray rows;
    for (int y = 0; y < 3; ++y) {
        rows.append('\0');
        for (int x = 0; x < 4; ++x) {
            const QRgb c = colourAt(x, y);
            const bool nearYellow = x == 2 && y == 1;
            putBe16(rows, nearYellow ? 0xffff : qRed(c) * 257);
            putBe16(rows, nearYellow ? 0xff00 : qGreen(c) * 257);
            putBe16(rows, nearYellow ? 0x0000 : qBlue(c) * 257);
        }
    }
    QByteArray yellow;
    putBe16(yellow, 0xffff);
    putBe16(yellow, 0xffff);
    putBe16(yellow, 0);
    return rawPng(QSize(4, 3), 16, 2, rows, pngChunk("tRNS", yellow));
}

// One-bit black lines one pixel wide, every `step` pixels across and down, on white.
QByteArray oneBitLines(QSize size, int step) {
    const int rowBytes = (size.width() + 7) / 8;
    QByteArray rows;
    for (int y = 0; y < size.height(); ++y) {
        rows.append('\0');
        QByteArray row(rowBytes, y % step == 0 ? '\0' : char(0xff));
        for (int x = 0; y % step != 0 && x < size.width(); x += step) {
            row[x / 8] = char(uchar(row[x / 8]) & ~(0x80 >> (x % 8)));
        }
        rows += row;
    }
    return rawPng(size, 1, 0, rows);
}

QImage deepImage() {
    QImage image(4, 3, QImage::Format_RGBA64);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.setPixelColor(x, y, QColor(colourAt(x, y)));
        }
    }
    image.setPixelColor(0, 0, QColor::fromRgba64(0xffff, 0, 0, 0));
    return image;
}

void writePngs() {
    save("grid.png", encode(gridImage(false), "png"));
    save("alpha.png", encode(gridImage(true), "png"));
    save("deep16.png", encode(deepImage(), "png"));
    save("palette.png", encode(gridImage(false).convertToFormat(QImage::Format_Indexed8), "png"));
    // Grey 128 in linear light carries an ICC profile; on an sRGB screen it is about 188.
    QImage linear(2, 2, QImage::Format_RGB32);
    linear.fill(qRgb(128, 128, 128));
    linear.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.0f));
    save("linear_grey.png", encode(linear, "png"));
    const QByteArray noise = encode(noiseImage(), "png");
    save("truncated.png", noise.left(noise.size() / 2));
    save("bomb.png", pictureBomb());
    save("deep16_transparent_colour.png", deepTransparentColour());
    save("lines_1bit.png", oneBitLines(QSize(64, 64), 8));
}

// ---- ICO: Qt writes one image per file, so the directories are merged here ----

// Qt leaves the padding at the end of each mask row unset; zeroed so that reruns match.
void clearMaskPadding(QByteArray& body, int width, int height) {
    const int stride = (width + 31) / 32 * 4;
    const int used = (width + 7) / 8;
    const int maskAt = 40 + width * height * 4; // after the header and the 32-bit pixels
    for (int y = 0; y < height && maskAt + (y + 1) * stride <= body.size(); ++y) {
        for (int x = used; x < stride; ++x) {
            body[maskAt + y * stride + x] = '\0';
        }
    }
}

QByteArray icoFile(const std::vector<QImage>& images) {
    const int count = int(images.size());
    QByteArray dir("\0\0\x01\0", 4);
    putLe16(dir, count);
    QByteArray data;
    for (const QImage& image : images) {
        const QByteArray single = encode(image, "ico");
        QByteArray entry = single.mid(6, 16);
        QByteArray body = single.mid(qFromLittleEndian<quint32>(entry.constData() + 12));
        clearMaskPadding(body, image.width(), image.height());
        qToLittleEndian(quint32(6 + 16 * count + data.size()), entry.data() + 12);
        dir += entry;
        data += body;
    }
    return dir + data;
}

QImage iconImage(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

void writeOthers() {
    save("grid.bmp", encode(gridImage(false), "bmp"));
    save("grid.tiff", encode(gridImage(false), "tiff"));
    save("alpha.webp", encode(gridImage(true), "webp", 100)); // 100: lossless
    save("icon.ico", icoFile({iconImage(32, qRgb(0, 255, 0)), iconImage(48, qRgb(0, 0, 255)),
                              iconImage(16, qRgb(255, 0, 0))}));
    save("notes.txt", QByteArray("这不是图片，只是一段文字。\nNot a picture, just some text.\n"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_pictures <output dir>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(g_outDir)) {
        std::fprintf(stderr, "make_test_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    writeGifs();
    writeJpegs();
    writePngs();
    writeOthers();
    writeRawBmps(save, colourAt);
    writeRawTiffs(save, colourAt);
    return 0;
}
