/*
 * Answers clipboard requests from Qt's QMimeData and picks the reader for the running platform.
 * MimeDataReader asks its source for the QMimeData on every call and keeps no pointer between
 * calls, so formats() and data() may see different contents. Whatever data() fetches passes
 * through limited(), which turns it into an outcome.
 */
#include "platform/os/ClipboardReader.h"

#ifdef PELOMIR_HAVE_XCB
#include "platform/os/X11ClipboardReader.h"
#endif

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace pelomir {

namespace {

QByteArray encodedPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save, as with a null image, gives no bytes, which limited() reports as Missing.
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

ClipboardReader::Data limited(QByteArray bytes, qint64 maxBytes) {
    using O = ClipboardReader::Outcome;
    // A default Data has the outcome Missing.
    if (bytes.isEmpty()) {
        return {};
    }
    const O outcome = bytes.size() > maxBytes ? O::TooLarge : O::Ok;
    return {outcome, std::move(bytes)};
}

} // namespace

ClipboardReader::Formats MimeDataReader::formats(QDeadlineTimer) {
    const QMimeData* data = m_source();
    Formats formats;
    if (!data) {
        return formats;
    }
    formats.names = data->formats();
    return formats;
}

ClipboardReader::Data MimeDataReader::data(const QString& format, qint64 maxBytes, QDeadlineTimer) {
    const QMimeData* data = m_source();
    if (!data) {
        return {};
    }
    // Qt keeps a file list as addresses, which some platforms give as no bytes.
    if (format == QLatin1String("text/uri-list")) {
        // Rebuilt from the URLs, each ended by CRLF as the uri-list format requires.
        QByteArray list;
        for (const QUrl& url : data->urls()) {
            list += url.toEncoded() + "\r\n";
        }
        return limited(list, maxBytes);
    }
    if (format == kImageObject) {
        return limited(encodedPng(qvariant_cast<QImage>(data->imageData())), maxBytes);
    }
    return limited(data->data(format), maxBytes);
}

std::unique_ptr<ClipboardReader> ClipboardReader::forSystemClipboard() {
    const auto qtClipboard = [] { return QGuiApplication::clipboard()->mimeData(); };
#ifdef PELOMIR_HAVE_XCB
    // Decided at run time, since a build with XCB can also run on another Qt platform.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return std::make_unique<X11ClipboardReader>(qtClipboard);
    }
#endif
    return std::make_unique<MimeDataReader>(qtClipboard);
}

} // namespace pelomir
