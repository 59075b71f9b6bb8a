// The register-configured quad NOR model (Tarvis, Ombr) on its own, clock by clock: how its
// registers decide the width, address length and dummy cycles it listens with, that a command
// in the other width does nothing, resets, the Ombr write-registers command, and the array in
// all-quad mode.
#include <gtest/gtest.h>

#include "sim/board/RegisterNorFlash.h"
#include "tests/common/MemoryWire.h"

namespace quadnortest {
namespace {

using boardsim::LineFormat;
using boardsim::RegisterNorFamily;
using boardsim::RegisterNorFlash;
using boardsim::RegisterNorOptions;
using boardsim::RegisterNorRegister;
using boardtest::MemoryWire;

constexpr LineFormat S{0, false};
constexpr LineFormat Q{2, false};
constexpr uint32_t V = RegisterNorFlash::VolatileBase;

std::vector<uint8_t> Address(uint32_t address, unsigned bytes) {
    std::vector<uint8_t> out;
    for (unsigned i = bytes; i > 0; --i) {
        out.push_back(static_cast<uint8_t>(address >> (8 * (i - 1))));
    }
    return out;
}

class RegisterNorTest : public ::testing::Test {
  protected:
    explicit RegisterNorTest(RegisterNorOptions options = RegisterNorOptions())
        : memory(std::move(options)) {
        memory.SetTime(&time);
    }

    // One transaction with every phase in `width`: bytes out, dummy clocks, bytes in.
    std::vector<uint8_t> Transact(LineFormat width, const std::vector<uint8_t>& out,
                                  unsigned dummy = 0, unsigned in = 0) {
        wire.Select();
        wire.Out(out, width);
        wire.Dummy(dummy);
        std::vector<uint8_t> read = wire.In(in, width);
        wire.Release();
        return read;
    }
    uint8_t Status(LineFormat width) {
        return Transact(width, {RegisterNorFlash::ReadStatus1}, 0, 1)[0];
    }
    void WriteRegister(LineFormat width, uint32_t reg, uint8_t value, unsigned addressBytes) {
        Transact(width, {RegisterNorFlash::WriteEnable});
        std::vector<uint8_t> out = {RegisterNorFlash::WriteAnyRegister};
        for (uint8_t byte : Address(reg, addressBytes)) {
            out.push_back(byte);
        }
        out.push_back(value);
        Transact(width, out);
        time.Advance(1000000);
    }
    uint8_t ReadRegister(LineFormat width, uint32_t reg, unsigned addressBytes, unsigned dummy) {
        std::vector<uint8_t> out = {RegisterNorFlash::ReadAnyRegister};
        for (uint8_t byte : Address(reg, addressBytes)) {
            out.push_back(byte);
        }
        return Transact(width, out, dummy, 1)[0];
    }
    // What the loaders do in Init: all-quad commands, four-byte addresses, latency code 2.
    void ConfigureAllQuad() { WriteRegister(S, V + 3, 0xC2, 3); }

