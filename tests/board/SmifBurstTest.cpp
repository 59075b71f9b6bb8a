// A block whose interface runs far faster than the core feeds it (the boards of the images that
// hand each transaction over in one burst): entries written back to back form one transaction;
// a queue that runs dry inside a transaction for longer ends it there, with a diagnostic.
#include <gtest/gtest.h>

#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/SmifRegisters.h"
#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace smif;

constexpr uint32_t B = Smif0Base;
constexpr uint64_t Budget = 100000;

uint32_t Byte(uint8_t value, bool last) {
    return value | (last ? 1u << 19 : 0) | 1u << 20;  // single width, slot 0
}

class BoardSmifBurst : public ::testing::Test {
  protected:
    void SetUp() override {
        image = LoadImage("host_test");
        ASSERT_EQ(board.Load(image, board.RamBase()), "");
        board.AttachMemory(0, 0, memory);
        ASSERT_EQ(board.ConnectSmif(0), "");
        board.Smif(0).Options().gapEndsTransaction = true;
        Write(board, B + Control, ControlEnable);
    }
    // The core writes one command-queue entry.
    void Push(uint32_t entry) {
        const CallResult result = board.Call("Write32", {B + CmdQueuePush, entry}, Budget);
        ASSERT_TRUE(result.Returned()) << result.error;
    }
    // The core is busy elsewhere for `instructions` instructions.
    void Elsewhere(uint64_t instructions) {
        EXPECT_EQ(board.Call("Spin", {}, instructions).outcome,
                  CallResult::Outcome::BudgetExhausted);
    }

    ElfImage image;
    Board board;
    std::shared_ptr<SimpleSerialMemory> memory = std::make_shared<SimpleSerialMemory>();
};

TEST_F(BoardSmifBurst, EntriesBackToBackAreOneTransaction) {
    Push(Byte(SimpleSerialMemory::ReadStatus, false));
    Push(1u << 24 | 1u << 19 | 1u << 20);  // receive count of one byte, last
    ASSERT_EQ(board.Smif(0).Transactions().size(), 1u);
    EXPECT_EQ(board.Smif(0).Transactions()[0].OutBytes(),
              std::vector<uint8_t>{SimpleSerialMemory::ReadStatus});
    EXPECT_TRUE(board.Smif(0).Diagnostics().empty());
}

TEST_F(BoardSmifBurst, AGapInsideATransactionEndsIt) {
    Push(Byte(SimpleSerialMemory::WriteEnable, false));
    Elsewhere(200);
    Push(Byte(SimpleSerialMemory::WriteDisable, true));
    const std::vector<SmifTransaction>& transactions = board.Smif(0).Transactions();
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0].OutBytes(), std::vector<uint8_t>{SimpleSerialMemory::WriteEnable});
    EXPECT_EQ(transactions[1].OutBytes(), std::vector<uint8_t>{SimpleSerialMemory::WriteDisable});
    ASSERT_EQ(board.Smif(0).Diagnostics().size(), 1u);
    EXPECT_NE(board.Smif(0).Diagnostics()[0].find("ran dry inside a transaction"),
              std::string::npos);
    // The memory saw each command in a transaction of its own.
    ASSERT_EQ(memory->Log().size(), 2u);
    EXPECT_EQ(memory->Log()[0].command, SimpleSerialMemory::WriteEnable);
    EXPECT_EQ(memory->Log()[1].command, SimpleSerialMemory::WriteDisable);
}

// Between transactions the queue may stay empty as long as it likes.
TEST_F(BoardSmifBurst, AGapBetweenTransactionsIsNoFault) {
    Push(Byte(SimpleSerialMemory::WriteEnable, true));
    Elsewhere(200);
    Push(Byte(SimpleSerialMemory::WriteDisable, true));
    EXPECT_EQ(board.Smif(0).Transactions().size(), 2u);
    EXPECT_TRUE(board.Smif(0).Diagnostics().empty());
}

}  // namespace
}  // namespace boardsim::test
