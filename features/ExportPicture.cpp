/*
 * Draws the document as a square picture of the wanted side and turns it into the bytes of a file.
 * exportImage() gives premultiplied pixels, cut to a circle if asked, and encodeExport() passes
 * them to the encoder for the format. Failure is told by empty bytes, not by an exception or a
 * message, so callers must check for them.
 */
#include "features/ExportPicture.h"

#include "features/AvatarRenderer.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/WebpAnimationWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace pelomir {

namespace {

// Reads rows as 32-bit pixels, so the image must be in a 32-bit format with alpha in the top byte.
// It stops at the first pixel that is not fully opaque.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

// Keeps the pixels inside the circle inscribed in the image, their edge antialiased.
void cutRound(QImage& image) {
    // Only the mask's alpha counts: DestinationIn multiplies the image by it, so pixels outside
    // the circle go to nothing and those on the edge fade. The brush's colour has no effect.
    QImage circle(image.size(), QImage::Format_ARGB32_Premultiplied);
    circle.fill(Qt::transparent);
    QPainter mask(&circle);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.setPen(Qt::NoPen);
    mask.setBrush(Qt::black);
    mask.drawEllipse(QRectF(circle.rect()));
    mask.end();
    // Over the whole image, so that the corners go too.
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, circle);
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // An opaque picture drops its alpha channel; another is converted from premultiplied to plain
    // alpha, as PNG stores it.
    const QImage out = opaque(image) ? image.convertToFormat(QImage::Format_RGB32)
                                     : image.convertToFormat(QImage::Format_ARGB32);
    return writer.write(out) ? bytes : QByteArray();
}

QByteArray jpeg(const QImage& image) {
    // JPEG has no alpha, so the picture is laid over white first. A black pixel at half alpha
    // becomes mid-grey, and the corners of a round cut become white.
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(0, 0, image);
    p.end();
    return encodeJpeg(white, kJpegQuality);
}

} // namespace

std::optional<ExportFormat> exportFormatOf(const QString& path) {
    // Only what follows the last dot counts: "a.png.JPG" is a JPEG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return ExportFormat::Png;
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return ExportFormat::Jpeg;
    }
    if (suffix == QLatin1String("gif")) {
        return ExportFormat::Gif;
    }
    if (suffix == QLatin1String("webp")) {
        return ExportFormat::WebP;
    }
    return std::nullopt;
}

QImage exportImage(const AvatarDocument& document, int side, bool round) {
    const QSize box = document.boxSize();
    // The longer side of the box sets the scale: a 320 × 320 box exported at 640 is drawn at 2.
    // qMax with 1 keeps an empty box from dividing by zero.
    const qreal scale = qreal(side) / qMax(1, qMax(box.width(), box.height()));
    QImage image = AvatarRenderer::render(document, scale, QImage(), AvatarRenderer::Use::Once);
    // With a ratio of 1, later painting counts in real pixels, so the circle's mask lies exactly
    // over the image.
    image.setDevicePixelRatio(1);
    if (image.size() != QSize(side, side)) { // a box that is not square, or a rounding
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter p(&square);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, side, side), image);
        p.end();
        image = square;
    }
    if (round) {
        cutRound(image);
    }
    return image;
}

QByteArray encodeExport(const QImage& image, ExportFormat format) {
    if (image.isNull()) {
        return {};
    }
    switch (format) {
    case ExportFormat::Png:
        return png(image);
    case ExportFormat::Jpeg:
        return jpeg(image);
    case ExportFormat::Gif: {
        // One frame, so its delay of 0 is never waited for.
        GifEncoder encoder(image.size(), 1);
        encoder.add(image, 0);
        return encoder.finish();
    }
    case ExportFormat::WebP:
        return encodeWebp(image);
    }
    return {};
}

bool animatedFormat(ExportFormat format) {
    return format == ExportFormat::Gif || format == ExportFormat::WebP;
}

} // namespace pelomir
