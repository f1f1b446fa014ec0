/*
 * Encodes small pictures straight into BMP and TIFF bytes and hands each one to the caller's save
 * function under a fixed name. A BMP is put together in memory: the pixel data is encoded first,
 * then bmpFile wraps it in headers, masks and palette taken from a Bmp. A TIFF goes through
 * libtiff: tiffFile sets the tags from a Tiff, asks its pixel function for samples, writes a
 * temporary file and reads it back. Several descriptions are changed and saved again, so the order
 * of the statements decides what each file holds.
 */
#include "raw_test_pictures.h"

#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <tiffio.h>
#include <vector>

namespace {

// Takes the low 16 bits only, low byte first: 0x12345 goes out as 45 23.
void le16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
// The low half goes first. A negative number cast to quint32 keeps its two's complement form, so a
// height of -3 is stored as fd ff ff ff.
void le32(QByteArray& out, quint32 v) {
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}

// ---- BMP ----

struct Bmp {
    int headerSize = 40;
    int width = 4;
    int height = 3; // negative: top-down
    int bits = 24;
    int compression = 0;
    std::vector<quint32> masks; // in the header from 52 bytes on, else after it
    std::vector<QRgb> palette;
    QByteArray pixels;
};

// Width, height, bits and compression are written as given, so they have to agree with the way the
// caller encoded the pixels. The sizes and offsets are worked out here from the parts.
QByteArray bmpFile(const Bmp& bmp) {
    QByteArray header;
    le32(header, quint32(bmp.headerSize));
    // The 12-byte header has 16-bit dimensions and no fields for compression or palette length.
    if (bmp.headerSize == 12) {
        le16(header, quint32(bmp.width));
        le16(header, quint32(bmp.height));
        le16(header, 1);
        le16(header, quint32(bmp.bits));
    } else {
        le32(header, quint32(bmp.width));
        le32(header, quint32(bmp.height));
        le16(header, 1);
        le16(header, quint32(bmp.bits));
        le32(header, quint32(bmp.compression));
        le32(header, quint32(bmp.pixels.size()));
        le32(header, 2835); // 72 dpi
        le32(header, 2835);
        le32(header, quint32(bmp.palette.size()));
        le32(header, 0);
    }
    QByteArray masks;
    for (const quint32 mask : bmp.masks) {
        le32(bmp.headerSize > 40 ? header : masks, mask);
    }
    // Fills the rest of a long header with zeros: at 108 bytes, 40 bytes of fields and 16 of masks
    // leave 52. A 12- or 40-byte header is already full.
    header.append(QByteArray(bmp.headerSize - header.size(), '\0'));
    QByteArray palette;
    for (const QRgb c : bmp.palette) {
        palette.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        // Palette entries are blue, green, red; after the 12-byte header they take three bytes,
        // after the others a fourth, zero byte.
        if (bmp.headerSize != 12) {
            palette.append('\0');
        }
    }
    // Where the pixels start, counted from the start of the file, 14 being the file header. Twelve
    // colours after a 12-byte header give 14 + 12 + 36 = 62; four masks after a 40-byte one give
    // 14 + 40 + 16 = 70.
    const int offset = 14 + int(header.size() + masks.size() + palette.size());
    QByteArray file("BM");
    le32(file, quint32(offset + bmp.pixels.size()));
    le32(file, 0);
    le32(file, quint32(offset));
    return file + header + masks + palette + bmp.pixels;
}

// Rows bottom-up unless top-down, each padded to 32 bits; pixel(x, y) gives the bytes.
template <typename Pixel> QByteArray bmpRows(int width, int height, bool topDown, Pixel pixel) {
    QByteArray out;
    for (int i = 0; i < height; ++i) {
        // i is the row's place in the file and y its place in the picture: bottom-up with three
        // rows, the first row written is y = 2.
        const int y = topDown ? i : height - 1 - i;
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            pixel(row, x, y);
        }
        // The outer modulo leaves a row alone that already fills 32-bit units: 12 bytes give (4 -
        // 0) % 4 = 0, where 4 - 0 alone would add four bytes.
        out += row.append(QByteArray((4 - row.size() % 4) % 4, '\0'));
    }
    return out;
}

