// Every failure code of the Tarnel images, each provoked by its fault in the memories or the
// SMIF block, the address checks, and the time bounds of the waits.
#include <gtest/gtest.h>

#include <functional>

#include "sim/board/ElfImage.h"
#include "sim/board/FlashDevice.h"
#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::TarnelFlash;

struct Fault {
    const char* name;
    std::function<void(TarnelBoard&)> inject;
};

const Fault StuckBusy{"stuck busy", [](TarnelBoard& t) { t.memory(1).Options().stuckBusy = true; }};
const Fault EraseError{"erase error",
                       [](TarnelBoard& t) { t.memory(0).Options().eraseError = true; }};
const Fault ProgramError{"program error",
                         [](TarnelBoard& t) { t.memory(1).Options().programError = true; }};
const Fault ProtectedSector{"protected sector",
                            [](TarnelBoard& t) { t.memory(0).Options().protectedSectors = {0}; }};
const Fault ModeRefused{"mode switch refused",
                        [](TarnelBoard& t) { t.smif().Options().busyStateReads = ~0u; }};
const Fault TransmitStalls{"transmit stalls",
                           [](TarnelBoard& t) { t.smif().Options().stallTransmit = true; }};
// The block shows no free command queue entry once, after `entries` more entries: the entry
// that would come next is refused.
Fault QueueFullAfter(const char* name, unsigned entries) {
    return {name, [entries](TarnelBoard& t) {
                t.smif().Options().commandQueueFullAfter = entries;
                t.smif().Options().commandQueueFullReads = 1;
            }};
}
// Each call first reads the status of both memories (two entries each: the command, then the
// byte to receive). Before the write enable; before the erase command. The continuous-read
// image first sends the five entries that take the memories out of continuous read.
constexpr unsigned StatusEntries = 4;
const Fault QueueFull = QueueFullAfter("command queue full", StatusEntries);
const Fault QueueFullAfterWriteEnable =
    QueueFullAfter("command queue full after write enable", StatusEntries + 1);
const Fault XipQueueFull =
    QueueFullAfter("command queue full after the mode bit reset", 5 + StatusEntries);
const Fault XipQueueFullAfterWriteEnable = QueueFullAfter(
    "command queue full after mode bit reset and write enable", 5 + StatusEntries + 1);
// The switch to command mode works and the operation succeeds; the block then stays busy, so
// the way back to memory mode is refused.
const Fault BusyInCommandMode{"busy once in command mode",
                              [](TarnelBoard& t) { t.smif().Options().busyAfterModeChanges = 1; }};

struct FailureCase {
    const TarnelImage* image;
    const Fault* fault;
    const char* entry;  // EraseSector, EraseChip or ProgramPage, at the first window address
    uint32_t expected;
};

const FailureCase Cases[] = {
    {&Smif1Image, &ModeRefused, "EraseSector", 568},
    {&Smif1Image, &QueueFull, "EraseSector", 569},
    {&Smif1Image, &QueueFullAfterWriteEnable, "EraseSector", 570},
    {&Smif1Image, &EraseError, "EraseSector", 571},
    {&Smif1Image, &StuckBusy, "EraseSector", 571},
    {&Smif1Image, &BusyInCommandMode, "EraseSector", 572},
    {&Smif1Image, &ModeRefused, "EraseChip", 578},
    {&Smif1Image, &QueueFull, "EraseChip", 579},
    {&Smif1Image, &QueueFullAfterWriteEnable, "EraseChip", 580},
    {&Smif1Image, &EraseError, "EraseChip", 581},
    {&Smif1Image, &StuckBusy, "EraseChip", 581},
    {&Smif1Image, &BusyInCommandMode, "EraseChip", 582},
    {&Smif1Image, &ModeRefused, "ProgramPage", 592},
    {&Smif1Image, &QueueFull, "ProgramPage", 593},
    {&Smif1Image, &TransmitStalls, "ProgramPage", 596},
    {&Smif1Image, &ProgramError, "ProgramPage", 597},
    {&Smif1Image, &StuckBusy, "ProgramPage", 597},
    {&Smif1Image, &BusyInCommandMode, "ProgramPage", 598},
    {&Smif0Image, &ModeRefused, "EraseSector", 446},
    {&Smif0Image, &QueueFull, "EraseSector", 447},
    {&Smif0Image, &QueueFullAfterWriteEnable, "EraseSector", 448},
    {&Smif0Image, &EraseError, "EraseSector", 449},
    {&Smif0Image, &StuckBusy, "EraseSector", 449},
    {&Smif0Image, &ProtectedSector, "EraseSector", 449},
    {&Smif0Image, &BusyInCommandMode, "EraseSector", 450},
    {&Smif0Image, &ModeRefused, "EraseChip", 455},
    {&Smif0Image, &QueueFull, "EraseChip", 456},
    {&Smif0Image, &QueueFullAfterWriteEnable, "EraseChip", 458},
    {&Smif0Image, &EraseError, "EraseChip", 459},
    {&Smif0Image, &BusyInCommandMode, "EraseChip", 460},
    {&Smif0Image, &ModeRefused, "ProgramPage", 469},
    {&Smif0Image, &QueueFull, "ProgramPage", 471},
    {&Smif0Image, &TransmitStalls, "ProgramPage", 474},
    {&Smif0Image, &ProgramError, "ProgramPage", 475},
    {&Smif0Image, &BusyInCommandMode, "ProgramPage", 476},
    {&XipImage, &EraseError, "EraseSector", 1},
    {&XipImage, &EraseError, "EraseChip", 1},
    {&XipImage, &TransmitStalls, "ProgramPage", 1},
    {&XipImage, &ModeRefused, "EraseSector", 2},
    {&XipImage, &ModeRefused, "ProgramPage", 2},
    {&XipImage, &BusyInCommandMode, "EraseSector", 2},
    {&XipImage, &BusyInCommandMode, "ProgramPage", 2},
    {&XipImage, &StuckBusy, "EraseSector", 3},
    {&XipImage, &StuckBusy, "EraseChip", 3},
    {&XipImage, &StuckBusy, "ProgramPage", 3},
    {&XipImage, &ProgramError, "ProgramPage", 4},
    {&XipImage, &ProtectedSector, "ProgramPage", 4},
    {&XipImage, &XipQueueFull, "EraseSector", 6},
    {&XipImage, &XipQueueFull, "EraseChip", 6},
    {&XipImage, &XipQueueFull, "ProgramPage", 6},
    {&XipImage, &XipQueueFullAfterWriteEnable, "EraseSector", 7},
    {&XipImage, &XipQueueFullAfterWriteEnable, "EraseChip", 7},
};

class TarnelFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TarnelFailure, EntryPointReportsItsCode) {
    const FailureCase& c = GetParam();
    TarnelBoard t(*c.image);
    t.ShortenWaits();
    ASSERT_EQ(t.Init(), 0u);
    c.fault->inject(t);
    const uint32_t window = c.image->window;
    uint32_t result = 0;
    if (std::string(c.entry) == "ProgramPage") {
        result = t.Program(window, Pattern(PageSize, 9));
    } else if (std::string(c.entry) == "EraseChip") {
        result = t.Call("EraseChip");
    } else {
        result = t.Call("EraseSector", {window});
    }
    EXPECT_EQ(result, c.expected) << c.image->name << " " << c.entry << " with " << c.fault->name;
}

std::string FailureName(const ::testing::TestParamInfo<FailureCase>& info) {
    std::string name =
        std::string(info.param.image->name) + "_" + info.param.entry + "_" + info.param.fault->name;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Codes, TarnelFailure, ::testing::ValuesIn(Cases), FailureName);

// Init: both memories must answer, take their configuration and finish the write.
struct InitCase {
    const TarnelImage* image;
    const char* what;
    std::function<void(TarnelBoard&)> inject;
    uint32_t expected;
};

std::function<void(TarnelBoard&)> KeepsConfig(unsigned slot, uint8_t config) {
    return [slot, config](TarnelBoard& t) {
        t.memory(slot).SetRegisters(0x1C, config);
        t.memory(slot).Options().configIgnored = true;
    };
}
const auto Stuck = [](unsigned slot) {
    return [slot](TarnelBoard& t) { t.memory(slot).Options().stuckBusy = true; };
};
// The interface never delivers what a memory sends: the first register read fails.
const auto NoReceive = [](TarnelBoard& t) { t.smif().Options().stallReceive = true; };
// Memory 2's first register read is refused: after the mode bit reset (5 entries), the write
// enable, the reset and memory 1's read (2 entries).
const auto Memory2Refused = [](TarnelBoard& t) {
    t.smif().Options().commandQueueFullAfter = 9;
    t.smif().Options().commandQueueFullReads = 1;
};

const InitCase InitCases[] = {
    {&Smif0Image, "memory 1 keeps quad off", KeepsConfig(0, 0x00), 256},
    {&Smif0Image, "memory 1 keeps latency 0", KeepsConfig(0, 0x02), 258},
    {&Smif0Image, "memory 2 keeps quad off", KeepsConfig(1, 0x00), 260},
    {&Smif0Image, "memory 2 keeps latency 0", KeepsConfig(1, 0x02), 262},
    {&Smif0Image, "memory 2 stuck busy", Stuck(1), 246},
    {&Smif0Image, "nothing received", NoReceive, 257},
    {&Smif0Image, "memory 2 read refused", Memory2Refused, 261},
    {&Smif1Image, "memory 1 keeps quad off", KeepsConfig(0, 0x00), 256},
    {&Smif1Image, "memory 2 keeps latency 3", KeepsConfig(1, 0xC2), 262},
    {&Smif1Image, "memory 1 stuck busy", Stuck(0), 246},
    {&Smif1Image, "nothing received", NoReceive, 257},
    {&Smif1Image, "memory 2 read refused", Memory2Refused, 261},
    {&XipImage, "memory 2 stuck busy", Stuck(1), 3},
    {&XipImage, "memory 1 keeps quad off", KeepsConfig(0, 0x00), 11},
    {&XipImage, "memory 2 keeps latency 0", KeepsConfig(1, 0x02), 12},
    {&XipImage, "nothing received", NoReceive, 10},
    {&XipImage, "memory 2 read refused", Memory2Refused, 10},
};

