/*
 * Hands the command line to runProgram() and returns its result as the exit code.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return pelomir::runProgram(argc, argv);
}
