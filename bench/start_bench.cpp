// The program's own start-up (as app/main.cpp does it), ending right after the main
// window's first frame unless --stay.
#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "bench/FirstFrameExit.h"
#include "platform/FontWarmUp.h"
#include "platform/RunTime.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (!pelomir::RunTime::displayAvailable()) {
        std::fputs("no display\n", stderr);
        return 2;
    }
    pelomir::FontWarmUp fonts; // overlaps the run time's start
    pelomir::RunTime::guardStartup(true);
    QApplication app(argc, argv);
    pelomir::RunTime::guardStartup(false);
    fonts.wait();
    QApplication::setApplicationName(QStringLiteral("Pelomir"));
    QApplication::setOrganizationDomain(QStringLiteral("pelomir.example"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pelomir.pelomir"));
    QDir::setCurrent(pelomir::RunTime::programRunDirectory());
    if (!pelomir::descriptionReadable()) {
        return 1;
    }
    auto window = pelomir::MainWindow::load(pelomir::mainWindowDescription());
    if (!window) {
        return 1;
    }
    if (!pelomir::bench::stayRequested(argc, argv)) {
        new pelomir::bench::FirstFrameExit(window->window());
    }
    window->show();
    return QApplication::exec();
}
