// What the power-sequenced VelaRAM board adds to the models: the GPIO drive record and port
// register +0x60, the SMIF interrupt-cause register, SMIF1's second window region at
// 0xC0000000, the VelaRAM's reset pin, the board's profile, and the command line's new options
// and calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "sim/board/BoardProfiles.h"
#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/VelaRam.h"
#include "tests/board/BoardTestSupport.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/VelaBusWire.h"

namespace boardsim::test {
namespace {

using namespace smif;

// Looks for a part of a text, not a whole one, so callers need not repeat the variable details of
// a message. An empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(PowerSeqGpio, PortRegister60IsPlainStorage) {
    Board board;
    const uint32_t at = gpio::PortAddress(19) + gpio::Port60;
    Write(board, at, 0xFFFFFFFF);
    EXPECT_EQ(Read(board, at), 0xFFFFFFFFu);
    // A byte write at offset 1 replaces bits 8 to 15 only, which turns 0xFFFFFFFF into 0xFFFF24FF.
    EXPECT_EQ(board.BusWrite(at + 1, 1, 0x24), "");
    EXPECT_EQ(Read(board, at), 0xFFFF24FFu);
    uint32_t value = 0;
    // The word behind this register belongs to nothing, so the port does not simply accept every
    // offset.
    EXPECT_NE(board.BusRead(at + 4, 4, value), "");
}

TEST(PowerSeqGpio, DrivesAreRecordedWithTheirTime) {
    Board board;
    // The image is needed only for its Spin function, which lets instructions pass between the
    // register writes.
    ASSERT_EQ(board.Load(LoadImage("ipc_client"), board.RamBase()), "");
    const uint32_t port1 = gpio::PortAddress(1);
    Write(board, port1 + gpio::OutClear, 1u << 2);
    Write(board, port1 + gpio::Drive, 0xE00);
    Write(board, port1 + gpio::IntrMask, 4);  // configures, drives nothing
    // Like the mask write before it, this one must leave no record: six writes are made and four
    // drives are expected.
    Write(board, port1 + gpio::Port60, 4);
    const CallResult spin = board.Call("Spin", {500}, 100000);
    ASSERT_TRUE(spin.Returned()) << spin.error;
    Write(board, port1 + gpio::OutSet, 1u << 3);
    Write(board, gpio::PortAddress(4) + gpio::Out, 0x4);

    const std::vector<PinDriveRecord>& drives = board.Gpio().Drives();
    // This has to stop the test, because the loop below uses the size of drives to index the four
    // expected entries.
    ASSERT_EQ(drives.size(), 4u);
    const struct {
        unsigned port;
        uint32_t offset;
        uint32_t value;
        // The time of a record is the number of instructions executed so far. Writes from the host
        // do not advance it, so it is 0 before Spin and spin.instructions after it.
        uint64_t instructions;
    } expected[] = {{1, gpio::OutClear, 4, 0},
                    {1, gpio::Drive, 0xE00, 0},
                    {1, gpio::OutSet, 8, spin.instructions},
                    {4, gpio::Out, 4, spin.instructions}};
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].port, expected[i].port) << i;
        EXPECT_EQ(drives[i].offset, expected[i].offset) << i;
        EXPECT_EQ(drives[i].value, expected[i].value) << i;
        EXPECT_EQ(drives[i].instructions, expected[i].instructions) << i;
    }
    EXPECT_TRUE(board.Gpio().OutputLevel(1, 3));
    EXPECT_FALSE(board.Gpio().OutputLevel(1, 2));
}

TEST(PowerSeqSmif, InterruptCausesClearByWritingOne) {
    Board board;
    for (uint32_t base : {Smif0Base, Smif1Base}) {
        // No cause is raised yet, so this write must not set the bit: the register is cleared by
        // ones, never set by them.
        Write(board, base + IrqStatus, 0x4000);
        EXPECT_EQ(Read(board, base + IrqStatus), 0u);
        board.Smif(base == Smif0Base ? 0 : 1).RaiseInterrupt(0x4001);
        EXPECT_EQ(Read(board, base + IrqStatus), 0x4001u);
        // Both causes 0x4000 and 0x0001 are raised, and the write names only the first, so 0x0001
        // has to remain.
        Write(board, base + IrqStatus, 0x4000);
        EXPECT_EQ(Read(board, base + IrqStatus), 0x0001u);
        // The mask, in contrast, is ordinary storage and reads back what was written.
        Write(board, base + IrqMask, 0x4000);
        EXPECT_EQ(Read(board, base + IrqMask), 0x4000u);
    }
}

