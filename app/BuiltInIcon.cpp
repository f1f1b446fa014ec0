/*
 * Serves an icon's pixmaps from a list of PNG files sorted by width, whose sizes are known without
 * decoding a picture here. A request goes through bestFor to one file; its picture is taken or
 * read from the path, shrunk to the size actualSize answers and handed out without being stored.
 * paint takes the same path, with the size in device pixels.
 */
#include "app/BuiltInIcon.h"

#include "platform/imaging/PictureDecoder.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace pelomir {

namespace {

QSize sizeOf(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // no plugin is loaded to tell the format
    return reader.size();                   // from the header alone
}

} // namespace

BuiltInIcon::BuiltInIcon(const QStringList& paths, const QList<QImage>& decoded) {
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // value gives a null image past the end of decoded, so that list may be shorter than paths
        // or empty; the size then comes from the file. A file whose size cannot be read is left
        // out.
        const QImage image = decoded.value(i);
        const QSize size = image.isNull() ? sizeOf(paths[i]) : image.size();
        if (size.isValid()) {
            m_files.append({paths[i], size, image});
        }
    }
    // bestFor returns the first file that fits, which is the smallest only in this order.
    std::sort(m_files.begin(), m_files.end(),
              [](const File& a, const File& b) { return a.size.width() < b.size.width(); });
}

QIcon BuiltInIcon::of(const QStringList& paths, const QList<QImage>& decoded) {
    return QIcon(new BuiltInIcon(paths, decoded));
}

BuiltInIcon::File* BuiltInIcon::bestFor(QSize size) {
    for (File& file : m_files) {
        if (file.size.width() >= size.width() && file.size.height() >= size.height()) {
            return &file;
        }
    }
    return m_files.isEmpty() ? nullptr : &m_files.last();
}

void BuiltInIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                        QIcon::State state) {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap drawn = pixmap(rect.size() * dpr, mode, state);
    if (!drawn.isNull()) {
        painter->drawPixmap(rect, drawn);
    }
}

QSize BuiltInIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const File* file = bestFor(size);
    // Never larger than the file: with squares of 16, 32 and 48, a request for 20 picks 32 and
    // answers 20, while 64 falls back to 48 and answers 48.
    return file ? file->size.scaled(size, Qt::KeepAspectRatio).boundedTo(file->size) : QSize();
}

QPixmap BuiltInIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    File* file = bestFor(size);
    if (!file) {
        return {};
    }
    // The exchange leaves a null image behind, so the next request for this file reads it from its
    // path.
    QImage image = std::exchange(file->decoded, QImage());
    if (image.isNull()) {
        image = PictureDecoder::readBuiltIn(file->path);
    }
    const QSize wanted = actualSize(size, mode, state);
    if (!image.isNull() && image.size() != wanted) {
        image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(std::move(image));
}

QIconEngine* BuiltInIcon::clone() const {
    return new BuiltInIcon(*this);
}

QList<QSize> BuiltInIcon::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const File& file : m_files) {
        sizes.append(file.size);
    }
    return sizes;
}

QString BuiltInIcon::key() const {
    return QStringLiteral("pelomir.builtin");
}

bool BuiltInIcon::isNull() {
    return m_files.isEmpty();
}

} // namespace pelomir
