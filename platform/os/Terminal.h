#pragma once

namespace pelomir {

// Whether the standard error stream goes to a terminal (a console window on Windows), where a
// progress line may be redrawn in place, rather than to a file or a pipe.
bool errorStreamIsTerminal();

} // namespace pelomir
