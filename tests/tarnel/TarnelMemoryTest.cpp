// The Tarnel memory model on its own, clock by clock (what it takes and what it ignores), and the
// commands the loaders send it as the memory sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/common/MemoryWire.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::LineFormat;
using boardsim::TarnelFlash;
using boardsim::TarnelFlashOptions;
using boardtest::MemoryWire;

// The first field of a LineFormat is the base-two logarithm of the line count: 0 is one line, 2 is
// four, and the 3 counted in the octal test further down is eight.
constexpr LineFormat S{0, false};
constexpr LineFormat Q{2, false};

// Most significant byte first, the order the memory takes an address in: 0x1240000 becomes 01 24
// 00 00.
std::vector<uint8_t> Address4(uint32_t address) {
    return {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A memory with protection cleared, quad enabled and latency code 1, on a time of its own.
struct Part {
    // Configuration 0x42 is latency code 1 in bits 7 and 6 plus the quad bit 0x02. The tests vary
    // it from there: 0x82 is code 2 with quad, 0x40 is code 1 without quad.
    Part() {
        m.SetTime(&time);
        m.SetRegisters(0x00, 0x42);
    }
    // The memory keeps a pointer to time and the wire is bound to m, so a copy would still work on
    // the members of the original.
    Part(const Part&) = delete;
    void Command(uint8_t opcode) { wire.Transact({opcode}); }
    uint8_t Status() { return wire.Transact({TarnelFlash::ReadStatus1}, {}, S, 0, 1)[0]; }
    // The clock is manual and moves only when a test advances it. This jump outlasts the
    // operations started here, so the next command does not meet a busy memory.
    void Ready() { time.Advance(1000000000); }
    // Command and address go out on one line, only the data on four. The caller must have sent
    // write enable before, and must call Ready afterwards if it goes on to another operation.
    void QuadProgram(uint32_t address, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> header = Address4(address);
        header.insert(header.begin(), TarnelFlash::QuadProgram4);
        wire.Transact(header, data, Q);
    }
    // A quad I/O read: the command byte unless the memory is in continuous read, then address
    // and mode on four lines, dummy clocks and data.
    std::vector<uint8_t> QuadIoRead(uint32_t address, uint8_t mode, unsigned dummy, unsigned count,
                                    bool withCommand = true) {
        // The phases use different line widths, so they are driven one by one under a single
        // select; releasing in between would end the command.
        wire.Select();
        if (withCommand) {
            wire.Out({TarnelFlash::QuadIoRead4}, S);
        }
        std::vector<uint8_t> header = Address4(address);
        header.push_back(mode);
        wire.Out(header, Q);
        // The count has to fit the latency code in the configuration register: these tests use 4
        // clocks for code 1 and 5 for code 2.
        wire.Dummy(dummy);
        std::vector<uint8_t> read = wire.In(count, Q);
        wire.Release();
        return read;
    }

    // Declaration order matters: time and m must exist before the constructor body links them, and
    // wire is initialised from m.
    boardsim::ManualTime time;
    TarnelFlash m;
    MemoryWire wire{m};
};

class TarnelMemory : public ::testing::Test, public Part {};

TEST_F(TarnelMemory, ProgramClearsBitsOnlyAndEraseSetsTheSectorToFF) {
    Command(TarnelFlash::WriteEnable);
    QuadProgram(0x1FE, {0xF0, 0x0F, 0x33});  // wraps to the start of its 512-byte page
    Ready();
    Command(TarnelFlash::WriteEnable);
    // Programming can only turn ones into zeros, so the old and new values are ANDed: 0xF0 and
    // 0x3C leave 0x30, while the two 0xFF bytes change nothing.
    QuadProgram(0x1FE, {0x3C, 0xFF, 0xFF});
    Ready();
    EXPECT_EQ(m.Contents()[0x1FE], 0x30);
    EXPECT_EQ(m.Contents()[0x1FF], 0x0F);
    EXPECT_EQ(m.Contents()[0x000], 0x33);
    // Still erased, which shows that the third byte wrapped to 0x000 and did not run on into the
    // next page.
    EXPECT_EQ(m.Contents()[0x200], 0xFF);
    Command(TarnelFlash::WriteEnable);
    // Address 0x10 lies inside the sector, not at its start, yet the whole 0x20000 bytes from 0
    // must be cleared.
    wire.Transact({TarnelFlash::SectorErase3, 0x00, 0x00, 0x10});
    EXPECT_TRUE(m.Contents().All(0xFF, 0, 0x20000));
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
    EXPECT_EQ(wire.Conflicts(), 0u);
}

TEST(TarnelMemorySize, SmallerThanASectorErasesOnlyItself) {
    TarnelFlashOptions options;
    // Half of the 0x20000-byte sector, so an erase that trusted the sector size would run past the
    // end of the array.
    options.size = 0x10000;
    TarnelFlash m(options);
    m.SetRegisters(0x00, 0x42);
    MemoryWire wire(m);
    // Zeros everywhere, so that every 0xFF found afterwards comes from the erase.
    m.Contents().Fill(0);
    wire.Transact({TarnelFlash::WriteEnable});
    wire.Transact({TarnelFlash::SectorErase3, 0, 0x80, 0});
    EXPECT_EQ(m.Contents().size(), 0x10000u);
    EXPECT_TRUE(m.Contents().All(0xFF));
}

TEST(TarnelMemoryRefusals, IgnoresMalformedOrForbiddenCommandsAndSaysWhy) {
    struct Ignored {
        const char* what;
        std::function<void(Part&)> send;
        const char* reason;
    };
    const Ignored cases[] = {
        {"program without write enable", [](Part& t) { t.QuadProgram(0, {0x00}); },
         "write enable not set"},
        {"quad program with quad off",
         [](Part& t) {
             // Latency code 1 stays, only the quad bit is cleared, so the missing quad mode is the
             // one reason left for a refusal.
             t.m.SetRegisters(0, 0x40);
             t.Command(TarnelFlash::WriteEnable);
             t.QuadProgram(0, {0x00});
         },
         "quad mode is not enabled"},
        {"command on four lines",
         [](Part& t) {
             t.wire.Select();
             t.wire.Out({TarnelFlash::WriteEnable}, Q);
             t.wire.Release();
         },
         "command phase: controller drove IO1-IO3"},
        {"four-byte erase with three address bytes",
         [](Part& t) {
             // Write enable is given so that the short address alone stops the erase.
             t.Command(TarnelFlash::WriteEnable);
             t.wire.Transact({TarnelFlash::SectorErase4, 0, 0, 0});
         },
         "released before the command was complete"},
        {"erase while busy",
         [](Part& t) {
             // The register write starts an operation that stuckBusy keeps from ending, so the
             // write enable sent after it meets a busy memory.
             t.m.Options().stuckBusy = true;
             t.Command(TarnelFlash::WriteEnable);
             t.wire.Transact({TarnelFlash::WriteStatusConfig, 0x00, 0x42});
             t.Command(TarnelFlash::WriteEnable);
         },
         "memory busy"},
    };
    for (const Ignored& c : cases) {
        Part t;
        // 0x5A differs both from the 0x00 that the programs send and from the 0xFF of an erase, so
        // either one getting through would show in cell 0.
        t.m.Contents().Fill(0, 16, 0x5A);
        c.send(t);
        EXPECT_TRUE(Contains(t.m.Diagnostics(), c.reason)) << c.what;
        EXPECT_EQ(t.m.Contents()[0], 0x5A) << c.what;
    }
}

TEST_F(TarnelMemory, LatencyCodeSetsTheDummyCyclesOfEachRead) {
    m.Contents()[0x10] = 0xAB;
    EXPECT_EQ(QuadIoRead(0x10, 0x00, 4, 1), std::vector<uint8_t>{0xAB});
    Command(TarnelFlash::WriteEnable);
    wire.Transact({TarnelFlash::WriteStatusConfig, 0x00, 0x82});  // latency code 2
    Ready();
    EXPECT_EQ(QuadIoRead(0x10, 0x00, 5, 1), std::vector<uint8_t>{0xAB});
    // Here command and address travel on one line and only the data on four, with eight dummy
    // clocks under the same latency code 2.
    EXPECT_EQ(wire.Transact({TarnelFlash::QuadOutRead4, 0, 0, 0, 0x10}, {}, S, 8, 1, Q),
              std::vector<uint8_t>{0xAB});
    // A dummy cycle short: the first nibble is read before the memory drives it.
    EXPECT_EQ(QuadIoRead(0x10, 0x00, 4, 1), std::vector<uint8_t>{0xFA});
    // The short read is not reported, so a wrong dummy count shows only in the data: idle lines
    // give F, then comes A, the high nibble of 0xAB.
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
}

TEST_F(TarnelMemory, ModeByteEntersContinuousReadAndAllOnesLeaveIt) {
    m.Contents()[0x20] = 0x11;
    QuadIoRead(0x1240000, 0xA5, 4, 4);
    EXPECT_TRUE(m.ContinuousRead());
    // No command byte now: address, mode bits, dummy clocks, data.
    EXPECT_EQ(QuadIoRead(0x20, 0xA5, 4, 1, false), std::vector<uint8_t>{0x11});
    EXPECT_TRUE(m.ContinuousRead());
    // Ten clocks with every line high: address and mode bits 0xFF, then released.
    wire.Select();
    wire.Out({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Q);
    wire.Release();
    EXPECT_FALSE(m.ContinuousRead());
    // Two reads carried mode 0xA5 but only the first one changed the state: the counters count
    // transitions, not reads.
    EXPECT_EQ(m.ContinuousEntries(), 1u);
    EXPECT_EQ(m.ContinuousExits(), 1u);
    // Out of continuous read the same clocks are the mode bit reset command: nothing happens.
    wire.Select();
    wire.Out({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Q);
    wire.Release();
    // A one-line command is understood again, which it would not be if the memory still took the
    // first clocks as an address.
    EXPECT_EQ(wire.Transact({TarnelFlash::Read4, 0, 0, 0, 0x20}, {}, S, 0, 1),
              std::vector<uint8_t>{0x11});
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
    EXPECT_EQ(wire.Conflicts(), 0u);
}

TEST_F(TarnelMemory, ACommandSentInContinuousReadBecomesAddressBits) {
    QuadIoRead(0x1240000, 0xA5, 4, 4);
    // The read command byte takes the eight address clocks, the first address byte lands on
    // the mode bits, and the memory drives its data while the interface still sends.
    QuadIoRead(0x1240000, 0x00, 4, 4);
    EXPECT_GT(wire.Conflicts(), 0u);
    // The first address byte of 0x1240000 is 0x01. Landing on the mode bits it does not ask for
    // continuous read, so the memory drops out of it.
    EXPECT_FALSE(m.ContinuousRead());
}

TEST_F(TarnelMemory, ErrorBitKeepsTheMemoryBusyUntilCleared) {
    m.Options().eraseError = true;
    Command(TarnelFlash::WriteEnable);
    wire.Transact({TarnelFlash::SectorErase3, 0, 0, 0});
    Ready();
    // Bit 0 is busy and bit 5 the erase error. The operation's time is long over, so it is the
    // error that holds busy.
    EXPECT_EQ(Status() & 0x21, 0x21);
    // Read a second time because reading the status must not clear the error; only the clear
    // command does.
    EXPECT_EQ(Status() & 0x21, 0x21);
    Command(TarnelFlash::ClearStatus);
    EXPECT_EQ(Status() & 0x21, 0);
}

TEST_F(TarnelMemory, BusyLastsTheOperationsTime) {
    Command(TarnelFlash::WriteEnable);
    QuadProgram(0, {0x00});
    EXPECT_EQ(Status() & 1, 1);
    // The clock counts a thousandth of the unit of times.program. One tick short of the end the
    // memory is still busy, and the status reads themselves take no time on this clock.
    time.Advance(uint64_t{m.Options().times.program} * 1000 - 1);
    EXPECT_EQ(Status() & 1, 1);
    time.Advance(1);
    EXPECT_EQ(Status() & 1, 0);
}

TEST_F(TarnelMemory, OneTimeProgrammableConfigurationBitsStaySet) {
    Command(TarnelFlash::WriteEnable);
    wire.Transact({TarnelFlash::WriteStatusConfig, 0x00, 0x46});  // bit 2 with quad, latency 1
    Ready();
    EXPECT_TRUE(Contains(m.Diagnostics(), "configuration bits 0x04 set for good"));
    Command(TarnelFlash::WriteEnable);
    // Tries to take bit 2 back: 0x46 without 0x04 is 0x42. The bit has to survive, so the register
    // still reads 0x46.
    wire.Transact({TarnelFlash::WriteStatusConfig, 0x00, 0x42});
    Ready();
    EXPECT_EQ(m.Config(), 0x46);
}

// What the loaders send, as the memories log it.
const boardsim::MemoryTransaction* Last(TarnelFlash& m, uint16_t command) {
    const auto& log = m.Log();
    // Searched from the newest entry back. Transactions without a command byte, as in continuous
    // read, are passed over because their command field names nothing that was sent.
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->command == command && it->commandBytes != 0) {
            return &*it;
        }
    }
    // Callers have to assert on the pointer before using it, since null means the command was
    // never logged.
    return nullptr;
}

TEST(TarnelCommands, SectorEraseUsesFourAddressBytesFrom16MiB) {
    TarnelBoard t(Smif1Image);
    ASSERT_EQ(t.Init(), 0u);
    ASSERT_EQ(t.Call("EraseSector", {0x80000000}), 0u);
    // The window offset of 32 MiB is shared by two memories, so each sees 0x1000000, the first
    // address that does not fit in three bytes.
    ASSERT_EQ(t.Call("EraseSector", {0x82000000}), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const auto* three = Last(t.memory(slot), TarnelFlash::SectorErase3);
        const auto* four = Last(t.memory(slot), TarnelFlash::SectorErase4);
        ASSERT_TRUE(three && four);
        EXPECT_EQ(three->addressBytes, 3u);
        EXPECT_EQ(three->address, 0u);
        EXPECT_EQ(four->addressBytes, 4u);
        EXPECT_EQ(four->address, 0x1000000u);
        EXPECT_FALSE(three->ignored || four->ignored);
    }
}

TEST(TarnelCommands, PageProgramSendsHalfThePageToEachMemoryInOctalWidth) {
    TarnelBoard t(Smif0Image);
    ASSERT_EQ(t.Init(), 0u);
    // Drops what Init sent, so the octal bytes counted below belong to the page program alone.
    t.smif().ClearLogs();
    ASSERT_EQ(t.Program(0x60000200, Pattern(PageSize, 7)), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const auto* program = Last(t.memory(slot), TarnelFlash::QuadProgram4);
        ASSERT_TRUE(program);
        // Window offset 0x200 is halved because each memory holds one nibble of every window byte.
        EXPECT_EQ(program->address, 0x100u);
        EXPECT_EQ(program->dataOut.size(), PageSize / 2);
    }
    unsigned octalBytes = 0;
    for (const auto& transaction : t.smif().Transactions()) {
        for (const auto& segment : transaction.segments) {
            if (segment.format.width == 3) {
                octalBytes += static_cast<unsigned>(segment.bytes.size());
            }
        }
    }
    // Only the page data may be eight lines wide; a command or address sent that way would push
    // the count above PageSize.
    EXPECT_EQ(octalBytes, PageSize);
}

TEST(TarnelCommands, ContinuousReadImageLeavesAndReentersAroundEachOperation) {
    TarnelBoard t(XipImage);
    ASSERT_EQ(t.Init(), 0u);
    std::vector<std::function<uint32_t()>> operations = {
        [&] { return t.Call("EraseSector", {0x60000000}); },
        [&] { return t.Program(0x60000000, Pattern(PageSize, 3)); },
        [&] { return t.Call("EraseChip"); },
    };
    // Init has already entered continuous read once, so entries stay one ahead of exits: 1 exit
    // and 2 entries after the first operation, 3 and 4 after the last.
    unsigned expected = 1;
    for (auto& operation : operations) {
        ASSERT_EQ(operation(), 0u);
        for (unsigned slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(t.memory(slot).ContinuousExits(), expected) << slot;
            EXPECT_EQ(t.memory(slot).ContinuousEntries(), expected + 1) << slot;
            EXPECT_TRUE(t.memory(slot).ContinuousRead()) << slot;
        }
        ++expected;
    }
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarneltest
