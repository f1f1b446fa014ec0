// The anchor for start-up and memory: a minimal Qt Widgets program that shows one empty
// window of the main window's size. Exits right after its first frame unless --stay.
#include "bench/FirstFrameExit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("anchor"));
    window.setFixedSize(369, 253);
    if (!pelomir::bench::stayRequested(argc, argv)) {
        new pelomir::bench::FirstFrameExit(&window);
    }
    window.show();
    return QApplication::exec();
}
