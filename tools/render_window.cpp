// Renders the main window headless into a PNG, as it looks at start, or with the icon moved to
// a window point (its top-left corner), as a drag leaves it:
//   QT_QPA_PLATFORM=offscreen render_window docs/screenshot.png [--icon X,Y]
#include "app/WindowAssembly.h"
#include "app/WindowControls.h"
#include "app/WindowDescription.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: render_window OUTPUT.png [--icon X,Y]\n", stderr);
        return 2;
    }
    auto main = pelomir::WindowAssembly::load(pelomir::mainWindowDescription());
    if (!main) {
        return 1;
    }
    main->show();
    if (argc > 3 && std::strcmp(argv[2], "--icon") == 0) {
        const QStringList at = QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','));
        if (at.size() != 2) {
            std::fputs("--icon wants X,Y\n", stderr);
            return 2;
        }
        main->controls().icon->move(at[0].toInt(), at[1].toInt());
    }
    QApplication::processEvents();
    return main->window()->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
