/*
 * Turns an offer of formats into one PictureSource, for the clipboard and for drops alike. Formats
 * are first narrowed to file lists and pictures, then read in order of preference until one gives
 * a usable path or some bytes. The offer checks share the same format filters but read no picture
 * data, so they can run before read() and may promise more than it finds.
 */
#include "features/PictureSource.h"

#include <QMimeData>
#include <QUrl>
#include <optional>

namespace pelomir {

namespace {

using Outcome = ClipboardReader::Outcome;

const QString kUriList = QStringLiteral("text/uri-list");
// GNOME's file managers: "copy" or "cut", then one address a line.
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
// A file list is a few addresses; more is no file list a user copied.
constexpr qint64 kMaxFileListBytes = 1024 * 1024;

QStringList fileListFormats(const QStringList& formats) {
    QStringList found;
    // The order is fixed here and does not follow the offer: a URI list is tried before the GNOME
    // one.
    for (const QString& format : {kUriList, kGnomeFiles}) {
        if (formats.contains(format)) {
            found.append(format);
        }
    }
    return found;
}

// Picture formats by preference: PNG, then the others as the offer lists
// them, then a picture object.
QStringList pictureFormats(const QStringList& formats) {
    QStringList found;
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/"))) {
            found.append(format);
        }
    }
    const QString png = QStringLiteral("image/png");
    // removeOne is false when no PNG is offered, so none is invented. An offer of bmp, png, jpeg
    // becomes png, bmp, jpeg.
    if (found.removeOne(png)) {
        found.prepend(png);
    }
    if (formats.contains(ClipboardReader::kImageObject)) {
        found.append(ClipboardReader::kImageObject);
    }
    return found;
}

std::optional<QString> firstLocalFile(const QByteArray& list) {
    for (const QByteArray& line : list.split('\n')) {
        // Trimming also removes the carriage return that ends lines in a URI list; lines starting
        // with # are comments there.
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#')) {
            continue;
        }
        const QUrl url = QUrl::fromEncoded(entry);
        // The "copy" or "cut" line of a GNOME list needs no case of its own: it parses as a URL
        // without the file scheme and is passed over.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            return url.toLocalFile();
        }
    }
    return std::nullopt;
}

PictureSource ofKind(PictureSource::Kind kind) {
    PictureSource source;
    source.kind = kind;
    return source;
}

} // namespace

PictureSource PictureSource::read(ClipboardReader& reader, const QStringList& formats,
                                  qint64 maxBytes, QDeadlineTimer deadline) {
    for (const QString& format : fileListFormats(formats)) {
        const ClipboardReader::Data list = reader.data(format, kMaxFileListBytes, deadline);
        // An owner that does not answer ends the whole read, whereas other failures just move on
        // to the next format.
        if (list.outcome == Outcome::NoAnswer) {
            return ofKind(Kind::NoAnswer);
        }
        if (list.outcome != Outcome::Ok) {
            continue;
        }
        if (const std::optional<QString> path = firstLocalFile(list.bytes)) {
            PictureSource source = ofKind(Kind::File);
            source.path = *path;
            return source;
        }
    }
    for (const QString& format : pictureFormats(formats)) {
        ClipboardReader::Data data = reader.data(format, maxBytes, deadline);
        if (data.outcome == Outcome::NoAnswer) {
            return ofKind(Kind::NoAnswer);
        }
        // The bytes decide, not the outcome: data over the limit is still returned with cutOff
        // set, so the caller can tell it from an empty offer.
        if (!data.bytes.isEmpty()) {
            PictureSource source = ofKind(Kind::Data);
            source.bytes = std::move(data.bytes);
            source.cutOff = data.outcome == Outcome::TooLarge;
            return source;
        }
    }
    return {};
}

PictureSource PictureSource::fromMime(const QMimeData* data, qint64 maxBytes) {
    MimeDataReader reader([data] { return data; });
    return read(reader, reader.formats({}).names, maxBytes, {});
}

bool PictureSource::offeredBy(const QStringList& formats) {
    return !fileListFormats(formats).isEmpty() || !pictureFormats(formats).isEmpty();
}

bool PictureSource::offeredBy(const QMimeData* data) {
    if (!data) {
        return false;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            return true;
        }
    }
    return !pictureFormats(data->formats()).isEmpty();
}

bool PictureSource::offersFiles(const QStringList& formats) {
    return !fileListFormats(formats).isEmpty();
}

bool PictureSource::offersText(const QStringList& formats) {
    return formats.contains(ClipboardReader::kText);
}

} // namespace pelomir
