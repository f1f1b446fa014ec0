#include "app/Program.h"
#include "platform/os/ProgramLog.h"

int main(int argc, char** argv) {
    pelomir::startProgramLog(argc, argv);
    return pelomir::runProgram(argc, argv);
}
