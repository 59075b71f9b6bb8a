// The SMIF block in command mode, driven through its registers from the host side: entries,
// queues, push and pop widths, the last bit and release entry, which lines each slot uses, the
// dual-quad nibble split, two drivers on a line, the clock root and pins, faults.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/SimpleSerialMemory.h"
#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace smif;

// Drives SMIF block 0 from the host side through its registers and checks the result at both ends.
// A test builds words with Entry or Byte and writes them to the command queue; unless something
// holds the block back, it carries them out during that write, taking data from the transmit queue
// and leaving answers in the receive queue. The block's transactions and diagnostics show what it
// sent, the attached memories what arrived. The fixture attaches and connects the memories before
// it enables the block, while the supply tests build their own board so that clock and pins can be
// missing.
constexpr uint32_t B = Smif0Base;

// Packs one queue word: payload from bit 0, width at 16, DDR at 18, last at 19, slot mask from 20,
// kind from 24. Nothing is masked, so a payload above 0xFFFF would spill into the width. Width 0
// is one line, 2 is four and 3 is eight. Count and dummy entries hold the wanted number minus one:
// TxCount with 6 asks for 7 bytes.
uint32_t Entry(EntryKind kind, uint32_t payload, uint8_t width, bool ddr, bool last,
               uint8_t select) {
    return payload | uint32_t{width} << 16 | uint32_t{ddr} << 18 | uint32_t{last} << 19 |
           uint32_t{select} << 20 | static_cast<uint32_t>(kind) << 24;
}

// The select is a mask with one bit per slot: 1 is slot 0, 2 is slot 1 and 3 is both at once. At
// the default width 0 the byte takes 8 clocks on a single line.
uint32_t Byte(uint8_t value, bool last, uint8_t select = 1, uint8_t width = 0) {
    return Entry(EntryKind::Byte, value, width, false, last, select);
}

// One matching text is enough, so a test does not depend on the position or number of the
// diagnostics. An empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Slot 0 gets a memory that interprets commands, slot 1 one that records the clocks it sees and
// plays back prepared replies. A test swaps either by attaching another memory to the same slot.
// No image is loaded, as the accesses come straight from the host.
class BoardCommandMode : public ::testing::Test {
  protected:
    void SetUp() override {
        board.AttachMemory(0, 0, memory);
        board.AttachMemory(0, 1, second);
        ASSERT_EQ(board.ConnectSmif(0), "");
        Write(board, B + Slot1 + DevControl, 2u << 8);  // slot 1 on lines 4..7
        Write(board, B + Control, ControlEnable);
    }
    SmifBlock& smif() { return board.Smif(0); }

    Board board;
    std::shared_ptr<SimpleSerialMemory> memory = std::make_shared<SimpleSerialMemory>();
    std::shared_ptr<RecordingMemory> second = std::make_shared<RecordingMemory>();
};

TEST_F(BoardCommandMode, LastBitClosesTheTransaction) {
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true));
    ASSERT_EQ(smif().Transactions().size(), 1u);
    EXPECT_TRUE(smif().Transactions()[0].closed);
    EXPECT_EQ(smif().Transactions()[0].OutBytes(), std::vector<uint8_t>{0x06});
    EXPECT_EQ(memory->Status() & SimpleSerialMemory::StatusWriteEnabled, 2);

    // Without the last bit the memory stays selected until a release entry.
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteDisable, false));
    EXPECT_FALSE(smif().Transactions().back().closed);
    // The command byte has been clocked in completely, but the memory acts on it when it is
    // released, so the write-enable bit is still set here.
    EXPECT_EQ(memory->Status() & SimpleSerialMemory::StatusWriteEnabled, 2);
    Write(board, B + CmdQueuePush, Entry(EntryKind::Release, 0, 0, false, false, 1));
    EXPECT_TRUE(smif().Transactions().back().closed);
    EXPECT_EQ(memory->Status() & SimpleSerialMemory::StatusWriteEnabled, 0);
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
}

