// Data phases: count entries, the push and pop registers chosen for each remaining count, the
// data arriving intact, refusals, and the time-out budget of the blocking loops.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/SmifRegisters.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

namespace smif = boardsim::smif;

// Runs the transmit and receive calls on an enabled SMIF0 and checks which queue registers they
// used, which bytes arrived and how the calls ended. Most tests open a transaction with a command
// that keeps the memory selected, then run a data phase whose count entry closes it. Options of
// the simulated block slow down or stall a queue; the blocking loops then end only through the
// time-out budget set in the driver, and with a budget of zero they do not end at all.
constexpr uint32_t MemoryAddress = 0x1230;

// Consecutive values make a lost, repeated or swapped byte visible. They wrap after 255, so sizes
// up to 256 have no duplicates.
std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed = 0x40) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

// SMIF0 configured and enabled, a plain memory behind slot 0.
struct DataFixture {
    DataFixture() : b(MainImage), memory(std::make_shared<boardsim::SimpleSerialMemory>()) {
        b.board().AttachMemory(0, 0, memory);
        const uint32_t config = b.Bytes({1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
        // Init does not enable the block, so the order is reset, configure, enable.
        b.Call("T_DeInit", {Smif0});
        EXPECT_EQ(b.Call("T_Init", {Smif0, config, 1000, 1}), 0u);
        b.Call("T_Enable", {Smif0});
        // Drops the set-up writes, because the refusal tests expect an empty register log.
        b.smif(0).ClearLogs();
    }

    // A command with a three-byte address, left open for a data phase.
    void Open(uint8_t opcode) {
        // These are the bytes of MemoryAddress, high byte first. The two must change together,
        // along with the header in WithProgramCommand.
        const uint32_t address = b.Bytes({0x00, 0x12, 0x30});
        // The closing 0 leaves the last bit off, so the data phase continues the same transaction.
        // A failed ASSERT leaves only Open, not the test that called it.
        ASSERT_EQ(b.Call("T_TransmitCommand",
                         {b.Words({Smif0, opcode, 0, 0, 0, address, 3, 0, 0, 1, 0})}),
                  0u);
    }

    uint32_t Transmit(uint32_t buffer, uint32_t size, uint8_t width = 0, uint8_t ddr = 0) {
        // The final 1 is the select mask for slot 0, where the fixture attached its memory.
        return b.Call("T_TransmitBlocking", {b.Words({Smif0, buffer, size, width, ddr, 1})});
    }

    uint32_t Receive(uint32_t buffer, uint32_t size, uint8_t width = 0, uint8_t ddr = 0) {
        return b.Call("T_ReceiveBlocking", {b.Words({Smif0, buffer, size, width, ddr, 1})});
    }

    // The data-queue registers used, in order.
    std::vector<uint32_t> DataAccesses() {
        std::vector<uint32_t> offsets;
        for (const boardsim::QueueAccess& access : b.smif(0).QueueAccesses()) {
            // The access log also records command pushes, such as those from Open and the count
            // entry; they are skipped so that only data widths remain.
            if (access.offset != smif::CmdQueuePush) {
                offsets.push_back(access.offset);
            }
        }
        return offsets;
    }

    DriverBoard b;
    std::shared_ptr<boardsim::SimpleSerialMemory> memory;
};

// DataFixture is kept apart from the GoogleTest base so that StalledTransmitCost can create one as
// a local object.
class SmifDataTest : public ::testing::Test, public DataFixture {};

// What Open(0x02) and a data phase put on the wire.
std::vector<uint8_t> WithProgramCommand(const std::vector<uint8_t>& data) {
    // One command byte and three address bytes come before the data.
    std::vector<uint8_t> wire(4 + data.size());
    const uint8_t command[] = {0x02, 0x00, 0x12, 0x30};
    std::copy(std::begin(command), std::end(command), wire.begin());
    std::copy(data.begin(), data.end(), wire.begin() + 4);
    return wire;
}

// Pairs a transfer size with the registers expected for it, in order. The widest access that fits
// the remaining count comes first: 7 bytes go as 4, 2 and 1, and 15 as 4, 4, 4, 2 and 1.
struct WidthCase {
    uint32_t size;
    std::vector<uint32_t> registers;
};

// With a queue that empties as fast as it is filled, the free room is always the whole queue:
// the widths follow from the remaining count alone.
const WidthCase TransmitWidths[] = {
    {1, {smif::TxPush1}},
    {2, {smif::TxPush2}},
    {3, {smif::TxPush2, smif::TxPush1}},
    {4, {smif::TxPush4}},
    {5, {smif::TxPush4, smif::TxPush1}},
    {6, {smif::TxPush4, smif::TxPush2}},
    {7, {smif::TxPush4, smif::TxPush2, smif::TxPush1}},
    {8, {smif::TxPush4, smif::TxPush4}},
    {9, {smif::TxPush4, smif::TxPush4, smif::TxPush1}},
    {15, {smif::TxPush4, smif::TxPush4, smif::TxPush4, smif::TxPush2, smif::TxPush1}},
};

TEST_F(SmifDataTest, TransmitUsesTheWidestPushForEachRemainingCount) {
    for (const WidthCase& c : TransmitWidths) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> data = Pattern(c.size);
        const uint32_t buffer = b.Bytes(data);
        // Clearing before Open keeps the header and the data of one case together and drops the
        // accesses of the previous size.
        b.smif(0).ClearLogs();
        Open(0x02);
        ASSERT_EQ(Transmit(buffer, c.size), 0u);
        EXPECT_EQ(DataAccesses(), c.registers);
        ASSERT_FALSE(b.smif(0).Transactions().empty());
        const auto& transaction = b.smif(0).Transactions().back();
        // Open left the transaction unfinished, so it was the count entry of the data phase that
        // closed it.
        EXPECT_TRUE(transaction.closed);
        EXPECT_EQ(transaction.OutBytes(), WithProgramCommand(data));
    }
}

TEST_F(SmifDataTest, ReceiveUsesTheWidestPopForEachRemainingCount) {
    const WidthCase cases[] = {
        {1, {smif::RxPop1}},
        {2, {smif::RxPop2}},
        {3, {smif::RxPop2, smif::RxPop1}},
        {4, {smif::RxPop4}},
        {5, {smif::RxPop4, smif::RxPop1}},
        {6, {smif::RxPop4, smif::RxPop2}},
        {7, {smif::RxPop4, smif::RxPop2, smif::RxPop1}},
        {8, {smif::RxPop4, smif::RxPop4}},
        {11, {smif::RxPop4, smif::RxPop4, smif::RxPop2, smif::RxPop1}},
    };
    // Sixteen stored bytes cover the largest read below, which is 11.
    const std::vector<uint8_t> stored = Pattern(16, 0x90);
    memory->Contents().Write(MemoryAddress, stored);
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.size);
        const uint32_t buffer = b.Space(c.size);
        b.smif(0).ClearLogs();
        Open(0x03);
        ASSERT_EQ(Receive(buffer, c.size), 0u);
        EXPECT_EQ(DataAccesses(), c.registers);
        EXPECT_EQ(b.Read(buffer, c.size),
                  std::vector<uint8_t>(stored.begin(), stored.begin() + c.size));
    }
}

