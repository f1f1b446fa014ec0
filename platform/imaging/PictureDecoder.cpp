#include "platform/imaging/PictureDecoder.h"

#include "platform/imaging/BmpReader.h"
#include "platform/imaging/GifReader.h"
#include "platform/imaging/JpegReader.h"
#include "platform/imaging/PictureSignature.h"
#include "platform/imaging/PngReader.h"
#include "platform/imaging/QtPictureReader.h"
#include "platform/imaging/TiffReader.h"

#include <QFile>
#include <QImageReader>

namespace pelomir {

namespace {

using Reader = DecodedPicture (*)(const QByteArray&, QSize, DisplayMode);

// Formats read by a reader of their own; the rest go through Qt.
Reader readerFor(const QByteArray& bytes) {
    switch (PictureSignature::of(bytes)) {
    case PictureFormat::Png:
        return decodePng;
    case PictureFormat::Jpeg:
        return decodeJpeg;
    case PictureFormat::Bmp:
        return decodeBmp;
    case PictureFormat::Gif:
        return decodeGif;
    case PictureFormat::Tiff:
        return decodeTiff;
    case PictureFormat::Ico:
    case PictureFormat::Cur:
    case PictureFormat::WebP:
    case PictureFormat::None:
        break;
    }
    return decodeWithQt;
}

} // namespace

DecodedPicture PictureDecoder::decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    if (bytes.isEmpty()) {
        return {};
    }
    if (tooManyPixels(boxPixels)) {
        // every mode keeps the image within the box
        return DecodedPicture::refused(DecodedPicture::Status::TooLarge);
    }
    return readerFor(bytes)(bytes, boxPixels, mode);
}

QImage PictureDecoder::readBuiltIn(const QString& path, QSize scaledTo) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file);
    pinFormat(reader, file.peek(PictureSignature::kHeadBytes));
    if (scaledTo.isValid()) {
        reader.setQuality(100); // lets the JPEG decoder scale smoothly
        reader.setScaledSize(scaledTo);
    }
    return reader.read();
}

QPoint PictureDecoder::placement(const DecodedPicture& picture, QSize boxPixels, DisplayMode mode) {
    if (mode != DisplayMode::Fit) {
        return {0, 0};
    }
    const QSize size = picture.image.size();
    return {(boxPixels.width() - size.width()) / 2, (boxPixels.height() - size.height()) / 2};
}

} // namespace pelomir