class TarnelInitFailure : public ::testing::TestWithParam<InitCase> {};

TEST_P(TarnelInitFailure, InitReportsIt) {
    const InitCase& c = GetParam();
    TarnelBoard t(*c.image);
    t.ShortenWaits();
    c.inject(t);
    EXPECT_EQ(t.Init(), c.expected) << c.image->name << ": " << c.what;
}

std::string InitName(const ::testing::TestParamInfo<InitCase>& info) {
    std::string name = std::string(info.param.image->name) + "_" + info.param.what;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Codes, TarnelInitFailure, ::testing::ValuesIn(InitCases), InitName);

// A register that cannot be read gives no value to write: nothing is written to the memories.
TEST(TarnelInitChecks, UnreadableRegistersAreNotRewritten) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        t.ShortenWaits();
        t.smif().Options().stallReceive = true;
        EXPECT_NE(t.Init(), 0u) << image.name;
        for (unsigned slot = 0; slot < 2; ++slot) {
            for (const boardsim::MemoryTransaction& tx : t.memory(slot).Log()) {
                EXPECT_NE(tx.command, TarnelFlash::WriteStatusConfig) << image.name;
            }
            EXPECT_EQ(t.memory(slot).Config(), 0x00) << image.name;
            EXPECT_EQ(t.memory(slot).Status() & TarnelFlash::StatusProtection, 0x1C) << image.name;
        }
    }
}

TEST(TarnelInitChecks, RefusedSwitchToMemoryModeFailsInit) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        t.ShortenWaits();
        t.smif().Options().busyStateReads = ~0u;
        EXPECT_EQ(t.Init(), image.continuousRead ? 2u : 270u) << image.name;
    }
}

TEST(TarnelInitChecks, ContinuousReadImageRefusesAWindowOutsideSmif0) {
    TarnelBoard t(XipImage);
    EXPECT_EQ(t.Call("Init", {0x80000000, 0, 0}), 5u);
    EXPECT_EQ(t.Call("Init", {0x5FFFFF00, 0, 0}), 5u);
}

// Addresses the descriptor does not cover, and odd page addresses, are refused before any
// hardware access.
struct AddressCase {
    const TarnelImage* image;
    const char* entry;
    uint32_t address;
    uint32_t size;
    uint32_t expected;
};

const AddressCase AddressCases[] = {
    {&Smif1Image, "EraseSector", 0x60000000, 0, 565},
    {&Smif1Image, "EraseSector", 0x7FFFFFFE, 0, 565},
    {&Smif1Image, "EraseSector", 0x84000000, 0, 566},
    {&Smif1Image, "EraseSector", 0x87FFFFFF, 0, 566},
    {&Smif1Image, "ProgramPage", 0x60000000, PageSize, 588},
    {&Smif1Image, "ProgramPage", 0x84000000, PageSize, 589},
    {&Smif1Image, "ProgramPage", 0x83FFFF00, PageSize, 589},
    {&Smif1Image, "ProgramPage", 0x80000201, 4, 590},
    {&Smif0Image, "EraseSector", 0x5FFFFFFF, 0, 443},
    {&Smif0Image, "EraseSector", 0x64000000, 0, 444},
    {&Smif0Image, "ProgramPage", 0x5FFFFE00, PageSize, 466},
    {&Smif0Image, "ProgramPage", 0x64000000, PageSize, 467},
    {&Smif0Image, "ProgramPage", 0x63FFFFFE, 4, 467},
    {&Smif0Image, "ProgramPage", 0x60000003, 4, 468},
    {&XipImage, "EraseSector", 0x00000100, 0, 8},
    {&XipImage, "EraseSector", 0x64000000, 0, 8},
    {&XipImage, "ProgramPage", 0x5FFFFE00, PageSize, 8},
    {&XipImage, "ProgramPage", 0x63FFFF00, PageSize, 8},
    {&XipImage, "ProgramPage", 0x60000101, 4, 9},
};

