#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pelomir::test {

// The window that a real key reaches: the one with the keyboard focus. Qt then hands the key
// to its focus widget, or to an open popup's focused child, as for a real keyboard. The test
// fails when no window has the focus.
inline QWindow* keyWindow() {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window && QApplication::activePopupWidget()) {
        window = QApplication::activePopupWidget()->windowHandle();
    }
    if (!window) {
        QTest::qFail("no window has the keys", __FILE__, __LINE__);
    }
    return window;
}

// Gives the widget the focus and waits until the window system sends keys to its window.
// A popup closed just before may still be handed the focus late (as the offscreen platform
// does): that comes first, then the window is made active again, as a desktop would.
inline bool focusForKeys(QWidget* widget, int timeoutMs = 5000) {
    QCoreApplication::processEvents();
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor(
        [widget] {
            return QGuiApplication::focusWindow() == widget->window()->windowHandle() &&
                   QApplication::focusWidget() == widget;
        },
        timeoutMs);
}

// A key pressed and let go where a real key goes.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QWindow* window = keyWindow()) {
        QTest::keyClick(window, key, modifiers);
    }
}

// Text typed key by key where a real keyboard's goes.
inline void typeKeys(const QString& text) {
    QWindow* window = keyWindow();
    for (const QChar c : text) {
        if (!window) {
            return;
        }
        const Qt::Key key =
            c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
        window = QGuiApplication::focusWindow();
    }
}

} // namespace pelomir::test