    boardsim::ManualTime time;
    RegisterNorFlash memory;
    MemoryWire wire{memory};
};

TEST_F(RegisterNorTest, PowersUpInSingleWidthWithThreeByteAddresses) {
    EXPECT_FALSE(memory.AllQuad());
    EXPECT_FALSE(memory.FourByteAddresses());
    EXPECT_EQ(ReadRegister(S, V + 3, 3, 0), 0x08);
    EXPECT_EQ(Status(S), 0x00);
    EXPECT_EQ(wire.Conflicts(), 0u);
}

TEST_F(RegisterNorTest, ConfigurationRegisterTwoSwitchesToAllQuadWithFourByteAddresses) {
    ConfigureAllQuad();
    EXPECT_TRUE(memory.AllQuad());
    EXPECT_TRUE(memory.FourByteAddresses());
    EXPECT_EQ(memory.LatencyCode(), 2u);
    // A register read now takes one dummy cycle and four address bytes, all on four lines.
    EXPECT_EQ(ReadRegister(Q, V + 3, 4, 1), 0xC2);
    EXPECT_EQ(Status(Q), 0x00);
    // The non-volatile copy is untouched.
    EXPECT_EQ(memory.NonVolatile(RegisterNorRegister::Config2), 0x08);
    EXPECT_EQ(wire.Conflicts(), 0u);
}

TEST_F(RegisterNorTest, ACommandInTheOtherWidthDoesNothing) {
    // Single width to a part in all-quad mode: its status read returns what nobody drives.
    ConfigureAllQuad();
    memory.ClearDiagnostics();
    EXPECT_EQ(Status(S), 0xFF);
    EXPECT_FALSE(memory.Diagnostics().empty());
    Transact(S, {RegisterNorFlash::WriteEnable});
    EXPECT_EQ(memory.Status() & RegisterNorFlash::StatusWriteEnabled, 0);

    // Quad width to a part in single width: the write enable is a few bits of a command.
    RegisterNorFlash fresh;
    MemoryWire other(fresh);
    other.Select();
    other.Out({RegisterNorFlash::WriteEnable}, Q);
    other.Release();
    EXPECT_EQ(fresh.Status() & RegisterNorFlash::StatusWriteEnabled, 0);
    EXPECT_FALSE(fresh.Diagnostics().empty());
}

TEST_F(RegisterNorTest, ResetNeedsItsEnableAndReloadsTheNonVolatileRegisters) {
    ConfigureAllQuad();
    Transact(Q, {RegisterNorFlash::Reset});
    EXPECT_TRUE(memory.AllQuad()) << "a reset without reset enable was taken";
    Transact(Q, {RegisterNorFlash::ResetEnable});
    Transact(Q, {RegisterNorFlash::Reset});
    EXPECT_FALSE(memory.AllQuad());
    EXPECT_EQ(ReadRegister(S, V + 3, 3, 0), 0x08);
}

TEST_F(RegisterNorTest, RegisterWritesNeedWriteEnableAndClearIt) {
    Transact(S, {RegisterNorFlash::WriteAnyRegister, 0x80, 0x00, 0x10, 0xAA});
    EXPECT_EQ(memory.Volatile(RegisterNorRegister::DataLearning), 0x00);
    WriteRegister(S, V + 0x10, 0xAA, 3);
    EXPECT_EQ(memory.Volatile(RegisterNorRegister::DataLearning), 0xAA);
    EXPECT_EQ(Status(S) & RegisterNorFlash::StatusWriteEnabled, 0);
    // No register there: refused with a diagnostic.
    memory.ClearDiagnostics();
    WriteRegister(S, V + 0x07, 0x55, 3);
    EXPECT_FALSE(memory.Diagnostics().empty());
}

TEST_F(RegisterNorTest, TarvisHasNoWriteRegistersCommand) {
    Transact(S, {RegisterNorFlash::WriteEnable});
    Transact(S, {RegisterNorFlash::WriteRegs, 0x00, 0x00, 0xC9, 0x78, 0x00});
    EXPECT_FALSE(memory.AllQuad());
}

class OmbrNorTest : public RegisterNorTest {
  protected:
    OmbrNorTest() : RegisterNorTest(RegisterNorOptions(RegisterNorFamily::Ombr)) {}
};

TEST_F(OmbrNorTest, WriteRegistersFillsBothCopiesSoAResetKeepsThem) {
    Transact(S, {RegisterNorFlash::WriteEnable});
    Transact(S, {RegisterNorFlash::WriteRegs, 0x00, 0x00, 0xC9, 0x78, 0x00});
    EXPECT_TRUE(memory.Busy());
    time.Advance(1000000);
    EXPECT_EQ(ReadRegister(Q, V + 3, 4, 1), 0xC9);
    EXPECT_EQ(ReadRegister(Q, V + 4, 4, 1), 0x78);
    EXPECT_EQ(memory.LatencyCode(), 9u);
    Transact(Q, {RegisterNorFlash::ResetEnable});
    Transact(Q, {RegisterNorFlash::Reset});
    EXPECT_TRUE(memory.AllQuad());
    EXPECT_EQ(memory.Volatile(RegisterNorRegister::Config3), 0x78);
}

TEST_F(OmbrNorTest, AStuckBitKeepsItsValue) {
    RegisterNorOptions options(RegisterNorFamily::Ombr);
    options.stuckBits[V + 3] = 0x01;
    RegisterNorFlash part(options);
    MemoryWire other(part);
    other.Transact({RegisterNorFlash::WriteEnable});
    other.Transact({RegisterNorFlash::WriteRegs, 0x00, 0x00, 0xC9, 0x78, 0x00});
    EXPECT_EQ(part.Volatile(RegisterNorRegister::Config2), 0xC8);
}

TEST_F(RegisterNorTest, ArrayInAllQuadModeProgramEraseAndQuadIoRead) {
    ConfigureAllQuad();
    Transact(Q, {RegisterNorFlash::WriteEnable});
    Transact(Q, {RegisterNorFlash::Program4, 0x00, 0x00, 0x02, 0x00, 0x12, 0x34, 0x56});
    time.Advance(1000000);
    // 0xEC: four address bytes, the mode byte, then as many dummy cycles as the latency code.
    EXPECT_EQ(Transact(Q, {RegisterNorFlash::QuadIoRead4, 0x00, 0x00, 0x02, 0x00, 0x00}, 2, 3),
              (std::vector<uint8_t>{0x12, 0x34, 0x56}));
    // 0x0B takes four address bytes too in four-byte mode.
    EXPECT_EQ(Transact(Q, {RegisterNorFlash::FastRead3, 0x00, 0x00, 0x02, 0x01}, 2, 1)[0], 0x34);
    Transact(Q, {RegisterNorFlash::WriteEnable});
    Transact(Q, {RegisterNorFlash::SectorErase4, 0x00, 0x00, 0x00, 0x00});
    time.Advance(100000000);
    EXPECT_TRUE(memory.Contents().All(0xFF, 0, 0x40000));
    EXPECT_EQ(wire.Conflicts(), 0u);
}

}  // namespace
}  // namespace quadnortest
