#include "platform/imaging/QtPictureReader.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/ExifOrientation.h"
#include "platform/imaging/IccLut.h"
#include "platform/imaging/IconEntries.h"
#include "platform/imaging/PictureSignature.h"

#include <QBuffer>
#include <QPixelFormat>
#include <algorithm>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

// The other formats have readers of their own; Qt's are not trusted with what those refuse.
bool isAcceptedFormat(const QByteArray& format) {
    static const char* const accepted[] = {"ico", "cur", "webp"};
    return std::any_of(std::begin(accepted), std::end(accepted),
                       [&](const char* name) { return format == name; });
}

// QSize() means the format did not say; Qt's default allocation limit still guards that read.
Status checkDeclaredSize(QSize declared) {
    if (declared == QSize()) {
        return Status::Ok;
    }
    if (declared.width() < 0 || declared.height() < 0) {
        return Status::TooLarge; // a side too long for an int
    }
    if (declared.isEmpty()) {
        return Status::NotAPicture;
    }
    if (tooManyPixels(declared)) {
        return Status::TooLarge;
    }
    return qint64(declared.width()) * declared.height() > kQtMaxPixels ? Status::TooLargeForFormat
                                                                       : Status::Ok;
}

// Any of an icon's pictures may be the one read: each is checked by its own header.
Status checkIconEntries(const QByteArray& file) {
    for (const QSize size : iconEntrySizes(file)) {
        const bool blank = size.width() == 0 || size.height() == 0;
        const Status status = blank ? Status::Ok : checkDeclaredSize(size);
        if (status != Status::Ok) {
            return status;
        }
    }
    return Status::Ok;
}

// Icons hold one picture at several sizes: take the largest, the deepest among equals. The
// count is only the header's claim: no more 16-byte entries fit after the 6-byte header than
// the file's size allows, and each claimed one past the end costs a seek and a warning.
void jumpToLargestIcon(QImageReader& reader, qint64 fileBytes) {
    const int count = int(std::min<qint64>(reader.imageCount(), (fileBytes - 6) / 16));
    int best = 0;
    qint64 bestArea = -1;
    int bestDepth = -1;
    for (int i = 0; i < count && reader.jumpToImage(i); ++i) {
        const QSize size = reader.size();
        const qint64 area = size.isEmpty() ? 0 : qint64(size.width()) * size.height();
        const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            best = i;
            bestArea = area;
            bestDepth = depth;
        }
    }
    reader.jumpToImage(best);
}

// Asks the format's own decoder to scale or crop where it can, which saves decoding pixels
// that are not kept. Returns whether it was asked; the rest is done after reading.
bool configureReader(QImageReader& reader, QSize stored, const BoxPlan& plan) {
    const Transformations transform = reader.transformation();
    if (plan.size == shownSize(stored, transform)) {
        return false;
    }
    if (plan.crop && reader.supportsOption(QImageIOHandler::ClipRect)) {
        reader.setClipRect(storedRect(QRect(QPoint(0, 0), plan.size), stored, transform));
        return true;
    }
    if (!plan.crop && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(turnsSideways(transform) ? plan.size.transposed() : plan.size);
        return true;
    }
    return false;
}

// Sniffs the format by content and checks the size its header declares.
Status inspect(QImageReader& reader, const QByteArray& file, QSize& stored) {
    reader.setAutoTransform(true);
    reader.setQuality(100); // lets the JPEG decoder scale smoothly
    // Asked once: asking again re-probes the device from wherever earlier reads left it.
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    if (!isAcceptedFormat(format)) {
        return Status::NotAPicture;
    }
    if (format == "ico" || format == "cur") {
        if (const Status own = checkIconEntries(file); own != Status::Ok) {
            return own;
        }
        jumpToLargestIcon(reader, file.size());
    }
    stored = reader.size();
    return checkDeclaredSize(stored);
}

// Qt's name of the format that a file's first bytes name beyond doubt, or empty.
QByteArray formatBySignature(const QByteArray& head) {
    switch (PictureSignature::of(head)) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Ico:
        return "ico";
    case PictureFormat::Cur:
        return "cur";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::WebP:
        return "webp";
    case PictureFormat::Heif:
    case PictureFormat::Avif:
    case PictureFormat::Jxl: // read by their own readers, never through Qt
    case PictureFormat::None:
        break;
    }
    return {};
}

// A file that Qt cannot read although its first bytes name a format that Qt has a reader
// for is a damaged picture of that format.
Status unreadable(const QByteArray& bytes) {
    const QByteArray format = formatBySignature(bytes);
    return !format.isEmpty() && QImageReader::supportedImageFormats().contains(format)
               ? Status::Damaged
               : Status::NotAPicture;
}

} // namespace

void pinFormat(QImageReader& reader, const QByteArray& head) {
    const QByteArray format = formatBySignature(head);
    if (!format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
}

DecodedPicture decodeWithQt(const QByteArray& file, QSize boxPixels, DisplayMode mode) {
    const PictureFormat kind = PictureSignature::of(file);
    const bool icon = kind == PictureFormat::Ico || kind == PictureFormat::Cur;
    const QByteArray plain = icon ? withPlainBitmapHeaders(file) : QByteArray();
    const QByteArray& bytes = plain.isEmpty() ? file : plain;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    pinFormat(reader, bytes);
    QSize stored;
    const Status inspected = inspect(reader, bytes, stored);
    if (inspected != Status::Ok) {
        return DecodedPicture::refused(inspected == Status::NotAPicture ? unreadable(bytes)
                                                                        : inspected);
    }
    DecodedPicture result = DecodedPicture::refused(Status::Ok);
    const bool sizeKnown = stored != QSize();
    // Qt's WebP plugin leaves the EXIF orientation to the caller; such a picture is read whole.
    const Transformations turn = webpOrientation(bytes);
    const QSize shown = shownSize(stored, reader.transformation());
    const bool shaped = sizeKnown && turn == QImageIOHandler::TransformationNone &&
                        configureReader(reader, stored, planFor(shown, boxPixels, mode));
    QImage image = upright(reader.read(), turn);
    if (image.isNull()) {
        return DecodedPicture::refused(unreadable(bytes));
    }
    QByteArray profile;
    if (reader.format() == "ico" || reader.format() == "cur") {
        image = withIconMask(bytes, reader.currentImageNumber(), std::move(image));
        profile = iconEntryProfile(file, reader.currentImageNumber());
    }
    if (!sizeKnown && checkDeclaredSize(image.size()) != Status::Ok) {
        return DecodedPicture::refused(checkDeclaredSize(image.size()));
    }
    // Unless the decoder scaled or cropped, what arrived is the own size, whatever the header said.
    result.sourceSize = shaped ? shown : image.size();
    BoxPlan plan = planFor(result.sourceSize, boxPixels, mode);
    if (shaped && image.size() != plan.size) {
        plan = planFor(image.size(), boxPixels, mode);
    }
    result.image = withProfileApplied(readyToDraw(applyPlan(image, plan)), profile);
    result.frameCount = reader.supportsAnimation() ? std::max(1, reader.imageCount()) : 1;
    return result;
}

} // namespace pelomir
