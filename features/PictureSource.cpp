#include "features/PictureSource.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <optional>

namespace pelomir {

namespace {

std::optional<QString> firstLocalFile(const QMimeData* data) {
    if (!data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            return url.toLocalFile();
        }
    }
    return std::nullopt;
}

// Picture formats by preference: PNG, then the others as the data lists them.
QStringList pictureFormats(const QMimeData* data) {
    QStringList formats;
    for (const QString& format : data->formats()) {
        if (format.startsWith(QLatin1String("image/"))) {
            formats.append(format);
        }
    }
    const QString png = QStringLiteral("image/png");
    if (formats.removeOne(png)) {
        formats.prepend(png);
    }
    return formats;
}

QByteArray encodedPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

PictureSource dataSource(QByteArray bytes) {
    PictureSource source;
    source.kind = PictureSource::Kind::Data;
    source.bytes = std::move(bytes);
    return source;
}

} // namespace

PictureSource PictureSource::fromMime(const QMimeData* data) {
    if (!data) {
        return {};
    }
    if (const std::optional<QString> path = firstLocalFile(data)) {
        PictureSource source;
        source.kind = Kind::File;
        source.path = *path;
        return source;
    }
    for (const QString& format : pictureFormats(data)) {
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) {
            return dataSource(std::move(bytes));
        }
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            return dataSource(encodedPng(image));
        }
    }
    return {};
}

bool PictureSource::offeredBy(const QMimeData* data) {
    return data && (firstLocalFile(data) || !pictureFormats(data).isEmpty() || data->hasImage());
}

} // namespace pelomir