TEST_F(BoardCommandMode, OctalDdrByteEntryCarriesTwoBytesInOneClock) {
    auto wide = std::make_shared<RecordingMemory>(8);
    board.AttachMemory(0, 1, wide, 0);
    Write(board, B + Slot1 + DevControl, 0);
    // With DDR at width 3 the payload holds two bytes: the upper one, 0xEE, goes out on the rising
    // edge and the lower one, 0x11, on the falling edge.
    Write(board, B + CmdQueuePush, Entry(EntryKind::Byte, 0xEE11, 3, true, true, 2));
    const SmifTransaction& t = smif().Transactions().at(0);
    EXPECT_EQ(t.select, 2);
    EXPECT_EQ(t.OutBytes(), (std::vector<uint8_t>{0xEE, 0x11}));
    EXPECT_EQ(t.segments.at(0).format, (LineFormat{3, true}));
    const std::vector<IoClock> clocks = wide->Clocks();
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(clocks[0].driven, 0xFF);
    EXPECT_EQ(clocks[0].rising, 0xEE);
    EXPECT_EQ(clocks[0].falling, 0x11);
}

TEST_F(BoardCommandMode, TransmitCountTakesPushesOfEveryWidth) {
    // A serial flash memory takes a page program only after a write enable in a closed transaction
    // of its own, hence the last bit here.
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true));
    for (uint8_t b : std::vector<uint8_t>{0x02, 0x00, 0x01, 0x00}) {  // page program at 0x100
        Write(board, B + CmdQueuePush, Byte(b, false));
    }
    Write(board, B + CmdQueuePush, Entry(EntryKind::TxCount, 6, 0, false, true, 1));
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 1u);  // waits for its 7 bytes
    // The 7 bytes come as 4 + 2 + 1. The lowest byte of each push goes first, so 0x44332211 puts
    // 0x11 at address 0x100 and 0x44 at 0x103.
    Write(board, B + TxPush4, 0x44332211);
    Write(board, B + TxPush2, 0x6655);
    EXPECT_EQ(board.BusWrite(B + TxPush1, 1, 0x77), "");
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
    EXPECT_EQ(memory->Contents().Bytes(0x100, 7),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    std::vector<uint32_t> offsets;
    // The log holds command pushes next to data pushes, but not the level reads made above.
    // Leaving out the command pushes gives the data pushes in the order they were made.
    for (const QueueAccess& access : smif().QueueAccesses()) {
        if (access.offset != CmdQueuePush) {
            offsets.push_back(access.offset);
        }
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{TxPush4, TxPush2, TxPush1}));
}

TEST_F(BoardCommandMode, ReceiveCountFillsTheQueueAndPopsReturnFirstByteLowest) {
    for (uint32_t i = 0; i < 12; ++i) {
        memory->Contents()[0x40 + i] = static_cast<uint8_t>(0xA0 + i);
    }
    for (uint8_t b : std::vector<uint8_t>{0x03, 0x00, 0x00, 0x40}) {
        Write(board, B + CmdQueuePush, Byte(b, false));
    }
    // Payload 11 asks for 12 bytes: 8 fill the queue and 4 follow once the first pop makes room.
    // After that nothing is left to fetch, so pops of 2 and 1 bring the level from 8 to 5, and the
    // next pop of 4 leaves the single byte 0xAB.
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 11, 0, false, true, 1));
    EXPECT_EQ(Read(board, B + RxQueueLevel), 8u);  // the queue holds 8 bytes
    EXPECT_EQ(Read(board, B + RxPop4), 0xA3A2A1A0u);
    EXPECT_EQ(Read(board, B + RxQueueLevel), 8u);  // refilled behind the pop
    EXPECT_EQ(Read(board, B + RxPop2), 0xA5A4u);
    EXPECT_EQ(Read(board, B + RxPop1), 0xA6u);
    EXPECT_EQ(Read(board, B + RxQueueLevel), 5u);
    EXPECT_EQ(Read(board, B + RxPop4), 0xAAA9A8A7u);
    uint32_t value = 0;
    // A pop that underflows fails as a whole and takes nothing: 0xAB is still there for the 1-byte
    // pop that follows. The register decides how many bytes are popped, here 2, although the bus
    // access is 4 bytes wide.
    EXPECT_NE(board.BusRead(B + RxPop2, 4, value)
                  .find("receive queue underflow: 2 bytes popped, 1 waiting"),
              std::string::npos);
    EXPECT_EQ(Read(board, B + RxPop1), 0xABu);
    EXPECT_NE(board.BusRead(B + RxPop1, 4, value).find("underflow"), std::string::npos);
    EXPECT_TRUE(smif().Transactions().back().closed);
}

