/*
 * Chooses a reader by the first bytes of the picture and hands it the whole file, the box size and
 * the display mode; bytes that match no signature go to Qt's plug-ins. Built-in pictures take a
 * separate path straight through QImageReader. The placement is worked out afterwards from the
 * size of the decoded image.
 */
#include "platform/PictureDecoder.h"

#include "platform/BmpReader.h"
#include "platform/GifReader.h"
#include "platform/JpegReader.h"
#include "platform/PngReader.h"
#include "platform/QtPictureReader.h"
#include "platform/TiffReader.h"

#include <QFile>
#include <QImageReader>

namespace pelomir {

namespace {

using Reader = DecodedPicture (*)(const QByteArray&, QSize, DisplayMode);

struct Signature {
    // Some signatures contain zero bytes, so the length is stored and not measured.
    const char* bytes;
    int length;
    Reader reader;
};

// Formats read by a reader of their own, known by their first bytes.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, decodePng},
    {"\xff\xd8\xff", 3, decodeJpeg},
    {"BM", 2, decodeBmp},
    {"GIF87a", 6, decodeGif},
    {"GIF89a", 6, decodeGif},
    {"II*\0", 4, decodeTiff},
    {"MM\0*", 4, decodeTiff},
    {"II+\0", 4, decodeTiff}, // BigTIFF
    {"MM\0+", 4, decodeTiff},
};

Reader readerFor(const QByteArray& bytes) {
    for (const Signature& signature : kSignatures) {
        if (bytes.startsWith(QByteArray::fromRawData(signature.bytes, signature.length))) {
            return signature.reader;
        }
    }
    return decodeWithQt;
}

} // namespace

DecodedPicture PictureDecoder::decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    if (bytes.isEmpty()) {
        return {};
    }
    // Checked before a reader is chosen, so an oversized box costs no decoding.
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
    // peek() leaves the file position at the start, where the reader must begin.
    pinFormat(reader, file.peek(8));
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
    // A 100 x 50 image in a 200 x 200 box goes to (50, 75).
    return {(boxPixels.width() - size.width()) / 2, (boxPixels.height() - size.height()) / 2};
}

} // namespace pelomir
