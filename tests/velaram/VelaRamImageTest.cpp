// The six VelaRAM images in boardsim: each brings its board up, leaves the slot and the memory
// as its table says, and the window then keeps a pseudo-random block byte for byte.
#include <gtest/gtest.h>

#include "flashloaders/common/DelayLine.h"
#include "sim/board/SmifRegisters.h"
#include "tests/velaram/VelaRamRig.h"

namespace velaramtest {
namespace {

using boardsim::CallResult;
using namespace boardsim::smif;

class EveryImage : public ::testing::TestWithParam<ImageFacts> {};

// Start stops at the first breakpoint, so the register checks see the slot as the image left it at
// that halt, not after Init has returned. A halt with R0 = 0 is success; the images halt with a
// non-zero code on failure.
TEST_P(EveryImage, BringsTheBoardUpAndTheWindowKeepsData) {
    const ImageFacts& facts = GetParam();
    VelaRamRig rig(facts.name);
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << halt.error;
    EXPECT_EQ(halt.r0, 0u);

    EXPECT_EQ(rig.Ram().Cr0(), facts.cr0);
    // An image that does not write CR1 must leave the model's power-up value, so a stray register
    // write fails here too.
    EXPECT_EQ(rig.Ram().Cr1(), facts.writesCr1 ? 1 : boardsim::VelaRamOptions{}.cr1);
    EXPECT_EQ(rig.SlotRegister(DevBase), facts.window);
    // The mask clears the low 23 address bits, which makes the window 8 MiB.
    EXPECT_EQ(rig.SlotRegister(DevMask), 0xFF800000u);
    EXPECT_EQ(rig.SlotRegister(DevControl), facts.devControl);
    EXPECT_EQ(rig.SlotRegister(ReadCmd), facts.readCmd);
    EXPECT_EQ(rig.SlotRegister(ReadDummy), facts.readDummy);
    EXPECT_EQ(rig.SlotRegister(WriteCmd), facts.writeCmd);
    EXPECT_EQ(rig.SlotRegister(WriteDummy), facts.writeDummy);
    EXPECT_EQ(rig.Smif().Peek(Control), facts.smifControl);
    EXPECT_TRUE(rig.Ram().Diagnostics().empty()) << rig.Ram().Diagnostics().front();

    if (facts.boardImage) {
        EXPECT_EQ(rig.board().Clock().RootHz(facts.smifRoot), facts.smifHz);
        // The clock variables follow the retune (root 0 may run from the retuned path).
        const std::optional<uint64_t> core = rig.board().Clock().CoreHz();
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(core.has_value());
        EXPECT_EQ(rig.ImageWord("SystemCoreClock"), *core);
    }

    const std::vector<uint8_t> data = boardtest::Pattern(4096, 18);
    // Two bytes past a word boundary, so both ends of the block share a 32-bit word with bytes
    // outside it. The same offset from the window base addresses the memory model directly below.
    const uint32_t at = facts.window + 0x10002;
    ASSERT_EQ(rig.board().WriteWindow(at, data), "");
    std::vector<uint8_t> back;
    ASSERT_EQ(rig.board().ReadWindow(at, static_cast<uint32_t>(data.size()), back), "");
    EXPECT_EQ(back, data);
    // In the memory itself, not only in a cache.
    EXPECT_EQ(rig.Ram().Bytes(0x10002, static_cast<uint32_t>(data.size())), data);
}

INSTANTIATE_TEST_SUITE_P(Images, EveryImage, ::testing::ValuesIn(Images()),
                         boardtest::ImageCaseName<::testing::TestParamInfo<ImageFacts>>);

// The slot's command and dummy words written after the slot was enabled, in order.
std::vector<uint32_t> CommandWordWrites(VelaRamRig& rig) {
    // Each write to the slot's control register moves the start, so only writes after the last one
    // count and the slot's first set-up is dropped. With no such write the whole log is used.
    const auto& writes = rig.Smif().RegisterWrites();
    size_t start = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].offset == Slot1 + DevControl) {
            start = i + 1;
        }
    }
    std::vector<uint32_t> values;
    for (size_t i = start; i < writes.size(); ++i) {
        // For a register below the slot the unsigned subtraction wraps to a huge offset, which
        // matches none of the three. The read dummy word is not collected.
        const uint32_t offset = writes[i].offset - Slot1;
        if (offset == WriteCmd || offset == WriteDummy || offset == ReadCmd) {
            values.push_back(writes[i].value);
        }
    }
    return values;
}

