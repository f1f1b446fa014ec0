// Writes the pictures the benchmarks read into OUTDIR, keeping those already there:
//   photo48.jpg     48-megapixel photo-like JPEG (8000 x 6000, 4:2:0)
//   photo100.png    100-megapixel photo-like PNG (12288 x 8192)
//   avatar100k.jpg  an avatar of about 100 KB, as the download serves it
//   avatar_box.ppm  the avatar box's pixels (icon included), as a save captures them
//   bench_make_pictures OUTDIR
#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "bench/BenchPictures.h"
#include "features/AvatarCapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

using Maker = std::function<QByteArray()>;

bool ensure(const QDir& dir, const QString& name, const Maker& make) {
    QFile file(dir.filePath(name));
    if (file.exists() && file.size() > 0) {
        return true;
    }
    std::printf("making %s\n", qPrintable(name));
    std::fflush(stdout);
    const QByteArray bytes = make();
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray avatarBoxPixels() {
    auto main = pelomir::MainWindow::load(pelomir::mainWindowDescription());
    if (!main) {
        return {};
    }
    main->show();
    if (!QTest::qWaitForWindowExposed(main->window())) {
        return {};
    }
    const QImage shot = pelomir::captureAvatar(main->runTime());
    return pelomir::bench::encodePicture(shot.convertToFormat(QImage::Format_RGB888), "ppm");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_make_pictures OUTDIR\n", stderr);
        return 2;
    }
    using namespace pelomir::bench;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        return 1;
    }
    // Qt's PNG quality 80 is zlib level 1: quick to write, and inflating costs about the same.
    const bool ok = ensure(dir, QStringLiteral("photo48.jpg"),
                           [] {
                               return encodePicture(photoLike({8000, 6000}), "jpeg", 90);
                           }) &&
                    ensure(dir, QStringLiteral("photo100.png"),
                           [] {
                               return encodePicture(photoLike({12288, 8192}), "png", 80);
                           }) &&
                    ensure(dir, QStringLiteral("avatar100k.jpg"),
                           [] {
                               return jpegWithin(photoLike({480, 480}), 100 * 1024);
                           }) &&
                    ensure(dir, QStringLiteral("avatar_box.ppm"), avatarBoxPixels);
    if (!ok) {
        std::fputs("cannot write the bench pictures\n", stderr);
    }
    return ok ? 0 : 1;
}
