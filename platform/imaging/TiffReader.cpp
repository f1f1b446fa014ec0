#include "platform/imaging/TiffReader.h"

#include "platform/imaging/TiffBands.h"

#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

Transformations orientationOf(TIFF* tiff) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    using T = QImageIOHandler;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return T::TransformationMirror;
    case ORIENTATION_BOTRIGHT:
        return T::TransformationRotate180;
    case ORIENTATION_BOTLEFT:
        return T::TransformationFlip;
    case ORIENTATION_LEFTTOP:
        return T::TransformationFlipAndRotate90;
    case ORIENTATION_RIGHTTOP:
        return T::TransformationRotate90;
    case ORIENTATION_RIGHTBOT:
        return T::TransformationMirrorAndRotate90;
    case ORIENTATION_LEFTBOT:
        return T::TransformationRotate270;
    default:
        return T::TransformationNone;
    }
}

// libtiff's packing (red in the low byte) to premultiplied ARGB. Its alpha is trusted only
// when the file marks an extra sample as alpha: libtiff also takes an unspecified one for
// associated alpha, and then leaves the colours as they are.
void fromRgba(const uint32_t* from, QRgb* to, int width, bool alpha) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = from[x];
        const int a = alpha ? int(TIFFGetA(p)) : 255;
        to[x] = qRgba(std::min<int>(TIFFGetR(p), a), std::min<int>(TIFFGetG(p), a),
                      std::min<int>(TIFFGetB(p), a), a);
    }
}

int bandHeight(TIFF* tiff, int height) {
    uint32_t band = 0;
    if (libtiff().TIFFIsTiled(tiff)) {
        libtiff().TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    } else {
        libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    }
    return band == 0 || band > uint32_t(height) ? height : int(band);
}

// Whatever else libtiff can turn into RGBA (YCbCr, old-style JPEG, planes apart, tiles), a
// strip or a row of tiles at a time.
DecodedPicture readRgba(const TiffFile& file, const TiffSamples& samples, BoxRows& rows) {
    TIFF* tiff = file.handle();
    char message[1024] = {};
    if (!libtiff().TIFFRGBAImageOK(tiff, message)) {
        return DecodedPicture::refused(file.failed() ? Status::Damaged : Status::NotAPicture);
    }
    TIFFRGBAImage image{};
    if (!libtiff().TIFFRGBAImageBegin(&image, tiff, 1, message)) {
        return DecodedPicture::refused(Status::Damaged);
    }
    // Rows as stored: BoxRows turns the result upright.
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const int width = rows.width();
    const int height = samples.height();
    const int band = bandHeight(tiff, height);
    // The band as RGBA, and the strips or tiles libtiff decodes into it, raw and decoded.
    const qint64 held = qint64(width) * band * 4 + 2 * samples.scanlineBytes() * band;
    Status status = held > kMaxTiffBandBytes ? Status::TooLargeBlocks : Status::Ok;
    std::vector<uint32_t> raster(status == Status::Ok ? size_t(width) * size_t(band) : 0);
    std::vector<QRgb> row(static_cast<size_t>(width));
    for (int top = 0; status == Status::Ok && top < height; top += band) {
        const int count = std::min(band, height - top);
        image.row_offset = top;
        image.col_offset = 0;
        if (!libtiff().TIFFRGBAImageGet(&image, raster.data(), uint32_t(width), uint32_t(count)) ||
            file.failed()) {
            status = Status::Damaged;
        }
        for (int y = 0; status == Status::Ok && y < count; ++y) {
            fromRgba(raster.data() + size_t(y) * size_t(width), row.data(), width,
                     samples.hasAlpha());
            rows.addRow(row.data());
        }
    }
    libtiff().TIFFRGBAImageEnd(&image);
    return status == Status::Ok ? rows.finish() : DecodedPicture::refused(status);
}

// The embedded ICC profile; empty without one.
QByteArray profileOf(TIFF* tiff) {
    uint32_t length = 0;
    void* data = nullptr;
    if (!libtiff().TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &data) || !data) {
        return {};
    }
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

DecodedPicture readPixels(PictureStream& stream, const TiffFile& file, const TiffSamples& samples,
                          BoxRows& rows) {
    if (!samples.convertible()) {
        return readRgba(file, samples, rows);
    }
    const bool tiled = libtiff().TIFFIsTiled(file.handle());
    if (samples.planar()) {
        return tiled ? readRgba(file, samples, rows) : readTiffPlanes(stream, file, samples, rows);
    }
    return tiled ? readTiffTiles(file, samples, rows) : readTiffScanlines(file, samples, rows);
}

} // namespace

DecodedPicture decodeTiff(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    if (!TiffApi::instance()) {
        return DecodedPicture::refused(Status::NotInstalled); // libtiff is missing
    }
    const TiffFile file(stream);
    if (file.failed()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const TiffSamples samples(file.handle());
    const QSize stored(samples.width(), samples.height());
    if (const Status sized = checkStreamedSize(stored, stream.size()); sized != Status::Ok) {
        return DecodedPicture::refused(sized);
    }
    BoxRows rows(stored, orientationOf(file.handle()), boxPixels, mode);
    rows.setProfile(profileOf(file.handle()));
    return readPixels(stream, file, samples, rows);
}

DecodedPicture decodeTiff(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    PictureStream stream(bytes);
    return decodeTiff(stream, boxPixels, mode);
}

} // namespace pelomir