TEST_F(BoardCommandMode, LevelReadsCanPaceTheQueues) {
    smif().Options().txDrainPerLevelRead = 3;
    smif().Options().rxFillPerLevelRead = 3;
    Write(board, B + CmdQueuePush, Entry(EntryKind::TxCount, 7, 0, false, true, 2));
    Write(board, B + TxPush4, 0x04030201);
    Write(board, B + TxPush4, 0x08070605);
    // A level read first sends up to 3 bytes and then reports what is left: 8 bytes become 5, then
    // 2, then 0.
    EXPECT_EQ(Read(board, B + TxQueueLevel), 5u);
    EXPECT_EQ(Read(board, B + TxQueueLevel), 2u);
    EXPECT_EQ(Read(board, B + TxQueueLevel), 0u);
    EXPECT_EQ(second->Bytes(1), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    second->replies = {9, 8, 7, 6};
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 3, 0, false, true, 2));
    // Of the 4 bytes asked for, the first level read brings in 3: 9, 8 and 7. Once these are
    // popped, the next level read reports the fourth.
    EXPECT_EQ(Read(board, B + RxQueueLevel), 3u);
    EXPECT_EQ(Read(board, B + RxPop2), 0x0809u);
    EXPECT_EQ(Read(board, B + RxPop1), 7u);
    EXPECT_EQ(Read(board, B + RxQueueLevel), 1u);
}

TEST_F(BoardCommandMode, QueueOverflowsStopTheRun) {
    smif().Options().stallCommandQueue = true;
    for (uint32_t i = 0; i < 8; ++i) {
        Write(board, B + CmdQueuePush, Byte(0x05, false));
    }
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 8u);
    EXPECT_EQ(Read(board, B + State) & StateBusy, StateBusy);
    // The eight entries above fill the queue, so the ninth is refused with an error from the bus
    // write itself.
    EXPECT_NE(board.BusWrite(B + CmdQueuePush, 4, 0).find("command queue overflow"),
              std::string::npos);
    smif().Options().stallCommandQueue = false;
    // Pump works through the waiting entries now that the stall is off. None of them had the last
    // bit, yet the busy bit clears: a transaction that is merely held open does not count as busy.
    smif().Pump();
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
    EXPECT_EQ(Read(board, B + State) & StateBusy, 0u);

    smif().Options().stallTransmit = true;
    // The count asks for 16 bytes, but the stall keeps them from leaving the queue. Two pushes of
    // 4 fill its 8 bytes, and one more byte finds no room. As with the pops, the register and not
    // the access size sets the number of bytes.
    Write(board, B + CmdQueuePush, Entry(EntryKind::TxCount, 15, 0, false, true, 1));
    Write(board, B + TxPush4, 0);
    Write(board, B + TxPush4, 0);
    EXPECT_NE(
        board.BusWrite(B + TxPush1, 4, 0).find("transmit queue overflow: 1 bytes pushed, 0 free"),
        std::string::npos);
    // The wrong access size is what gets reported here, although the transmit queue is full as
    // well.
    EXPECT_NE(board.BusWrite(B + TxPush4, 2, 0).find("2-byte access"), std::string::npos);
    EXPECT_NE(board.BusWrite(B + CmdQueuePush, 2, 0).find("2-byte access"), std::string::npos);
}

