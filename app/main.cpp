#include "app/CommandLine.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    if (pelomir::isCommandLine(argc, argv)) {
        return pelomir::runCommandLine(argc, argv);
    }
    return pelomir::runProgram(argc, argv);
}
