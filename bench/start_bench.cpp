// The program's own start-up, ending right after the main window's first frame unless --stay.
#include "app/Program.h"
#include "app/WindowAssembly.h"
#include "bench/FirstFrameExit.h"
#include "platform/skin/SkinWindow.h"

int main(int argc, char** argv) {
    const bool stay = pelomir::bench::stayRequested(argc, argv);
    return pelomir::runProgram(argc, argv, [stay](pelomir::WindowAssembly& main) {
        if (!stay) {
            new pelomir::bench::FirstFrameExit(main.window());
        }
    });
}
