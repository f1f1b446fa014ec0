// The parts of an import and of a save on their own, with in-process anchors.
#include "bench/BenchWindow.h"
#include "bench/SaveAnchor.h"
#include "features/AvatarCapture.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/os/RunTime.h"
#include "platform/os/SafeFileWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace pelomir::bench {

namespace {

const QSize kAvatarBox(150, 150);

void decodeFile(benchmark::State& state, const QString& name) {
    const QByteArray bytes = RunTime::readFile(benchDataFile(name));
    if (bytes.isEmpty()) {
        state.SkipWithError("picture missing under PELOMIR_BENCH_DATA");
        return;
    }
    for (auto _ : state) {
        const DecodedPicture picture =
            PictureDecoder::decode(bytes, kAvatarBox, DisplayMode::Stretch);
        if (!picture.ok()) {
            state.SkipWithError("the picture did not decode");
            return;
        }
        benchmark::DoNotOptimize(picture.image.constBits());
    }
    state.counters["file_MB"] = double(bytes.size()) / (1024 * 1024);
}

void decodeJpeg48(benchmark::State& state) {
    decodeFile(state, QStringLiteral("photo48.jpg"));
}
BENCHMARK(decodeJpeg48)
    ->Name("import/decode_jpeg_48mp")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void decodePng48(benchmark::State& state) {
    decodeFile(state, QStringLiteral("photo48.png"));
}
BENCHMARK(decodePng48)
    ->Name("import/decode_png_48mp")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The avatar box's pixels with the icon over it, as a save captures them.
QImage capturedAvatar() {
    static const QImage shot = [] {
        BenchWindow w;
        return w.ready() ? captureAvatar(w.runTime()) : QImage();
    }();
    return shot;
}

void saveCapture(benchmark::State& state) {
    BenchWindow w;
    if (!w.ready()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(captureAvatar(w.runTime()).constBits());
    }
}
BENCHMARK(saveCapture)->Name("save/part_capture")->Unit(benchmark::kMillisecond);

void saveEncode(benchmark::State& state) {
    const QImage shot = capturedAvatar();
    for (auto _ : state) {
        benchmark::DoNotOptimize(avatarJpeg(shot).constData());
    }
}
BENCHMARK(saveEncode)->Name("save/part_encode")->Unit(benchmark::kMillisecond);

void anchorEncode(benchmark::State& state) {
    const QImage rgb = capturedAvatar().convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cjpegLikeJpeg(rgb).constData());
    }
}
BENCHMARK(anchorEncode)->Name("save/anchor_encode_cjpeg_settings")->Unit(benchmark::kMillisecond);

void saveWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray jpeg = avatarJpeg(capturedAvatar());
    const SafeFileWriter writer;
    const QString path = dir.filePath(QStringLiteral("Kwent.jpg"));
    for (auto _ : state) {
        const WriteOutcome outcome = writer.write(path, jpeg);
        if (!outcome.ok) {
            state.SkipWithError("the write failed");
            return;
        }
        state.PauseTiming(); // the name is free again for the next round
        QFile::remove(outcome.path);
        state.ResumeTiming();
    }
    state.counters["file_KB"] = double(jpeg.size()) / 1024;
}
BENCHMARK(saveWrite)->Name("save/part_write_synced")->Unit(benchmark::kMillisecond);

// The same bytes with a plain write that leaves them in the page cache, as cjpeg does.
void plainWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray jpeg = avatarJpeg(capturedAvatar());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("plain.jpg")));
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.constData(), "wb");
        const bool ok =
            f && std::fwrite(jpeg.constData(), 1, size_t(jpeg.size()), f) == size_t(jpeg.size());
        if (!f || std::fclose(f) != 0 || !ok) {
            state.SkipWithError("the write failed");
            return;
        }
    }
}
BENCHMARK(plainWrite)->Name("save/anchor_write_unsynced")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
