#pragma once

#include <functional>

namespace pelomir {

class MainWindow;

// The whole program: starts the GUI run time, loads the main window, shows it and runs the
// event loop until the program ends; returns the exit code. onLoaded, when given, runs once
// the window is built, just before it is shown.
int runProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onLoaded = {});

} // namespace pelomir
