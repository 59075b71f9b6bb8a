/*
 * Turns a line format into its short text and appends diagnostics, calling TrimLog on the list
 * before each append.
 */
#include "sim/board/SerialMemory.h"

#include "sim/board/LogTrim.h"

namespace boardsim {

std::string DescribeFormat(LineFormat format) {
    static const char* const lines[] = {"1", "2", "4", "8"};
    return std::string(lines[format.width & 3]) + (format.ddr ? "D" : "S");
}

void SerialMemory::Diagnose(std::string text) {
    TrimLog(diagnostics);
    diagnostics.push_back(std::move(text));
}

}  // namespace boardsim