// A channel value of 8 bits put into a mask.
quint32 toMask(int value, quint32 mask) {
    // A zero mask has no lowest set bit, so the loop below would never find its end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) {
        ++shift;
    }
    const quint64 max = mask >> shift;
    // Scales 0..255 to 0..max, with 127 added to round to the nearest step: 128 in a five-bit mask
    // gives (3968 + 127) / 255 = 16. The product is 64 bits wide because a wide mask would
    // overflow 32.
    return quint32((quint64(value) * max + 127) / 255) << shift;
}

// The grid through masks; alpha 0 at (0,0) and about 2/3 at (1,0).
QByteArray maskedGrid(GridColour colourAt, int bits, const std::vector<quint32>& m) {
    return bmpRows(4, 3, false, [&](QByteArray& row, int x, int y) {
        const QRgb c = colourAt(x, y);
        // How much of 170 survives depends on the mask: two bits store (510 + 127) / 255 = 2 of 3,
        // while a single bit rounds up to 1 and makes the pixel opaque.
        const int alpha = x == 0 && y == 0 ? 0 : x == 1 && y == 0 ? 170 : 255;
        // The first three masks must be present, even if zero; the fourth is optional.
        const quint32 v = toMask(qRed(c), m[0]) | toMask(qGreen(c), m[1]) | toMask(qBlue(c), m[2]) |
                          (m.size() > 3 ? toMask(alpha, m[3]) : 0);
        bits == 16 ? le16(row, v) : le32(row, v);
    });
}

// Three rows of four: runs, literals, an index past the palette, a jump over two rows'
// worth of pixels and an early end. Shown: . . . G / B . . . / R R G . (. transparent).
QByteArray rle8Stream() {
    // A nonzero count repeats the index after it; a zero starts literals or a command. The bottom
    // row gets 2 + 3 pixels for a width of 4, which pushes blue out, and its three literals need a
    // zero byte to reach an even length. In the middle row the jump starts at x = 1 and lands at x
    // = 3 of the top row, so the pixels it passes are never set.
    return QByteArray::fromHex("0200"         // bottom row: two red
                               "000301c80200" // literals green, 200 (no colour), blue (cut off)
                               "0000"         // end of line
                               "0102"         // middle row: one blue
                               "00020201"     // jump 2 right, 1 up
                               "0101"         // one green
                               "0001");       // end of picture
}

void writeBmpGrids(SavePicture save, GridColour colourAt) {
    Bmp topDown;
    topDown.height = -3;
    // The true here and the negative height belong together; with only one of them the picture
    // would be upside down.
    topDown.pixels = bmpRows(4, 3, true, [&](QByteArray& row, int x, int y) {
        const QRgb c = colourAt(x, y);
        row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    });
    save("topdown.bmp", bmpFile(topDown));

    Bmp core;
    core.headerSize = 12;
    core.bits = 8;
    // Entry i is the grid cell (i % 4, i / 4), so the index of a cell is y * 4 + x.
    for (int i = 0; i < 12; ++i) {
        core.palette.push_back(colourAt(i % 4, i / 4));
    }
    core.pixels =
        bmpRows(4, 3, false, [](QByteArray& row, int x, int y) { row.append(char(y * 4 + x)); });
    save("os2.bmp", bmpFile(core));

    Bmp rle4;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.palette = core.palette;
    // Bottom row as literals 8 9 10 11, middle as runs 4 5 and 6 7, top as runs 0 1 and 2 3.
    rle4.pixels = QByteArray::fromHex("000489ab0000"
                                      "0245"
                                      "0267"
                                      "0000"
                                      "0201"
                                      "0223"
                                      "0001");
    save("rle4.bmp", bmpFile(rle4));
}

