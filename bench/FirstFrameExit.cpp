#include "bench/FirstFrameExit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelomir::bench {

FirstFrameExit::FirstFrameExit(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstFrameExit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Queued: it runs once the paint has finished and the backing store was flushed.
        QMetaObject::invokeMethod(
            this,
            [] {
                QGuiApplication::sync(); // the window system has taken the frame
                std::fflush(stdout);
                std::_Exit(0);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

bool stayRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace pelomir::bench