// A register write changes two slot words and puts both back. The dummy word loses bit 31, so no
// latency is clocked, and the command byte goes from 0x00 to 0x60. Unless both are restored, later
// array writes through the window would go to register space or miss their latency. A register
// read changes only the command byte, 0x80 to 0xC0, because it keeps the read latency.
TEST(VelaRamRegisterAccess, InitialiserSwitchesTheCommandBytesAndRestoresThem) {
    VelaRamRig rig("velaram-smif0-init");
    ASSERT_EQ(rig.Start().r0, 0u);
    const std::vector<uint32_t> expected = {
        0x00020003, 0x40070060, 0x80020003, 0x40070000,  // CR0 written
        0x00020003, 0x40070060, 0x80020003, 0x40070000,  // CR1 written
        0x400700C0, 0x40070080, 0x400700C0, 0x40070080,  // both read
    };
    EXPECT_EQ(CommandWordWrites(rig), expected);
    // On the wire: register-space write of 0xFF0C to word 0x800 with no latency, then 0x0001.
    std::vector<std::vector<uint8_t>> writes;
    for (const boardsim::SmifTransaction& t : rig.Smif().Transactions()) {
        // The mode test comes first, so front() is called only on window accesses. 0x60 selects
        // register-space writes: bit 7 clear for write, bit 6 for register space, bit 5 for a
        // linear burst.
        if (t.memoryMode && t.OutBytes().front() == 0x60) {
            EXPECT_EQ(t.DummyCycles(), 0u);
            writes.push_back(t.OutBytes());
        }
    }
    // The word address is split: the upper bits go first and the low three bits sit in the sixth
    // byte. 0x800 >> 3 is 0x100, sent as 0, 1, 0 after the command byte, and the low bits are 0
    // for CR0 and 1 for CR1 at 0x801. The register value follows, high byte first.
    const std::vector<std::vector<uint8_t>> wire = {{0x60, 0, 0x01, 0, 0, 0, 0xFF, 0x0C},
                                                    {0x60, 0, 0x01, 0, 0, 1, 0x00, 0x01}};
    EXPECT_EQ(writes, wire);
}

TEST(VelaRamRegisterAccess, BoardImageChecksCr0WithALinearRead) {
    VelaRamRig rig("velaram-smif1-166mhz-init");
    ASSERT_EQ(rig.Start().r0, 0u);
    // One write and one read, since this image leaves CR1 alone. The read uses 0xE0 where the
    // initialisers use 0xC0; the difference is bit 5, the linear burst.
    const std::vector<uint32_t> expected = {0x00020004, 0x40070060, 0x80020004,
                                            0x40070020, 0x400700E0, 0x400700A0};
    EXPECT_EQ(CommandWordWrites(rig), expected);
    EXPECT_EQ(rig.Smif().Peek(DllControl), 0x80A00630u);
    // SMIF_CONTROL as set up after the block reset, before the enable bit.
    bool controlSetUp = false;
    // The final register value has the enable bit set, so the earlier value can only be found in
    // the write log.
    for (const auto& write : rig.Smif().RegisterWrites()) {
        controlSetUp = controlSetUp || (write.offset == Control && write.value == 0x00700301);
    }
    EXPECT_TRUE(controlSetUp);
    EXPECT_EQ(rig.SlotRegister(DevSlot28), 3u << 24);
    // Both caches on, bit 30 too, at the end.
    EXPECT_EQ(rig.Smif().Peek(CacheAControl), 0xC0000000u);
    EXPECT_EQ(rig.Smif().Peek(CacheBControl), 0xC0000000u);
}

TEST(VelaRamRegisterAccess, SixtySixMegahertzImageSetsTheSlotRegisterNotTheBlockOne) {
    VelaRamRig rig("velaram-smif0-66mhz-init");
    ASSERT_EQ(rig.Start().r0, 0u);
    EXPECT_EQ(rig.SlotRegister(DevSlot2C), 0x1Fu);
    EXPECT_EQ(rig.Smif().Peek(Block30), 0u);
}

