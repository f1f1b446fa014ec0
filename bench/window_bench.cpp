// The real program, started as users start it, driven through its window on the offscreen
// platform; prints its figures on one line and exits.
//   pelomir_window_bench peak paste|dialog PICTURE   one import; peak memory of the process
//   pelomir_window_bench grow PICTURE_A PICTURE_B N  N pastes, the two pictures in turn;
//                                                    memory before and after
//   pelomir_window_bench keys PICTURE                key presses posted every 5 ms while the
//                                                    picture is pasted; how long each waited
//   pelomir_window_bench stickers builtin|photos N   N stickers added (the built-in icons in
//                                                    turn, or photos of 512 x 512 each);
//                                                    memory at rest before and after
#include "app/GalleryIcons.h"
#include "app/Program.h"
#include "app/WindowAssembly.h"
#include "bench/BenchPictures.h"
#include "bench/Samples.h"
#include "features/EditController.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace pelomir;
using Clock = std::chrono::steady_clock;

constexpr int kImportTimeoutMs = 60'000;

long statusKib(const char* field) { // a field of /proc/self/status, in KiB
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') {
            return std::atol(line.c_str() + n + 1);
        }
    }
    return -1;
}

[[noreturn]] void finish(const std::string& line, int code = 0) {
    std::fputs((line + "\n").c_str(), code == 0 ? stdout : stderr);
    std::fflush(stdout);
    std::_Exit(code);
}

QImage shown(WindowAssembly& main) {
    return main.controls().avatar->grab().toImage();
}

// Runs the event loop until the import under way has ended, or for ms when none runs. Unlike
// QTest::qWait, which sleeps between its turns, it takes each event as it comes.
void runEventLoop(WindowAssembly& main, int ms) {
    QEventLoop loop;
    ImportHandler& importer = main.editor().importer();
    if (importer.busy()) {
        QObject::connect(&importer, &ImportHandler::finished, &loop, &QEventLoop::quit);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until the import has ended; true when the avatar box shows something else than before.
bool waitForNewPicture(WindowAssembly& main, const QImage& before) {
    if (main.editor().importer().busy()) {
        runEventLoop(main, kImportTimeoutMs);
    }
    return shown(main) != before;
}

void paste(WindowAssembly& main, const QString& file) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    QApplication::clipboard()->setMimeData(data);
    QWindow* window = main.window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 70)); // the focus off the number
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
}

