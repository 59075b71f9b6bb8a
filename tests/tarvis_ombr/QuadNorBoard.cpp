/*
 * Sets up a simulated board around one loader image and lets tests reach beneath its entry points.
 * The constructor takes wiring and transaction behaviour from the image's profile and puts two
 * memories on slots 0 and 1 of its block. PrepareLayer stands in for Init when the buffered layer
 * is called alone through Layer. HeldEntries and SetTransferTimeout work directly on smifContext
 * in the image's RAM, whereas QueueEntries goes by what the block logged.
 */
#include "tests/tarvis_ombr/QuadNorBoard.h"

#include <gtest/gtest.h>

#include "sim/board/BoardProfiles.h"
#include "sim/board/SmifRegisters.h"

namespace quadnortest {

namespace {

// Offsets in the transfer context: the driver's context (36 bytes), then the held entries.
constexpr uint32_t TimeoutOffset = 28;
constexpr uint32_t HeldOffset = 36;

}  // namespace

QuadNorBoard::QuadNorBoard(const QuadNorImage& image, uint32_t loadOffset,
                           const boardsim::RegisterNorOptions* memory)
    : ImageBoard(image.name, loadOffset), image_(image) {
    const boardsim::BoardProfile* profile = boardsim::ProfileForImage(image.name, nullptr);
    EXPECT_NE(profile, nullptr) << image.name;
    // EXPECT_NE has already recorded a missing profile but does not stop the constructor, so this
    // check keeps the block below from dereferencing null.
    if (profile) {
        EXPECT_TRUE(profile->onBlock[image.block]);
        // boardsim's own choice of memories for the image, the ones attached here.
        EXPECT_STREQ(profile->memory,
                     image.family == boardsim::RegisterNorFamily::Tarvis ? "tarvis-dq" : "ombr-dq");
        if (profile->wiring[image.block]) {
            board_.SetSmifWiring(image.block, *profile->wiring[image.block]);
        }
        smif().Options().gapEndsTransaction = profile->burstTransactions;
    }
    const boardsim::RegisterNorOptions options =
        memory ? *memory : boardsim::RegisterNorOptions(image.family);
    for (unsigned slot = 0; slot < 2; ++slot) {
        memories_[slot] = std::make_shared<boardsim::RegisterNorFlash>(options);
        board_.AttachMemory(image.block, slot, memories_[slot]);
    }
}

void QuadNorBoard::ShortenWaits(uint32_t microseconds) {
    for (const char* bound : WaitBounds) {
        SetImageWord(bound, microseconds);
    }
}

std::vector<std::string> QuadNorBoard::TakeDiagnostics() {
    return ImageBoard::TakeDiagnostics(smif(), {memories_[0].get(), memories_[1].get()});
}

void QuadNorBoard::PrepareLayer() {
    // The block's clock root on and its pins routed from the host, as a debugger script would.
    EXPECT_EQ(board_.ConnectSmif(image_.block), "");
    CallLocal(image_.bindTables, {});
    smif().Poke(boardsim::smif::Control, boardsim::smif::ControlEnable);
    // Cleared last, so that QueueEntries afterwards holds just what the calls that follow push.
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
    // The word goes out least significant byte first: 20000 (0x4E20) is written as 20 4E 00 00.
    EXPECT_EQ(
        board_.WriteRam(at, {static_cast<uint8_t>(steps), static_cast<uint8_t>(steps >> 8),
                             static_cast<uint8_t>(steps >> 16), static_cast<uint8_t>(steps >> 24)}),
        "");
}

std::vector<uint32_t> QuadNorBoard::QueueEntries() {
    std::vector<uint32_t> entries;
    for (const boardsim::QueueAccess& access : smif().QueueAccesses()) {
        // The log covers other queue offsets too; pushes alone are kept, in the order they were
        // made.
        if (access.offset == boardsim::smif::CmdQueuePush) {
            entries.push_back(access.value);
        }
    }
    return entries;
}

}  // namespace quadnortest
