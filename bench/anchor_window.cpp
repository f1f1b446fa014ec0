// The anchor for start-up and memory: a minimal Qt Widgets program that shows one empty
// window of the main window's size. Exits right after its first frame unless --stay.
// With --text the window shows one line of Chinese text, which shows what the text stack
// alone (fontconfig, a CJK font, shaping) adds to a program.
#include "bench/FirstFrameExit.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

namespace {

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("anchor"));
    window.setFixedSize(369, 253);
    if (hasArgument(argc, argv, "--text")) {
        auto* label =
            new QLabel(QStringLiteral("可以用鼠标左键按住图标就可以任意调整位置"), &window);
        label->setGeometry(16, 16, 340, 32);
    }
    if (!pelomir::bench::stayRequested(argc, argv)) {
        new pelomir::bench::FirstFrameExit(&window);
    }
    window.show();
    return QApplication::exec();
}
