// The simple serial memory as its own part: what it accepts, what it ignores and why.
#include <gtest/gtest.h>

#include "sim/board/SimpleSerialMemory.h"

namespace boardsim::test {
namespace {

constexpr LineFormat S{0, false};
constexpr LineFormat Q{2, false};

class BoardSimple : public ::testing::Test {
  protected:
    void Command(std::vector<uint8_t> bytes, LineFormat data = S,
                 std::vector<uint8_t> payload = {}) {
        memory.Select();
        for (uint8_t b : bytes) {
            memory.Receive(b, S);
        }
        for (uint8_t b : payload) {
            memory.Receive(b, data);
        }
        memory.Deselect();
    }
    uint8_t Status() {
        memory.Select();
        memory.Receive(SimpleSerialMemory::ReadStatus, S);
        uint8_t status = memory.Send(S);
        memory.Deselect();
        return status;
    }
    void WaitReady() {
        for (int i = 0; i < 10 && (Status() & 1); ++i) {
        }
    }

    SimpleSerialMemoryOptions options;
    SimpleSerialMemory memory{options};
};

TEST_F(BoardSimple, ProgramOnlyClearsBitsAndWrapsInItsPage) {
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::QuadProgram4, 0, 0, 0x01, 0xFE}, Q, {0xF0, 0x3C, 0x55});
    EXPECT_EQ(memory.Contents()[0x1FE], 0xF0);
    EXPECT_EQ(memory.Contents()[0x1FF], 0x3C);
    EXPECT_EQ(memory.Contents()[0x100], 0x55);  // wrapped to the start of the page
    EXPECT_EQ(Status() & 1, 1);
    WaitReady();
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::Program3, 0, 0x01, 0xFE}, S, {0x0F});
    EXPECT_EQ(memory.Contents()[0x1FE], 0x00);
}

TEST_F(BoardSimple, EraseSetsTheSectorToFF) {
    memory.Contents()[0x10005] = 0;
    memory.Contents()[0x20000] = 0;
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::SectorErase3, 0x01, 0x80, 0x00});
    EXPECT_EQ(memory.Contents()[0x10005], 0xFF);
    EXPECT_EQ(memory.Contents()[0x20000], 0x00);
}

TEST_F(BoardSimple, IgnoresCommandsItCannotTakeAndSaysWhy) {
    struct Case {
        std::vector<uint8_t> command;
        const char* reason;
    };
    const Case cases[] = {
        {{SimpleSerialMemory::SectorErase3, 0, 0, 0}, "write enable not set"},
        {{0x77}, "unknown command"},
        {{SimpleSerialMemory::SectorErase4, 0, 0}, "released before the command was complete"},
        {{SimpleSerialMemory::WriteEnable, 0x00}, "unexpected byte"},
    };
    for (const Case& c : cases) {
        memory.ClearDiagnostics();
        Command(c.command);
        ASSERT_EQ(memory.Diagnostics().size(), 1u) << c.reason;
        EXPECT_NE(memory.Diagnostics()[0].find(c.reason), std::string::npos)
            << memory.Diagnostics()[0];
        EXPECT_TRUE(memory.Log().back().ignored);
    }
    // The data phase in the wrong width.
    memory.ClearDiagnostics();
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::Program3, 0, 0, 0}, Q, {0x00});
    EXPECT_NE(memory.Diagnostics().at(0).find("data sent in 4S, expected 1S"), std::string::npos);
    EXPECT_EQ(memory.Contents()[0], 0xFF);
}

TEST_F(BoardSimple, BusyMemoryTakesOnlyStatusReads) {
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::ChipErase});
    Command({SimpleSerialMemory::WriteEnable});
    EXPECT_NE(memory.Diagnostics().back().find("memory busy"), std::string::npos);
    EXPECT_EQ(Status(), 1);  // busy, write enable not taken
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Status(), 0);

    memory.SetStuckBusy(true);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Status() & 1, 1);
    }
}

TEST_F(BoardSimple, ProtectedSectorsRefuseEraseAndProgram) {
    SimpleSerialMemoryOptions protectedOptions;
    protectedOptions.protectedSectors = {1};
    SimpleSerialMemory guarded(protectedOptions);
    guarded.Contents()[0x10000] = 0x12;
    auto command = [&](std::vector<uint8_t> bytes) {
        guarded.Select();
        for (uint8_t b : bytes) {
            guarded.Receive(b, S);
        }
        guarded.Deselect();
    };
    command({SimpleSerialMemory::WriteEnable});
    command({SimpleSerialMemory::SectorErase3, 0x01, 0x00, 0x00});
    EXPECT_EQ(guarded.Contents()[0x10000], 0x12);
    EXPECT_NE(guarded.Diagnostics().back().find("sector 1 is protected"), std::string::npos);
    command({SimpleSerialMemory::WriteEnable});
    command({SimpleSerialMemory::ChipErase});
    EXPECT_EQ(guarded.Contents()[0x10000], 0x12);
    command({SimpleSerialMemory::WriteEnable});
    command({SimpleSerialMemory::SectorErase3, 0x00, 0x00, 0x00});
    EXPECT_FALSE(guarded.Log().back().ignored);
}

}  // namespace
}  // namespace boardsim::test
