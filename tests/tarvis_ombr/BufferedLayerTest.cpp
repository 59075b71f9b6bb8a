// The buffered command layer as the images carry it: what reaches the hardware command queue
// and when, the protocol and command words, and the mended faults (abandoned entries discarded,
// the release entry never skipped, no transaction longer than the buffer, bounded waits).
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/tarvis_ombr/QuadNorBoard.h"

namespace quadnortest {
namespace {

namespace smif = boardsim::smif;

// These values go into an entry from bit 24 up. Count and dummy payloads hold one less than the
// number meant: 0 is one byte, 7 is eight clocks.
enum Kind : uint32_t { Byte = 0, TxCount = 1, RxCount = 2, Dummy = 3 };
constexpr uint8_t Single = 0, Quad = 2;

// Payload from bit 0, width from 16, the last flag at 19, the select mask from 20, the kind from
// 24. Command 0x06 in quad to both memories is 0x00320006. A payload above 0xFFFF would spill into
// the width.
uint32_t Entry(Kind kind, uint32_t payload, uint8_t width, bool last, uint32_t select) {
    return payload | uint32_t{width} << 16 | (last ? 1u << 19 : 0) | select << 20 | kind << 24;
}

class BufferedLayerTest : public ::testing::TestWithParam<QuadNorImage> {
  protected:
    BufferedLayerTest() : b(GetParam()) { b.PrepareLayer(); }

    // cmdLatTbls[index] as a function argument.
    uint32_t LatencyTable(uint32_t index) { return b.LocalAddress("cmdLatTbls") + 8 * index; }

