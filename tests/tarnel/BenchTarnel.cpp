// Emulated cost of the Tarnel images: instructions executed and stack bytes used by Init, one
// EraseSector and one 512-byte ProgramPage, per image. Instructions do not vary between runs.
#include <cstdio>

#include "tests/tarnel/TarnelBoard.h"

using namespace tarneltest;

namespace {

void Report(const char* image, const char* call, const boardsim::CallResult& result) {
    std::printf("%-24s %-26s %10llu %8u %s\n", image, call,
                static_cast<unsigned long long>(result.instructions), result.stackBytesUsed,
                result.Returned() && result.r0 == 0 ? "" : "FAILED");
}

}  // namespace

int main() {
    std::printf("%-24s %-26s %10s %8s\n", "image", "call", "instr", "stack");
    int failures = 0;
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        boardsim::Board& board = t.board();
        const boardsim::CallResult init = board.Call("Init", {image.window, 0, 0}, CallBudget);
        Report(image.name, "Init", init);
        const boardsim::CallResult erase = board.Call("EraseSector", {image.window}, CallBudget);
        Report(image.name, "EraseSector", erase);
        const std::vector<uint8_t> page = Pattern(PageSize, 1);
        const uint32_t buffer = board.RamBase() + 0x40000;
        board.WriteRam(buffer, page);
        const boardsim::CallResult program =
            board.Call("ProgramPage", {image.window, PageSize, buffer}, CallBudget);
        Report(image.name, "ProgramPage (512 bytes)", program);
        for (const auto* result : {&init, &erase, &program}) {
            failures += result->Returned() && result->r0 == 0 ? 0 : 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