TEST(PowerSeqSmif, HighWindowDecodesSlotsOnItsBoardOnly) {
    // The clock variant follows from the name of the image file; no file is opened for it in this
    // test.
    EXPECT_EQ(ClockVariantForImage("build/images/velaram-powerseq-init.elf").name,
              "five-large-high");
    std::optional<ClockVariant> variant = ClockVariantNamed("five-large-high");
    ASSERT_TRUE(variant);
    uint32_t value = 0;
    // A board with default options does not decode this region at all. That is a different error
    // from the one for a decoded address without a slot further down.
    EXPECT_NE(Board().BusRead(0xC0000000, 4, value).find("unmapped"), std::string::npos);

    BoardOptions options;
    // The variant has to be in the options before the board is built, since they are handed to its
    // constructor.
    options.clocks.variant = *variant;
    Board board(options);
    auto memory = std::make_shared<SimpleSerialMemory>();
    for (uint32_t i = 0; i < 16; ++i) {
        // Every byte shows its own address: bytes 4 to 7 are A4 to A7, which a little-endian word
        // read returns as 0xA7A6A5A4.
        memory->Contents()[i] = static_cast<uint8_t>(0xA0 + i);
    }
    board.AttachMemory(1, 0, memory);
    ASSERT_EQ(board.ConnectSmif(1), "");
    const uint32_t slot = Smif1Base + Slot0;
    Write(board, slot + DevBase, 0xC0000000);
    // The mask keeps the top nine address bits, so slot 0 spans 8 MiB, from 0xC0000000 to
    // 0xC07FFFFF.
    Write(board, slot + DevMask, 0xFF800000);
    Write(board, slot + DevAddrControl, 2);
    Write(board, slot + ReadCmd, 0x03 | 1u << 30);
    Write(board, slot + DevControl, DevControlEnable);
    Write(board, Smif1Base + CacheAControl, 0);
    Write(board, Smif1Base + CacheBControl, 0);
    // The block is switched to memory mode last, when the slot and both cache controls are already
    // set.
    Write(board, Smif1Base + Control, ControlEnable | ControlMemoryMode);
    EXPECT_EQ(Read(board, 0xC0000004), 0xA7A6A5A4u);
    // This is the first address past the 8 MiB of slot 0. The region still decodes it, so the
    // error names the missing slot and does not call the address unmapped.
    EXPECT_NE(board.BusRead(0xC0800000, 4, value).find("no enabled slot"), std::string::npos);
    EXPECT_NE(board.BusRead(0xE0000000 - 4, 4, value).find("no enabled slot"), std::string::npos);
}

// Drives the board's reset pin P4.2: output level, then drive mode (0: high impedance).
void DriveResetPin(Board& board, bool high, unsigned driveMode = 10) {
    const uint32_t port4 = gpio::PortAddress(4);
    // The level is written before the drive mode, so the pin already has its new level when the
    // mode takes effect.
    Write(board, port4 + (high ? gpio::OutSet : gpio::OutClear), 1u << 2);
    // Pin 2 has bits 8 to 11. The whole register is written, so the modes of all other pins of
    // port 4 become 0.
    Write(board, port4 + gpio::Drive, driveMode << 8);
}

// Puts a VelaRam behind select 1 of SMIF1 with the wiring that names a reset pin. The test keeps
// its own shared pointer, so it can read the registers and the log of the very object the board
// uses.
class ResetPin : public ::testing::Test {
  protected:
    void SetUp() override {
        board.SetSmifWiring(1, VelaRamPowerSeqBoard());
        board.AttachMemory(1, 1, ram, 0);
        ASSERT_EQ(board.ConnectSmif(1), "");
        Write(board, Smif1Base + Control, ControlEnable);
    }
    // One byte to select 1 in command mode.
    void Transaction() {
        // The select field holds one bit per select line, so select 1 is the value 2.
        constexpr uint32_t selectSlot1 = 2u << 20;
        Write(board, Smif1Base + CmdQueuePush, selectSlot1 | EntryLast | 0x20);
    }
    void ChangeCr0() {
        // This goes to the memory directly, past the controller and the board. It gives CR0 a
        // value other than its reset value, which makes a later reset visible.
        boardtest::VelaBusWrite(*ram, {false, true, true, VelaRam::Cr0Address}, 0, {0x8F2F});
        ASSERT_EQ(ram->Cr0(), 0x8F2F);
    }

    Board board;
    std::shared_ptr<VelaRam> ram = std::make_shared<VelaRam>();
};

TEST_F(ResetPin, HeldLowTheMemoryIgnoresTransactionsAndTheReleaseResetsIt) {
    ChangeCr0();
    // Taken after ChangeCr0, so its transaction is not mistaken for one that arrived while the
    // memory was held.
    const size_t seen = ram->Log().size();
    DriveResetPin(board, false);
    Transaction();
    Transaction();
    EXPECT_EQ(ram->Log().size(), seen);
    const std::vector<std::string>& notes = board.Smif(1).Diagnostics();
    size_t held = 0;
    for (const std::string& note : notes) {
        // The comparison counts as 0 or 1, so held ends up as the number of matching notes. Two
        // transactions must give one note, as the reason is reported once and not for each
        // transaction.
        held += note.find("held in reset (P4.2 driven low)") != std::string::npos;
    }
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(ram->Cr0(), 0x8F2F);  // held, not yet reset

    DriveResetPin(board, true);
    // The reset happens on release, and CR0 returns from 0x8F2F to its default 0x8F1F.
    EXPECT_EQ(ram->Cr0(), 0x8F1F);
    EXPECT_EQ(ram->Cr1(), 0x0002);
    Transaction();
    // New log entries show that the memory takes transactions again after the release.
    EXPECT_GT(ram->Log().size(), seen);
}

