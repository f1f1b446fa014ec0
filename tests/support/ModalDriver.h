#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace pelomir::test {

// Runs action on the next modal dialog (message box, file dialog) that
// appears, from inside its own event loop, so a test can read and close it.
// Returns at once; the action runs later.
void whenModalShows(std::function<void(QWidget*)> action, int timeoutMs = 10000);

// Accepts the next message box and stores its text and title.
struct SeenMessage {
    QString text;
    QString title;
    bool shown = false;
};
void acceptNextMessage(SeenMessage* seen);

} // namespace pelomir::test
