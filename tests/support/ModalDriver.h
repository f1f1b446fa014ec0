#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pelomir::test {

// Runs action on the next modal dialog (message box, file dialog) that
// appears, from inside its own event loop, so a test can read and close it.
// Returns at once with the timer that watches; the action runs later.
QTimer* whenModalShows(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// A message box's text as the user reads it: a rich text box's words, its lines as new lines.
QString readableText(const QWidget* box);

// Accepts the next message box and stores its text, title and button texts.
// Watching stops when the SeenMessage it fills goes away.
struct SeenMessage {
    QString text;
    QString title;
    QStringList buttons;
    bool shown = false;
    QPointer<QTimer> watcher;

    SeenMessage() = default;
    SeenMessage(const SeenMessage& other)
        : text(other.text), title(other.title), buttons(other.buttons), shown(other.shown) {}
    SeenMessage& operator=(const SeenMessage& other) {
        text = other.text;
        title = other.title;
        buttons = other.buttons;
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
// With press given, clicks the button of that text instead of accepting.
void acceptNextMessage(SeenMessage* seen, const QString& press = {});

} // namespace pelomir::test
