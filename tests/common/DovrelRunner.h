// Runs the real dovrel binary and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

struct DovrelRun {
    std::string output;  // standard output
    int exitCode;        // -1 when it did not end normally in time
    std::string errors;  // standard error (also passed on to the test's own)
};

// Runs dovrel with these arguments (after the program name). The input is written to its
// standard input, which is then closed (the end of input counts as a key press in rx_test).
DovrelRun RunDovrel(const std::vector<std::string>& args, const std::string& input = "");
// The same with folder as dovrel's working folder, for names relative to it.
DovrelRun RunDovrelIn(const std::string& folder, const std::vector<std::string>& args,
                      const std::string& input = "");
std::string DovrelPath();

// The dump dovrel prints for the given hex bytes ("01 03 0C 00"): 16 bytes a line.
std::string Dump(const std::string& hexBytes);
