// The program as users start it: once its window shows, an import of the picture named on the
// command line starts and 关闭 is clicked while it runs. Prints "closing <ms>" (the monotonic
// clock) as it clicks, with the number of import workers then running.
#include "app/Program.h"
#include "app/WindowAssembly.h"
#include "features/EditController.h"
#include "features/ImportHandler.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinWindow.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace pelomir;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: close_while_importing PICTURE\n", stderr);
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    return runProgram(argc, argv, [picture](WindowAssembly& main) {
        QTimer::singleShot(0, main.window(), [&main, picture] {
            if (!main.editor().importer().loadFile(Layer::Avatar, picture)) {
                std::fputs("the import did not start\n", stderr);
                std::_Exit(3);
            }
            QTimer::singleShot(100, main.window(), [&main] {
                QElapsedTimer now;
                now.start();
                std::printf("closing %lld %d\n", static_cast<long long>(now.msecsSinceReference()),
                            ImportHandler::workersRunning());
                std::fflush(stdout);
                QTest::mouseClick(main.controls().close, Qt::LeftButton);
            });
        });
    });
}