TEST_F(SmifDataTest, ALoneByteIsPushedOnlyAsTheVeryLastOne) {
    // The queue drains one byte per level read, so the free room is often a single byte.
    b.smif(0).Options().txDrainPerLevelRead = 1;
    // 9, 13 and 17 leave one byte over after whole words, and 10 leaves two. With room for a
    // single byte, the driver must wait for more room unless just one byte is left.
    for (uint32_t size : {2u, 9u, 10u, 13u, 17u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> data = Pattern(size, 0x11);
        const uint32_t buffer = b.Bytes(data);
        b.smif(0).ClearLogs();
        Open(0x02);
        ASSERT_EQ(Transmit(buffer, size), 0u);
        const auto accesses = DataAccesses();
        // Leaves out the final push, which may be a single byte. Writing i + 1 < size() instead of
        // subtracting also keeps an empty list from wrapping around.
        for (size_t i = 0; i + 1 < accesses.size(); ++i) {
            EXPECT_NE(accesses[i], smif::TxPush1) << "at push " << i;
        }
        // The call returns once the last byte is queued; let the queue empty before looking.
        b.smif(0).Options().txDrainPerLevelRead = 0;
        // Zero lifts the one-byte limit so that Pump can empty the queue; the slow drain is then
        // restored for the next size.
        b.smif(0).Pump();
        b.smif(0).Options().txDrainPerLevelRead = 1;
        ASSERT_FALSE(b.smif(0).Transactions().empty());
        EXPECT_EQ(b.smif(0).Transactions().back().OutBytes(), WithProgramCommand(data));
    }
}

TEST_F(SmifDataTest, CountEntriesCloseTheTransaction) {
    const uint32_t buffer = b.Bytes(Pattern(6));
    ASSERT_EQ(Transmit(buffer, 6, 2, 0), 0u);
    ASSERT_EQ(Receive(buffer, 6), 0u);
    ASSERT_EQ(Transmit(buffer, 6, 3, 1), 0u);  // octal DDR counts byte pairs
    const auto entries = b.QueueEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(smif::EntryKindOf(entries[0]), smif::EntryKind::TxCount);
    // Count entries hold the count less one, so 6 bytes are stored as 5.
    EXPECT_EQ(smif::EntryPayload(entries[0]), 5u);
    EXPECT_EQ(smif::EntryWidth(entries[0]), 2);
    EXPECT_EQ(smif::EntryKindOf(entries[1]), smif::EntryKind::RxCount);
    EXPECT_EQ(smif::EntryPayload(entries[1]), 5u);
    // Six bytes are three pairs, and three less one is 2.
    EXPECT_EQ(smif::EntryPayload(entries[2]), 2u);
    for (uint32_t entry : entries) {
        EXPECT_TRUE(smif::EntryIsLast(entry));
        EXPECT_EQ(smif::EntrySelect(entry), 1);
    }
}

TEST_F(SmifDataTest, BadDataPhasesAreRefusedBeforeAnyRegisterWrite) {
    const uint32_t buffer = b.Bytes(Pattern(8));
    // Each row breaks a single rule. In the last one the stored count would be 0x10001 - 1 =
    // 0x10000, which no longer fits 16 bits.
    const struct {
        const char* what;
        uint32_t buffer;
        uint32_t size;
        uint8_t width;
        uint8_t ddr;
    } cases[] = {
        {"null buffer", 0, 4, 0, 0},
        {"zero size", buffer, 0, 0, 0},
        {"odd octal DDR size", buffer, 5, 3, 1},
        {"count beyond 16 bits", buffer, 0x10001, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* entry : {"T_TransmitBlocking", "T_ReceiveBlocking"}) {
            EXPECT_EQ(b.Call(entry, {b.Words({Smif0, c.buffer, c.size, c.width, c.ddr, 1})}),
                      BadParam)
                << entry;
        }
        // The non-blocking calls take a seventh word that says whether a callback is passed.
        for (const char* entry : {"T_TransmitData", "T_ReceiveData"}) {
            EXPECT_EQ(b.Call(entry, {b.Words({Smif0, c.buffer, c.size, c.width, c.ddr, 1, 0})}),
                      BadParam)
                << entry;
        }
        // One check covers all four calls of the case, because none of them may write.
        EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
    }
}

// Runs a 20-byte blocking send that the block never takes, on a fresh board, and returns how
// many instructions it took to give up.
uint64_t StalledTransmitCost(uint32_t budget) {
    // A new board for each run gives the same starting state, so the costs differ only through the
    // budget.
    DataFixture f;
    // Only the transmit data queue is stalled; the command queue still moves, so Open can succeed.
    f.b.smif(0).Options().stallTransmit = true;
    f.b.Call("T_SetTimeout", {budget});
    const uint32_t buffer = f.b.Bytes(Pattern(20));
    f.Open(0x02);
    const boardsim::CallResult r =
        f.b.Try("T_TransmitBlocking", {f.b.Words({Smif0, buffer, 20, 0, 0, 1})}, 20000000);
    EXPECT_TRUE(r.Returned()) << r.error;
    EXPECT_EQ(r.r0, Timeout);
    return r.instructions;
}

TEST(SmifDataTimeoutTest, StalledTransmitTimesOutAfterTheBudget) {
    const uint64_t cost20 = StalledTransmitCost(20);
    const uint64_t cost40 = StalledTransmitCost(40);
    const uint64_t cost60 = StalledTransmitCost(60);
    // Every extra step of budget is one more identical polling pass.
    EXPECT_GT(cost40, cost20);
    // Each cost is a fixed part plus the polling passes. Subtracting cancels the fixed part, so 20
    // more steps must cost the same from 20 to 40 as from 40 to 60.
    EXPECT_EQ(cost60 - cost40, cost40 - cost20);
}

TEST_F(SmifDataTest, StalledReceiveTimesOut) {
    b.smif(0).Options().stallReceive = true;
    b.Call("T_SetTimeout", {10});
    Open(0x03);
    EXPECT_EQ(Receive(b.Space(12), 12), Timeout);
}

TEST_F(SmifDataTest, WorkFinishedInTheLastStepOfTheBudgetStillTimesOut) {
    Open(0x02);
    // Lowered after Open, so the single step applies to the data phase alone.
    b.Call("T_SetTimeout", {1});
    EXPECT_EQ(Transmit(b.Bytes(Pattern(4)), 4), Timeout);
    // Four header bytes and four data bytes went out even though the call reported a time-out. A
    // caller must not take Timeout to mean that nothing was sent.
    EXPECT_EQ(b.smif(0).Transactions().back().OutBytes().size(), 4u + 4u);
}

TEST_F(SmifDataTest, ZeroBudgetWaitsForever) {
    b.Call("T_SetTimeout", {0});
    const uint32_t buffer = b.Bytes(Pattern(20));
    Open(0x02);
    // A zero budget does no harm while the queue moves: the transfer ends normally.
    ASSERT_EQ(Transmit(buffer, 20), 0u);

    b.smif(0).Options().stallTransmit = true;
    Open(0x02);
    // The driver has no way out here, so the execution budget given to Try has to end the call.
    const boardsim::CallResult r =
        b.Try("T_TransmitBlocking", {b.Words({Smif0, buffer, 20, 0, 0, 1})}, 2000000);
    EXPECT_EQ(r.outcome, boardsim::CallResult::Outcome::BudgetExhausted) << r.error;
}

TEST_F(SmifDataTest, NonBlockingCallsPrepareTheContextAndInterruptMask) {
    const uint32_t buffer = b.Bytes(Pattern(8));
    const uint32_t out = b.Space(40);
    ASSERT_EQ(b.Call("T_TransmitData", {b.Words({Smif0, buffer, 8, 2, 1, 1, 1})}), 0u);
    b.Call("T_ReadContext", {out});
    auto context = b.ReadWords(out, 10);
    EXPECT_EQ(context[0], buffer);  // txBuffer
    // The full 8 bytes are still outstanding, since the call only prepares the transfer.
    EXPECT_EQ(context[1], 8u);      // txRemaining
    EXPECT_EQ(context[4], 2u);      // send busy
    EXPECT_EQ(context[6], 1u);      // data rate
    EXPECT_EQ(context[7], 2u);      // data width
    EXPECT_EQ(context[8], 1u);      // callback kept
    // Sending unmasks bit 0 and leaves bit 1 masked.
    EXPECT_EQ(b.smif(0).Peek(smif::IrqMask) & 3u, 1u);

    ASSERT_EQ(b.Call("T_ReceiveData", {b.Words({Smif0, buffer, 6, 0, 0, 1, 0})}), 0u);
    b.Call("T_ReadContext", {out});
    context = b.ReadWords(out, 10);
    EXPECT_EQ(context[2], buffer);  // rxBuffer
    // A size other than the 8 sent before shows that this count belongs to the receive call.
    EXPECT_EQ(context[3], 6u);      // rxRemaining
    EXPECT_EQ(context[4], 4u);      // receive busy
    EXPECT_EQ(context[9], 0u);      // no callback
    // Receiving adds bit 1, while bit 0 is still set from the send before it, hence 3.
    EXPECT_EQ(b.smif(0).Peek(smif::IrqMask) & 3u, 3u);
}

}  // namespace
}  // namespace drivertest
