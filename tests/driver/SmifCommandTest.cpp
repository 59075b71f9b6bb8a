// Command-queue entries as the driver writes them: command and parameter bytes, the last bit,
// two-byte commands, octal DDR pairs, dummy cycles, and the refusals that must happen before any
// register is touched.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/SmifRegisters.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

using boardsim::smif::EntryDdr;
using boardsim::smif::EntryIsLast;
using boardsim::smif::EntryKind;
using boardsim::smif::EntryKindOf;
using boardsim::smif::EntryPayload;
using boardsim::smif::EntrySelect;
using boardsim::smif::EntryWidth;

// Sends commands and dummy cycles through the image's entry points and decodes the entries that
// reach the command queue of SMIF0. A test names only the command fields it cares about; the
// fixture packs them into the argument words, and the simulated block's logs show what was pushed.
// For the full-queue cases the fixture first stalls the block and fills its queue, then clears the
// logs, so that what they hold afterwards comes from the calls under test.
struct Command {
    uint16_t cmd = 0;
    bool twoByte = false;
    uint8_t cmdWidth = 0;
    uint8_t cmdDdr = 0;
    std::vector<uint8_t> params = {};
    uint8_t paramWidth = 0;
    uint8_t paramDdr = 0;
    uint8_t mask = 1;
    bool last = true;
    bool nullParams = false;
    uint32_t paramSizeOverride = 0;  // non-zero: passed instead of params.size()
};

class SmifCommandTest : public ::testing::Test {
  protected:
    SmifCommandTest() : b(MainImage) {
        // Slots 0 and 1 both get a memory because the commands here select with masks 1, 2 and 3.
        b.board().AttachMemory(0, 0, std::make_shared<boardsim::SimpleSerialMemory>());
        b.board().AttachMemory(0, 1, std::make_shared<boardsim::SimpleSerialMemory>());
    }

    uint32_t Send(const Command& c) {
        // Zero is the null pointer in the image. An empty list also gives null, with size 0;
        // nullParams with paramSizeOverride gives null with a length, which the driver must
        // refuse.
        const uint32_t params = c.nullParams || c.params.empty() ? 0 : b.Bytes(c.params);
        const uint32_t size =
            c.paramSizeOverride != 0 ? c.paramSizeOverride : static_cast<uint32_t>(c.params.size());
        // Each field, bool or byte, is widened to a full word; the eleven words must keep this
        // order.
        return b.Call("T_TransmitCommand",
                      {b.Words({Smif0, c.cmd, c.twoByte, c.cmdWidth, c.cmdDdr, params, size,
                                c.paramWidth, c.paramDdr, c.mask, c.last})});
    }

    uint32_t Dummy(uint32_t cycles, uint8_t width = 0, uint8_t ddr = 0,
                   std::vector<uint32_t> flags = {0, 0, 0, 0}) {
        // flags is indexed without a check, so a caller that replaces the default must pass four
        // values.
        return b.Call(
            "T_SendDummy",
            {b.Words({Smif0, width, ddr, flags[0], flags[1], flags[2], flags[3], cycles})});
    }

    // Fills the command queue of SMIF0 while the block takes nothing from it.
    void FillCommandQueue(unsigned entries) {
        // The stall has to come before the first push, or the block would take entries out again
        // and the size check below would fail. It stays on for the rest of the test.
        b.smif(0).Options().stallCommandQueue = true;
        for (unsigned i = 0; i < entries; ++i) {
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_EQ(Dummy(1), 0u);
        }
        ASSERT_EQ(b.smif(0).CommandQueue().size(), entries);
        b.smif(0).ClearLogs();
    }

    DriverBoard b;
};

TEST_F(SmifCommandTest, OneByteCommandWithoutParametersIsOneLastEntry) {
    ASSERT_EQ(Send({.cmd = 0x06, .mask = 3}), 0u);
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(EntryKindOf(entries[0]), EntryKind::Byte);
    EXPECT_EQ(EntryPayload(entries[0]), 0x06u);
    EXPECT_TRUE(EntryIsLast(entries[0]));
    EXPECT_EQ(EntrySelect(entries[0]), 3);
}

TEST_F(SmifCommandTest, OnlyTheEntryWithTheFinalParameterCarriesTheLastBit) {
    ASSERT_EQ(Send({.cmd = 0x02, .params = {0x12, 0x34, 0x56, 0x78}, .paramWidth = 2, .mask = 2}),
              0u);
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 5u);
    const uint32_t payloads[] = {0x02, 0x12, 0x34, 0x56, 0x78};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EntryPayload(entries[i]), payloads[i]);
        // One command byte and four parameters make five entries, so index 4 is the final one.
        EXPECT_EQ(EntryIsLast(entries[i]), i == 4);
        EXPECT_EQ(EntrySelect(entries[i]), 2);
        // The command byte goes out at its own width, 0 by default, and only the parameters use
        // width 2.
        EXPECT_EQ(EntryWidth(entries[i]), i == 0 ? 0 : 2);
    }
}

// The first call ends in a parameter and the second in the command byte itself, so both places
// where the last bit could be set are covered.
TEST_F(SmifCommandTest, WithoutLastCommandNoEntryReleasesTheMemory) {
    ASSERT_EQ(Send({.cmd = 0x03, .params = {0, 0, 0}, .last = false}), 0u);
    ASSERT_EQ(Send({.cmd = 0x05, .last = false}), 0u);
    for (uint32_t entry : b.QueueEntries()) {
        EXPECT_FALSE(EntryIsLast(entry));
    }
}

