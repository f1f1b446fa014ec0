// A save several ways, alternating round by round so that the machine's load hits each alike:
// the anchor (libjpeg-turbo with cjpeg's settings plus a synced write), the same encode with a
// write as durable as the program's, what the save handler does before its message, and a
// click on the save button of the real window until the file has its name in the folder (and
// until the message saying so shows).
#include "bench/BenchWindow.h"
#include "bench/FileArrival.h"
#include "bench/Samples.h"
#include "bench/SaveAnchor.h"
#include "features/AvatarCapture.h"
#include "features/SaveHandler.h"
#include "platform/os/SafeFileWriter.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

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

// A moment for save n, a second after the one before: each save gets its own name at once.
QDateTime momentOf(int n) {
    return QDateTime(QDate(2024, 3, 5), QTime(14, 0)).addSecs(n);
}

// What SaveHandler::save() does before its message, into folder, as save n.
bool saveInProcess(const BenchWindow& w, const SafeFileWriter& writer, const QString& folder,
                   int n) {
    const QImage shot = w.capture();
    const QString file = SaveHandler::savedFileName(folder, momentOf(n));
    const QByteArray jpeg = avatarJpeg(shot);
    return !jpeg.isEmpty() && writer.write(file, jpeg).ok;
}

struct ClickTimes {
    double toFile = -1;    // until the file had its name in the folder
    double toMessage = -1; // until the message box saying so showed
};

ClickTimes clickToFile(BenchWindow& w, MessageCatcher& catcher, const FileArrival& arrival) {
    QWidget* button = w.controls().save;
    const QPoint at = button->mapTo(w.main().window(), button->rect().center());
    catcher.shown = false;
    const int before = arrival.count();
    const Clock::time_point t0 = Clock::now();
    QTest::mouseClick(w.handle(), Qt::LeftButton, {}, at);
    const auto ms = [t0](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - t0).count();
    };
    ClickTimes times;
    if (QTest::qWaitFor([&] { return catcher.shown && arrival.count() > before; }, 5000)) {
        times.toFile = ms(arrival.last());
        times.toMessage = ms(catcher.shownAt);
    }
    return times;
}

struct SaveFigures {
    Samples anchor, durableAnchor, inProcess, click, message, safeWrite, syncedWrite;

    void report(benchmark::State& state) const {
        anchor.report(state, "anchor_");
        durableAnchor.report(state, "durable_anchor_");
        inProcess.report(state, "inprocess_");
        click.report(state, "click_");
        message.report(state, "message_");
        safeWrite.report(state, "safe_write_");
        syncedWrite.report(state, "anchor_write_");
    }
};

double timed(const std::function<bool()>& step) {
    const Clock::time_point t0 = Clock::now();
    return step() ? msSince(t0) : -1;
}

// One round: each way once, and the two writes alone for where a difference lies. Returns
// the click's milliseconds to the file, negative when something failed.
double saveRound(BenchWindow& w, const QImage& rgb, const QString& other, int n, SaveFigures& f) {
    static const SafeFileWriter writer;
    static MessageCatcher catcher;
    static FileArrival arrival(w.main().save().runDirectory(), QStringLiteral("Kwent"));
    const QString name = QDir(other).filePath(QString::number(n));
    const QByteArray jpeg = avatarJpeg(w.capture());
    const double times[] = {
        timed([&] { return anchorSave(rgb, name + QStringLiteral("a.jpg")); }),
        timed([&] { return writeDurably(name + QStringLiteral("d.jpg"), cjpegLikeJpeg(rgb)); }),
        timed([&] { return saveInProcess(w, writer, other, n); }),
        timed([&] { return writer.write(name + QStringLiteral("w.jpg"), jpeg).ok; }),
        timed([&] { return writeSynced(name + QStringLiteral("s.jpg"), jpeg); })};
    const ClickTimes click = clickToFile(w, catcher, arrival);
    Samples* into[] = {&f.anchor, &f.durableAnchor, &f.inProcess, &f.safeWrite, &f.syncedWrite};
    for (size_t i = 0; i < std::size(times); ++i) {
        into[i]->add(times[i]);
    }
    f.click.add(click.toFile);
    f.message.add(click.toMessage);
    const bool ok =
        arrival.watching() && click.toFile >= 0 &&
        std::all_of(std::begin(times), std::end(times), [](double t) { return t >= 0; });
    return ok ? click.toFile : -1;
}

void saveAlternating(benchmark::State& state) {
    BenchWindow w;
    QTemporaryDir dir;
    if (!w.ready() || !dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("other"))) {
        state.SkipWithError("no window or no folder");
        return;
    }
    w.main().save().setRunDirectory(dir.path());
    w.main().save().setClock([n = 0]() mutable { return momentOf(++n); });
    const QImage rgb = w.capture().convertToFormat(QImage::Format_RGB888);
    SaveFigures figures;
    int n = 0;
    for (auto _ : state) {
        const double clicked =
            saveRound(w, rgb, dir.filePath(QStringLiteral("other")), ++n, figures);
        if (clicked < 0) {
            state.SkipWithError("a save failed");
            return;
        }
        state.SetIterationTime(clicked / 1000);
    }
    figures.report(state);
}
BENCHMARK(saveAlternating)
    ->Name("save/alternating")
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace pelomir::bench