// The import button, then the file's path typed into the dialog.
void importThroughDialog(WindowAssembly& main, const QString& file) {
    test::whenModalShows([file](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit) {
            finish("no file dialog", 1);
        }
        edit->setFocus();
        edit->setText(file);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QWidget* button = main.controls().import;
    QTest::mouseClick(button, Qt::LeftButton);
}

void peak(WindowAssembly& main, const QString& how, const QString& file) {
    const long before = statusKib("VmHWM");
    const QImage old = shown(main);
    if (how == QLatin1String("dialog")) {
        importThroughDialog(main, file);
    } else {
        paste(main, file);
    }
    if (!waitForNewPicture(main, old)) {
        finish("the picture was not shown", 1);
    }
    finish("hwm_kib " + std::to_string(statusKib("VmHWM")) + " start_hwm_kib " +
           std::to_string(before) + " rss_kib " + std::to_string(statusKib("VmRSS")));
}

void grow(WindowAssembly& main, const QStringList& files, int count) {
    QTest::qWait(500);
    const long before = statusKib("VmRSS");
    for (int i = 0; i < count; ++i) {
        const QImage old = shown(main);
        paste(main, files[i % 2]);
        if (!waitForNewPicture(main, old)) {
            finish("the picture was not shown", 1);
        }
    }
    QTest::qWait(500);
    finish("rss_before_kib " + std::to_string(before) + " rss_after_kib " +
           std::to_string(statusKib("VmRSS")) + " hwm_kib " + std::to_string(statusKib("VmHWM")) +
           " history_kib " + std::to_string(main.editor().history().heldBytes() / 1024));
}

// A key press that carries when it was posted.
class StampedKey : public QKeyEvent {
public:
    StampedKey() : QKeyEvent(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier) {}
    Clock::time_point posted = Clock::now();
};

// Takes the stamped key presses before anything else sees them and notes their wait.
class KeyWaits : public QObject {
public:
    bench::Samples waits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* key = dynamic_cast<StampedKey*>(event)) {
            waits.add(
                std::chrono::duration<double, std::milli>(Clock::now() - key->posted).count());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void keys(WindowAssembly& main, const QString& file) {
    (void)QInputDevice::primaryKeyboard(); // made here, on the GUI thread, not by the poster
    KeyWaits filter;
    qApp->installEventFilter(&filter); // installed last, so it sees them first
    std::atomic<bool> stop{false};
    QWidget* target = main.window();
    std::thread poster([&] {
        while (!stop) {
            QCoreApplication::postEvent(target, new StampedKey);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const QImage old = shown(main);
    paste(main, file);
    // Again, so that it sees them before the window's hold of input during the import.
    qApp->removeEventFilter(&filter);
    qApp->installEventFilter(&filter);
    const bool ok = waitForNewPicture(main, old);
    runEventLoop(main, 100);
    stop = true;
    poster.join();
    QCoreApplication::processEvents();
    if (!ok) {
        finish("the picture was not shown", 1);
    }
    const bench::Samples& w = filter.waits;
    finish("keys " + std::to_string(w.size()) + " p50_ms " + std::to_string(w.median()) +
           " p99_ms " + std::to_string(w.percentile(99)) + " max_ms " +
           std::to_string(w.percentile(100)));
}

// The window at rest: what was queued done, painted, then a while with nothing to do.
long restingRssKib(WindowAssembly& main) {
    QCoreApplication::processEvents();
    main.window()->repaint();
    QTest::qWait(1000);
    return statusKib("VmRSS");
}

void stickers(WindowAssembly& main, const QString& kind, int count) {
    const long before = restingRssKib(main);
    const std::vector<GalleryIcon>& icons = galleryIcons();
    EditController& editor = main.editor();
    for (int i = 0; i < count; ++i) {
        bool added = false;
        if (kind == QLatin1String("photos")) {
            added = editor.addSticker(holdImage(bench::photoLike(QSize(512, 512))));
        } else {
            const GalleryIcon& icon = icons[size_t(i) % icons.size()];
            QFile file(icon.resource);
            added = file.open(QIODevice::ReadOnly) &&
                    editor.addBuiltInSticker(file.readAll(), icon.spot);
        }
        if (!added) {
            finish("a sticker was not added", 1);
        }
    }
    const long after = restingRssKib(main);
    finish("rss_before_kib " + std::to_string(before) + " rss_after_kib " + std::to_string(after) +
           " stickers " + std::to_string(main.document().stickers().size()) + " history_kib " +
           std::to_string(editor.history().heldBytes() / 1024));
}

void drive(WindowAssembly& main, const QStringList& args) {
    if (!QTest::qWaitForWindowExposed(main.window())) {
        finish("the window was not exposed", 1);
    }
    QTest::qWait(200); // the start-up's workers are done
    const QString mode = args.value(1);
    if (mode == QLatin1String("peak") && args.size() == 4) {
        peak(main, args[2], args[3]);
    } else if (mode == QLatin1String("grow") && args.size() == 5) {
        grow(main, {args[2], args[3]}, args[4].toInt());
    } else if (mode == QLatin1String("keys") && args.size() == 3) {
        keys(main, args[2]);
    } else if (mode == QLatin1String("stickers") && args.size() == 4) {
        stickers(main, args[2], args[3].toInt());
    }
    finish("usage: pelomir_window_bench peak paste|dialog PICTURE | grow A B N | keys PICTURE | "
           "stickers builtin|photos N",
           2);
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        args << (QFileInfo::exists(arg) ? QFileInfo(arg).absoluteFilePath() : arg);
    }
    return runProgram(argc, argv, [args](WindowAssembly& main) {
        QTimer::singleShot(0, [&main, args] { drive(main, args); });
    });
}
