// The Tarnel memory model on its own (what it takes and what it ignores), and the commands the
// loaders send it as the memory sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::LineFormat;
using boardsim::TarnelFlash;
using boardsim::TarnelFlashOptions;

constexpr LineFormat S{0, false};
constexpr LineFormat Q{2, false};

// Drives one transaction into the memory: bytes out, then dummy clocks, then `readCount`
// bytes in.
std::vector<uint8_t> Transact(TarnelFlash& m,
                              const std::vector<std::pair<uint8_t, LineFormat>>& out,
                              unsigned dummy = 0, unsigned readCount = 0, LineFormat in = S) {
    m.Select();
    for (const auto& [byte, format] : out) {
        m.Receive(byte, format);
    }
    if (dummy != 0) {
        m.Dummy(dummy, S);
    }
    std::vector<uint8_t> read;
    for (unsigned i = 0; i < readCount; ++i) {
        read.push_back(m.Send(in));
    }
    m.Deselect();
    return read;
}

void Command(TarnelFlash& m, uint8_t opcode) {
    Transact(m, {{opcode, S}});
}

// A memory with protection cleared, quad enabled and latency code 1, idle.
TarnelFlash ReadyMemory() {
    TarnelFlashOptions options;
    options.busyPolls = 0;
    TarnelFlash m(options);
    m.SetRegisters(0x00, 0x42);
    return m;
}

void QuadProgram(TarnelFlash& m, uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<std::pair<uint8_t, LineFormat>> out = {{0x34, S}};
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back({static_cast<uint8_t>(address >> shift), S});
    }
    for (uint8_t byte : data) {
        out.push_back({byte, Q});
    }
    Transact(m, out);
}

std::vector<uint8_t> QuadIoRead(TarnelFlash& m, uint32_t address, uint8_t mode, unsigned dummy,
                                unsigned count, bool withCommand = true) {
    std::vector<std::pair<uint8_t, LineFormat>> out;
    if (withCommand) {
        out.push_back({0xEC, S});
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back({static_cast<uint8_t>(address >> shift), Q});
    }
    out.push_back({mode, Q});
    return Transact(m, out, dummy, count, Q);
}