void writeBmpMasks(SavePicture save, GridColour colourAt) {
    Bmp b5551;
    b5551.headerSize = 108;
    b5551.bits = 16;
    b5551.compression = 3;
    b5551.masks = {0x7c00, 0x03e0, 0x001f, 0x8000};
    // The masks must be set before this: the same list encodes the pixels here and is written into
    // the file by bmpFile.
    b5551.pixels = maskedGrid(colourAt, 16, b5551.masks);
    save("bitfields_5551.bmp", bmpFile(b5551));

    Bmp b1010102;
    b1010102.bits = 32;
    b1010102.compression = 6; // BI_ALPHABITFIELDS: four masks after a 40-byte header
    b1010102.masks = {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000};
    b1010102.pixels = maskedGrid(colourAt, 32, b1010102.masks);
    save("bitfields_1010102.bmp", bmpFile(b1010102));

    Bmp noBlue;
    noBlue.headerSize = 124;
    noBlue.bits = 32;
    noBlue.compression = 3;
    // toMask gives 0 for the two empty masks, so neither blue nor alpha reaches the pixels: white
    // would be stored as 0xffff0000.
    noBlue.masks = {0xff000000, 0x00ff0000, 0, 0};
    noBlue.pixels = maskedGrid(colourAt, 32, noBlue.masks);
    save("bitfields_no_blue.bmp", bmpFile(noBlue));
}

void writeBmpRle(SavePicture save) {
    Bmp rle8;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    rle8.pixels = rle8Stream();
    save("rle8.bmp", bmpFile(rle8));
    rle8.pixels.chop(4); // the top row's run and the end of picture
    // bmpFile works out the sizes again, so the header agrees with the shortened stream and only
    // the codes at its end are gone.
    save("rle8_cut.bmp", bmpFile(rle8));
}

// ---- TIFF, through libtiff ----

struct Tiff {
    int width = 4;
    int height = 3;
    int photometric = PHOTOMETRIC_RGB;
    int samples = 3;
    int bits = 8;
    int extra = -1; // the type of one extra sample, -1 for none
    bool planar = false;
    int tile = 0; // side of the tiles; 0: strips
    int orientation = ORIENTATION_TOPLEFT;
    int compression = COMPRESSION_NONE; // JPEG: stored as YCbCr from RGB rows
    std::vector<uint16_t> colourMap;    // red, green and blue entries one after the other
    // The samples of a pixel, 8 bits each (or packed below 8 bits by the caller).
    std::vector<uchar> (*pixel)(int x, int y, GridColour colourAt) = nullptr;
};

// The order matters to libtiff: bits and samples per pixel must be known before the colour map and
// the extra samples, and the compression before the JPEG tags, which exist only once that codec is
// chosen.
void setTiffFields(TIFF* tiff, const Tiff& t) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, t.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, t.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, t.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, t.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, t.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 t.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, t.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, t.compression);
    if (t.compression == COMPRESSION_JPEG) {
        // Replaces the photometric value set above. The colour mode lets the caller go on passing
        // RGB rows, which libtiff converts.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (t.extra >= 0) {
        const uint16_t types[] = {uint16_t(t.extra)};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    if (!t.colourMap.empty()) {
        // libtiff takes one pointer per channel and reads 2^bits entries from each, so four bits
        // need 3 x 16 = 48 values.
        const size_t n = t.colourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, t.colourMap.data(), t.colourMap.data() + n,
                     t.colourMap.data() + 2 * n);
    }
    if (t.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, t.tile);
    } else {
        // With the default halved chroma, JPEG works in blocks of 16 rows, and a strip has to hold
        // whole blocks.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, t.compression == COMPRESSION_JPEG ? 16 : 2);
    }
}

// One plane (or all samples) of a rectangle, row by row.
std::vector<uchar> tiffSamples(const Tiff& t, GridColour colourAt, QRect area, int plane) {
    std::vector<uchar> out;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A tile may reach past the picture's edge but is still written in full, so the pixels
            // outside become zeros and the pixel function is not asked for them.
            const bool inside = x < t.width && y < t.height;
            const std::vector<uchar> p =
                inside ? t.pixel(x, y, colourAt) : std::vector<uchar>(size_t(t.samples), 0);
            // A negative plane keeps the samples of a pixel together; otherwise just the one
            // sample belonging to that plane is taken.
            if (plane < 0) {
                out.insert(out.end(), p.begin(), p.end());
            } else {
                out.push_back(p[size_t(plane)]);
            }
        }
    }
    return out;
}

