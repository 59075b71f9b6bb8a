/*
 * Passes the arguments after the program name to RunCommandLine, whose result becomes the exit
 * code.
 */
#include <string>
#include <vector>

#include "sim/board/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return boardsim::RunCommandLine(arguments);
}
