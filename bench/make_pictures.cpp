// Writes the pictures the benchmarks read into OUTDIR, keeping those already there:
//   photo12.jpg, photo48.jpg, photo100.jpg  photo-like JPEGs (4:2:0, quality 90) of 12, 48 and
//                   100 megapixels (4000 x 3000, 8000 x 6000, 12288 x 8192)
//   photo48.png     48-megapixel photo-like PNG (8000 x 6000)
//   tiny.jpg, tiny.png  100 x 100, for what a process costs before it decodes anything
//   photo10a.jpg, photo10b.jpg  about 10 MB each (8000 x 6000, quality 93), mirror images
//   deep144.png     144-megapixel 16-bit RGBA PNG (12000 x 12000) of a few megabytes
//   drawing144.bmp, drawing144_rle.bmp, drawing144.gif, drawing144.tiff
//                   144-megapixel drawings (12000 x 12000): 1-bit and RLE8 BMP,
//                   interlaced GIF, group 4 fax TIFF
//   avatar100k.jpg  an avatar of about 100 KB, as the download serves it
//   avatar_box.ppm  the avatar box's pixels (icon included), as a save captures them
//   bench_make_pictures OUTDIR
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "bench/BenchPictures.h"
#include "bench/BigPictures.h"
#include "features/AvatarCapture.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>
#include <functional>
#include <png.h>
#include <vector>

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

void appendPng(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Smooth 16-bit gradients with a soft alpha ramp, written row by row.
QByteArray deepPng(int side) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 16, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<png_uint_16> row(size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            png_uint_16* p = &row[size_t(x) * 4];
            p[0] = png_uint_16(qint64(x) * 65535 / side);
            p[1] = png_uint_16(qint64(y) * 65535 / side);
            p[2] = png_uint_16(65535 - p[0] / 2);
            p[3] = png_uint_16(32768 + (qint64(x + y) * 32767) / (2 * side));
        }
        // PNG's samples are big-endian.
        std::vector<png_byte> bytes(row.size() * 2);
        for (size_t i = 0; i < row.size(); ++i) {
            bytes[2 * i] = png_byte(row[i] >> 8);
            bytes[2 * i + 1] = png_byte(row[i] & 0xff);
        }
        png_write_row(png, bytes.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray avatarBoxPixels() {
    auto main = pelomir::WindowAssembly::load(pelomir::mainWindowDescription());
    if (!main) {
        return {};
    }
    main->show();
    if (!QTest::qWaitForWindowExposed(main->window())) {
        return {};
    }
    const QImage shot = pelomir::captureAvatar(main->document(), main->view().screenLook());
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
    const auto jpeg = [](QSize size, int quality, bool mirrored = false) -> Maker {
        return [=] {
            const QImage photo = photoLike(size);
            return encodePicture(mirrored ? photo.mirrored(true, false) : photo, "jpeg", quality);
        };
    };
    const Maker png48 = [] { return encodePicture(photoLike({8000, 6000}), "png", 80); };
    const Maker tinyPng = [] { return encodePicture(photoLike({100, 100}), "png", 80); };
    const Maker avatar = [] { return jpegWithin(photoLike({480, 480}), 100 * 1024); };
    const bool ok =
        ensure(dir, QStringLiteral("photo12.jpg"), jpeg({4000, 3000}, 90)) &&
        ensure(dir, QStringLiteral("photo48.jpg"), jpeg({8000, 6000}, 90)) &&
        ensure(dir, QStringLiteral("photo100.jpg"), jpeg({12288, 8192}, 90)) &&
        ensure(dir, QStringLiteral("photo48.png"), png48) &&
        ensure(dir, QStringLiteral("tiny.jpg"), jpeg({100, 100}, 90)) &&
        ensure(dir, QStringLiteral("tiny.png"), tinyPng) &&
        ensure(dir, QStringLiteral("photo10a.jpg"), jpeg({8000, 6000}, 93)) &&
        ensure(dir, QStringLiteral("photo10b.jpg"), jpeg({8000, 6000}, 93, true)) &&
        ensure(dir, QStringLiteral("deep144.png"), [] { return deepPng(12000); }) &&
        ensure(dir, QStringLiteral("drawing144.bmp"), [] { return oneBitBmp(12000); }) &&
        ensure(dir, QStringLiteral("drawing144_rle.bmp"), [] { return rle8Bmp(12000); }) &&
        ensure(dir, QStringLiteral("drawing144.gif"), [] { return interlacedGif(12000); }) &&
        ensure(dir, QStringLiteral("drawing144.tiff"), [] { return faxTiff(12000); }) &&
        ensure(dir, QStringLiteral("avatar100k.jpg"), avatar) &&
        ensure(dir, QStringLiteral("avatar_box.ppm"), avatarBoxPixels);
    if (!ok) {
        std::fputs("cannot write the bench pictures\n", stderr);
    }
    return ok ? 0 : 1;
}
