#include "app/Program.h"

#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/BackgroundWork.h"
#include "features/DesignHandler.h"
#include "platform/os/FreedMemory.h"
#include "platform/os/RunDirectory.h"
#include "platform/os/RunningMark.h"
#include "platform/skin/SkinStyle.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/StartupFailure.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace pelomir {

namespace {

// `pelomir FILE.pelomir`, as the file manager starts it: the design to open once the window
// shows, as a full path (the current folder changes), or none.
QString designArgument(const QStringList& arguments) {
    if (arguments.size() == 2 && !arguments[1].startsWith(QLatin1Char('-'))) {
        return QFileInfo(arguments[1]).absoluteFilePath();
    }
    return {};
}

} // namespace

int runProgram(int& argc, char** argv, const std::function<void(WindowAssembly&)>& onLoaded) {
    if (!startup::displayAvailable()) {
        std::fputs(startup::errorText(QStringLiteral("载入启动窗口失败")).toUtf8(), stderr);
        return -1;
    }
#if defined(Q_OS_WIN)
    // Qt keeps a stack per thread for PCRE2's compiled patterns; in the MinGW build freeing
    // it when a worker thread ends crashes (seen under Wine). Interpreted patterns do here.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
    shareOneArena();
    markRunning(); // the installer asks to close the program before it replaces it
    keepLargeBlocksMapped();
    FontWarmUp fonts; // overlaps the run time's start
    startup::guard(true);
    QApplication app(argc, argv);
    startup::guard(false);
    installQtTranslations();
    fonts.wait();
    QApplication::setFont(skin::programFont(QApplication::font()));
    QApplication::setApplicationName(QStringLiteral("Pelomir"));
    QApplication::setOrganizationDomain(QStringLiteral("pelomir.example"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pelomir.pelomir"));
    // A steady caret: a blinking one wakes the program twice a second while idle.
    QApplication::setCursorFlashTime(0);
    const QString design = designArgument(QApplication::arguments());
    QDir::setCurrent(programRunDirectory());
    if (!descriptionReadable()) {
        startup::fail(QStringLiteral("载入窗口模板数据段出错!"));
    }
    auto window = WindowAssembly::load(mainWindowDescription());
    if (!window) {
        startup::fail(QStringLiteral("载入启动窗口失败"));
    }
    if (onLoaded) {
        onLoaded(*window);
    }
    window->show();
    if (!design.isEmpty()) {
        window->design().openPath(design);
    }
    return endAfterWork(QApplication::exec());
}

} // namespace pelomir
