// Emulated cost of the Tarnel images outside their busy waits: instructions executed and stack
// bytes used by Init, one EraseSector and one 512-byte ProgramPage per image, and the
// instructions per programmed byte, against memories that finish every operation at once (so
// each wait is a single status read per memory). Instructions do not vary between runs.
#include <cstdio>

#include "tests/tarnel/TarnelBoard.h"

using namespace tarneltest;

namespace {

void Report(const char* image, const char* call, const boardsim::CallResult& result,
            uint32_t bytes = 0) {
    std::printf("%-24s %-24s %10llu %8u", image, call,
                static_cast<unsigned long long>(result.instructions), result.stackBytesUsed);
    if (bytes != 0) {
        std::printf(" %10.1f", static_cast<double>(result.instructions) / bytes);
    } else {
        std::printf(" %10s", "");
    }
    std::printf(" %s\n", result.Returned() && result.r0 == 0 ? "" : "FAILED");
}

}  // namespace

int main() {
    std::printf("%-24s %-24s %10s %8s %10s\n", "image", "call", "instr", "stack", "instr/byte");
    boardsim::TarnelFlashOptions instant;
    instant.times = {0, 0, 0, 0};
    int failures = 0;
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image, 0, instant);
        boardsim::Board& board = t.board();
        const boardsim::CallResult init = board.Call("Init", {image.window, 0, 0}, CallBudget);
        Report(image.name, "Init", init);
        const boardsim::CallResult erase = board.Call("EraseSector", {image.window}, CallBudget);
        Report(image.name, "EraseSector", erase);
        const uint32_t buffer = board.RamBase() + 0x40000;
        board.WriteRam(buffer, Pattern(PageSize, 1));
        const boardsim::CallResult program =
            board.Call("ProgramPage", {image.window, PageSize, buffer}, CallBudget);
        Report(image.name, "ProgramPage (512 bytes)", program, PageSize);
        for (const auto* result : {&init, &erase, &program}) {
            failures += result->Returned() && result->r0 == 0 ? 0 : 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