// Samples below 8 bits packed into bytes, the first in the high bits; each row of the caller's
// fills whole bytes.
void packSamples(std::vector<uchar>& data, int bits) {
    const size_t each = size_t(8 / bits);
    for (size_t i = 0; i < data.size(); i += each) {
        uchar byte = 0;
        for (size_t k = 0; k < each; ++k) {
            const uchar sample = i + k < data.size() ? data[i + k] : 0;
            byte = uchar(byte | sample << (8 - bits * int(k + 1)));
        }
        // Packing in place works because the write position i / each never passes the read
        // position i. With four bits, the samples 4 and 5 become 0x45.
        data[i / each] = byte;
    }
    data.resize((data.size() + each - 1) / each);
}

// Planar pictures are written one whole plane after another, others in a single pass. Tiles
// advance by their side in both directions; without tiles the x loop runs once and each step is
// one full row.
void writeTiffData(TIFF* tiff, const Tiff& t, GridColour colourAt) {
    const int planes = t.planar ? t.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        const int sample = t.planar ? plane : -1;
        const int step = t.tile > 0 ? t.tile : 1;
        for (int y = 0; y < t.height; y += step) {
            for (int x = 0; x < (t.tile > 0 ? t.width : 1); x += step) {
                const QRect area(x, y, t.tile > 0 ? t.tile : t.width, step);
                std::vector<uchar> data = tiffSamples(t, colourAt, area, sample);
                if (t.bits < 8) {
                    packSamples(data, t.bits);
                }
                if (t.tile > 0) {
                    TIFFWriteTile(tiff, data.data(), uint32_t(x), uint32_t(y), 0, uint16_t(plane));
                } else {
                    TIFFWriteScanline(tiff, data.data(), uint32_t(y), uint16_t(plane));
                }
            }
        }
    }
}

QByteArray tiffFile(const Tiff& t, GridColour colourAt) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("picture.tiff"));
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    if (!tiff) {
        std::fprintf(stderr, "make_test_pictures: cannot write a TIFF\n");
        std::exit(1);
    }
    setTiffFields(tiff, t);
    writeTiffData(tiff, t, colourAt);
    // Closing writes out what libtiff still holds, including the directory, so the file can be
    // read only after this. The temporary folder goes when dir leaves scope, by which time the
    // bytes have been copied.
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

std::vector<uchar> rgbWithExtra(int x, int y, GridColour colourAt) {
    const QRgb c = colourAt(x, y);
    // The same bytes serve for every kind of extra sample; only the tag says whether the fourth
    // one means transparency.
    const uchar alpha = x == 0 && y == 0 ? 0 : x == 1 && y == 0 ? 128 : 255;
    return {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), alpha};
}

// 64 x 32 in four quadrants: red, blue / green, yellow.
std::vector<uchar> quadrant(int x, int y, GridColour) {
    static const QRgb quadrants[2][2] = {{qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                         {qRgb(0, 255, 0), qRgb(255, 255, 0)}};
    // Valid only for x below 64 and y below 32, so a picture using this must be no larger.
    const QRgb c = quadrants[y / 16][x / 32];
    return {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))};
}

// The quadrants in CMYK ink.
std::vector<uchar> quadrantInk(int x, int y, GridColour colourAt) {
    const std::vector<uchar> rgb = quadrant(x, y, colourAt);
    // Ink is the inverse of light, with black left at 0: red becomes 0, 255, 255, 0.
    return {uchar(255 - rgb[0]), uchar(255 - rgb[1]), uchar(255 - rgb[2]), 0};
}

// An index into a palette of the grid's twelve colours.
std::vector<uchar> gridIndex(int x, int y, GridColour) {
    // The largest index is 2 * 4 + 3 = 11, which fits the four bits of the palette picture.
    return {uchar(y * 4 + x)};
}

} // namespace

void writeRawBmps(SavePicture save, GridColour colourAt) {
    writeBmpGrids(save, colourAt);
    writeBmpMasks(save, colourAt);
    writeBmpRle(save);
}