    QuadNorBoard b;
};

TEST_P(BufferedLayerTest, WriteEnableInQuadIsOneBurstOfCommandAndRelease) {
    // Select mask 3 in the expected entry addresses both memories at once, as the layer's commands
    // do here.
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CMD", {ProtocolQuad, 0x06}), 0u);
    EXPECT_EQ(b.QueueEntries(),
              (std::vector<uint32_t>{Entry(Byte, 0x06, Quad, false, 3), ReleaseEntry}));
    // Nothing between the two pushes: the block never saw a half transaction.
    const auto& writes = b.smif().RegisterWrites();
    // The count includes every register write, so an extra access before, between or after the
    // pushes would fail here.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].offset, smif::CmdQueuePush);
    EXPECT_EQ(writes[1].offset, smif::CmdQueuePush);
    ASSERT_EQ(b.smif().Transactions().size(), 1u);
    const boardsim::SmifTransaction& t = b.smif().Transactions()[0];
    EXPECT_TRUE(t.closed);
    EXPECT_EQ(t.select, 3);
    EXPECT_EQ(t.OutBytes(), std::vector<uint8_t>{0x06});
    EXPECT_EQ(b.HeldEntries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, BufferedLayerTest, ::testing::ValuesIn(AllImages),
                         ImageCaseName<::testing::TestParamInfo<QuadNorImage>>);

// The rest runs on one image: the layer is the same code, bound to another block.
class TarvisLayerTest : public ::testing::Test {
  protected:
    TarvisLayerTest() : b(Tarvis) { b.PrepareLayer(); }

    // Table elements are eight bytes apart, so index 1 lies 8 bytes past the symbol.
    uint32_t LatencyTable(uint32_t index) { return b.LocalAddress("cmdLatTbls") + 8 * index; }
    // The held phases of a transaction, flushed to the hardware by a release entry.
    std::vector<uint32_t> Flushed() {
        // The release entry ends the transaction, which makes the layer hand over everything held.
        // The returned list therefore ends with the release entry itself.
        EXPECT_EQ(b.Layer("Zu_SMIF_PUSH_TX_Command", {ReleaseEntry}), 0u);
        return b.QueueEntries();
    }

    QuadNorBoard b;
};

struct PhaseCase {
    const char* name;
    uint32_t protocol;
    uint32_t command;
    uint32_t fixedDummy;
    // The test passes address 0 in place of a table for -1.
    int latencyTable;  // index into cmdLatTbls, -1: none
    // Counts only when the command word leaves the address length to the call; a word with a fixed
    // length ignores it, as the 0x000400DC case shows with 0 here and four bytes sent.
    uint32_t fourByte;
    uint32_t address;
    uint32_t latencyCode;
    std::vector<uint32_t> expected;  // before the release entry
};

// In the command words the low byte is the opcode and bits 16 to 19 give the address length: 4 is
// four bytes, 8 leaves it to the call. So 0x00280065 with address 0x800003 sends 80 00 03, or 00
// 80 00 03 when fourByte is 1.
const PhaseCase PhaseCases[] = {
    {"AddressLengthByCallThreeBytes",
     ProtocolQuad,
     0x00280065,
     0,
     -1,
     0,
     0x800003,
     0,
     {Entry(Byte, 0x65, Quad, false, 3), Entry(Byte, 0x80, Quad, false, 3),
      Entry(Byte, 0x00, Quad, false, 3), Entry(Byte, 0x03, Quad, false, 3)}},
    {"AddressLengthByCallFourBytes",
     ProtocolQuad,
     0x00280065,
     0,
     -1,
     1,
     0x800003,
     0,
     {Entry(Byte, 0x65, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
      Entry(Byte, 0x80, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
      Entry(Byte, 0x03, Quad, false, 3)}},
    {"FixedFourAddressBytes",
     ProtocolQuad,
     0x000400DC,
     0,
     -1,
     0,
     0x40000,
     0,
     {Entry(Byte, 0xDC, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
      Entry(Byte, 0x04, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
      Entry(Byte, 0x00, Quad, false, 3)}},
    {"LatencyCodeEightOfTheIdentityTable",
     ProtocolSingle,
     0x00280065,
     0,
     1,
     0,
     0x800002,
     8,
     {Entry(Byte, 0x65, Single, false, 3), Entry(Byte, 0x80, Single, false, 3),
      Entry(Byte, 0x00, Single, false, 3), Entry(Byte, 0x02, Single, false, 3),
      Entry(Dummy, 7, Single, false, 0)}},
    {"FixedDummyWithFlagD",
     ProtocolQuad,
     0x05100005,
     9,
     -1,
     0,
     0,
     0,
     {Entry(Byte, 0x05, Quad, false, 3), Entry(Dummy, 8, Quad, false, 8)}},
    {"TwoByteCommand",
     ProtocolSingle | 1u << 24,
     0x0606,
     0,
     -1,
     0,
     0,
     0,
     {Entry(Byte, 0x06, Single, false, 3), Entry(Byte, 0x06, Single, false, 3)}},
};

// WithParamInterface and not TestWithParam, because TarvisLayerTest already brings in
// testing::Test and a second copy of that base would be ambiguous.
class TarvisPhaseTest : public TarvisLayerTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(TarvisPhaseTest, PhasesAreHeldUntilTheTransactionEnds) {
    const PhaseCase& c = GetParam();
    const uint32_t table =
        c.latencyTable < 0 ? 0 : LatencyTable(static_cast<uint32_t>(c.latencyTable));
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum", {3, c.protocol, c.command, c.fixedDummy, table,
                                                c.fourByte, c.address, c.latencyCode}),
              0u);
    EXPECT_TRUE(b.QueueEntries().empty()) << "phases went to the hardware before the release";
    // Checked before Flushed, which empties the buffer.
    EXPECT_EQ(b.HeldEntries(), c.expected.size());
    std::vector<uint32_t> expected = c.expected;
    expected.push_back(ReleaseEntry);
    EXPECT_EQ(Flushed(), expected);
}

INSTANTIATE_TEST_SUITE_P(Words, TarvisPhaseTest, ::testing::ValuesIn(PhaseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TarvisLayerTest, RefusedPhasesQueueNothing) {
    // Command word 0; latency code past the table; an address length of five bytes.
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum", {3, ProtocolQuad, 0, 0, 0, 0, 0, 0}), BadParam);
    // Everything but latency code 16 is acceptable here: the same command word and table pass with
    // code 8 in the phase cases.
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum",
                      {3, ProtocolQuad, 0x00280065, 0, LatencyTable(1), 1, 0x800002, 16}),
              BadParam);
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum", {3, ProtocolQuad, 0x00050065, 0, 0, 0, 0, 0}),
              BadParam);
    // A command word naming a latency table the image does not have.
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CMD", {ProtocolQuad, 0x00400005}), BadParam);
    EXPECT_EQ(b.HeldEntries(), 0u);
    // A lone release entry proves that no part of the refused phases was kept, not even a command
    // byte queued before the bad field was noticed.
    EXPECT_EQ(Flushed(), std::vector<uint32_t>{ReleaseEntry});
}

TEST_F(TarvisLayerTest, AnAbandonedTransactionNeverGoesInFrontOfTheNext) {
    // Command and address of a page program, left without data (as a refused step leaves them).
    ASSERT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum", {3, ProtocolQuad, 0x00040012, 0, 0, 0, 0x100, 0}),
              0u);
    // The command byte and four address bytes. Left in the buffer, they would go out ahead of 0x06
    // in one transaction, and the memories would see a page program where a write enable was
    // meant.
    ASSERT_EQ(b.HeldEntries(), 5u);
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CMD", {ProtocolQuad, 0x06}), 0u);
    EXPECT_EQ(b.QueueEntries(),
              (std::vector<uint32_t>{Entry(Byte, 0x06, Quad, false, 3), ReleaseEntry}));
}

TEST_F(TarvisLayerTest, AFailedStepDiscardsWhatItsTransactionHeld) {
    ASSERT_EQ(b.Layer("Zu_SMIF_TX_CmdAddrDum", {3, ProtocolQuad, 0x00040012, 0, 0, 0, 0x100, 0}),
              0u);
    // The data phase refuses a null buffer: the command and address must not stay behind.
    EXPECT_EQ(b.Layer("Zu_SMIF_TransmitDataBlocking", {0, 16, 3, 0}), BadParam);
    EXPECT_EQ(b.HeldEntries(), 0u);
    EXPECT_EQ(Flushed(), std::vector<uint32_t>{ReleaseEntry});
}

TEST_F(TarvisLayerTest, ASixtyFifthEntryIsRefusedAndNothingIsWrittenPastTheBuffer) {
    // The buffer holds 64 words of four bytes, so this is the address of the first word a 65th
    // entry would overwrite.
    const uint32_t behind = b.LocalAddress("TxCmdBuf") + 64 * 4;  // what follows the buffer
    const std::vector<uint32_t> before = b.ReadWords(behind, 4);
    // Byte entries without the last flag do not end a transaction, so all 64 stay held and none
    // reaches the hardware.
    for (uint32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(b.Layer("Zu_SMIF_PUSH_TX_Command", {Entry(Byte, i, Single, false, 3)}), 0u);
    }
    EXPECT_EQ(b.HeldEntries(), 64u);
    EXPECT_EQ(b.Layer("Zu_SMIF_PUSH_TX_Command", {Entry(Byte, 64, Single, false, 3)}), BadParam);
    // The refusal drops the whole transaction and not just the extra entry, since a transaction
    // cut short must not be sent later.
    EXPECT_EQ(b.HeldEntries(), 0u);
    EXPECT_EQ(b.ReadWords(behind, 4), before);
    EXPECT_TRUE(b.QueueEntries().empty());
}

TEST_F(TarvisLayerTest, AHandOverWaitsForRoomForTheWholeTransactionAndGivesUpInTime) {
    // Seven entries stuck in the hardware queue: one entry of room, the write enable needs two.
    b.smif().Options().stallCommandQueue = true;
    // Written over the bus straight into the hardware queue, past the layer, so the layer's own
    // buffer stays empty.
    for (uint32_t i = 0; i < 7; ++i) {
        ASSERT_EQ(b.board().BusWrite(smif::Smif0Base + smif::CmdQueuePush, 4,
                                     Entry(Byte, 0, Single, false, 3)),
                  "");
    }
    // Clears the log of the seven pushes but not the queue itself, so QueueEntries shows only what
    // the layer pushes from here on.
    b.smif().ClearLogs();
    b.SetTransferTimeout(50);
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_CMD", {ProtocolQuad, 0x06}), Timeout);
    EXPECT_TRUE(b.QueueEntries().empty()) << "half a transaction reached the hardware";
    EXPECT_EQ(b.HeldEntries(), 0u);
    // Still the seven put there by hand: the single free place was not used for the command byte
    // alone.
    EXPECT_EQ(b.smif().CommandQueue().size(), 7u);
}

TEST_F(TarvisLayerTest, WithoutAContextTimeOutTheHandOverStillEnds) {
    b.smif().Options().stallCommandQueue = true;
    // Eight entries fill the queue, so there is no room even for a single release entry.
    for (uint32_t i = 0; i < 8; ++i) {
        ASSERT_EQ(b.board().BusWrite(smif::Smif0Base + smif::CmdQueuePush, 4,
                                     Entry(Byte, 0, Single, false, 3)),
                  "");
    }
    // With the context time-out at 0 only the step limit in the image can end the wait; it is
    // lowered to 100 to keep the test short.
    b.SetTransferTimeout(0);
    b.SetImageWord("zu_smifHandOverSteps", 100);
    EXPECT_EQ(b.Layer("Zu_SMIF_PUSH_TX_Command", {ReleaseEntry}), Timeout);
}

TEST_F(TarvisLayerTest, ReadIsCommandThenCountFromOneMemory) {
    const uint32_t buffer = b.Space(4, 0x00);
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_READ", {1, ProtocolQuad, 0x05, 0, 0, buffer, 1, 0}), 0u);
    // The count entry carries the last flag and closes the transaction itself, so no release entry
    // follows. Its payload 0 asks for one byte, from the memory in select mask 1.
    EXPECT_EQ(b.QueueEntries(), (std::vector<uint32_t>{Entry(Byte, 0x05, Quad, false, 1),
                                                       Entry(RxCount, 0, Quad, true, 1)}));
    // A read that cannot be received opens nothing.
    b.smif().ClearLogs();
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_READ", {1, ProtocolQuad, 0x05, 0, 0, buffer, 0, 0}), BadParam);
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_READ", {1, ProtocolQuad, 0x05, 0, 0, 0, 1, 0}), BadParam);
    EXPECT_TRUE(b.QueueEntries().empty());
    EXPECT_EQ(b.HeldEntries(), 0u);
}

TEST_F(TarvisLayerTest, WriteIsCommandAddressThenDataToBothMemories) {
    const uint32_t value = b.Bytes({0xAA});
    // Command word 0x00080071 leaves the address length to the call and the 1 after it picks four
    // bytes, so 0x800010 goes out as 00 80 00 10.
    EXPECT_EQ(b.Layer("Zu_SMIF_TX_WRITE", {ProtocolQuad, 0x00080071, 1, 0x800010, value, 1}), 0u);
    EXPECT_EQ(b.QueueEntries(),
              (std::vector<uint32_t>{
                  Entry(Byte, 0x71, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
                  Entry(Byte, 0x80, Quad, false, 3), Entry(Byte, 0x00, Quad, false, 3),
                  Entry(Byte, 0x10, Quad, false, 3), Entry(TxCount, 0, Quad, true, 3)}));
    ASSERT_EQ(b.smif().Transactions().size(), 1u);
    // The data byte 0xAA is not among the queue entries, which carry only its count, so it is
    // checked in what left the interface.
    EXPECT_EQ(b.smif().Transactions()[0].OutBytes(),
              (std::vector<uint8_t>{0x71, 0x00, 0x80, 0x00, 0x10, 0xAA}));
}

TEST_F(TarvisLayerTest, ModeSwitchInvalidatesBothCachesAndGivesUpOnABusyBlock) {
    EXPECT_EQ(b.Layer("SetModeWithBusyCheck", {1}), 0u);
    EXPECT_TRUE(b.smif().MemoryMode());
    EXPECT_EQ(b.smif().CacheInvalidations(0), 1u);
    EXPECT_EQ(b.smif().CacheInvalidations(1), 1u);

    // The largest possible number of busy reads, far beyond the 40 the layer is allowed below, so
    // the wait has to end by its own limit.
    b.smif().Options().busyStateReads = ~0u;
    b.SetImageWord("zu_smifBusyReads", 40);
    EXPECT_EQ(b.Layer("SetModeWithBusyCheck", {0}), Busy);
    // The mode may be switched only after the block has gone idle, so giving up has to leave it as
    // it was.
    EXPECT_TRUE(b.smif().MemoryMode()) << "the mode changed although the block was busy";
}

}  // namespace
}  // namespace quadnortest
