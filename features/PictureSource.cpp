#include "features/PictureSource.h"

#include "features/Messages.h"
#include "features/PictureIntake.h"

#include <QFileInfo>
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

// A list's files looked at one by one (on the import's worker): so many are read no further
// than their first bytes.
constexpr int kMaxFilesLookedAt = 64;

// An http or https address with a host: "http:example.com" is none (libcurl would read a host
// into it that no proxy setting was asked about).
bool isWebAddress(const QUrl& url) {
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           url.isValid() && !url.host().isEmpty();
}

QString localPath(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QList<QUrl> urlsOf(const QByteArray& list) {
    QList<QUrl> urls;
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#')) {
            urls.append(QUrl::fromEncoded(entry));
        }
    }
    return urls;
}

// Why a list gave neither a file nor a web address; empty when it held nothing of either kind.
QString refusalOf(bool folders, bool otherAddress) {
    return folders ? messages::DroppedFolder : otherAddress ? messages::AddressNotWeb : QString();
}

// What a file list holds: its chosen file, else its first web address, else why neither.
struct ListChoice {
    QStringList candidates; // the files to choose from, in the list's order
    int files = 0;
    QUrl address;
    QString refusal;
};

ListChoice chooseFrom(const QList<QUrl>& urls) {
    ListChoice choice;
    bool folders = false;
    bool otherAddress = false;
    for (const QUrl& url : urls) {
        const QString path = localPath(url);
        if (path.isEmpty()) {
            const bool web = isWebAddress(url);
            if (web && choice.address.isEmpty()) {
                choice.address = url;
            }
            otherAddress = otherAddress || !web;
            continue;
        }
        if (choice.files >= kMaxFilesLookedAt) { // counted, not looked at on this thread
            ++choice.files;
            continue;
        }
        if (QFileInfo(path).isDir()) {
            folders = true;
            continue;
        }
        ++choice.files;
        choice.candidates.append(path);
    }
    if (choice.candidates.isEmpty() && choice.address.isEmpty()) {
        choice.refusal = refusalOf(folders, otherAddress);
    }
    return choice;
}

PictureSource ofKind(PictureSource::Kind kind) {
    PictureSource source;
    source.kind = kind;
    return source;
}

} // namespace

PictureSource PictureSource::read(ClipboardReader& reader, const QStringList& formats,
                                  qint64 maxBytes, QDeadlineTimer deadline) {
    ListChoice fallback;
    for (const QString& format : fileListFormats(formats)) {
        const ClipboardReader::Data list = reader.data(format, kMaxFileListBytes, deadline);
        if (list.outcome == Outcome::NoAnswer) {
            return ofKind(Kind::NoAnswer);
        }
        if (list.outcome != Outcome::Ok) {
            continue;
        }
        const ListChoice choice = chooseFrom(urlsOf(list.bytes));
        if (!choice.candidates.isEmpty()) {
            PictureSource source = ofKind(Kind::File);
            source.path = choice.candidates.first();
            source.candidates = choice.candidates;
            source.listed = choice.files;
            return source;
        }
        if (fallback.address.isEmpty() && fallback.refusal.isEmpty()) {
            fallback = choice;
        }
    }
    for (const QString& format : pictureFormats(formats)) {
        ClipboardReader::Data data = reader.data(format, maxBytes, deadline);
        if (data.outcome == Outcome::NoAnswer) {
            return ofKind(Kind::NoAnswer);
        }
        if (!data.bytes.isEmpty()) {
            PictureSource source = ofKind(Kind::Data);
            source.bytes = std::move(data.bytes);
            source.cutOff = data.outcome == Outcome::TooLarge;
            return source;
        }
    }
    PictureSource source;
    if (!fallback.address.isEmpty()) {
        source.kind = Kind::Address;
        source.address = fallback.address;
    }
    source.refusal = fallback.refusal;
    return source;
}

PictureSource PictureSource::fromMime(const QMimeData* data, qint64 maxBytes) {
    MimeDataReader reader([data] { return data; });
    return read(reader, reader.formats({}).names, maxBytes, {});
}

bool PictureSource::offeredBy(const QStringList& formats) {
    return !fileListFormats(formats).isEmpty() || !pictureFormats(formats).isEmpty();
}

bool PictureSource::offeredBy(const QMimeData* data, QString* refusal) {
    if (!data) {
        return false;
    }
    if (!pictureFormats(data->formats()).isEmpty()) {
        return true;
    }
    bool folders = false;
    bool otherAddress = false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls.mid(0, kMaxFilesLookedAt)) {
        const QString path = localPath(url);
        if (path.isEmpty()) {
            if (isWebAddress(url)) {
                return true;
            }
            otherAddress = true;
        } else if (QFileInfo(path).isDir()) {
            folders = true;
        } else {
            return true;
        }
    }
    if (refusal) {
        *refusal = refusalOf(folders, otherAddress);
    }
    return false;
}

bool PictureSource::offersFiles(const QStringList& formats) {
    return !fileListFormats(formats).isEmpty();
}

bool PictureSource::offersText(const QStringList& formats) {
    return formats.contains(ClipboardReader::kText);
}

} // namespace pelomir
