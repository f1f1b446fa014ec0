// The window while the icon is dragged: a whole repaint on its own, and a pointer step until
// its pixels are on the screen.
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QGuiApplication>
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
    QWidget* icon = w.controls().icon;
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

// From one pointer step, as the window system delivers it, until the icon's new place has
// been painted, flushed and taken by the window system.
void dragStepToPixels(benchmark::State& state) {
    BenchWindow w;
    if (!w.ready()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    QWidget* icon = w.controls().icon;
    const QPoint start = icon->pos();
    PaintWaiter painted(icon);
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, icon->geometry().center());
    QTest::mouseMove(w.handle(), icon->geometry().center() + QPoint(1, 1)); // picks it up
    QCoreApplication::processEvents();
    Samples wall;
    Samples cpu;
    int frame = 0;
    for (auto _ : state) {
        painted.arm();
        const double cpu0 = threadCpuMs();
        const Clock::time_point t0 = Clock::now();
        QTest::mouseMove(w.handle(), dragPoint(frame++));
        // The updates the step queued (the icon's new place and the uncovered old one),
        // painted and flushed; the icon's own paint may have come during the move itself.
        QCoreApplication::processEvents();
        if (!painted.wait(1000)) {
            state.SkipWithError("the icon was not repainted");
            return;
        }
        QGuiApplication::sync();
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
BENCHMARK(dragStepToPixels)
    ->Name("drag/step_to_pixels")
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
