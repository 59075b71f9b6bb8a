// One row of the images' cost benchmarks: instructions and stack bytes of a call, and the
// instructions per byte of the calls that move data; a call that did not return 0 is marked.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/board/Board.h"

inline void PrintCallCostHeader() {
    std::printf("%-24s %-24s %10s %8s %10s\n", "image", "call", "instr", "stack", "instr/byte");
}

// True when the call returned 0.
inline bool PrintCallCost(const char* image, const char* call, const boardsim::CallResult& result,
                          uint32_t bytes = 0) {
    const bool ok = result.Returned() && result.r0 == 0;
    std::printf("%-24s %-24s %10llu %8u", image, call,
                static_cast<unsigned long long>(result.instructions), result.stackBytesUsed);
    if (bytes != 0) {
        std::printf(" %10.1f", static_cast<double>(result.instructions) / bytes);
    } else {
        std::printf(" %10s", "");
    }
    std::printf(" %s\n", ok ? "" : "FAILED");
    return ok;
}
