/*
 * Builds the simulated board for one loader image: the base class gets the image name and load
 * offset, then the image's SMIF block is wired from its board profile and two memories are
 * attached. The helpers rewrite wait bounds in the image by name and collect what both memories
 * recorded.
 */
#include "tests/tarnel/TarnelBoard.h"

#include <gtest/gtest.h>

#include "sim/board/BoardProfiles.h"

namespace tarneltest {

TarnelBoard::TarnelBoard(const TarnelImage& image, uint32_t loadOffset,
                         boardsim::TarnelFlashOptions memory)
    : ImageBoard(image.name, loadOffset), image_(image) {
    // The pins of the board the image was built for, as boardsim picks them.
    const boardsim::BoardProfile* profile = boardsim::ProfileForImage(image.name, nullptr);
    EXPECT_NE(profile, nullptr) << image.name;
    // EXPECT_NE does not stop the constructor, so a missing profile has to be caught here too.
    if (profile && profile->wiring[image.block]) {
        board_.SetSmifWiring(image.block, *profile->wiring[image.block]);
    }
    for (unsigned slot = 0; slot < 2; ++slot) {
        memories_[slot] = std::make_shared<boardsim::TarnelFlash>(memory);
        board_.AttachMemory(image.block, slot, memories_[slot]);
    }
}

void TarnelBoard::ShortenWaits(uint32_t microseconds) {
    for (const char* bound : WaitBounds) {
        SetImageWord(bound, microseconds);
    }
    // This bound counts tries, not microseconds.
    SetImageWord("zu_smifModeTries", 100);
}

std::vector<std::string> TarnelBoard::TakeDiagnostics() {
    return ImageBoard::TakeDiagnostics(smif(), {memories_[0].get(), memories_[1].get()});
}

unsigned TarnelBoard::StatusReads() {
    unsigned reads = 0;
    for (auto& memory : memories_) {
        for (const boardsim::MemoryTransaction& t : memory->Log()) {
            // Both logs are added up, so a poll that reaches both memories counts as two reads;
            // ignored transactions are left out.
            reads += t.command == boardsim::TarnelFlash::ReadStatus1 && !t.ignored ? 1 : 0;
        }
    }
    return reads;
}

}  // namespace tarneltest
