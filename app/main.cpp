#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "platform/FontWarmUp.h"
#include "platform/RunTime.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (!pelomir::RunTime::displayAvailable()) {
        std::fputs(pelomir::RunTime::errorText(QStringLiteral("载入启动窗口失败")).toUtf8(),
                   stderr);
        return -1;
    }
    pelomir::FontWarmUp fonts; // overlaps the run time's start
    pelomir::RunTime::guardStartup(true);
    QApplication app(argc, argv);
    pelomir::RunTime::guardStartup(false);
    fonts.wait();
    QApplication::setApplicationName(QStringLiteral("Pelomir"));
    QApplication::setOrganizationDomain(QStringLiteral("pelomir.example"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pelomir.pelomir"));
    // A steady caret: a blinking one wakes the program twice a second while idle.
    QApplication::setCursorFlashTime(0);
    QDir::setCurrent(pelomir::RunTime::programRunDirectory());
    if (!pelomir::descriptionReadable()) {
        pelomir::RunTime::fail(QStringLiteral("载入窗口模板数据段出错!"));
    }
    auto window = pelomir::MainWindow::load(pelomir::mainWindowDescription());
    if (!window) {
        pelomir::RunTime::fail(QStringLiteral("载入启动窗口失败"));
    }
    window->show();
    return QApplication::exec();
}
