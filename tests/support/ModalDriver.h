#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pelomir::test {

// Runs action on the next modal dialog (message box, file dialog) that
// appears, from inside its own event loop, so a test can read and close it.
// Returns at once with the timer that watches; the action runs later.
QTimer* whenModalShows(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Accepts the next message box and stores its text and title. Watching stops
// when the SeenMessage it fills goes away.
struct SeenMessage {
    QString text;
    QString title;
    bool shown = false;
    QPointer<QTimer> watcher;

    SeenMessage() = default;
    SeenMessage(const SeenMessage& other)
        : text(other.text), title(other.title), shown(other.shown) {}
    SeenMessage& operator=(const SeenMessage& other) {
        text = other.text;
        title = other.title;
        shown = other.shown;
        return *this;
    }
    ~SeenMessage() { stopWatching(); }
    void stopWatching() {
        if (watcher) {
            watcher->stop();
            watcher->deleteLater();
        }
    }
};
void acceptNextMessage(SeenMessage* seen);

} // namespace pelomir::test
