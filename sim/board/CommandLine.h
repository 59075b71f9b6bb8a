// The boardsim command line: runs entry points of one image in order against the board.
#pragma once

#include <string>
#include <vector>

namespace boardsim {

// Runs the command line (arguments without the program name), printing one line per call.
// Returns the exit status: 0 only when every call returned 0 and every verify matched.
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace boardsim
