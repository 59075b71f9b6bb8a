// The memory description context and the memory-mode set-up of a slot, called in the real
// images: which memory kinds each build knows, and every refusal before any slot register is
// written.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

namespace smif = boardsim::smif;
constexpr uint32_t BadParam = 0xB20004;
// The slot as the image's function takes it; Peek reaches the same slot through smif::Slot0.
constexpr uint32_t Smif1Slot0 = 0x40430800;

// Context layout: two table sets of 280 bytes, then four counts and the kind.
constexpr uint32_t CountsOffset = 560;

// Reads the 17 bytes behind the two table sets and returns five values: the four counts in stored
// order, then the kind byte as the fifth.
std::vector<uint32_t> Counts(TarnelBoard& t, uint32_t context) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(t.board().ReadRam(context + CountsOffset, 17, bytes), "");
    std::vector<uint32_t> counts;
    for (unsigned i = 0; i < 4; ++i) {
        // The counts are little-endian, so the bytes 1C 00 00 00 give 28. Each byte is widened
        // before its shift, so a top byte of 0x80 or more does not run into the sign bit of an
        // int.
        counts.push_back(uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                         uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24);
    }
    counts.push_back(bytes[16]);
    return counts;
}

TEST(TarnelMemoryContext, EachBuildKnowsItsKinds) {
    TarnelBoard smif1(Smif1Image);
    // 600 bytes cover the 577 that Counts reads up to. The 0xEE fill makes a count or kind that
    // the call leaves unwritten stand out, where a zeroed buffer would already hold the expected
    // kind 0.
    const uint32_t context = smif1.Scratch(std::vector<uint8_t>(600, 0xEE));
    EXPECT_EQ(smif1.CallLocal("Zu_SMIF_InitExMemContext", {0, context}), 0u);
    EXPECT_EQ(Counts(smif1, context), (std::vector<uint32_t>{4, 1, 28, 5, 0}));
    // The same context is filled again, so every value that differs between the kinds must be
    // replaced: the 28 of kind 0 becomes 7.
    EXPECT_EQ(smif1.CallLocal("Zu_SMIF_InitExMemContext", {1, context}), 0u);
    EXPECT_EQ(Counts(smif1, context), (std::vector<uint32_t>{16, 1, 7, 3, 1}));
    EXPECT_EQ(smif1.CallLocal("Zu_SMIF_InitExMemContext", {2, context}), BadParam);

    TarnelBoard smif0(Smif0Image);
    const uint32_t other = smif0.Scratch(std::vector<uint8_t>(600, 0xEE));
    EXPECT_EQ(smif0.CallLocal("Zu_SMIF_InitExMemContext", {1, other}), BadParam);
    EXPECT_EQ(smif0.CallLocal("Zu_SMIF_InitExMemContext", {0, other}), 0u);
}

// A device configuration record as the image reads it.
std::vector<uint8_t> Config(uint16_t readCommand, uint16_t writeCommand, uint32_t window,
                            uint32_t mask, uint8_t writeEnable = 1) {
    std::vector<uint8_t> r(28, 0);
    // Fields are stored low byte first: put32 of 0xFC000000 leaves 00 00 00 FC. Bytes that no line
    // sets stay zero.
    auto put16 = [&](size_t at, uint32_t v) {
        r[at] = static_cast<uint8_t>(v);
        r[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(0, readCommand);
    r[4] = writeEnable;
    put16(6, writeCommand);
    r[10] = 1;  // merge
    r[12] = 1;  // total time-out
    put16(14, 1000);
    put32(16, window);
    put32(20, mask);
    r[24] = 1;  // read latency code
    return r;
}

struct Refusal {
    const char* what;
    std::vector<uint8_t> config;
};

// The indexes 28 and 5 equal the third and fourth counts of kind 0, so each is the first one past
// its table. The mask 0xFC000000 spans 64 MiB, so a region at 0x9E000000 runs to 0xA1FFFFFF.
TEST(TarnelMemoryModeSetup, RefusalsWriteNoSlotRegister) {
    const Refusal refusals[] = {
        {"3-byte read command for a 64 MiB region", Config(12, 3, 0x80000000, 0xFC000000)},
        {"window below the block's window", Config(14, 3, 0x7FFFFF00, 0xFC000000)},
        {"region beyond the block's window", Config(14, 3, 0x9E000000, 0xFC000000)},
        {"3-byte write command", Config(14, 2, 0x80000000, 0xFC000000)},
        {"write length differs from read", Config(2, 0, 0x80000000, 0xFF000000)},
        {"read command outside the table", Config(28, 3, 0x80000000, 0xFC000000)},
        {"write command outside the table", Config(14, 5, 0x80000000, 0xFC000000)},
    };
    TarnelBoard t(Smif1Image);
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t context = t.LocalAddress("smifDeviceContext");
    for (const Refusal& r : refusals) {
        // Drops the writes of Init and of the previous row, so the empty list below speaks for
        // this call alone.
        t.smif().ClearLogs();
        EXPECT_EQ(t.CallLocal("Zu_SMIF_InitXIPModeForExMem",
                              {Smif1Slot0, 0x0A, t.Scratch(r.config), context}),
                  BadParam)
            << r.what;
        EXPECT_TRUE(t.smif().RegisterWrites().empty()) << r.what;
    }
    EXPECT_EQ(t.CallLocal("Zu_SMIF_InitXIPModeForExMem", {Smif1Slot0, 0x0A, 0, context}), BadParam);
    // The record is one the set-up accepts, which leaves the zero context as the only cause of the
    // refusal.
    EXPECT_EQ(t.CallLocal("Zu_SMIF_InitXIPModeForExMem",
                          {Smif1Slot0, 0x0A, t.Scratch(Config(14, 3, 0x80000000, 0xFC000000)), 0}),
              BadParam);
}

TEST(TarnelMemoryModeSetup, DualQuadFlagWidensTheDataPhaseAndHalvesAddresses) {
    TarnelBoard t(Smif1Image);
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t context = t.LocalAddress("smifDeviceContext");
    const uint32_t config = t.Scratch(Config(14, 3, 0x80000000, 0xFC000000));
    const uint32_t slot = smif::Slot0;
    // Init left the dual-quad values in these registers, so the call without the flag goes first:
    // it must change them to the single-memory values, and the next call must change them back.
    ASSERT_EQ(t.CallLocal("Zu_SMIF_InitXIPModeForExMem", {Smif1Slot0, 0x00, config, context}), 0u);
    EXPECT_EQ(t.smif().Peek(slot + smif::ReadData), 0x20000u);  // quad, as the table says
    EXPECT_EQ(t.smif().Peek(slot + smif::WriteData), 0x20000u);
    EXPECT_EQ(t.smif().Peek(slot + smif::DevAddrControl), 3u);
    ASSERT_EQ(t.CallLocal("Zu_SMIF_InitXIPModeForExMem", {Smif1Slot0, 0x0A, config, context}), 0u);
    EXPECT_EQ(t.smif().Peek(slot + smif::ReadData), 0x30000u);
    EXPECT_EQ(t.smif().Peek(slot + smif::WriteData), 0x30000u);
    // The 3 for four address bytes stays, and 0x100 is added to divide the address by 2, as each
    // memory holds half of the bytes.
    EXPECT_EQ(t.smif().Peek(slot + smif::DevAddrControl), 0x103u);
}

}  // namespace
}  // namespace tarneltest