TEST_F(ResetPin, UndrivenPinLeavesTheMemoryRunning) {
    ChangeCr0();
    DriveResetPin(board, false, 0);  // high impedance: the memory's pull-up wins
    DriveResetPin(board, true, 0);
    // The output went low and then high, which would have reset a driven memory; with drive mode 0
    // the register keeps its changed value.
    EXPECT_EQ(ram->Cr0(), 0x8F2F);
    EXPECT_FALSE(Contains(board.Smif(1).Diagnostics(), "held in reset"));

    // A board without a reset pin does not care about P4.2.
    board.SetSmifWiring(1, VelaRamSmif1At166Board());
    // The pin is really driven this time, with the default mode 10, so only the wiring without a
    // reset pin can explain that CR0 stays as it is.
    DriveResetPin(board, false);
    DriveResetPin(board, true);
    EXPECT_EQ(ram->Cr0(), 0x8F2F);
}

TEST(PowerSeqProfile, VelaRamBehindSelectOneOfSmif1AtAnEightyMegahertzCore) {
    const BoardProfile* profile = ProfileForImage("build/images/velaram-powerseq-init.elf", nullptr);
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->memory, "velaram");
    EXPECT_FALSE(profile->onBlock[0]);
    EXPECT_TRUE(profile->onBlock[1]);
    // Compares addresses: the profile must refer to the shared wiring object itself, not to a copy
    // with equal content.
    EXPECT_EQ(profile->wiring[1], &VelaRamPowerSeqBoard());
    EXPECT_EQ(profile->coreHz, 80000000u);
    const SmifWiring& wiring = VelaRamPowerSeqBoard();
    EXPECT_EQ(wiring.routing, 27);
    EXPECT_EQ(wiring.clockRoot, 9);
    EXPECT_EQ(PinText(wiring.select[1]), "P19.5");
    ASSERT_TRUE(wiring.reset);
    EXPECT_EQ(PinText(*wiring.reset), "P4.2");
    // The other wiring has no reset pin, which the last part of the undriven pin test relies on.
    EXPECT_FALSE(VelaRamSmif1At166Board().reset);
}

TEST(PowerSeqCommandLine, BusMasterClocksAndTheNewCalls) {
    const std::string image = ImagePath("ipc_client");
    // The calls run in the order given, so syscalls and drives print what init has left behind.
    ProgramRun run = Boardsim(image + " --bus-master 14 --clocks five-large-high init syscalls drives");
    ASSERT_EQ(run.status, 0) << run.output;
    // Channel 1 for master 14; times at the default 24 MHz core, the answer 2000 instructions
    // (0.083 ms) and a few polls after the request.
    const size_t at = run.output.find("syscalls: 1\n  channel 1, master 14: request 0x15001086 at ");
    // Has to stop the test, because the position is added to a pointer for sscanf below.
    ASSERT_NE(at, std::string::npos) << run.output;
    double requested = 0;
    double answered = 0;
    // sscanf returns how many numbers it read. It gets 2 only if the whole text up to the second
    // time matches, including the answer value.
    ASSERT_EQ(std::sscanf(run.output.c_str() + at,
                          "syscalls: 1\n  channel 1, master 14: request 0x15001086 at %lf ms, "
                          "answer 0xA0000000 at %lf ms",
                          &requested, &answered),
              2)
        << run.output;
    // 2000 instructions at 24 MHz take 0.0833 ms. The tolerance of 0.002 ms is 48 instructions,
    // which leaves room for the polling loop but not for a wrong delay.
    EXPECT_NEAR(answered - requested, 0.0835, 0.002);
    EXPECT_NE(run.output.find("drives: 1\n  P1.3 set at 0.1"), std::string::npos) << run.output;

    // Without --bus-master the request goes out on channel 2 for master 1. The failed call gives
    // exit status 1, while a wrong command line gives 2.
    ProgramRun fault = Boardsim(image + " --fault syscall-error init syscalls");
    EXPECT_EQ(fault.status, 1);
    EXPECT_NE(fault.output.find("channel 2, master 1: request 0x15001086"), std::string::npos)
        << fault.output;
    EXPECT_NE(fault.output.find("answer 0xF0000002"), std::string::npos) << fault.output;

    // 16 is the first number above the accepted range.
    ProgramRun usage = Boardsim(image + " --bus-master 16 init");
    EXPECT_EQ(usage.status, 2);
    // The spaces around drives and syscalls make the search match their entries in the usage list,
    // not the same words inside a sentence.
    for (const char* text : {"--bus-master needs a number from 0 to 15", "five-large-high",
                             "  drives ", "  syscalls ", "syscall-channel-busy",
                             "syscall-no-answer", "syscall-error", "syscall-group-drops"}) {
        EXPECT_NE(usage.output.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace boardsim::test
