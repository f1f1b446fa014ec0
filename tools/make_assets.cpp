// Paints Pelomir's artwork procedurally (QPainter only, no source images) and writes it out.
//
//   make_assets <output dir> [name ...]
//
// From the repository root: `build/dev/tools/make_assets assets`, or build the
// `regenerate_assets` target. Names limit the run to some files (icon, avatar, skin_panel,
// skin_photo, badge, ico, hicolor, gallery). All seeds are fixed, so reruns give identical files.
#include "tools/assets/Bird.h"
#include "tools/assets/Emblem.h"
#include "tools/assets/GalleryArt.h"
#include "tools/assets/IcoWriter.h"
#include "tools/assets/PaletteImage.h"
#include "tools/assets/PopArtSinger.h"
#include "tools/assets/RoomPhoto.h"
#include "tools/assets/ShirtBadge.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

namespace pelomir::assets {

namespace {

bool writeImage(const QImage& image, const QString& path, const char* format, int quality) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (qstrcmp(format, "jpeg") == 0) {
        writer.setOptimizedWrite(false);
        writer.setProgressiveScanWrite(false);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "make_assets: %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

bool writeRgba(const QImage& image, const QString& path) {
    return writeImage(image.convertToFormat(QImage::Format_ARGB32), path, "png", 0);
}

bool writeRgb(const QImage& image, const QString& path) {
    return writeImage(image.convertToFormat(QImage::Format_RGB888), path, "png", 0);
}

// The photographs first went out as JPEGs of quality 92, and that is how they look. They are
// kept as those JPEGs decode, at the size the window uses (scaledTo, as the window's decoder
// scaled them), and stored losslessly: a picture the window shows at start then needs no JPEG
// decoder, whose code would otherwise stay in memory.
QImage asJpegDecodes(const QImage& image, QSize scaledTo = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        return {};
    }
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    if (scaledTo.isValid()) {
        reader.setQuality(100);
        reader.setScaledSize(scaledTo);
    }
    return reader.read();
}

bool writeAsJpegDecodes(const QImage& image, const QString& path, QSize scaledTo = {}) {
    const QImage decoded = asJpegDecodes(image, scaledTo);
    if (decoded.isNull()) {
        std::fprintf(stderr, "make_assets: %s: no JPEG codec\n", qPrintable(path));
        return false;
    }
    return writeRgb(decoded, path);
}

// White panel with a one-pixel grey border, stretched behind the controls.
QImage paintPanel() {
    QImage image(500, 300, QImage::Format_RGB32);
    image.fill(QColor(0xa9, 0xa9, 0xa9));
    QPainter p(&image);
    p.fillRect(image.rect().adjusted(1, 1, -1, -1), Qt::white);
    return image;
}

constexpr int kHicolorSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool writeHicolor(const QDir& out) {
    bool ok = true;
    for (const int n : kHicolorSizes) {
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(n);
        ok = out.mkpath(dir) && ok;
        ok = writeRgba(paintBird(n), out.filePath(dir + QStringLiteral("/pelomir.png"))) && ok;
    }
    return ok;
}

bool writeIco(const QDir& out) {
    QList<QImage> images;
    for (const int n : {16, 32, 48, 128, 256}) {
        images.append(paintBird(n));
    }
    const QString path = out.filePath(QStringLiteral("pelomir.ico"));
    const QByteArray bytes = encodeIco(images);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(path), qlonglong(bytes.size()));
    return true;
}

bool writeGallery(const QDir& out) {
    bool ok = out.mkpath(QStringLiteral("gallery"));
    for (const GalleryArt& art : galleryArt()) {
        const QString path = out.filePath(QStringLiteral("gallery/%1.png").arg(art.name));
        ok = writeImage(toPalette(art.paint()), path, "png", 0) && ok;
    }
    return ok;
}

struct Job {
    QString name;
    std::function<bool(const QDir&)> run;
};

std::vector<Job> jobs() {
    return {
        {QStringLiteral("icon"),
         [](const QDir& d) {
             return writeRgba(paintEmblem(), d.filePath(QStringLiteral("icon.png")));
         }},
        {QStringLiteral("avatar"),
         [](const QDir& d) {
             return writeAsJpegDecodes(paintPopArtSinger(),
                                       d.filePath(QStringLiteral("avatar.png")));
         }},
        {QStringLiteral("badge"),
         [](const QDir& d) {
             return writeAsJpegDecodes(paintShirtBadge(), d.filePath(QStringLiteral("badge.png")));
         }},
        {QStringLiteral("hicolor"), writeHicolor},
        {QStringLiteral("skin_photo"),
         [](const QDir& d) {
             // Shown only blurred, from a third of the window's size: an eighth of its sides
             // is ample.
             return writeAsJpegDecodes(
                 paintRoomPhoto(), d.filePath(QStringLiteral("skin_photo.png")), QSize(160, 90));
         }},
        {QStringLiteral("ico"), writeIco},
        {QStringLiteral("gallery"), writeGallery},
        {QStringLiteral("skin_panel"),
         [](const QDir& d) {
             return writeRgb(paintPanel(), d.filePath(QStringLiteral("skin_panel.png")));
         }},
    };
}

int run(const QStringList& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_assets <output dir> [name ...]\n");
        return 2;
    }
    const QDir out(QDir::cleanPath(args.at(1)));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QStringList only = args.mid(2);
    bool ok = true;
    for (const Job& job : jobs()) {
        if (only.isEmpty() || only.contains(job.name)) {
            ok = job.run(out) && ok;
        }
    }
    return ok ? 0 : 1;
}

} // namespace

} // namespace pelomir::assets

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return pelomir::assets::run(QGuiApplication::arguments());
}
