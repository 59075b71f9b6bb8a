// The VelaRAM model on its own, clocked as a SMIF would: registers, latency, bursts, faults.
#include <gtest/gtest.h>

#include "sim/board/VelaRam.h"
#include "tests/common/VelaBusWire.h"

namespace velaramtest {
namespace {

using boardsim::VelaBusAccess;
using boardsim::VelaRam;
using boardtest::VelaBusRead;
using boardtest::VelaBusWrite;

const VelaBusAccess Cr0Write = {false, true, true, VelaRam::Cr0Address};
const VelaBusAccess Cr0Read = {true, true, true, VelaRam::Cr0Address};

VelaBusAccess Array(bool read, uint32_t word, bool linear = true) {
    return {read, false, linear, word};
}

TEST(VelaRamModel, RegistersAreWrittenWithoutLatencyAndReadWithIt) {
    VelaRam ram;
    ASSERT_EQ(ram.LatencyClocks(), 6u);  // power-up CR0 0x8F1F
    VelaBusWrite(ram, Cr0Write, 0, {0x8FFF});
    EXPECT_EQ(ram.Cr0(), 0x8FFF);
    EXPECT_EQ(ram.LatencyClocks(), 4u);
    EXPECT_EQ(VelaBusRead(ram, Cr0Read, 3, 1), std::vector<uint16_t>{0x8FFF});
    // One dummy clock too few: the first word is not driven yet.
    EXPECT_EQ(VelaBusRead(ram, Cr0Read, 2, 2), (std::vector<uint16_t>{0xFFFF, 0x8FFF}));
    // Written after dummy clocks, as if it had a latency: the undriven clock is taken as data.
    VelaBusWrite(ram, {false, true, true, VelaRam::Cr1Address}, 2, {0x0001});
    EXPECT_EQ(ram.Cr1(), 0xFFFF);  // the undriven lines, not the value
    EXPECT_FALSE(ram.Diagnostics().empty());
    // The value itself went two words on, where there is no register.
}

TEST(VelaRamModel, ArrayAccessesWaitTheLatencyBothWays) {
    VelaRam ram;
    VelaBusWrite(ram, Array(false, 0x100), 5, {0x1234, 0x5678});
    EXPECT_EQ(ram.Bytes(0x200, 4), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(VelaBusRead(ram, Array(true, 0x100), 5, 2), (std::vector<uint16_t>{0x1234, 0x5678}));
    // A controller that thinks the latency is shorter drives its data while the memory still
    // waits: nothing is written.
    VelaBusWrite(ram, Array(false, 0x300), 4, {0xAAAA});
    EXPECT_EQ(ram.Bytes(0x600, 2), (std::vector<uint8_t>{0, 0}));
    // One that thinks it longer: the memory takes the undriven clock as the first word.
    VelaBusWrite(ram, Array(false, 0x300), 6, {0xAAAA});
    EXPECT_EQ(ram.Bytes(0x600, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xAA, 0xAA}));
}

TEST(VelaRamModel, WrappedBurstsStayInTheirGroupLinearOnesGoOn) {
    boardsim::VelaRamOptions options;
    options.cr0 = 0x8F1E;  // 8-word bursts, 6 clocks
    VelaRam ram(options);
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    ram.Load(0, bytes);
    const auto wrapped = VelaBusRead(ram, Array(true, 6, false), 5, 4);
    EXPECT_EQ(wrapped, (std::vector<uint16_t>{0x0D0C, 0x0F0E, 0x0100, 0x0302}));
    const auto linear = VelaBusRead(ram, Array(true, 6, true), 5, 4);
    EXPECT_EQ(linear, (std::vector<uint16_t>{0x0D0C, 0x0F0E, 0x1110, 0x1312}));
}

TEST(VelaRamModel, VariableLatencyDoublesOnARefresh) {
    boardsim::VelaRamOptions options;
    options.cr0 = 0x8F17;  // variable latency, 6 clocks
    options.refreshEvery = 2;
    VelaRam ram(options);
    ram.Load(0, {0x11, 0x22});
    EXPECT_EQ(VelaBusRead(ram, Array(true, 0), 5, 1), std::vector<uint16_t>{0x2211});
    EXPECT_EQ(VelaBusRead(ram, Array(true, 0), 5, 1), std::vector<uint16_t>{0xFFFF});
    EXPECT_EQ(VelaBusRead(ram, Array(true, 0), 5, 1), std::vector<uint16_t>{0x2211});
    // Fixed latency: no refresh ever shows.
    VelaBusWrite(ram, Cr0Write, 0, {0x8F1F});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VelaBusRead(ram, Array(true, 0), 5, 1), std::vector<uint16_t>{0x2211});
    }
}

TEST(VelaRamModel, RefusedAndIgnoredRegisterWrites) {
    VelaRam ram;
    VelaBusWrite(ram, Cr0Write, 0, {0x8FDF});  // latency code 13
    EXPECT_EQ(ram.Cr0(), 0x8F1F);
    VelaBusWrite(ram, {false, true, true, 0x802}, 0, {0x1234});  // no register there
    EXPECT_EQ(VelaBusRead(ram, {true, true, true, 0x802}, 5, 1), std::vector<uint16_t>{0xFFFF});
    EXPECT_EQ(ram.Diagnostics().size(), 3u);

    boardsim::VelaRamOptions deaf;
    deaf.configIgnored = true;
    VelaRam ignoring(deaf);
    VelaBusWrite(ignoring, Cr0Write, 0, {0x8FFF});
    EXPECT_EQ(ignoring.Cr0(), 0x8F1F);
}

}  // namespace
}  // namespace velaramtest
