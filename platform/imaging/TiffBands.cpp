/*
 * Turns the pixels of an opened TIFF into rows for a BoxRows, with one reader for each of three
 * layouts. Each reader checks libtiff's buffer sizes against those TiffSamples gives before it
 * allocates from them, then goes through the picture top to bottom. Whatever the layout, a row
 * ends up as one interleaved scanline, which addRow() converts to QRgb and hands over. The buffers
 * are made once per picture and reused, and a failed read ends in a refused picture without
 * rows.finish().
 */
#include "platform/imaging/TiffBands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

// One row of the picture as convert() reads it, and the row it makes.
struct RowBuffers {
    std::vector<uchar> scanline;
    std::vector<QRgb> row;

    // The tile reader passes 0 bytes, since its scanlines lie in a band buffer of its own and only
    // the converted row is needed here.
    RowBuffers(qint64 scanlineBytes, int width)
        : scanline(size_t(scanlineBytes)), row(size_t(width)) {}
};

// A row that isn't wanted skips the conversion but is still handed over, with whatever the buffer
// held before, so that rows gets one call for each picture row.
void addRow(const TiffSamples& samples, const uchar* scanline, RowBuffers& buffers, BoxRows& rows) {
    if (rows.wantsNextRow()) {
        samples.convert(scanline, buffers.row.data());
    }
    rows.addRow(buffers.row.data());
}

// Puts one plane's samples in their place among a scanline's interleaved ones.
void interleave(const uchar* plane, int width, int sample, const TiffSamples& samples,
                uchar* scanline) {
    const int bytes = samples.bytesPerSample();
    // With 3 samples of 2 bytes, sample 1 starts at byte 2 and moves on 6 bytes a pixel, leaving
    // the other samples' bytes alone.
    const qint64 step = qint64(samples.samplesPerPixel()) * bytes;
    uchar* to = scanline + qint64(sample) * bytes;
    for (int x = 0; x < width; ++x, plane += bytes, to += step) {
        std::memcpy(to, plane, size_t(bytes));
    }
}

// A row of tiles as libtiff hands it out, tileBytes at a time, each row rowBytes long.
struct TileBand {
    qint64 tileBytes;
    qint64 rowBytes;
    uint32_t tileWidth;
    int height; // of a row of tiles, within the picture
};

// The scanlines of the row of tiles at top, count of them, side by side into lines.
bool readTileRow(const TiffFile& file, const TiffSamples& samples, const TileBand& band, int top,
                 int count, uchar* tile, uchar* lines) {
    const qint64 line = samples.scanlineBytes();
    const qint64 pixelBits = qint64(samples.samplesPerPixel()) * samples.bitsPerSample();
    for (qint64 left = 0; left < samples.width(); left += band.tileWidth) {
        if (libtiff().TIFFReadTile(file.handle(), tile, uint32_t(left), uint32_t(top), 0, 0) < 0 ||
            file.failed()) {
            return false;
        }
        const qint64 from = left * pixelBits / 8;
        // The last tile may reach past the picture's right edge, so only what the line still has
        // room for is copied: with 300-byte lines and 192-byte tile rows, the second tile gives
        // 108 bytes.
        const qint64 take = std::min(band.rowBytes, line - from);
        for (int y = 0; y < count; ++y) {
            std::memcpy(lines + y * line + from, tile + y * band.rowBytes, size_t(take));
        }
    }
    return true;
}

} // namespace

