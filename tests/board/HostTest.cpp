// The emulator host: calls with arguments, data kept between calls, budgets, breakpoints,
// faults with their address and instruction, stack measurement and load addresses.
#include <gtest/gtest.h>

#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

// The instruction limit for calls that are expected to finish by themselves; tests of the limit
// itself pass their own number.
constexpr uint64_t Budget = 100000;

// Each test gets a new board with host_test loaded at the start of RAM. The image is kept as a
// member because some tests load it again, at the same or at another address.
class BoardHost : public ::testing::Test {
  protected:
    void SetUp() override {
        image = LoadImage("host_test");
        ASSERT_EQ(board.Load(image, board.RamBase()), "");
    }
    // A failed lookup is recorded but does not end the test, because the ASSERT macros cannot be
    // used in a function that returns a value. The caller then goes on with address 0.
    uint32_t Address(const std::string& name) {
        uint32_t address = 0;
        EXPECT_EQ(board.SymbolAddress(name, address), "");
        return address;
    }

    ElfImage image;
    Board board;
};

TEST_F(BoardHost, PassesFourArgumentsAndReturnsR0) {
    CallResult result = board.Call("Sum", {1, 2, 3, 4}, Budget);
    ASSERT_TRUE(result.Returned()) << result.error;
    // The weights differ, so arguments passed in the wrong registers show up: 1, 2, 3, 4 give 1 +
    // 4 + 9 + 16 = 30, while swapping the first two would give 29.
    EXPECT_EQ(result.r0, 1u + 2 * 2 + 3 * 3 + 4 * 4);
    EXPECT_GT(result.instructions, 0u);
    EXPECT_EQ(result.pc, Board::StopAddress);
    // A fifth argument is refused with an error; it is not dropped silently.
    EXPECT_NE(board.Call("Sum", {1, 2, 3, 4, 5}, Budget).error, "");
    EXPECT_NE(board.Call("Missing", {}, Budget).error.find("no global symbol Missing"),
              std::string::npos);
}

TEST_F(BoardHost, KeepsDataBetweenCallsUntilTheNextLoad) {
    EXPECT_EQ(board.Call("Count", {}, Budget).r0, 6u);
    EXPECT_EQ(board.Call("Count", {}, Budget).r0, 7u);
    // Loading again restores the initial data, so the counter starts over at 6 although the board
    // object is the same.
    ASSERT_EQ(board.Load(image, board.RamBase()), "");
    EXPECT_EQ(board.Call("Count", {}, Budget).r0, 6u);
}

TEST_F(BoardHost, SameResultsAtAnyWordAlignedLoadAddress) {
    // The second offset is 0x1234 * 4 + 4 = 0x48D4, a multiple of 4 but not of 8, so the code
    // cannot depend on more than word alignment.
    for (uint32_t address : {board.RamBase(), board.RamBase() + 0x1234 * 4 + 4}) {
        ASSERT_EQ(board.Load(image, address), "");
        EXPECT_EQ(board.Call("Lookup", {2}, Budget).r0, 0x33333333u) << std::hex << address;
        EXPECT_EQ(board.Call("Count", {}, Budget).r0, 6u);
        CallResult sum = board.Call("Sum", {5, 6, 7, 8}, Budget);
        EXPECT_EQ(sum.r0, 5u + 12 + 21 + 32);
        // Bit 0 of a function symbol marks Thumb code and is not part of the address, so it is
        // masked off before the load address is added.
        EXPECT_EQ(Address("Sum"), address + (image.FindSymbol("Sum")->value & ~1u));
    }
}

TEST_F(BoardHost, RefusesLoadAddressesOutsideUsableRam) {
    EXPECT_NE(board.Load(image, board.RamBase() + 2).find("not word-aligned"), std::string::npos);
    EXPECT_NE(board.Load(image, 0x20000000).find("does not fit"), std::string::npos);
    // The start address itself is usable here, but only 16 bytes remain, which is less than the
    // image needs.
    EXPECT_NE(board.Load(image, board.LoadableEnd() - 16).find("does not fit"), std::string::npos);
}

TEST_F(BoardHost, StopsWhenTheBudgetRunsOut) {
    CallResult result = board.Call("Spin", {}, 1000);
    EXPECT_EQ(result.outcome, CallResult::Outcome::BudgetExhausted);
    // The limit is exact: the call stops after precisely 1000 instructions, not at the end of some
    // larger block.
    EXPECT_EQ(result.instructions, 1000u);
    EXPECT_NE(result.error.find("budget of 1000"), std::string::npos);
    // A budget of zero means that nothing runs; it does not mean unlimited.
    CallResult none = board.Call("Sum", {1, 1, 1, 1}, 0);
    EXPECT_EQ(none.outcome, CallResult::Outcome::BudgetExhausted);
    EXPECT_EQ(none.instructions, 0u);
    // The engine is still usable after a stop in the middle of code.
    EXPECT_EQ(board.Call("Sum", {1, 1, 1, 1}, Budget).r0, 10u);
}

