// Every failure code of the Tarnel images, each provoked by its fault in the memories or the
// SMIF block, and the address checks.
#include <gtest/gtest.h>

#include <functional>

#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::TarnelFlash;

// Few enough polls that a memory stuck busy fails the wait quickly in the emulator.
constexpr uint32_t ShortPollLimit = 20;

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
// The block shows no free command queue entry once, when the next single-entry command is
// about to go in: right away (the write enable) or after the one-entry write enable.
const Fault QueueFull{"command queue full",
                      [](TarnelBoard& t) { t.smif().Options().commandQueueFullReads = 1; }};
const Fault QueueFullAfterWriteEnable{"command queue full after write enable", [](TarnelBoard& t) {
                                          t.smif().Options().commandQueueFullAfter = 1;
                                          t.smif().Options().commandQueueFullReads = 1;
                                      }};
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
    {&Smif1Image, &EraseError, "EraseSector", 571},
    {&Smif1Image, &StuckBusy, "EraseSector", 571},
    {&Smif1Image, &ModeRefused, "EraseChip", 578},
    {&Smif1Image, &EraseError, "EraseChip", 581},
    {&Smif1Image, &ModeRefused, "ProgramPage", 592},
    {&Smif1Image, &TransmitStalls, "ProgramPage", 596},
    {&Smif1Image, &ProgramError, "ProgramPage", 597},
    {&Smif1Image, &StuckBusy, "ProgramPage", 597},
    {&Smif0Image, &ModeRefused, "EraseSector", 446},
    {&Smif0Image, &EraseError, "EraseSector", 449},
    {&Smif0Image, &StuckBusy, "EraseSector", 449},
    {&Smif0Image, &ProtectedSector, "EraseSector", 449},
    {&Smif0Image, &ModeRefused, "EraseChip", 455},
    {&Smif0Image, &EraseError, "EraseChip", 459},
    {&Smif0Image, &ModeRefused, "ProgramPage", 469},
    {&Smif0Image, &TransmitStalls, "ProgramPage", 474},
    {&Smif0Image, &ProgramError, "ProgramPage", 475},
    {&Smif1Image, &QueueFull, "EraseSector", 569},
    {&Smif1Image, &QueueFullAfterWriteEnable, "EraseSector", 570},
    {&Smif1Image, &BusyInCommandMode, "EraseSector", 572},
    {&Smif1Image, &QueueFull, "EraseChip", 579},
    {&Smif1Image, &QueueFullAfterWriteEnable, "EraseChip", 580},
    {&Smif1Image, &BusyInCommandMode, "EraseChip", 582},
    {&Smif1Image, &QueueFull, "ProgramPage", 593},
    {&Smif1Image, &BusyInCommandMode, "ProgramPage", 598},
    {&Smif0Image, &QueueFull, "EraseSector", 447},
    {&Smif0Image, &QueueFullAfterWriteEnable, "EraseSector", 448},
    {&Smif0Image, &BusyInCommandMode, "EraseSector", 450},
    {&Smif0Image, &QueueFull, "EraseChip", 456},
    {&Smif0Image, &QueueFullAfterWriteEnable, "EraseChip", 458},
    {&Smif0Image, &BusyInCommandMode, "EraseChip", 460},
    {&Smif0Image, &QueueFull, "ProgramPage", 471},
    {&Smif0Image, &BusyInCommandMode, "ProgramPage", 476},
    {&XipImage, &EraseError, "EraseSector", 1},
    {&XipImage, &EraseError, "EraseChip", 1},
    {&XipImage, &TransmitStalls, "ProgramPage", 1},
    {&XipImage, &ModeRefused, "EraseSector", 2},
    {&XipImage, &ModeRefused, "ProgramPage", 2},
    {&XipImage, &BusyInCommandMode, "EraseSector", 2},
    {&XipImage, &BusyInCommandMode, "ProgramPage", 2},
    {&XipImage, &StuckBusy, "EraseSector", 3},
    {&XipImage, &StuckBusy, "ProgramPage", 3},
    {&XipImage, &ProgramError, "ProgramPage", 4},
    {&XipImage, &ProtectedSector, "ProgramPage", 4},
};

class TarnelFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TarnelFailure, EntryPointReportsItsCode) {
    const FailureCase& c = GetParam();
    TarnelBoard t(*c.image);
    t.SetImageWord("zu_tarnelReadyPolls", ShortPollLimit);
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

// Init: the configuration must take its value in both memories, the write must finish.
struct InitCase {
    const TarnelImage* image;
    const char* what;
    unsigned slot;          // the memory that misbehaves
    uint8_t initialConfig;  // its configuration register before Init
    bool stuckBusy;
    uint32_t expected;
};

const InitCase InitCases[] = {
    {&Smif0Image, "memory 1 keeps quad off", 0, 0x00, false, 256},
    {&Smif0Image, "memory 1 keeps latency 0", 0, 0x02, false, 258},
    {&Smif0Image, "memory 2 keeps quad off", 1, 0x00, false, 260},
    {&Smif0Image, "memory 2 keeps latency 0", 1, 0x02, false, 262},
    {&Smif0Image, "memory 2 stuck busy", 1, 0x00, true, 246},
    {&Smif1Image, "memory 1 keeps quad off", 0, 0x00, false, 256},
    {&Smif1Image, "memory 2 keeps latency 3", 1, 0xC2, false, 262},
    {&Smif1Image, "memory 1 stuck busy", 0, 0x00, true, 246},
    {&XipImage, "memory 2 stuck busy", 1, 0x00, true, 3},
    // The continuous-read image does not check the configuration.
    {&XipImage, "memory 1 keeps quad off", 0, 0x00, false, 0},
};

class TarnelInitFailure : public ::testing::TestWithParam<InitCase> {};

TEST_P(TarnelInitFailure, InitReportsIt) {
    const InitCase& c = GetParam();
    TarnelBoard t(*c.image);
    t.SetImageWord("zu_tarnelReadyPolls", ShortPollLimit);
    TarnelFlash& memory = t.memory(c.slot);
    memory.SetRegisters(0x1C, c.initialConfig);
    memory.Options().configIgnored = !c.stuckBusy;
    memory.Options().stuckBusy = c.stuckBusy;
    EXPECT_EQ(t.Init(), c.expected) << c.image->name << ": " << c.what;
}

TEST(TarnelInitFailure, RefusedSwitchToMemoryModeFailsInit) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        t.smif().Options().busyStateReads = ~0u;
        EXPECT_EQ(t.Init(), image.continuousRead ? 2u : 270u) << image.name;
    }
}

TEST(TarnelInitFailure, ContinuousReadImageRefusesAWindowOutsideSmif0) {
    TarnelBoard t(XipImage);
    EXPECT_EQ(t.Call("Init", {0x80000000, 0, 0}), 5u);
    EXPECT_EQ(t.Call("Init", {0x5FFFFF00, 0, 0}), 5u);
}

std::string InitName(const ::testing::TestParamInfo<InitCase>& info) {
    std::string name = std::string(info.param.image->name) + "_" + info.param.what;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Codes, TarnelInitFailure, ::testing::ValuesIn(InitCases), InitName);

// Addresses outside the window are refused before any hardware access.
struct AddressCase {
    const TarnelImage* image;
    const char* entry;
    uint32_t address;
    uint32_t expected;
};

const AddressCase AddressCases[] = {
    {&Smif1Image, "EraseSector", 0x60000000, 565}, {&Smif1Image, "EraseSector", 0x7FFFFFFE, 565},
    {&Smif1Image, "EraseSector", 0x88000000, 566}, {&Smif1Image, "ProgramPage", 0x60000000, 588},
    {&Smif1Image, "ProgramPage", 0x88000000, 589}, {&Smif0Image, "EraseSector", 0x5FFFFFFF, 443},
    {&Smif0Image, "EraseSector", 0x68000000, 444}, {&Smif0Image, "ProgramPage", 0x5FFFFE00, 466},
    {&Smif0Image, "ProgramPage", 0x68000000, 467},
};

TEST(TarnelAddressCheck, OutsideTheWindowIsRefusedUntouched) {
    for (const AddressCase& c : AddressCases) {
        TarnelBoard t(*c.image);
        ASSERT_EQ(t.Init(), 0u);
        t.smif().ClearLogs();
        const uint32_t result = std::string(c.entry) == "ProgramPage"
                                    ? t.Program(c.address, Pattern(PageSize, 1))
                                    : t.Call("EraseSector", {c.address});
        EXPECT_EQ(result, c.expected)
            << c.image->name << " " << c.entry << std::hex << " " << c.address;
        EXPECT_TRUE(t.smif().RegisterWrites().empty()) << c.image->name << " " << c.entry;
    }
}

TEST(TarnelAddressCheck, EdgesOfTheWindowAreAccepted) {
    TarnelBoard smif1(Smif1Image);
    ASSERT_EQ(smif1.Init(), 0u);
    EXPECT_EQ(smif1.Call("EraseSector", {0x80000000}), 0u);
    EXPECT_EQ(smif1.Call("EraseSector", {0x87FFFFFF}), 0u);
    TarnelBoard smif0(Smif0Image);
    ASSERT_EQ(smif0.Init(), 0u);
    EXPECT_EQ(smif0.Call("EraseSector", {0x67FFFFFF}), 0u);
    // No check at all: the device address is adr / 2, and the memories drop the high bits.
    TarnelBoard xip(XipImage);
    ASSERT_EQ(xip.Init(), 0u);
    std::fill(xip.memory(0).Contents().begin(), xip.memory(0).Contents().begin() + 0x100, 0);
    EXPECT_EQ(xip.Call("EraseSector", {0x00000100}), 0u);
    EXPECT_EQ(xip.memory(0).Contents()[0], 0xFF);
}

}  // namespace
}  // namespace tarneltest
