/*
 * Puts one emulated VelaFlash on slot 0 of the SMIF block that a loader image uses. The
 * constructor sets the block's wiring and then attaches the memory, which the board and this
 * object share. Its log and diagnostics therefore show tests what the image's calls did on the
 * bus.
 */
#include "tests/velaflash/VelaFlashBoard.h"

#include <gtest/gtest.h>

#include "sim/board/BoardProfiles.h"

namespace velaflashtest {

VelaFlashBoard::VelaFlashBoard(const VelaFlashImage& image, uint32_t loadOffset,
                               boardsim::VelaFlashOptions memory)
    : ImageBoard(image.name, loadOffset), image_(image) {
    // The pins and clock root of the board the image was built for, as boardsim picks them.
    const boardsim::BoardProfile* profile = boardsim::ProfileForImage(image.name, nullptr);
    EXPECT_NE(profile, nullptr) << image.name;
    // EXPECT_NE records a failure but does not stop the constructor, so the pointer is tested
    // again before use.
    if (profile && profile->wiring[image.block]) {
        board_.SetSmifWiring(image.block, *profile->wiring[image.block]);
    }
    memory_ = std::make_shared<boardsim::VelaFlash>(memory);
    board_.AttachMemory(image.block, 0, memory_, 0);
}

void VelaFlashBoard::ShortenWaits(uint32_t ms) {
    for (const char* bound :
         {"zu_vbFlashEraseBudgetMs", "zu_vbFlashChipEraseBudgetMs", "zu_vbFlashProgramBudgetMs"}) {
        SetImageWord(bound, ms);
    }
}

std::vector<std::string> VelaFlashBoard::TakeDiagnostics() {
    return ImageBoard::TakeDiagnostics(smif(), {memory_.get()});
}

// Results keep log order, and repeated writes to one address stay separate entries.
std::vector<std::pair<uint32_t, uint16_t>> VelaFlashBoard::WordWrites() {
    std::vector<std::pair<uint32_t, uint16_t>> writes;
    for (const boardsim::VelaBusTransaction& t : memory_->Log()) {
        if (t.access.read || t.access.registerSpace) {
            continue;
        }
        // A transaction holds only its first word address: two words from 0x100 are listed at
        // 0x100 and 0x101.
        for (size_t i = 0; i < t.words.size(); ++i) {
            writes.emplace_back(t.access.wordAddress + static_cast<uint32_t>(i), t.words[i]);
        }
    }
    return writes;
}

}  // namespace velaflashtest