TEST_F(BoardHost, HaltsAtBreakpointsAndResumes) {
    uint32_t halts = Address("Halts");
    // Halts leaves 1, 2 and 3 in r0 one after the other, so r0 tells which stretch of the function
    // has run.
    CallResult first = board.Call("Halts", {}, Budget);
    ASSERT_EQ(first.outcome, CallResult::Outcome::Breakpoint) << first.error;
    EXPECT_EQ(first.r0, 1u);
    EXPECT_EQ(first.pc, halts + 2);
    // Resume has to get past the breakpoint it stopped at: the next halt is at offset 6, not at
    // offset 2 again.
    CallResult second = board.Resume(Budget);
    ASSERT_EQ(second.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_EQ(second.r0, 2u);
    EXPECT_EQ(second.pc, halts + 6);
    CallResult last = board.Resume(Budget);
    ASSERT_TRUE(last.Returned()) << last.error;
    EXPECT_EQ(last.r0, 3u);
    // Once the function has returned there is nothing left to continue, so Resume reports an
    // error.
    EXPECT_NE(board.Resume(Budget).error.find("not halted"), std::string::npos);
}

TEST_F(BoardHost, UnmappedAccessNamesTheAddressAndTheInstruction) {
    struct Case {
        const char* entry;
        std::vector<uint32_t> arguments;
        std::string error;
    };
    // Builds the end of the expected message. It can use the entry address because the access in
    // these functions is their very first instruction. The buffer needs 11 characters: 0x, eight
    // digits and the terminating zero.
    auto at = [&](const char* entry) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", Address(entry));
        return std::string(" by the instruction at ") + text;
    };
    const Case cases[] = {
        {"Read32", {0x50000000}, "read of 4 bytes at unmapped address 0x50000000" + at("Read32")},
        // Inside a mapped register page but at no register.
        {"Read32", {0x4042000C}, "read of 4 bytes at unmapped address 0x4042000C" + at("Read32")},
        {"Write32",
         {0x4026C004, 0x1234},
         "write of 4 bytes (0x00001234) at unmapped address 0x4026C004" + at("Write32")},
        {"Read8", {0x40310010}, "read of 1 bytes at unmapped address 0x40310010" + at("Read8")},
        // A register that refuses the access.
        {"Write32", {0x40420004, 1}, "SMIF0 write at 0x40420004: SMIF_STATE is read-only"},
    };
    for (const Case& c : cases) {
        // All cases share one board, so a fault must also leave it able to run the next call.
        CallResult result = board.Call(c.entry, c.arguments, Budget);
        EXPECT_EQ(result.outcome, CallResult::Outcome::Fault) << c.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    // This address lies in mapped RAM; the access faults only because a word read needs an address
    // divisible by 4.
    CallResult unaligned = board.Call("Read32", {board.RamBase() + 2}, Budget);
    EXPECT_EQ(unaligned.outcome, CallResult::Outcome::Fault);
}

TEST_F(BoardHost, MeasuresStackDepthAndCatchesOverflow) {
    CallResult small = board.Call("UseStack", {4}, Budget);
    CallResult large = board.Call("UseStack", {200}, Budget);
    ASSERT_TRUE(small.Returned() && large.Returned());
    // The function returns the sum of the numbers from 0 to 199, which is 19900, so the array was
    // really filled and read back.
    EXPECT_EQ(large.r0, 199u * 200 / 2);
    // The frame holds the whole 1 KiB array whatever part of it is used.
    EXPECT_GE(large.stackBytesUsed, 200u * 4);
    // Beyond the 1024 bytes of the array, 64 bytes are allowed for whatever else the call keeps on
    // the stack.
    EXPECT_LE(large.stackBytesUsed, 1024u + 64);
    EXPECT_GT(small.stackBytesUsed, 0u);
    // The budget is far larger than usual so that the stack runs out first; otherwise the outcome
    // would be BudgetExhausted, not Fault.
    CallResult deep = board.Call("Recurse", {100000}, 10000000);
    EXPECT_EQ(deep.outcome, CallResult::Outcome::Fault);
    EXPECT_NE(deep.error.find("stack overflow"), std::string::npos) << deep.error;
}

TEST_F(BoardHost, RamIsReachableFromTheHostOnly) {
    ASSERT_EQ(board.WriteRam(board.RamBase() + 0x8000, {1, 2, 3, 4}), "");
    // The bytes 1, 2, 3, 4 form a little-endian word, so the first one ends up lowest: 0x04030201.
    EXPECT_EQ(board.Call("Read32", {board.RamBase() + 0x8000}, Budget).r0, 0x04030201u);
    std::vector<uint8_t> bytes;
    // Host access stops at LoadableEnd, the same limit that applies to images.
    EXPECT_NE(board.ReadRam(board.LoadableEnd(), 4, bytes), "");
    // Only the first two of the four bytes would lie below RamEnd, and a write that fits only in
    // part is refused.
    EXPECT_NE(board.WriteRam(board.RamEnd() - 2, {1, 2, 3, 4}), "");
}

}  // namespace
}  // namespace boardsim::test
