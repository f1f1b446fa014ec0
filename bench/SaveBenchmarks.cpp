// A save three ways, alternating iteration by iteration so that the machine's load hits each
// alike: the anchor (libjpeg-turbo with cjpeg's settings plus a synced write), what the save
// handler does before its message, and a click on the save button of the real window until
// the message that the file is in place shows.
#include "bench/BenchWindow.h"
#include "bench/Samples.h"
#include "bench/SaveAnchor.h"
#include "features/AvatarCapture.h"
#include "features/ControlNames.h"
#include "features/SaveHandler.h"
#include "platform/RunTime.h"
#include "platform/SafeFileWriter.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>

namespace pelomir::bench {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Notes when the next message box shows, and closes it.
class MessageCatcher : public QObject {
public:
    MessageCatcher() { qApp->installEventFilter(this); }
    Clock::time_point shownAt;
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && !shown) {
            shownAt = Clock::now();
            shown = true;
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// What SaveHandler::save() does before its message.
bool saveInProcess(RunTime& rt, const SafeFileWriter& writer) {
    const QImage shot = captureAvatar(rt);
    const QString file = SaveHandler::savedFileName(rt.runDirectory(), rt.currentTime());
    const QByteArray jpeg = avatarJpeg(shot);
    return !jpeg.isEmpty() && writer.write(file, jpeg).ok;
}

// Milliseconds from the click until the message box showed; negative when none did.
double clickToFile(BenchWindow& w, MessageCatcher& catcher) {
    QWidget* button = w.widget(names::SaveButton);
    const QPoint at = button->mapTo(w.main().window(), button->rect().center());
    catcher.shown = false;
    const Clock::time_point t0 = Clock::now();
    QTest::mouseClick(w.handle(), Qt::LeftButton, {}, at);
    (void)QTest::qWaitFor([&] { return catcher.shown; }, 5000);
    return catcher.shown ? std::chrono::duration<double, std::milli>(catcher.shownAt - t0).count()
                         : -1;
}

void saveAlternating(benchmark::State& state) {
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
    const QImage rgb = captureAvatar(w.runTime()).convertToFormat(QImage::Format_RGB888);
    const SafeFileWriter writer;
    MessageCatcher catcher;
    const QByteArray jpeg = avatarJpeg(captureAvatar(w.runTime()));
    Samples anchor, inProcess, click, safeWrite, syncedWrite;
    int n = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        const bool anchored = anchorSave(rgb, dir.filePath(QStringLiteral("a%1.jpg").arg(++n)));
        anchor.add(msSince(t0));
        t0 = Clock::now();
        const bool saved = saveInProcess(w.runTime(), writer);
        inProcess.add(msSince(t0));
        const double clicked = clickToFile(w, catcher);
        if (!anchored || !saved || clicked < 0) {
            state.SkipWithError("a save failed");
            return;
        }
        click.add(clicked);
        state.SetIterationTime(clicked / 1000);
        // The two writes alone, for where the difference lies.
        t0 = Clock::now();
        writer.write(dir.filePath(QStringLiteral("w%1.jpg").arg(n)), jpeg);
        safeWrite.add(msSince(t0));
        t0 = Clock::now();
        writeSynced(dir.filePath(QStringLiteral("s%1.jpg").arg(n)), jpeg);
        syncedWrite.add(msSince(t0));
    }
    safeWrite.report(state, "safe_write_");
    syncedWrite.report(state, "anchor_write_");
    anchor.report(state, "anchor_");
    inProcess.report(state, "inprocess_");
    click.report(state, "click_");
}
BENCHMARK(saveAlternating)
    ->Name("save/alternating")
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