TEST_F(BoardCommandMode, DisablingTheBlockDropsQueuedWork) {
    Write(board, B + CmdQueuePush, Byte(0x03, false));
    // The byte before this one is sent at once, while this count waits for 4 bytes that are not
    // supplied. That leaves an entry in the queue and a transaction open, and clearing the enable
    // bit has to end both.
    Write(board, B + CmdQueuePush, Entry(EntryKind::TxCount, 3, 0, false, true, 1));
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 1u);
    Write(board, B + Control, 0x300);
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
    EXPECT_TRUE(smif().Transactions().back().closed);
    // While disabled, entries wait in the queue.
    Write(board, B + CmdQueuePush, Byte(0x06, true));
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 1u);
    // Enabling the block is enough to run the waiting entry; no further push is needed.
    Write(board, B + Control, ControlEnable);
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
}

TEST_F(BoardCommandMode, OctalPhaseToBothSlotsGivesEachMemoryItsNibbles) {
    auto low = std::make_shared<RecordingMemory>();
    board.AttachMemory(0, 0, low);
    Write(board, B + CmdQueuePush, Byte(0x34, false, 3));  // command: both alike on IO0
    Write(board, B + CmdQueuePush, Entry(EntryKind::TxCount, 3, 3, false, true, 3));
    Write(board, B + TxPush4, 0x78563412);
    // Read as single-line data, the 12 clocks give one whole byte: 8 belong to the command, and
    // the 4 octal clocks are too few for another. The argument 8 further down skips the command's
    // clocks.
    EXPECT_EQ(low->Bytes(1), std::vector<uint8_t>{0x34});
    EXPECT_EQ(second->Bytes(1), std::vector<uint8_t>{0x34});
    EXPECT_EQ(low->Bytes(4, 8), (std::vector<uint8_t>{0x24, 0x68}));
    EXPECT_EQ(second->Bytes(4, 8), (std::vector<uint8_t>{0x13, 0x57}));

    // The way back joins the nibbles again: 2 from slot 0 and 1 from slot 1 make 0x12 in the first
    // clock, so the popped word equals the one sent.
    low->replies = {0x24, 0x68};
    low->replyLines = 4;
    second->replies = {0x13, 0x57};
    second->replyLines = 4;
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 3, 3, false, true, 3));
    EXPECT_EQ(Read(board, B + RxPop4), 0x78563412u);
}

TEST_F(BoardCommandMode, DataLineSelectDecidesWhichLinesASlotUses) {
    // Slot 1's memory sits on lines 4..7: with its select at 0 the byte goes to lines 0..3.
    Write(board, B + Slot1 + DevControl, 0);
    Write(board, B + CmdQueuePush, Byte(0x06, true, 2));
    // Select and clock reach the memory whichever data lines are chosen, so it counts all 8 clocks
    // but sees none of its lines driven.
    ASSERT_EQ(second->Clocks().size(), 8u);
    for (const IoClock& clock : second->Clocks()) {
        EXPECT_EQ(clock.driven, 0);
    }
    Write(board, B + Slot1 + DevControl, 2u << 8);
    Write(board, B + CmdQueuePush, Byte(0x06, true, 2));
    // The recording runs on across transactions. Its first 8 clocks belong to the byte sent on the
    // wrong lines and are skipped.
    EXPECT_EQ(second->Bytes(1, 8), std::vector<uint8_t>{0x06});
    // At single width the answer comes on the line after the select's.
    second->replies = {0x5A};
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 0, 0, false, true, 2));
    EXPECT_EQ(Read(board, B + RxPop1), 0x5Au);
}

TEST_F(BoardCommandMode, TwoDriversOnOneLineStopTheRun) {
    // Both memories on lines 0..3, both selected, both answering a status read on IO1.
    board.AttachMemory(0, 1, std::make_shared<SimpleSerialMemory>(), 0);
    Write(board, B + Slot1 + DevControl, 0);
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::ReadStatus, false, 3));
    // The receive count runs inside this push, so the conflict comes back as the error of the bus
    // write. The command before it causes none, since both memories merely listen on IO0.
    const std::string error =
        board.BusWrite(B + CmdQueuePush, 4, Entry(EntryKind::RxCount, 0, 0, false, true, 3));
    EXPECT_NE(error.find("two drivers on data line 1 driven by the memories of slots 0 and 1"),
              std::string::npos)
        << error;
    EXPECT_TRUE(Contains(smif().Diagnostics(), "two drivers"));
}

