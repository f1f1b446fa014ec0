/*
 * Chooses a reader by the format found in the data and runs it on a PictureStream, which stands
 * for bytes in memory and for a file alike. Both ways in meet in decodeStream(), where a failed
 * read replaces whatever the reader returned; the caller then logs a refusal. Readers that cannot
 * work from a stream are wrapped by whole(), which gathers the bytes first. Animations take a
 * separate path that works on the complete bytes, reached directly or by rewinding a stream that
 * has already been decoded once.
 */
#include "platform/imaging/PictureDecoder.h"

#include "platform/imaging/ApngAnimation.h"
#include "platform/imaging/BmpReader.h"
#include "platform/imaging/GifAnimation.h"
#include "platform/imaging/GifReader.h"
#include "platform/imaging/HeifReader.h"
#include "platform/imaging/JpegReader.h"
#include "platform/imaging/JxlReader.h"
#include "platform/imaging/PngReader.h"
#include "platform/imaging/QtPictureReader.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/WebpAnimation.h"
#include "platform/os/LogCategories.h"

#include <QFile>
#include <QImageReader>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;
using Reader = DecodedPicture (*)(PictureStream&, QSize, DisplayMode);

// Readers that need the whole file at hand, up to limits::kMaxHeldBytes of it. GIF, ICO and
// WebP files are small in practice; libheif and libjxl decode the whole picture before the
// first row anyway.
template <DecodedPicture (*decodeWhole)(const QByteArray&, QSize, DisplayMode)>
DecodedPicture whole(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    // Refuses by the reported size before anything is gathered; the check in the loop covers a
    // stream that yields more than it reported.
    if (stream.size() - stream.pos() > limits::kMaxHeldBytes) {
        return DecodedPicture::refused(Status::TooLargeToHold);
    }
    QByteArray bytes;
    for (QByteArrayView view = stream.next(); !view.isEmpty(); view = stream.next()) {
        if (bytes.size() + view.size() > limits::kMaxHeldBytes) {
            return DecodedPicture::refused(Status::TooLargeToHold); // grew since it was opened
        }
        bytes.append(view);
    }
    // An empty block ends the loop both at the end of the data and after a failed read, and ok()
    // tells the two apart. The blank picture returned on failure is only a placeholder, which
    // decodeStream() replaces with the stream's own outcome.
    return stream.ok() ? decodeWhole(bytes, boxPixels, mode) : DecodedPicture{};
}

// Formats read by a reader of their own; the rest go through Qt.
Reader readerFor(PictureFormat format) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // format that is not handled here.
    switch (format) {
    case PictureFormat::Png:
        return decodePng;
    case PictureFormat::Jpeg:
        return decodeJpeg;
    case PictureFormat::Bmp:
        return decodeBmp;
    case PictureFormat::Gif:
        return whole<decodeGif>;
    case PictureFormat::Tiff:
        return decodeTiff;
    case PictureFormat::Heif:
    case PictureFormat::Avif:
        return whole<decodeHeif>;
    case PictureFormat::Jxl:
        return whole<decodeJxl>;
    case PictureFormat::Ico:
    case PictureFormat::Cur:
    case PictureFormat::WebP:
    case PictureFormat::None:
        break;
    }
    return whole<decodeWithQt>;
}

// A failed read decides the outcome, whatever the reader made of the data it got.
Status statusOf(PictureStream::Outcome outcome) {
    using Outcome = PictureStream::Outcome;
    // A file that cannot be read and one that is empty both become Empty. A caller of decodeFile()
    // that must tell them apart looks at readOutcome.
    switch (outcome) {
    case Outcome::Ok:
        return Status::Ok;
    case Outcome::Refused:
        return Status::NotAPicture;
    case Outcome::TooLarge:
        return Status::TooLarge;
    case Outcome::Unreadable:
    case Outcome::Empty:
        break;
    }
    return Status::Empty;
}

// NotInstalled leaves the switch and gets the text at the end, which also serves a value outside
// the enum.
const char* statusName(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Empty:
        return "empty";
    case Status::NotAPicture:
        return "not a picture";
    case Status::TooLarge:
        return "too large";
    case Status::Damaged:
        return "damaged";
    case Status::TooLargeForFormat:
        return "too large for its format";
    case Status::TooLargeProgressive:
        return "progressive JPEG too large";
    case Status::TooLargeBlocks:
        return "TIFF blocks too large";
    case Status::TooManyScans:
        return "too many JPEG scans";
    case Status::TooManyFrames:
        return "too many animation frames";
    case Status::TooLargeAnimation:
        return "animation frames too large";
    case Status::TooLargeWhole:
        return "too large to decode whole";
    case Status::TooLargeToHold:
        return "file too large to hold whole";
    case Status::NotInstalled:
        break;
    }
    return "decoder not installed";
}

