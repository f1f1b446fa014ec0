/*
 * Shows the real window for benchmarks and tells when a widget has painted. Callers check ready()
 * before they use the rest of BenchWindow, because loading may leave it without a window. With
 * PaintWaiter, arm() comes before wait() or from a handler that runs inside its loop;
 * eventFilter() then notes the next paint and ends that loop.
 */
#include "bench/BenchWindow.h"

#include "app/WindowDescription.h"
#include "features/AvatarCapture.h"
#include "platform/skin/SkinWindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace pelomir::bench {

BenchWindow::BenchWindow() : m_main(WindowAssembly::load(mainWindowDescription())) {
    if (m_main) {
        m_main->show();
        m_ready = QTest::qWaitForWindowExposed(m_main->window());
    }
}

QImage BenchWindow::capture() const {
    return captureAvatar(m_main->document(), m_main->view().screenLook());
}

QWindow* BenchWindow::handle() const {
    return m_main->window()->windowHandle();
}

PaintWaiter::PaintWaiter(QWidget* widget) {
    widget->installEventFilter(this);
}

bool PaintWaiter::wait(int timeoutMs) {
    // A paint that came between arm() and this call is already noted, so there is nothing to wait
    // for.
    if (!m_painted) {
        // A message box instead of the paint would hold the loop: close it on time-out.
        QTimer::singleShot(timeoutMs, &m_loop, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
            m_loop.quit();
        });
        m_loop.exec();
    }
    const bool painted = m_painted;
    // Clearing both flags makes the next wait() depend on a new arm(), also after a time-out.
    m_painted = false;
    m_armed = false;
    return painted;
}

bool PaintWaiter::eventFilter(QObject* watched, QEvent* event) {
    if (m_armed && event->type() == QEvent::Paint) {
        // Only the first paint after arm() counts; later ones pass unnoticed.
        m_armed = false;
        m_painted = true;
        // Queued: the loop ends once this paint is done and flushed.
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QString benchDataFile(const QString& name) {
    const QString dir = qEnvironmentVariable("PELOMIR_BENCH_DATA");
    if (dir.isEmpty()) {
        return {};
    }
    const QString path = QDir(dir).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace pelomir::bench
