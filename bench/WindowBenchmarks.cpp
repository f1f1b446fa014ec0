// The window while the icon is dragged: a whole repaint on its own, and a pointer step until
// its pixels are on the screen; the same step for a sticker among the most an avatar holds.
#include "app/GalleryIcons.h"
#include "bench/BenchPictures.h"
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "features/EditController.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QFile>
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

// The avatar box with kMaxStickers stickers: the built-in icons in turn, and an opaque
// picture on top, which the pointer holds. Where it is on frame i: a circle in the box.
QPoint stickerDragPoint(QPoint box, int i) {
    const double angle = i * 2 * M_PI / 120;
    return box + QPoint(75 + int(std::lround(30 * std::cos(angle))),
                        75 + int(std::lround(30 * std::sin(angle))));
}

bool addStickers(EditController& editor, int count) {
    const std::vector<GalleryIcon>& icons = galleryIcons();
    for (int i = 0; i + 1 < count; ++i) {
        const GalleryIcon& icon = icons[size_t(i) % icons.size()];
        QFile file(icon.resource);
        if (!file.open(QIODevice::ReadOnly) ||
            !editor.addBuiltInSticker(file.readAll(), icon.spot)) {
            return false;
        }
    }
    return editor.addSticker(holdImage(photoLike(QSize(256, 256))));
}

// From one pointer step until the dragged sticker's new place has been painted and flushed,
// with the most stickers an avatar holds.
void stickerDragStep(benchmark::State& state) {
    BenchWindow w;
    EditController& editor = w.main().editor();
    if (!w.ready() || !addStickers(editor, AvatarDocument::kMaxStickers)) {
        state.SkipWithError("the window was not exposed, or the stickers not added");
        return;
    }
    QWidget* avatar = w.controls().avatar;
    const QPoint box = avatar->pos();
    const AvatarDocument& document = w.main().document();
    const QPointF start = document.stickers().back().place.centre;
    PaintWaiter painted(avatar);
    QTest::mouseMove(w.handle(), box + start.toPoint());
    QTest::mousePress(w.handle(), Qt::LeftButton, {}, box + start.toPoint());
    QTest::mouseMove(w.handle(), stickerDragPoint(box, 0)); // picks it up
    QCoreApplication::processEvents();
    Samples wall;
    Samples cpu;
    int frame = 1;
    for (auto _ : state) {
        painted.arm();
        const double cpu0 = threadCpuMs();
        const Clock::time_point t0 = Clock::now();
        QTest::mouseMove(w.handle(), stickerDragPoint(box, frame++));
        QCoreApplication::processEvents();
        if (!painted.wait(1000)) {
            state.SkipWithError("the avatar was not repainted");
            return;
        }
        QGuiApplication::sync();
        const double s = secondsSince(t0);
        cpu.add(threadCpuMs() - cpu0);
        state.SetIterationTime(s);
        wall.add(s * 1000);
    }
    QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, stickerDragPoint(box, frame));
    if (document.stickers().back().place.centre == start) {
        state.SkipWithError("the sticker did not follow the pointer");
    }
    state.counters["undo_steps"] = editor.history().undoCount();
    wall.report(state);
    cpu.report(state, "cpu_");
}
BENCHMARK(stickerDragStep)
    ->Name("drag/sticker_step_64")
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