const char* formatName(PictureFormat format) {
    // The format's numeric value is the index, so the names must keep the order of PictureFormat,
    // from 0 for unknown to 11 for JPEG XL. A new format needs its name at the matching place.
    static const char* const names[] = {"unknown", "BMP",  "GIF",  "JPEG", "PNG",  "ICO",
                                        "CUR",     "TIFF", "WebP", "HEIF", "AVIF", "JPEG XL"};
    return names[int(format)];
}

// What the picture's owner turns into a message, for the log: never the picture's content.
void logRefusal(const DecodedPicture& picture, const PictureStream& stream, const QString& from) {
    if (!picture.ok()) {
        qCWarning(logImaging).noquote()
            << "decoding" << from << "refused:" << statusName(picture.status) << "("
            << formatName(stream.format()) << ")";
    }
}

DecodedPicture decodeStream(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    // Checked before the reader is chosen, so an oversized box costs no decoding. The stream's
    // outcome stays as it was, and only the picture's status shows the refusal.
    if (tooManyPixels(boxPixels)) {
        // every mode keeps the image within the box
        return DecodedPicture::refused(Status::TooLarge);
    }
    DecodedPicture picture = readerFor(stream.format())(stream, boxPixels, mode);
    // The stream is asked again after decoding because it can fail halfway. If a file passes its
    // byte limit in the middle, the reader may see damaged data, but the result is TooLarge.
    return stream.ok() ? picture : DecodedPicture::refused(statusOf(stream.outcome()));
}

} // namespace

DecodedPicture PictureDecoder::decode(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    // Empty input gives a default picture and, unlike other failures, leaves no line in the log.
    if (bytes.isEmpty()) {
        return {};
    }
    PictureStream stream(bytes);
    DecodedPicture picture = decodeStream(stream, boxPixels, mode);
    // Bytes in memory have no path, so their count names the source in the log.
    logRefusal(picture, stream, QStringLiteral("%1 bytes").arg(bytes.size()));
    return picture;
}

DecodedPicture PictureDecoder::decodeFile(const QString& path, QSize boxPixels, DisplayMode mode,
                                          PictureStream::Outcome* readOutcome, qint64 maxBytes) {
    PictureStream stream(path, maxBytes);
    // The stream may already have failed on opening or on its first block, in which case no reader
    // is started.
    DecodedPicture picture = stream.ok() ? decodeStream(stream, boxPixels, mode)
                                         : DecodedPicture::refused(statusOf(stream.outcome()));
    // Written only after decoding, so that it also reports a read that failed partway through.
    if (readOutcome) {
        *readOutcome = stream.outcome();
    }
    logRefusal(picture, stream, path);
    return picture;
}

DecodedAnimation PictureDecoder::decodeAnimation(const QByteArray& bytes) {
    switch (PictureSignature::of(bytes)) {
    case PictureFormat::Gif:
        return decodeGifAnimation(bytes);
    case PictureFormat::Png:
        return decodePngAnimation(bytes);
    case PictureFormat::WebP:
        return decodeWebpAnimation(bytes);
    default:
        return {};
    }
}

DecodedAnimation PictureDecoder::decodeAnimation(PictureStream& stream, int stillFrames) {
    // For a PNG the stream itself is examined and stillFrames is not used; a GIF or WebP counts as
    // moving only if the earlier decoding found more than one frame. Other formats never move.
    const PictureFormat format = stream.format();
    const bool mayMove =
        format == PictureFormat::Png
            ? isAnimatedPng(stream)
            : (format == PictureFormat::Gif || format == PictureFormat::WebP) && stillFrames > 1;
    // The earlier decoding has used up the stream, so it must be rewound before the rest is read.
    // If that fails, the result is the same as for a still picture.
    if (!mayMove || !stream.seek(0)) {
        return {};
    }
    const QByteArray bytes = stream.readRest();
    // A read that fails here is reported as Damaged, which keeps it apart from a picture that does
    // not move. The bytes then go through the signature check of the other overload.
    return stream.ok() ? decodeAnimation(bytes) : DecodedAnimation::refused(Status::Damaged);
}

QImage PictureDecoder::readBuiltIn(const QString& path, QSize scaledTo) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file);
    // peek() leaves the file at its start, so the reader still gets the head bytes that were
    // looked at here.
    pinFormat(reader, file.peek(PictureSignature::kHeadBytes));
    if (scaledTo.isValid()) {
        reader.setQuality(100); // lets the JPEG decoder scale smoothly
        // The picture gets exactly this size, without regard to its proportions, so the caller has
        // to pass a size that keeps them.
        reader.setScaledSize(scaledTo);
    }
    return reader.read();
}

QPoint PictureDecoder::placement(const DecodedPicture& picture, QSize boxPixels, DisplayMode mode) {
    if (mode != DisplayMode::Fit) {
        return {0, 0};
    }
    const QSize size = picture.image.size();
    // Centred, with an odd pixel left over on the right or bottom: an image 50 wide in a box of
    // 101 starts at 51 / 2 = 25 and leaves 26 after it.
    return {(boxPixels.width() - size.width()) / 2, (boxPixels.height() - size.height()) / 2};
}

} // namespace pelomir
