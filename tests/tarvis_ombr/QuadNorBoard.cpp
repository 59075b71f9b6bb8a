#include "tests/tarvis_ombr/QuadNorBoard.h"

#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"

namespace quadnortest {

namespace {

// Offsets in the transfer context: the driver's context (36 bytes), then the held entries.
constexpr uint32_t TimeoutOffset = 28;
constexpr uint32_t HeldOffset = 36;

}  // namespace

QuadNorBoard::QuadNorBoard(const QuadNorImage& image, uint32_t loadOffset)
    : ImageBoard(image.name, loadOffset), image_(image) {}

void QuadNorBoard::PrepareLayer() {
    CallLocal(image_.bindTables, {});
    smif().Poke(boardsim::smif::Control, boardsim::smif::ControlEnable);
    smif().ClearLogs();
}

uint32_t QuadNorBoard::Layer(const std::string& function, const std::vector<uint32_t>& arguments) {
    return CallLocal("smifbuf::" + function, arguments);
}

uint32_t QuadNorBoard::HeldEntries() {
    return ReadWords(LocalAddress("smifContext") + HeldOffset, 1)[0];
}

void QuadNorBoard::SetTransferTimeout(uint32_t steps) {
    const uint32_t at = LocalAddress("smifContext") + TimeoutOffset;
    EXPECT_EQ(
        board_.WriteRam(at, {static_cast<uint8_t>(steps), static_cast<uint8_t>(steps >> 8),
                             static_cast<uint8_t>(steps >> 16), static_cast<uint8_t>(steps >> 24)}),
        "");
}

std::vector<uint32_t> QuadNorBoard::QueueEntries() {
    std::vector<uint32_t> entries;
    for (const boardsim::QueueAccess& access : smif().QueueAccesses()) {
        if (access.offset == boardsim::smif::CmdQueuePush) {
            entries.push_back(access.value);
        }
    }
    return entries;
}

}  // namespace quadnortest
