#pragma once

namespace pelomir {

// Whether the standard error stream goes to a terminal (a console window on Windows), where a
// progress line may be redrawn in place, rather than to a file or a pipe.
bool errorStreamIsTerminal();

// A window program on Windows starts without a console: its standard streams, unless they
// were redirected, go to the console of the command prompt that started it, in UTF-8. Elsewhere
// nothing changes.
void useParentConsole();

} // namespace pelomir
