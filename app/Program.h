#pragma once

#include <functional>

namespace pelomir {

class WindowAssembly;

// The whole program: starts the GUI run time, loads the main window, shows it and runs the
// event loop until the program ends; returns the exit code. onLoaded, when given, runs once
// the window is built, just before it is shown.
int runProgram(int& argc, char** argv, const std::function<void(WindowAssembly&)>& onLoaded = {});

} // namespace pelomir
