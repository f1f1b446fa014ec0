#pragma once

#include <QString>

namespace pelomir {

// What the program does when it cannot start at all: an error box (or, without a GUI, the
// text on standard error) and exit code -1.
namespace startup {

// Whether a GUI can start at all (on X11/Wayland systems a display must be named); checked
// before the application object exists.
bool displayAvailable();

// Until the application object exists, a fatal error of the GUI system (no display could be
// opened) ends the process as fail() would, with the text on standard error.
void guard(bool on);

QString errorText(const QString& message);
[[noreturn]] void fail(const QString& message);

} // namespace startup

} // namespace pelomir
