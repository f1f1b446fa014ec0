#pragma once

#include <QString>

namespace pelomir {

// The folder for what the program keeps about itself between runs (its log), in the user's
// state folder: $XDG_STATE_HOME/pelomir, else ~/.local/state/pelomir; %LOCALAPPDATA%\Pelomir
// on Windows. Not created here; empty when there is no such folder to be had.
QString stateFolder();

} // namespace pelomir
