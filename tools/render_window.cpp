// Renders the main window headless into a PNG, as it looks at start:
//   QT_QPA_PLATFORM=offscreen render_window docs/screenshot.png [scale]
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: render_window OUTPUT.png\n", stderr);
        return 2;
    }
    auto main = pelomir::WindowAssembly::load(pelomir::mainWindowDescription());
    if (!main) {
        return 1;
    }
    main->show();
    QApplication::processEvents();
    return main->window()->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