void writeRawTiffs(SavePicture save, GridColour colourAt) {
    Tiff extra;
    extra.samples = 4;
    extra.pixel = rgbWithExtra;
    extra.extra = EXTRASAMPLE_UNSPECIFIED;
    save("extra_unspecified.tiff", tiffFile(extra, colourAt));
    extra.extra = EXTRASAMPLE_UNASSALPHA;
    save("extra_alpha.tiff", tiffFile(extra, colourAt));
    extra.extra = EXTRASAMPLE_UNSPECIFIED;
    extra.planar = true;
    save("extra_unspecified_planar.tiff", tiffFile(extra, colourAt));

    Tiff turned;
    turned.width = 64;
    turned.height = 32;
    turned.pixel = quadrant;
    // The stored first row belongs on the right and the first column at the top, so 64 x 32 is
    // shown as 32 x 64: green and red above, yellow and blue below.
    turned.orientation = ORIENTATION_RIGHTTOP; // shown turned right
    save("rotated.tiff", tiffFile(turned, colourAt));
    turned.tile = 16;
    save("rotated_tiles.tiff", tiffFile(turned, colourAt));

    // Back to strips and upright, so that the JPEG file differs from the plain one in its
    // compression alone.
    turned.tile = 0;
    turned.orientation = ORIENTATION_TOPLEFT;
    turned.compression = COMPRESSION_JPEG;
    save("jpeg_ycbcr.tiff", tiffFile(turned, colourAt));

    Tiff cmyk;
    cmyk.width = 64;
    cmyk.height = 32;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.samples = 4;
    cmyk.pixel = quadrantInk;
    save("cmyk.tiff", tiffFile(cmyk, colourAt));

    Tiff palette;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.samples = 1;
    palette.bits = 4;
    // Sixteen entries a channel, as four bits require; the last four of each stay 0, and no pixel
    // uses them.
    palette.colourMap.assign(48, 0);
    for (int i = 0; i < 12; ++i) {
        const QRgb c = colourAt(i % 4, i / 4);
        // TIFF colour maps are 16 bits wide; 257 stretches the range exactly, as 255 * 257 =
        // 65535.
        palette.colourMap[size_t(i)] = uint16_t(qRed(c) * 257);
        palette.colourMap[size_t(16 + i)] = uint16_t(qGreen(c) * 257);
        palette.colourMap[size_t(32 + i)] = uint16_t(qBlue(c) * 257);
    }
    palette.pixel = gridIndex;
    save("palette4.tiff", tiffFile(palette, colourAt));

    // Grey with 0 as white: 1 bit a pixel, black on the left of the top row and the right of
    // the bottom one; and 8 bits, 0, 64, 200 and 255 across.
    Tiff white;
    white.width = 8;
    white.height = 2;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    white.samples = 1;
    white.bits = 1;
    white.pixel = [](int x, int y, GridColour) {
        // Here 1 is black. The top row is 1 1 1 1 0 0 0 0, packed to 0xf0, and the bottom row the
        // reverse, 0x0f.
        return std::vector<uchar>{uchar((x < 4) == (y == 0))};
    };
    save("miniswhite_1bit.tiff", tiffFile(white, colourAt));
    white.width = 4;
    white.height = 1;
    white.bits = 8;
    white.pixel = [](int x, int, GridColour) {
        static const uchar levels[] = {0, 64, 200, 255};
        return std::vector<uchar>{levels[x]};
    };
    save("miniswhite_8bit.tiff", tiffFile(white, colourAt));

    // Noise does not compress: cutting the file in half cuts into the pixels.
    Tiff noise;
    noise.width = 64;
    noise.height = 64;
    noise.pixel = [](int x, int y, GridColour) {
        // Computed from the position rather than drawn at random, so each run gives the same
        // bytes. The multiplication wraps in 32 bits on purpose, and the upper three bytes become
        // the samples.
        const quint32 seed = quint32(x * 7919 + y * 104729) * 2654435761u;
        return std::vector<uchar>{uchar(seed >> 24), uchar(seed >> 16), uchar(seed >> 8)};
    };
    const QByteArray whole = tiffFile(noise, colourAt);
    save("truncated.tiff", whole.left(whole.size() / 2));
}
