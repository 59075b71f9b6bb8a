// Emulated cost of the Tarnel images outside their busy waits: instructions executed and stack
// bytes used by Init, one EraseSector and one 512-byte ProgramPage per image, and the
// instructions per programmed byte, against memories that finish every operation at once (so
// each wait is a single status read per memory). Instructions do not vary between runs.
#include "tests/common/CallCost.h"
#include "tests/tarnel/TarnelBoard.h"

using namespace tarneltest;

int main() {
    PrintCallCostHeader();
    boardsim::TarnelFlashOptions instant;
    instant.times = {0, 0, 0, 0};
    int failures = 0;
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image, 0, instant);
        boardsim::Board& board = t.board();
        const boardsim::CallResult init = board.Call("Init", {image.window, 0, 0}, CallBudget);
        PrintCallCost(image.name, "Init", init);
        const boardsim::CallResult erase = board.Call("EraseSector", {image.window}, CallBudget);
        PrintCallCost(image.name, "EraseSector", erase);
        const uint32_t buffer = board.RamBase() + 0x40000;
        board.WriteRam(buffer, Pattern(PageSize, 1));
        const boardsim::CallResult program =
            board.Call("ProgramPage", {image.window, PageSize, buffer}, CallBudget);
        PrintCallCost(image.name, "ProgramPage (512 bytes)", program, PageSize);
        for (const auto* result : {&init, &erase, &program}) {
            failures += result->Returned() && result->r0 == 0 ? 0 : 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