DecodedPicture readTiffScanlines(const TiffFile& file, const TiffSamples& samples, BoxRows& rows) {
    TIFF* tiff = file.handle();
    const qint64 size = qint64(libtiff().TIFFScanlineSize64(tiff));
    if (size < samples.scanlineBytes()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    // The buffer has libtiff's row size, not the smaller one that may be enough for the samples,
    // because TIFFReadScanline fills a whole row of its own.
    RowBuffers buffers(size, rows.width());
    const int height = samples.height();
    for (int y = 0; y < height; ++y) {
        // The return value alone isn't enough: TiffFile also marks corrupt JPEG data that libtiff
        // only warns about.
        if (libtiff().TIFFReadScanline(tiff, buffers.scanline.data(), uint32_t(y), 0) < 0 ||
            file.failed()) {
            return DecodedPicture::refused(Status::Damaged);
        }
        addRow(samples, buffers.scanline.data(), buffers, rows);
    }
    return rows.finish();
}

DecodedPicture readTiffPlanes(PictureStream& stream, const TiffFile& file,
                              const TiffSamples& samples, BoxRows& rows) {
    // A handle keeps the decoding state of one strip, so switching planes on a single handle would
    // start strips over at each row. Planes beyond samplesUsed() are not read, and their bytes in
    // the scanline stay zero.
    const int planes = samples.samplesUsed();
    // Each TiffFile gives libtiff its own address for the callbacks, so it must not move when the
    // vector grows.
    std::vector<std::unique_ptr<TiffFile>> others;
    std::vector<const TiffFile*> handles{&file};
    for (int s = 1; s < planes; ++s) {
        others.push_back(std::make_unique<TiffFile>(stream));
        if (others.back()->failed()) {
            return DecodedPicture::refused(Status::Damaged);
        }
        handles.push_back(others.back().get());
    }
    const int width = rows.width();
    // With planes apart, libtiff's scanline size covers one plane, hence the comparison with a
    // single sample per pixel.
    const qint64 planeBytes = qint64(libtiff().TIFFScanlineSize64(file.handle()));
    if (planeBytes < qint64(width) * samples.bytesPerSample()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    std::vector<uchar> plane(static_cast<size_t>(planeBytes));
    RowBuffers buffers(samples.scanlineBytes(), width);
    const int height = samples.height();
    for (int y = 0; y < height; ++y) {
        // Every row is read, wanted or not: most codecs cannot skip ahead.
        for (int s = 0; s < planes; ++s) {
            const TiffFile& handle = *handles[size_t(s)];
            if (libtiff().TIFFReadScanline(handle.handle(), plane.data(), uint32_t(y),
                                           uint16_t(s)) < 0 ||
                handle.failed()) {
                return DecodedPicture::refused(Status::Damaged);
            }
            if (rows.wantsNextRow()) {
                interleave(plane.data(), width, s, samples, buffers.scanline.data());
            }
        }
        addRow(samples, buffers.scanline.data(), buffers, rows);
    }
    return rows.finish();
}

DecodedPicture readTiffTiles(const TiffFile& file, const TiffSamples& samples, BoxRows& rows) {
    TIFF* tiff = file.handle();
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    libtiff().TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    libtiff().TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const TileBand band{qint64(libtiff().TIFFTileSize64(tiff)),
                        qint64(libtiff().TIFFTileRowSize64(tiff)), tileWidth,
                        int(std::min<uint32_t>(tileHeight, uint32_t(samples.height())))};
    // Tiles are whole bytes wide: their width is a multiple of 16.
    const qint64 pixelBits = qint64(samples.samplesPerPixel()) * samples.bitsPerSample();
    // A zero tile side would keep the loops from advancing. The size checks keep the copies in
    // readTileRow() within the tile buffer.
    if (tileWidth == 0 || tileHeight == 0 || band.rowBytes * 8 < pixelBits * tileWidth ||
        band.tileBytes < band.rowBytes * tileHeight) {
        return DecodedPicture::refused(Status::Damaged);
    }
    if (samples.scanlineBytes() * band.height + band.tileBytes > kMaxTiffBandBytes) {
        return DecodedPicture::refused(Status::TooLargeBlocks);
    }
    std::vector<uchar> tile(static_cast<size_t>(band.tileBytes));
    std::vector<uchar> lines(static_cast<size_t>(samples.scanlineBytes() * band.height));
    RowBuffers buffers(0, rows.width());
    // A tile as high as the picture or higher makes one band.
    for (int top = 0; top < samples.height(); top += band.height) {
        // The last band may be shorter: a height of 100 with 64-row tiles gives 64 rows, then 36.
        const int count = std::min(band.height, samples.height() - top);
        if (!readTileRow(file, samples, band, top, count, tile.data(), lines.data())) {
            return DecodedPicture::refused(Status::Damaged);
        }
        for (int y = 0; y < count; ++y) {
            addRow(samples, lines.data() + y * samples.scanlineBytes(), buffers, rows);
        }
    }
    return rows.finish();
}

} // namespace pelomir
