// The export of a 100-frame 640 x 640 animated avatar with one sticker over it, as a GIF and
// as a WebP: the time, the file's size and the mean PSNR of the decoded frames against the
// frames drawn.
#include "features/AnimationExport.h"
#include "features/AvatarDocument.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/PictureDecoder.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace pelomir::bench {

namespace {

constexpr int kFrames = 100;

// A soft photograph-like backdrop with a ball crossing it; held as the program holds a GIF.
PictureRef movingAvatar() {
    GifEncoder gif(QSize(640, 640), 0);
    QImage back(QSize(640, 640), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&back);
    QLinearGradient sky(0, 0, 640, 640);
    sky.setColorAt(0, QColor(250, 200, 150));
    sky.setColorAt(1, QColor(40, 80, 160));
    p.fillRect(back.rect(), sky);
    p.end();
    for (int i = 0; i < kFrames; ++i) {
        QImage frame = back.copy();
        QPainter f(&frame);
        f.setRenderHint(QPainter::Antialiasing);
        f.setBrush(QColor(230, 60, 60));
        f.drawEllipse(QPointF(60 + 5.2 * i, 320 + 120 * std::sin(i / 8.0)), 50, 50);
        f.end();
        gif.add(frame, 40);
    }
    return holdPicture(gif.finish()).picture;
}

// The mean PSNR of a file's decoded frames against the frames drawn; 0 when it is unreadable
// or holds another number of frames.
double meanPsnr(const QByteArray& bytes, const std::vector<QImage>& truth) {
    const DecodedAnimation back = PictureDecoder::decodeAnimation(bytes);
    if (!back.ok() || size_t(back.animation.count()) != truth.size()) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        sum += test::psnr(back.animation.frames[i], truth[i]);
    }
    return sum / double(truth.size());
}

void keep(const QDir& folder, ExportFormat format, const QByteArray& bytes,
          const std::vector<QImage>& truth) {
    QFile file(folder.filePath(format == ExportFormat::Gif ? QStringLiteral("out.gif")
                                                           : QStringLiteral("out.webp")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    QImage strip(640, 640 * int(truth.size()), QImage::Format_RGB32);
    QPainter p(&strip);
    for (size_t i = 0; i < truth.size(); ++i) {
        p.drawImage(0, 640 * int(i), truth[i]);
    }
    p.end();
    strip.save(folder.filePath(QStringLiteral("frames.png")));
}

void animatedExport(benchmark::State& state) {
    const auto format = ExportFormat(state.range(0));
    AvatarDocument document({150, 150}, {90, 90, 60, 60});
    document.setPicture(Layer::Avatar, movingAvatar());
    QImage crown(QSize(60, 40), QImage::Format_ARGB32_Premultiplied);
    crown.fill(QColor(250, 210, 0));
    Sticker sticker;
    sticker.picture = holdImage(crown);
    sticker.place = document.newStickerPlace(crown.size());
    sticker.id = 1;
    document.setStickers({sticker});
    const std::atomic_bool cancelled = false;
    QByteArray bytes;
    for (auto _ : state) {
        const AnimationExport work(document, 640, false, format);
        bytes = work.run([](int, int) {}, cancelled);
    }
    std::vector<QImage> truth;
    for (int i = 0; i < kFrames; ++i) {
        document.setShownFrame(i);
        truth.push_back(exportImage(document, 640, false));
    }
    state.counters["file_MB"] = double(bytes.size()) / (1024 * 1024);
    state.counters["mean_PSNR_dB"] = meanPsnr(bytes, truth);
    // PELOMIR_ANIMATION_COMPARE=file.gif: the same measure of another coder's file
    if (const QString other = qEnvironmentVariable("PELOMIR_ANIMATION_COMPARE"); !other.isEmpty()) {
        QFile file(other);
        state.counters["compared_PSNR_dB"] =
            file.open(QIODevice::ReadOnly) ? meanPsnr(file.readAll(), truth) : 0;
    }
    // PELOMIR_ANIMATION_OUT=folder keeps the file and the frames drawn, as one tall PNG
    if (const QString folder = qEnvironmentVariable("PELOMIR_ANIMATION_OUT"); !folder.isEmpty()) {
        keep(QDir(folder), format, bytes, truth);
    }
}

} // namespace

BENCHMARK(animatedExport)
    ->ArgName("gif2_webp3")
    ->Arg(int(ExportFormat::Gif))
    ->Arg(int(ExportFormat::WebP))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace pelomir::bench
