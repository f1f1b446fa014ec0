// The parts of an import and of a save on their own, with in-process anchors.
#include "bench/BenchPictures.h"
#include "bench/BenchWindow.h"
#include "bench/SaveAnchor.h"
#include "features/AvatarCapture.h"
#include "features/HeldPicture.h"
#include "features/PictureIntake.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/RowScaler.h"
#include "platform/os/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace pelomir::bench {

namespace {

const QSize kAvatarBox(150, 150);

QByteArray benchFile(const QString& name) {
    QFile file(benchDataFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an import costs until the avatar box can paint: the file decoded as it is read at the
// held size, then scaled to the box (a new picture each round, so that no kept size is
// reused). straight: decoded at the box's size at once instead, the way the boxes once
// decoded, for what holding a picture costs beside it.
void decodeFile(benchmark::State& state, const QString& name, bool straight = false) {
    const QString path = benchDataFile(name);
    if (path.isEmpty()) {
        state.SkipWithError("picture missing under PELOMIR_BENCH_DATA");
        return;
    }
    for (auto _ : state) {
        QImage shown;
        if (straight) {
            shown = PictureDecoder::decodeFile(path, kAvatarBox, DisplayMode::Stretch).image;
        } else if (const HeldDecode held = holdFile(path, kMaxPictureBytes, nullptr); held.ok()) {
            shown = held.picture->scaled(held.picture->image().rect(), kAvatarBox, 1);
        }
        if (shown.isNull()) {
            state.SkipWithError("the picture did not decode");
            return;
        }
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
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

void boxDecodeJpeg48(benchmark::State& state) {
    decodeFile(state, QStringLiteral("photo48.jpg"), true);
}
BENCHMARK(boxDecodeJpeg48)
    ->Name("import/box_decode_jpeg_48mp")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void boxDecodePng48(benchmark::State& state) {
    decodeFile(state, QStringLiteral("photo48.png"), true);
}
BENCHMARK(boxDecodePng48)
    ->Name("import/box_decode_png_48mp")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The held picture scaled to the avatar box on its own: the first paint after an import.
void scaleHeld(benchmark::State& state) {
    const HeldDecode held = holdPicture(benchFile(QStringLiteral("photo48.jpg")));
    if (!held.ok()) {
        state.SkipWithError("picture missing under PELOMIR_BENCH_DATA");
        return;
    }
    for (auto _ : state) {
        const HeldPicture fresh(*held.picture); // no size kept yet
        benchmark::DoNotOptimize(fresh.scaled(fresh.image().rect(), kAvatarBox, 1).constBits());
    }
    state.counters["held_MB"] = double(held.picture->heldBytes()) / (1024 * 1024);
}
BENCHMARK(scaleHeld)->Name("import/part_scale_held_to_box")->Unit(benchmark::kMillisecond);

// One picture averaged by RowScaler from width x height to the given target, with Qt's smooth
// scale of the same beside it: a downloaded avatar (480 px) or a held import (2048 px) to the
// box, and a 1/4 decode of the 100 MP photo to the held size.
void scaleRows(benchmark::State& state, QSize target, bool qt) {
    const QSize from(int(state.range(0)), int(state.range(1)));
    const QImage source = photoLike(from).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QImage out;
        if (qt) {
            out = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            RowScaler scaler(source.rect(), target);
            for (int y = 0; y < from.height(); ++y) {
                scaler.addRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
            }
            out = scaler.result();
        }
        benchmark::DoNotOptimize(out.constBits());
    }
}

void scaleToBox(benchmark::State& state) {
    scaleRows(state, kAvatarBox, false);
}
BENCHMARK(scaleToBox)
    ->Name("scale/rows_to_box")
    ->Args({480, 480})
    ->Args({2048, 1536})
    ->Unit(benchmark::kMillisecond);

void qtScaleToBox(benchmark::State& state) {
    scaleRows(state, kAvatarBox, true);
}
BENCHMARK(qtScaleToBox)
    ->Name("scale/anchor_qt_smooth_to_box")
    ->Args({480, 480})
    ->Args({2048, 1536})
    ->Unit(benchmark::kMillisecond);

void scaleToHeld(benchmark::State& state) {
    scaleRows(state, QSize(2048, 1365), false);
}
BENCHMARK(scaleToHeld)
    ->Name("scale/rows_to_held")
    ->Args({3072, 2048})
    ->Unit(benchmark::kMillisecond);

// The avatar box's pixels with the icon over it, as a save captures them.
QImage capturedAvatar() {
    static const QImage shot = [] {
        BenchWindow w;
        return w.ready() ? w.capture() : QImage();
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
        benchmark::DoNotOptimize(w.capture().constBits());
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
