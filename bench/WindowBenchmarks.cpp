// The window as a user drives it: a repaint while the icon is dragged, a save, a download.
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "features/AvatarCapture.h"
#include "features/ControlNames.h"
#include "features/SaveHandler.h"
#include "platform/RunTime.h"
#include "platform/SafeFileWriter.h"
#include "platform/skin/SkinWindow.h"

#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace pelomir::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Where the pointer is on frame i of the drag: a circle that keeps the icon inside the window.
QPoint dragPoint(int i) {
    const double angle = i * 2 * M_PI / 120;
    return {190 + int(std::lround(60 * std::cos(angle))),
            126 + int(std::lround(40 * std::sin(angle)))};
}

void dragRepaint(benchmark::State& state) {
    BenchWindow w;
    if (!w.ready()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    QWidget* icon = w.widget(names::IconBox);
    const QPoint start = icon->pos();
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, icon->geometry().center());
    QTest::mouseMove(w.handle(), icon->geometry().center() + QPoint(1, 1)); // picks it up
    Samples wall;
    Samples cpu;
    int frame = 0;
    for (auto _ : state) {
        QTest::mouseMove(w.handle(), dragPoint(frame++));
        QCoreApplication::processEvents(); // what the move itself queued
        const double cpu0 = threadCpuMs();
        const Clock::time_point t0 = Clock::now();
        w.main().window()->repaint();
        const double s = secondsSince(t0);
        cpu.add(threadCpuMs() - cpu0);
        state.SetIterationTime(s);
        wall.add(s * 1000);
    }
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, dragPoint(frame));
    if (icon->pos() == start) {
        state.SkipWithError("the icon did not follow the pointer");
    }
    wall.report(state);
    cpu.report(state, "cpu_");
}
BENCHMARK(dragRepaint)
    ->Name("drag/repaint")
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

// What SaveHandler::save() does before its message: capture the avatar box with the icon
// over it, encode, write the complete file under a free name.
bool saveOnce(RunTime& rt, const SafeFileWriter& writer) {
    const QImage shot = captureAvatar(rt);
    const QString file = SaveHandler::savedFileName(rt.runDirectory(), rt.currentTime());
    const QByteArray jpeg = avatarJpeg(shot);
    return !jpeg.isEmpty() && writer.write(file, jpeg).ok;
}

void save(benchmark::State& state) {
    BenchWindow w;
    QTemporaryDir dir;
    if (!w.ready() || !dir.isValid()) {
        state.SkipWithError("no window or no folder");
        return;
    }
    w.runTime().setRunDirectory(dir.path());
    // A second apart, as a user saves: each save gets its own name at once.
    w.runTime().setClock(
        [n = 0]() mutable { return QDateTime(QDate(2024, 3, 5), QTime(14, 0)).addSecs(++n); });
    const SafeFileWriter writer;
    Samples samples;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const bool saved = saveOnce(w.runTime(), writer);
        const double s = secondsSince(t0);
        if (!saved) {
            state.SkipWithError("the save failed");
            return;
        }
        state.SetIterationTime(s);
        samples.add(s * 1000);
    }
    samples.report(state);
}
BENCHMARK(save)
    ->Name("save/whole")
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
