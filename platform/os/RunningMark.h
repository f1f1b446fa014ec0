#pragma once

namespace pelomir {

// The name of the mark that a running Pelomir holds, which the Windows installer and
// uninstaller look for before they replace or remove its files.
inline constexpr const wchar_t* kRunningMarkName = L"PelomirRunning";

// Called once at start: on Windows, holds a named mutex of that name until the process ends.
// Does nothing elsewhere.
void markRunning();

// Whether some process holds the mark (on Windows; false elsewhere).
bool markedRunning();

} // namespace pelomir
