// The program as users start it: once its window shows, an import of the picture named on the
// command line (or, with "download", a download from a loopback proxy) starts and 关闭 is
// clicked while it runs. Prints "closing <ms> <workers>" (the monotonic clock, and the workers
// then running) as it clicks. With --stuck every decode is held back for good, so that the
// process can end only without it. With --save FOLDER a save into FOLDER is under way instead,
// its file sync slowed down, as 关闭 is clicked: the program ends once the file is in place.
#include "app/Program.h"
#include "app/WindowAssembly.h"
#include "app/WindowControls.h"
#include "features/BackgroundWork.h"
#include "features/DownloadHandler.h"
#include "features/EditController.h"
#include "features/HeldPicture.h"
#include "features/ImportHandler.h"
#include "features/SaveHandler.h"
#include "platform/os/TempFile.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinWindow.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestPictures.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace pelomir;

namespace {

std::atomic<bool> g_decoding{false};

// From now on every decode is held back for good.
void holdDecodes() {
    setDecodeHookForTesting([] {
        g_decoding = true;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    });
}

bool begin(WindowAssembly& main, const QString& picture) {
    if (picture.isEmpty()) {
        main.controls().number->setText(QStringLiteral("12345"));
        main.download().download(main.controls().number->text());
        return main.download().busy();
    }
    return main.editor().importer().loadFile(Layer::Avatar, picture);
}

void closeWhenDecoding(WindowAssembly& main, bool stuck) {
    if (stuck && !g_decoding) {
        QTimer::singleShot(10, main.window(), [&main] { closeWhenDecoding(main, true); });
        return;
    }
    QElapsedTimer now;
    now.start();
    std::printf("closing %lld %d\n", static_cast<long long>(now.msecsSinceReference()),
                backgroundWorkRunning());
    std::fflush(stdout);
    QTest::mouseClick(main.controls().close, Qt::LeftButton);
}

// Saves into the folder, each file sync slowed down, and clicks 关闭 while it is written.
int closeWhileSaving(int argc, char** argv, const QString& folder) {
    fs::TempFile::setSyncHookForTesting([](fs::TempFile::Synced what, const QString&) {
        if (what == fs::TempFile::Synced::File) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    return runProgram(argc, argv, [folder](WindowAssembly& main) {
        QTimer::singleShot(0, main.window(), [&main, folder] {
            main.save().setRunDirectory(folder);
            if (!main.save().save()) {
                std::fputs("the save did not start\n", stderr);
                std::_Exit(3);
            }
            closeWhenDecoding(main, false);
        });
    });
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = [&] {
        QStringList all;
        for (int i = 1; i < argc; ++i) {
            all << QString::fromLocal8Bit(argv[i]);
        }
        return all;
    }();
    if (args.size() == 2 && args.first() == QStringLiteral("--save")) {
        return closeWhileSaving(argc, argv, args.last());
    }
    const bool stuck = args.value(0) == QStringLiteral("--stuck");
    const QStringList what = args.mid(stuck ? 1 : 0);
    const bool download = what == QStringList{QStringLiteral("download")};
    if (what.size() != 1) {
        std::fputs("usage: close_while_importing [--stuck] PICTURE|download\n", stderr);
        return 2;
    }
    const QByteArray png = test::makeLargePng({64, 64});
    LoopbackHttpServer server([png](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::http(200, png, "Content-Type: image/png\r\n");
    });
    qputenv("http_proxy", server.url({}));
    const QString picture = download ? QString() : what.first();
    return runProgram(argc, argv, [picture, stuck](WindowAssembly& main) {
        QTimer::singleShot(0, main.window(), [&main, picture, stuck] {
            if (stuck) {
                holdDecodes(); // the starting pictures are in by now
            }
            if (!begin(main, picture)) {
                std::fputs("the import or download did not start\n", stderr);
                std::_Exit(3);
            }
            QTimer::singleShot(stuck ? 0 : 100, main.window(),
                               [&main, stuck] { closeWhenDecoding(main, stuck); });
        });
    });
}
