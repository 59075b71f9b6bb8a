#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {

TarnelBoard::TarnelBoard(const TarnelImage& image, uint32_t loadOffset,
                         boardsim::TarnelFlashOptions memory)
    : ImageBoard(image.name, loadOffset), image_(image) {
    for (unsigned slot = 0; slot < 2; ++slot) {
        memories_[slot] = std::make_shared<boardsim::TarnelFlash>(memory);
        board_.AttachMemory(image.block, slot, memories_[slot]);
    }
}

std::vector<std::string> TarnelBoard::TakeDiagnostics() {
    std::vector<std::string> all = smif().Diagnostics();
    for (auto& memory : memories_) {
        all.insert(all.end(), memory->Diagnostics().begin(), memory->Diagnostics().end());
        memory->ClearDiagnostics();
    }
    smif().ClearLogs();
    return all;
}

}  // namespace tarneltest