TEST(TarnelMemory, ProgramClearsBitsOnlyAndEraseSetsTheSectorToFF) {
    TarnelFlash m = ReadyMemory();
    Command(m, 0x06);
    QuadProgram(m, 0x1FE, {0xF0, 0x0F, 0x33});  // wraps to the start of its 512-byte page
    Command(m, 0x06);
    QuadProgram(m, 0x1FE, {0x3C, 0xFF, 0xFF});
    EXPECT_EQ(m.Contents()[0x1FE], 0x30);
    EXPECT_EQ(m.Contents()[0x1FF], 0x0F);
    EXPECT_EQ(m.Contents()[0x000], 0x33);
    EXPECT_EQ(m.Contents()[0x200], 0xFF);
    Command(m, 0x06);
    Transact(m, {{0xD8, S}, {0x00, S}, {0x00, S}, {0x10, S}});
    EXPECT_TRUE(std::all_of(m.Contents().begin(), m.Contents().begin() + 0x20000,
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
}

TEST(TarnelMemory, MemorySmallerThanASectorErasesOnlyItself) {
    TarnelFlashOptions options;
    options.size = 0x10000;
    TarnelFlash m(options);
    m.SetRegisters(0x00, 0x42);
    std::fill(m.Contents().begin(), m.Contents().end(), 0);
    Command(m, 0x06);
    Transact(m, {{0xD8, S}, {0, S}, {0x80, S}, {0, S}});
    EXPECT_EQ(m.Contents().size(), 0x10000u);
    EXPECT_TRUE(
        std::all_of(m.Contents().begin(), m.Contents().end(), [](uint8_t b) { return b == 0xFF; }));
}

struct Ignored {
    const char* what;
    std::function<void(TarnelFlash&)> send;
    const char* reason;
};

TEST(TarnelMemory, IgnoresMalformedOrForbiddenCommandsAndSaysWhy) {
    const Ignored cases[] = {
        {"program without write enable", [](TarnelFlash& m) { QuadProgram(m, 0, {0x00}); },
         "write enable not set"},
        {"quad program with quad off",
         [](TarnelFlash& m) {
             m.SetRegisters(0, 0x40);
             Command(m, 0x06);
             QuadProgram(m, 0, {0x00});
         },
         "quad enable bit is clear"},
        {"command in quad width",
         [](TarnelFlash& m) {
             Transact(m, {{0x06, Q}});
         },
         "1S"},
        {"read with 5 dummy cycles at latency code 1",
         [](TarnelFlash& m) { QuadIoRead(m, 0, 0x00, 5, 1); }, "dummy cycles, expected 4"},
        {"four-byte erase with three address bytes",
         [](TarnelFlash& m) {
             Command(m, 0x06);
             Transact(m, {{0xDC, S}, {0, S}, {0, S}, {0, S}});
         },
         "released before the command was complete"},
        {"erase while busy",
         [](TarnelFlash& m) {
             m.Options().stuckBusy = true;
             Command(m, 0x06);
             Transact(m, {{0x01, S}, {0x00, S}, {0x42, S}});
             Command(m, 0x06);
         },
         "memory busy"},
    };
    for (const Ignored& c : cases) {
        TarnelFlash m = ReadyMemory();
        std::fill(m.Contents().begin(), m.Contents().begin() + 16, 0x5A);
        c.send(m);
        ASSERT_FALSE(m.Diagnostics().empty()) << c.what;
        EXPECT_NE(m.Diagnostics().back().find(c.reason), std::string::npos)
            << c.what << ": " << m.Diagnostics().back();
        EXPECT_EQ(m.Contents()[0], 0x5A) << c.what;
    }
}

TEST(TarnelMemory, LatencyCodeSetsTheDummyCyclesOfEachRead) {
    TarnelFlash m = ReadyMemory();
    m.Contents()[0x10] = 0xAB;
    EXPECT_EQ(QuadIoRead(m, 0x10, 0x00, 4, 1), std::vector<uint8_t>{0xAB});
    Command(m, 0x06);
    Transact(m, {{0x01, S}, {0x00, S}, {0x82, S}});  // latency code 2
    EXPECT_EQ(QuadIoRead(m, 0x10, 0x00, 5, 1), std::vector<uint8_t>{0xAB});
    EXPECT_EQ(Transact(m, {{0x6C, S}, {0, S}, {0, S}, {0, S}, {0x10, S}}, 8, 1, Q),
              std::vector<uint8_t>{0xAB});
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
}

TEST(TarnelMemory, ModeByteEntersAndLeavesContinuousRead) {
    TarnelFlash m = ReadyMemory();
    m.Contents()[0x20] = 0x11;
    m.Contents()[0x30] = 0x22;
    QuadIoRead(m, 0x1240000, 0xA5, 4, 4);
    EXPECT_TRUE(m.ContinuousRead());
    // No command byte now: address, mode bits, dummy clocks, data.
    EXPECT_EQ(QuadIoRead(m, 0x20, 0xA5, 4, 1, false), std::vector<uint8_t>{0x11});
    EXPECT_TRUE(m.ContinuousRead());
    // The loaders leave it with a whole quad I/O read command: its single-width command byte
    // is taken as address clocks, and the first address byte (0x01) lands on the mode bits.
    QuadIoRead(m, 0x1240000, 0x00, 4, 4);
    EXPECT_FALSE(m.ContinuousRead());
    EXPECT_EQ(m.ContinuousEntries(), 1u);
    EXPECT_EQ(m.ContinuousExits(), 1u);
    EXPECT_EQ(Transact(m, {{0x03, S}, {0, S}, {0, S}, {0x30, S}}, 0, 1),
              std::vector<uint8_t>{0x22});
    EXPECT_EQ(m.Diagnostics(), std::vector<std::string>{});
}

TEST(TarnelMemory, ErrorBitKeepsTheMemoryBusyUntilCleared) {
    TarnelFlash m = ReadyMemory();
    m.Options().eraseError = true;
    Command(m, 0x06);
    Transact(m, {{0xD8, S}, {0, S}, {0, S}, {0, S}});
    EXPECT_EQ(Transact(m, {{0x05, S}}, 0, 1)[0] & 0x21, 0x21);
    EXPECT_EQ(Transact(m, {{0x05, S}}, 0, 1)[0] & 0x21, 0x21);
    Command(m, 0x30);
    EXPECT_EQ(Transact(m, {{0x05, S}}, 0, 1)[0] & 0x21, 0);
}

// What the loaders send, as the memories log it.
const boardsim::MemoryTransaction* Last(TarnelFlash& m, uint16_t command) {
    const auto& log = m.Log();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->command == command) {
            return &*it;
        }
    }
    return nullptr;
}

TEST(TarnelCommands, SectorEraseUsesFourAddressBytesFrom16MiB) {
    TarnelBoard t(Smif1Image);
    ASSERT_EQ(t.Init(), 0u);
    ASSERT_EQ(t.Call("EraseSector", {0x80000000}), 0u);
    ASSERT_EQ(t.Call("EraseSector", {0x82000000}), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const auto* three = Last(t.memory(slot), 0xD8);
        const auto* four = Last(t.memory(slot), 0xDC);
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
    t.smif().ClearLogs();
    ASSERT_EQ(t.Program(0x60000200, Pattern(PageSize, 7)), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const auto* program = Last(t.memory(slot), 0x34);
        ASSERT_TRUE(program);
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