TEST(TarnelAddressCheck, OutsideTheDescriptorOrOddIsRefusedUntouched) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        ASSERT_EQ(t.Init(), 0u);
        for (const AddressCase& c : AddressCases) {
            if (c.image != &image) {
                continue;
            }
            t.smif().ClearLogs();
            const uint32_t result = std::string(c.entry) == "ProgramPage"
                                        ? t.Program(c.address, Pattern(c.size, 1))
                                        : t.Call("EraseSector", {c.address});
            EXPECT_EQ(result, c.expected)
                << image.name << " " << c.entry << std::hex << " " << c.address;
            EXPECT_TRUE(t.smif().RegisterWrites().empty()) << image.name << " " << c.entry;
        }
    }
}

TEST(TarnelAddressCheck, EdgesOfTheDescriptorAreAccepted) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        ASSERT_EQ(t.Init(), 0u);
        const uint32_t last = image.window + WindowSize - 1;
        EXPECT_EQ(t.Call("EraseSector", {image.window}), 0u) << image.name;
        EXPECT_EQ(t.Call("EraseSector", {last}), 0u) << image.name;
        EXPECT_EQ(t.Program(last + 1 - PageSize, Pattern(PageSize, 2)), 0u) << image.name;
        EXPECT_EQ(t.Window(last + 1 - PageSize, PageSize), Pattern(PageSize, 2)) << image.name;
        // The last page is the end of each memory: nothing wrapped onto the first page.
        EXPECT_EQ(t.memory(0).Contents()[0], 0xFF) << image.name;
        EXPECT_EQ(t.memory(1).Contents()[0], 0xFF) << image.name;
    }
}

// A memory that never becomes ready ends the call after the wait's time bound: polls that each
// cost at least a pause of 10 nominal microseconds, twelve real ones each (120 us).
TEST(TarnelWaitBound, AStuckMemoryEndsTheCallAfterTheBound) {
    constexpr uint32_t Bound = 6000;
    constexpr unsigned Polls = Bound / 120 + 1;
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        ASSERT_EQ(t.Init(), 0u);
        t.ShortenWaits(Bound);
        t.memory(0).Options().stuckBusy = true;
        t.memory(0).ClearLog();
        t.memory(1).ClearLog();
        EXPECT_EQ(t.Call("EraseSector", {image.window}), image.continuousRead ? 3u
                                                         : image.block == 1   ? 571u
                                                                              : 449u);
        // One read of each memory before the write enable finds them idle; then memory 1 is
        // polled to the bound and memory 2 is not asked (the xip image reads each memory's
        // status once more afterwards).
        EXPECT_EQ(t.StatusReads(), 2 + Polls + (image.continuousRead ? 2 : 0)) << image.name;
    }
}

// An erase whose wait ran out leaves the memories busy. A memory busy with it ignores the write
// enable and page program of the next call while its write-enable latch still reads set, so
// each call waits for the memories first: the page lands or the call fails, never both 0 and
// lost.
TEST(TarnelWaitBound, ACallAfterAnUnfinishedEraseWaitsForIt) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        ASSERT_EQ(t.Init(), 0u);
        t.SetImageWord("zu_tarnelEraseWaitUs", 100);  // one poll, the erase takes 1000 us
        EXPECT_EQ(t.Call("EraseSector", {image.window}), image.continuousRead ? 3u
                                                         : image.block == 1   ? 571u
                                                                              : 449u);
        EXPECT_TRUE(t.memory(0).Busy()) << image.name;
        const std::vector<uint8_t> page = Pattern(PageSize, 7);
        EXPECT_EQ(t.Program(image.window, page), 0u) << image.name;
        EXPECT_EQ(t.Window(image.window, PageSize), page) << image.name;
    }
}

// Without shortening, each bound is its descriptor time-out plus a quarter.
TEST(TarnelWaitBound, BoundsFollowTheDescriptorTimeOuts) {
    for (const TarnelImage& image : AllImages) {
        boardsim::ElfImage elf;
        ASSERT_EQ(elf.LoadFile(ImagePath(image.name)), "");
        boardsim::FlashDeviceInfo device;
        ASSERT_EQ(boardsim::ReadFlashDevice(elf, device), "");
        TarnelBoard t(image);
        const uint32_t program = device.programTimeoutMs * 1250;
        const uint32_t erase = device.eraseTimeoutMs * 1250;
        EXPECT_EQ(t.ImageWord("zu_tarnelProgramWaitUs"), program) << image.name;
        EXPECT_EQ(t.ImageWord("zu_tarnelEraseWaitUs"), erase) << image.name;
        EXPECT_EQ(t.ImageWord("zu_tarnelChipWaitUs"), 4 * erase) << image.name;
        EXPECT_EQ(t.ImageWord("zu_tarnelRegisterWaitUs"), 2 * program) << image.name;
        EXPECT_EQ(t.ImageWord("zu_smifModeTries"), 1000000u) << image.name;
    }
}

}  // namespace
}  // namespace tarneltest
