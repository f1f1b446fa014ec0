/*
 * Turns raw TIFF scanlines into rows of premultiplied ARGB. The constructor reads the layout tags
 * once, settles whether the layout can be converted, and prepares a palette for colour-mapped
 * pictures and for grey of up to 8 bits. convert() then works from those fields alone: plain loops
 * serve opaque pictures of up to 8 bits a sample, while alpha, 16-bit and four-colour pictures go
 * pixel by pixel through pixel(). Callers must see convertible() return true before using
 * convert(), because the palette stays empty otherwise.
 */
#include "platform/imaging/TiffSamples.h"

#include "platform/imaging/TiffApi.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pelomir {

namespace {

bool oneOf(int value, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

} // namespace

TiffSamples::TiffSamples(TIFF* tiff) {
    libtiff().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &m_width);
    libtiff().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &m_height);
    // Capped so that the int casts in width() and height() cannot turn negative.
    m_width = std::min<uint32_t>(m_width, std::numeric_limits<qint32>::max());
    m_height = std::min<uint32_t>(m_height, std::numeric_limits<qint32>::max());
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &m_bits);
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &m_samples);
    libtiff().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &m_photometric);
    uint16_t planar = PLANARCONFIG_CONTIG;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint16_t format = SAMPLEFORMAT_UINT;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    uint16_t compression = COMPRESSION_NONE;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // With a single sample per pixel, separate planes and interleaved data are the same bytes, so
    // that case counts as interleaved.
    m_planar = planar == PLANARCONFIG_SEPARATE && m_samples > 1;
    // JPEG-compressed YCbCr: libjpeg hands out RGB rows.
    if (!m_planar && m_photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
        libtiff().TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
        // Must happen before readColours(), which then counts three colours. If libtiff refuses
        // the mode, the picture stays YCbCr and ends up not convertible.
        m_photometric = PHOTOMETRIC_RGB;
    }
    readColours(tiff);
    const bool grey = oneOf(m_photometric, {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK});
    // Photometrics that readColours() does not know keep a colour count of 1, so they match none
    // of these three cases.
    const bool depthRead = (grey && oneOf(m_bits, {1, 2, 4, 8, 16})) ||
                           (m_colours >= 3 && oneOf(m_bits, {8, 16})) ||
                           (m_photometric == PHOTOMETRIC_PALETTE && oneOf(m_bits, {1, 2, 4, 8}));
    // Planes apart are put side by side a sample at a time, so only whole bytes.
    m_convertible = depthRead && format == SAMPLEFORMAT_UINT && compression != COMPRESSION_OJPEG &&
                    m_samples >= m_colours && (!m_planar || m_bits >= 8);
    // 16-bit grey gets no palette; pixel() scales its samples directly.
    if (m_convertible && m_photometric == PHOTOMETRIC_PALETTE) {
        readColourMap(tiff);
    } else if (m_convertible && grey && m_bits <= 8) {
        greyLevels();
    }
}

// The colour samples a pixel starts with, and whether the first extra sample is alpha.
void TiffSamples::readColours(TIFF* tiff) {
    uint16_t inks = INKSET_CMYK;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
    const bool cmyk = m_photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK;
    // Separated pictures with another ink set fall to 1 here, which later makes them not
    // convertible.
    m_colours = m_photometric == PHOTOMETRIC_RGB ? 3 : cmyk ? 4 : 1;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (extraCount > 0 && extraTypes && m_samples > m_colours) {
        // Extra samples follow the colours directly, so pixel() finds alpha at index m_colours.
        // Only the first extra sample is looked at.
        m_alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA   ? Associated
                  : extraTypes[0] == EXTRASAMPLE_UNASSALPHA ? Unassociated
                                                            : None;
    }
}

// Grey pictures of up to 8 bits go through the palette as well: a level for every value.
void TiffSamples::greyLevels() {
    const int count = 1 << m_bits;
    for (int i = 0; i < count; ++i) {
        // Spreads the values evenly over 0 to 255: with 2 bits, 0, 1, 2 and 3 become 0, 85, 170
        // and 255, and the reverse when 0 means white.
        const int level = i * 255 / (count - 1);
        const int grey = m_photometric == PHOTOMETRIC_MINISWHITE ? 255 - level : level;
        m_palette.push_back(qRgb(grey, grey, grey));
    }
}

