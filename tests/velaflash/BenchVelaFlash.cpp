// Emulated cost of the VelaFlash images outside their busy waits: instructions executed and stack
// bytes used by Init, one EraseSector and one 512-byte ProgramPage per image, and the
// instructions per programmed byte, against a memory that finishes every operation at once (so
// each poll is one status round). Instructions do not vary between runs.
#include "tests/common/CallCost.h"
#include "tests/velaflash/VelaFlashBoard.h"

using namespace velaflashtest;

namespace {

constexpr uint64_t CallBudget = 100000000;

}  // namespace

int main() {
    PrintCallCostHeader();
    boardsim::VelaFlashOptions instant;
    instant.times = {0, 0, 0, 0};
    int failures = 0;
    for (const VelaFlashImage& image : AllImages) {
        VelaFlashBoard t(image, 0, instant);
        boardsim::Board& board = t.board();
        const auto init = board.Call("Init", {image.window, 0, 0}, CallBudget);
        failures += PrintCallCost(image.name, "Init", init) ? 0 : 1;
        const auto erase = board.Call("EraseSector", {image.window}, CallBudget);
        failures += PrintCallCost(image.name, "EraseSector", erase) ? 0 : 1;
        const uint32_t buffer = t.Bytes(Pattern(PageSize, 1));
        const auto program =
            board.Call("ProgramPage", {image.window, PageSize, buffer}, CallBudget);
        failures += PrintCallCost(image.name, "ProgramPage (512 bytes)", program, PageSize) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