TEST_F(BoardCommandMode, TheInterfaceDrivingAgainstAMemoryStopsTheRun) {
    second->replies = {0x00};
    second->replyLines = 4;
    // The quad byte drives all four lines of slot 1 while the memory replies from the first clock
    // on. Both start with a nibble of 0, so two drivers conflict even when their levels agree.
    const std::string error = board.BusWrite(B + CmdQueuePush, 4, Byte(0x06, true, 2, 2));
    EXPECT_NE(error.find("driven by the interface and by the memory of slot 1 in clock 1"),
              std::string::npos)
        << error;
}

TEST_F(BoardCommandMode, DummyEntryClocksWithoutDrivingTheLines) {
    Write(board, B + CmdQueuePush, Byte(0x0B, false, 2));
    // Payload 7 gives 8 cycles. Together with the 8 clocks of the single-width command that makes
    // 16, so the check of undriven lines starts at index 8.
    Write(board, B + CmdQueuePush, Entry(EntryKind::Dummy, 7, 2, false, false, 0xF));
    Write(board, B + CmdQueuePush, Entry(EntryKind::Release, 0, 0, false, false, 2));
    const std::vector<IoClock> clocks = second->Clocks();
    ASSERT_EQ(clocks.size(), 16u);
    for (size_t i = 8; i < clocks.size(); ++i) {
        EXPECT_EQ(clocks[i].driven, 0) << i;
    }
    EXPECT_EQ(second->events.back().kind, 'E');
    EXPECT_EQ(smif().Transactions().back().DummyCycles(), 8u);
    // The release entry has ended the transaction, so this dummy entry belongs to none and leaves
    // a diagnostic.
    Write(board, B + CmdQueuePush, Entry(EntryKind::Dummy, 7, 2, false, false, 0));
    EXPECT_NE(smif().Diagnostics().back().find("outside a transaction"), std::string::npos);
}

TEST_F(BoardCommandMode, ACommandInTheWrongWidthIsNotTheCommand) {
    // Two clocks on IO0..IO3: the memory reads two bits on IO0 and is released.
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true, 1, 2));
    EXPECT_EQ(memory->Status(), 0);
    EXPECT_TRUE(Contains(memory->Diagnostics(), "controller drove IO1-IO3"));
    EXPECT_TRUE(Contains(memory->Diagnostics(), "released before the command was complete"));
}

TEST_F(BoardCommandMode, ClearingTheLogsKeepsAnOpenTransaction) {
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::ReadStatus, false));
    // The open transaction survives, so the receive count below adds its byte to the same record.
    // Once the last bit has closed it, the second call removes it too.
    smif().ClearLogs();
    ASSERT_EQ(smif().Transactions().size(), 1u);
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 0, 0, false, true, 1));
    EXPECT_EQ(Read(board, B + RxPop1), 0u);
    EXPECT_EQ(smif().Transactions().size(), 1u);
    EXPECT_EQ(smif().Transactions()[0].InBytes(), std::vector<uint8_t>{0x00});
    smif().ClearLogs();
    EXPECT_TRUE(smif().Transactions().empty());
}

TEST_F(BoardCommandMode, BusyStateCanBeHeldForSomeReads) {
    smif().Options().busyStateReads = 2;
    EXPECT_EQ(Read(board, B + State) & StateBusy, StateBusy);
    EXPECT_EQ(Read(board, B + State) & StateBusy, StateBusy);
    EXPECT_EQ(Read(board, B + State) & StateBusy, 0u);
}