// Colour maps hold 16 bits a channel; some old writers put 8-bit values in them.
void TiffSamples::readColourMap(TIFF* tiff) {
    // These arrays stay libtiff's own and must not be freed here. Each has one entry for every
    // value a sample can take.
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!libtiff().TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green ||
        !blue) {
        // Without a map there is no palette to look up, so the layout is withdrawn from convert().
        m_convertible = false;
        return;
    }
    const int count = 1 << m_bits;
    // The map counts as 8-bit only when no entry of the three channels reaches 256. Shifting such
    // a map by 8 would turn every colour black.
    const bool eightBit =
        std::max({*std::max_element(red, red + count), *std::max_element(green, green + count),
                  *std::max_element(blue, blue + count)}) < 256;
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < count; ++i) {
        m_palette.push_back(qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift));
    }
}

// The index counts samples from the start of the scanline, not pixels.
int TiffSamples::rawSample(const uchar* scanline, qint64 index) const {
    if (m_bits == 8) {
        return scanline[index];
    }
    if (m_bits == 16) {
        uint16_t value = 0;
        std::memcpy(&value, scanline + 2 * index, 2); // libtiff has put it in the machine's order
        return value;
    }
    // Smaller samples are packed from the high bit down. With 4 bits, index 3 starts at bit 12:
    // byte 1, shifted by 0, which is its low half.
    const qint64 bit = index * m_bits;
    return (scanline[bit / 8] >> (8 - m_bits - int(bit % 8))) & ((1 << m_bits) - 1);
}

int TiffSamples::sample(const uchar* scanline, qint64 index) const {
    const int value = rawSample(scanline, index);
    const int max = (1 << m_bits) - 1;
    // Adding half of max rounds to the nearest level: the 16-bit value 32768 gives 128, and 65535
    // gives 255. The product still fits an int at 16 bits.
    return m_bits == 8 ? value : (value * 255 + max / 2) / max;
}

QRgb TiffSamples::pixel(const uchar* scanline, int x) const {
    const qint64 first = qint64(x) * m_samples;
    const int alpha = m_alpha == None ? 255 : sample(scanline, first + m_colours);
    int r = 0;
    int g = 0;
    int b = 0;
    if (m_photometric == PHOTOMETRIC_PALETTE) {
        // Takes the raw value, not the scaled one, since it is an index. It cannot exceed the
        // palette, which has 1 << m_bits entries.
        const QRgb colour = m_palette[size_t(rawSample(scanline, first))];
        r = qRed(colour);
        g = qGreen(colour);
        b = qBlue(colour);
    } else if (m_photometric == PHOTOMETRIC_RGB) {
        r = sample(scanline, first);
        g = sample(scanline, first + 1);
        b = sample(scanline, first + 2);
    } else if (m_colours == 4) { // ink: none is 0
        // Black ink dims all three channels. Black 55 leaves white at 200, and cyan 128 then gives
        // red 200 * 127 / 255 = 99.
        const int white = 255 - sample(scanline, first + 3);
        r = white * (255 - sample(scanline, first)) / 255;
        g = white * (255 - sample(scanline, first + 1)) / 255;
        b = white * (255 - sample(scanline, first + 2)) / 255;
    } else {
        r = g = b = m_photometric == PHOTOMETRIC_MINISWHITE ? 255 - sample(scanline, first)
                                                            : sample(scanline, first);
    }
    if (m_alpha == Associated) {
        // Associated colours are already multiplied by alpha, so they are not multiplied again. A
        // colour above its alpha is invalid in premultiplied form and is cut down: red 200 with
        // alpha 128 becomes 128.
        return qRgba(std::min(r, alpha), std::min(g, alpha), std::min(b, alpha), alpha);
    }
    return qPremultiply(qRgba(r, g, b, alpha));
}

void TiffSamples::convert(const uchar* scanline, QRgb* row) const {
    const int width = int(m_width);
    // This test has to come first: the loops below ignore alpha and read samples of at most 8
    // bits.
    if (m_alpha != None || m_bits == 16 || m_colours == 4) {
        for (int x = 0; x < width; ++x) {
            row[x] = pixel(scanline, x);
        }
    } else if (m_photometric == PHOTOMETRIC_RGB) {
        for (int x = 0; x < width; ++x, scanline += m_samples) {
            row[x] = qRgb(scanline[0], scanline[1], scanline[2]);
        }
    } else if (m_bits == 8) {
        // Stepping by m_samples passes over extra samples that are not alpha.
        for (int x = 0; x < width; ++x, scanline += m_samples) {
            row[x] = m_palette[*scanline];
        }
    } else {
        // Pixels may start inside a byte, so the position is kept in bits. With one 1-bit sample,
        // pixel 10 is in byte 1, shifted right by 5.
        const qint64 step = qint64(m_samples) * m_bits;
        const int mask = (1 << m_bits) - 1;
        for (qint64 x = 0, bit = 0; x < width; ++x, bit += step) {
            row[x] = m_palette[size_t((scanline[bit / 8] >> (8 - m_bits - int(bit % 8))) & mask)];
        }
    }
}

} // namespace pelomir
