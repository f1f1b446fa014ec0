#pragma once

namespace pelomir {

// Whether the standard error stream goes to a terminal (on Windows a console that takes escape
// sequences), where a progress line may be redrawn in place, rather than to a file or a pipe.
bool errorStreamIsTerminal();

// A window program on Windows starts without a console: its standard streams, unless they
// were redirected, go to the console of the command prompt that started it, in UTF-8 and with
// escape sequences on; the console is put back as it was when the program ends. Elsewhere
// nothing changes.
void useParentConsole();
// Puts the console back as useParentConsole found it, now: for an end that skips what runs at
// exit. Does nothing when it changed nothing.
void restoreParentConsole();

} // namespace pelomir
