#pragma once

#include <QRgb>
#include <tiffio.h>
#include <vector>

namespace pelomir {

// How the samples of a TIFF's pixels are laid out, and the conversion of one scanline to
// premultiplied ARGB for the common layouts: grey (either way round), RGB (also as JPEG-coded
// YCbCr), CMYK and palette, with or without extra samples, interleaved (in strips or tiles)
// or in planes of whole-byte samples, which the reader interleaves first.
class TiffSamples {
public:
    // Asks libjpeg for RGB rows of JPEG-coded YCbCr strips.
    explicit TiffSamples(TIFF* tiff);

    int width() const { return int(m_width); }
    int height() const { return int(m_height); }
    // Whether the file marks its first extra sample as alpha; other extra samples are not.
    bool hasAlpha() const { return m_alpha != None; }
    // Whether convert() reads this layout; libtiff's RGBA interface reads the others.
    bool convertible() const { return m_convertible; }
    // Whether each sample is stored in a plane of its own (and there are several).
    bool planar() const { return m_planar; }
    int samplesPerPixel() const { return m_samples; }
    // The samples convert() reads of a pixel: the colours, then alpha when there is one.
    int samplesUsed() const { return m_colours + (m_alpha != None ? 1 : 0); }
    int bitsPerSample() const { return m_bits; }
    int bytesPerSample() const { return m_bits / 8; }

    // What convert() reads of a scanline.
    qint64 scanlineBytes() const { return (qint64(m_width) * m_samples * m_bits + 7) / 8; }
    void convert(const uchar* scanline, QRgb* row) const;

private:
    enum Alpha { None, Associated, Unassociated };

    void readColours(TIFF* tiff);
    void readColourMap(TIFF* tiff);
    void greyLevels();
    int rawSample(const uchar* scanline, qint64 index) const;
    int sample(const uchar* scanline, qint64 index) const; // scaled to 8 bits
    QRgb pixel(const uchar* scanline, int x) const;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_bits = 1;
    uint16_t m_samples = 1;
    uint16_t m_photometric = PHOTOMETRIC_MINISWHITE;
    int m_colours = 1;
    Alpha m_alpha = None;
    bool m_convertible = false;
    bool m_planar = false;
    std::vector<QRgb> m_palette; // the colour of each value, for palette and grey pictures
};

} // namespace pelomir
