#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pelomir::test {

// Drives the pointer through the window system's path (as a real mouse
// would), so implicit grabs and routing to child widgets are real.
class PointerDriver {
public:
    explicit PointerDriver(QWidget* topLevel) : m_window(topLevel->windowHandle()) {}

    void press(QPoint at) {
        m_at = at;
        QTest::mousePress(m_window, Qt::LeftButton, {}, at);
    }
    void moveTo(QPoint at) {
        m_at = at;
        QTest::mouseEvent(QTest::MouseMove, m_window, Qt::NoButton, m_keys, at);
    }
    // The keys held while the pointer moves from now on, as the window system reports them.
    void holdKeys(Qt::KeyboardModifiers keys) { m_keys = keys; }
    // Moves in small steps, as a hand does.
    void glideTo(QPoint to, int steps = 8) {
        const QPoint from = m_at;
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * i / steps);
        }
    }
    void release() { QTest::mouseRelease(m_window, Qt::LeftButton, {}, m_at); }
    void click(QPoint at) {
        press(at);
        release();
    }

private:
    QWindow* m_window;
    QPoint m_at;
    Qt::KeyboardModifiers m_keys;
};

} // namespace pelomir::test
