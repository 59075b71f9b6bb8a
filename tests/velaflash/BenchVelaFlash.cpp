// Emulated cost of the VelaFlash images outside their busy waits: instructions executed and stack
// bytes used by Init, one EraseSector and one 512-byte ProgramPage per image, and the
// instructions per programmed byte, against a memory that finishes every operation at once (so
// each poll is one status round). Instructions do not vary between runs.
#include <cstdio>

#include "tests/velaflash/VelaFlashBoard.h"

using namespace velaflashtest;

namespace {

constexpr uint64_t CallBudget = 100000000;

bool Report(const char* image, const char* call, const boardsim::CallResult& result,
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

}  // namespace

int main() {
    std::printf("%-24s %-24s %10s %8s %10s\n", "image", "call", "instr", "stack", "instr/byte");
    boardsim::VelaFlashOptions instant;
    instant.times = {0, 0, 0, 0};
    int failures = 0;
    for (const VelaFlashImage& image : AllImages) {
        VelaFlashBoard t(image, 0, instant);
        boardsim::Board& board = t.board();
        const auto init = board.Call("Init", {image.window, 0, 0}, CallBudget);
        failures += Report(image.name, "Init", init) ? 0 : 1;
        const auto erase = board.Call("EraseSector", {image.window}, CallBudget);
        failures += Report(image.name, "EraseSector", erase) ? 0 : 1;
        const uint32_t buffer = t.Bytes(Pattern(PageSize, 1));
        const auto program =
            board.Call("ProgramPage", {image.window, PageSize, buffer}, CallBudget);
        failures += Report(image.name, "ProgramPage (512 bytes)", program, PageSize) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