// A single-width entry holds one byte, so 0x12ED becomes 0x12 and then 0xED, and the last bit must
// wait for the second half.
TEST_F(SmifCommandTest, TwoByteCommandInSingleWidthIsSentHighByteFirst) {
    ASSERT_EQ(Send({.cmd = 0x12ED, .twoByte = true}), 0u);
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(EntryPayload(entries[0]), 0x12u);
    EXPECT_FALSE(EntryIsLast(entries[0]));
    EXPECT_EQ(EntryPayload(entries[1]), 0xEDu);
    EXPECT_TRUE(EntryIsLast(entries[1]));
}

// The two-byte command fits one entry and the four parameters form two pairs, with the earlier
// byte in the high half: 0xA1, 0xB2 becomes 0xA1B2. That makes three entries in place of six.
TEST_F(SmifCommandTest, OctalDdrCarriesTwoBytesPerEntry) {
    ASSERT_EQ(Send({.cmd = 0xEE11,
                    .twoByte = true,
                    .cmdWidth = 3,
                    .cmdDdr = 1,
                    .params = {0xA1, 0xB2, 0xC3, 0xD4},
                    .paramWidth = 3,
                    .paramDdr = 1}),
              0u);
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 3u);
    const uint32_t payloads[] = {0xEE11, 0xA1B2, 0xC3D4};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EntryPayload(entries[i]), payloads[i]);
        EXPECT_EQ(EntryWidth(entries[i]), 3);
        EXPECT_TRUE(EntryDdr(entries[i]));
        EXPECT_EQ(EntryIsLast(entries[i]), i == 2);
    }
}

TEST_F(SmifCommandTest, BadParametersAreRefusedBeforeAnyRegisterWrite) {
    const struct {
        const char* what;
        Command command;
    } cases[] = {
        {"null parameters", {.cmd = 0x02, .nullParams = true, .paramSizeOverride = 3}},
        {"odd octal DDR parameters",
         {.cmd = 0x02, .params = {1, 2, 3}, .paramWidth = 3, .paramDdr = 1}},
        // The byte index is 8 bits wide: more would never finish.
        {"more than 255 parameters", {.cmd = 0x02, .params = std::vector<uint8_t>(256, 0x5A)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(c.command), BadParam);
        // No case may write a register, so the log stays empty from case to case without being
        // cleared in between.
        EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
    }
}

TEST_F(SmifCommandTest, FullCommandQueueIsRefusedBeforeAnyRegisterWrite) {
    // Eight entries fill the queue; the next test shows that with seven there is still room for
    // one more.
    FillCommandQueue(8);
    EXPECT_EQ(Send({.cmd = 0x06}), QueueFull);
    EXPECT_EQ(Dummy(4), QueueFull);
    // Buffer and size are valid for the calls below, so the full queue is the only ground for
    // refusing them.
    const uint32_t buffer = b.Bytes({1, 2, 3});
    EXPECT_EQ(b.Call("T_TransmitBlocking", {b.Words({Smif0, buffer, 3, 0, 0, 1})}), QueueFull);
    EXPECT_EQ(b.Call("T_ReceiveBlocking", {b.Words({Smif0, buffer, 3, 0, 0, 1})}), QueueFull);
    EXPECT_EQ(b.Call("T_TransmitData", {b.Words({Smif0, buffer, 3, 0, 0, 1, 0})}), QueueFull);
    EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
}

TEST_F(SmifCommandTest, SevenQueuedEntriesStillTakeACommand) {
    FillCommandQueue(7);
    EXPECT_EQ(Send({.cmd = 0x06}), 0u);
    EXPECT_EQ(b.QueueEntries().size(), 1u);
}

TEST_F(SmifCommandTest, ParametersThatFindNoRoomEndInATimeOut) {
    FillCommandQueue(7);
    // Five steps keep the wait short. The budget must not be zero here, because zero means waiting
    // without end.
    b.Call("T_SetTimeout", {5});
    // The command takes the last place; its parameters wait for room that never comes.
    EXPECT_EQ(Send({.cmd = 0x02, .params = {1, 2, 3}}), Timeout);
    // Seven queued entries and the command byte make eight, so no parameter got in. The command
    // byte stays queued although the call reports a time-out.
    EXPECT_EQ(b.QueueEntries().size(), 1u);
}

TEST_F(SmifCommandTest, DummyEntryCarriesCyclesAndFlags) {
    ASSERT_EQ(Dummy(20, 3, 1, {1, 0, 1, 1}), 0u);
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(EntryKindOf(entries[0]), EntryKind::Dummy);
    // The entry holds the cycle count less one: 20 cycles are stored as 19. Zero cycles cannot be
    // written that way, hence the refusal below.
    EXPECT_EQ(EntryPayload(entries[0]), 19u);
    EXPECT_EQ(EntryWidth(entries[0]), 3);
    EXPECT_TRUE(EntryDdr(entries[0]));
    // The four flags fill the select bits from bit 0 up: 1, 0, 1, 1 gives 1 + 4 + 8 = 0b1101.
    EXPECT_EQ(EntrySelect(entries[0]), 0b1101);
    EXPECT_FALSE(EntryIsLast(entries[0]));

    // Removes the accepted entry from the log, so the emptiness check applies to the refused call
    // alone.
    b.smif(0).ClearLogs();
    EXPECT_EQ(Dummy(0), BadParam);
    EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
}

}  // namespace
}  // namespace drivertest
