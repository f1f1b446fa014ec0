#pragma once

namespace pelomir {

// The name of the mark that a running Pelomir holds, which the Windows installer and
// uninstaller look for before they replace or remove its files. In the global namespace, so an
// installer in another session, or elevated as another administrator, sees it too.
inline constexpr const wchar_t* kRunningMarkName = L"Global\\PelomirRunning";
// The session-local name older versions held; still looked for, so an upgrade sees them.
inline constexpr const wchar_t* kOldRunningMarkName = L"PelomirRunning";

// Called once at start: on Windows, holds a named mutex of that name until the process ends,
// which anyone may wait on. Does nothing elsewhere.
void markRunning();

// Whether some process holds the mark (on Windows; false elsewhere). A mark that exists but
// may not be opened counts as held.
bool markedRunning();

} // namespace pelomir