TEST_F(BoardCommandMode, CommandQueueSeemsFullAfterSomeEntriesForSomeReads) {
    smif().Options().commandQueueFullAfter = 1;
    smif().Options().commandQueueFullReads = 2;
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true));
    EXPECT_NE(memory->Status() & SimpleSerialMemory::StatusWriteEnabled, 0);  // carried out
    // One entry triggers the pretence: two level reads report a full queue, and the third shows
    // the true level of 0. The read before the push was not affected.
    EXPECT_EQ(Read(board, B + CmdQueueLevel), SmifBlock::CommandQueueDepth);
    EXPECT_EQ(Read(board, B + CmdQueueLevel), SmifBlock::CommandQueueDepth);
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
}

TEST_F(BoardCommandMode, BlockHangsBusyAfterSomeModeChanges) {
    smif().Options().busyAfterModeChanges = 2;
    Write(board, B + Control, ControlEnable | ControlMemoryMode);
    Write(board, B + Control, ControlEnable | ControlMemoryMode);  // no change of mode
    EXPECT_EQ(Read(board, B + State) & StateBusy, 0u);
    // Entering memory mode was the first change and the repeated write did not count, so this
    // return to command mode is the second. From here on the busy bit stays set.
    Write(board, B + Control, ControlEnable);
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(Read(board, B + State) & StateBusy, StateBusy);
    }
}

// A board fresh from reset: the block's clock root is off and no pin is routed to it.
TEST(BoardCommandModeSupply, NothingMovesWithoutClockRootAndPins) {
    Board board;
    auto memory = std::make_shared<SimpleSerialMemory>();
    board.AttachMemory(0, 0, memory);
    Write(board, B + Control, ControlEnable);
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true));
    // The block is enabled, yet without its clock root the entry stays queued and the block
    // reports busy.
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 1u);
    EXPECT_EQ(Read(board, B + State) & StateBusy, StateBusy);
    EXPECT_TRUE(Contains(board.Smif(0).Diagnostics(), "clock root is disabled"));

    // The clock runs, but the select and data pins still belong to the GPIO: nothing arrives.
    Write(board, SmifClockRootRegister(0), Read(board, SmifClockRootRegister(0)) | 1u << 31);
    // The clock root register lies outside the block, so Pump makes it look at its queue again.
    // The entry is then used up although the memory received nothing, which is why the command is
    // pushed a second time after the pins are connected.
    board.Smif(0).Pump();
    EXPECT_EQ(Read(board, B + CmdQueueLevel), 0u);
    EXPECT_EQ(memory->Status(), 0);
    EXPECT_TRUE(Contains(board.Smif(0).Diagnostics(), "select 0 (P24.3)"));

    ASSERT_EQ(board.ConnectSmif(0), "");
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::WriteEnable, true));
    EXPECT_EQ(memory->Status(), SimpleSerialMemory::StatusWriteEnabled);
}

TEST(BoardCommandModeSupply, AnUnroutedDataLineReadsHigh) {
    Board board;
    auto memory = std::make_shared<SimpleSerialMemory>();
    board.AttachMemory(0, 0, memory);
    ASSERT_EQ(board.ConnectSmif(0), "");
    // This has to come after ConnectSmif, which routes the pins to the block and would undo it.
    Write(board, gpio::HsiomBase + 25 * gpio::HsiomStride, 0x00001700);  // P25.0 to the GPIO
    Write(board, B + Control, ControlEnable);
    Write(board, B + CmdQueuePush, Byte(SimpleSerialMemory::ReadStatus, false));
    Write(board, B + CmdQueuePush, Entry(EntryKind::RxCount, 0, 0, false, true, 1));
    // The command never reached IO0: the memory saw 0xFF and does not answer.
    EXPECT_EQ(Read(board, B + RxPop1), 0xFFu);
    // The two 0xFF values arise separately: the memory reads eight ones as its command on the
    // unrouted IO0, and the interface reads eight ones because the silent memory drives nothing.
    EXPECT_TRUE(Contains(board.Smif(0).Diagnostics(), "data line 0 (P25.0)"));
    EXPECT_TRUE(Contains(memory->Diagnostics(), "command 0xFF ignored: unknown command"));
}

}  // namespace
}  // namespace boardsim::test
