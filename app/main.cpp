#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/os/ProgramLog.h"

int main(int argc, char** argv) {
    pelomir::startProgramLog(argc, argv);
    if (pelomir::isCommandLine(argc, argv)) {
        return pelomir::runCommandLine(argc, argv);
    }
    return pelomir::runProgram(argc, argv);
}