// The upper edge of a band belongs to that band: 180,000,000 Hz is still band 0 and one hertz more
// is band 1. Below 160 MHz and above 400 MHz there is no band.
TEST(VelaRamDelayLine, BandEdges) {
    VelaRamRig rig("velaram-smif1-166mhz-init");
    const struct {
        uint32_t hz;
        uint32_t band;
    } cases[] = {
        {159999999, ZU_SMIF_NO_BAND},
        {160000000, 0},
        {180000000, 0},
        {180000001, 1},
        {266000000, 1},
        {266000001, 2},
        {333000000, 2},
        {400000000, 3},
        {400000001, ZU_SMIF_NO_BAND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rig.CallLocal("Zu_SMIF_DelayLineBand", {c.hz}), c.band) << c.hz;
    }
    // A record below the lowest band leaves the register as it was; one in a band writes it.
    rig.Smif().Poke(DllControl, 0x12345678);
    // The first four bytes are the frequency, low byte first: FF 67 89 09 is 0x098967FF, one hertz
    // under the lowest band.
    uint32_t record = rig.Bytes({0xFF, 0x67, 0x89, 0x09, 3, 6, 2, 1});  // 159,999,999 Hz
    EXPECT_EQ(rig.CallLocal("Zu_SMIF_SetDelayLine", {Smif1Base, record}), ZU_SMIF_NO_BAND);
    EXPECT_EQ(rig.Smif().Peek(DllControl), 0x12345678u);
    record = rig.Bytes({0x80, 0xD6, 0xDA, 0x0F, 3, 6, 2, 1});  // 266,000,000 Hz
    EXPECT_EQ(rig.CallLocal("Zu_SMIF_SetDelayLine", {Smif1Base, record}), 1u);
    // The mask holds the bits that must survive the update. 0x12345678 keeps 0x12045048, and with
    // the new fields the register reads 0x92A45679.
    EXPECT_EQ(rig.Smif().Peek(DllControl), (0x12345678u & 0x7F0FF0CC) | 0x80A00631u);
}

// The image has two breakpoints and then returns, so it takes Start and two resumes to reach its
// end. CR0 is already changed at the first halt, but its read-back happens only after the first
// resume.
TEST(VelaRamHalts, SixtyFourMegahertzImageHaltsAfterTheWriteAndAtItsEnd) {
    VelaRamRig rig("velaram-smif0-64mhz-init");
    const CallResult first = rig.Start();
    ASSERT_EQ(first.outcome, CallResult::Outcome::Breakpoint) << first.error;
    EXPECT_EQ(first.r0, 0u);
    EXPECT_EQ(rig.Ram().Cr0(), 0x8FFF);
    size_t reads = 0;
    for (const auto& t : rig.Smif().Transactions()) {
        // 0xE0 is a linear register-space read, the access that would check CR0.
        reads += t.memoryMode && t.OutBytes().front() == 0xE0;
    }
    EXPECT_EQ(reads, 0u);  // not yet checked
    const CallResult second = rig.board().Resume(100000000);
    ASSERT_EQ(second.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_EQ(second.r0, 0u);
    EXPECT_EQ(rig.Smif().Peek(Control) & ControlMemoryMode, ControlMemoryMode);
    EXPECT_EQ(rig.Smif().Peek(CacheAControl) & CacheEnable, 0u);
    const CallResult end = rig.board().Resume(100000000);
    ASSERT_TRUE(end.Returned());
    EXPECT_EQ(end.r0, 0u);
}

// The final breakpoint sits in a loop, so resuming never returns from Init but comes round to the
// same address with R0 unchanged.
TEST(VelaRamHalts, BreakpointLoopHaltsAgainAtTheSamePlace) {
    VelaRamRig rig("velaram-smif0-66mhz-init");
    const CallResult first = rig.Start();
    ASSERT_EQ(first.outcome, CallResult::Outcome::Breakpoint);
    const CallResult again = rig.board().Resume(100000);
    ASSERT_EQ(again.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_EQ(again.pc, first.pc);
    EXPECT_EQ(again.r0, 0u);
}

TEST(VelaRamPlainImage, InterruptLinesAreRecordedInOrder) {
    VelaRamRig rig("velaram-smif0-64mhz-plain-init");
    ASSERT_EQ(rig.Start().r0, 0u);
    const auto& writes = rig.board().InterruptController().Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, 0xE000E400u);
    EXPECT_EQ(writes[0].value & 0xFF, 0x40u);
    EXPECT_EQ(writes[1].address, 0xE000E100u);
    EXPECT_EQ(writes[1].value, 1u);
    EXPECT_EQ(writes[2].address, 0xE000E100u);
    EXPECT_EQ(writes[2].value, 2u);
    EXPECT_EQ(rig.board().InterruptController().EnabledLines(), 3u);
}

// The non-zero load offset shows that the code and its data references do not depend on one fixed
// address.
TEST(VelaRamInitialisers, RunAtASecondLoadAddress) {
    VelaRamRig rig("velaram-smif1-init", {}, 0x12344);
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << halt.error;
    EXPECT_EQ(halt.r0, 0u);
    EXPECT_EQ(rig.Ram().Cr0(), 0xFF0C);
    const CallResult end = rig.board().Resume(100000);
    ASSERT_TRUE(end.Returned());
    EXPECT_EQ(end.r0, 0u);
}

}  // namespace
}  // namespace velaramtest
