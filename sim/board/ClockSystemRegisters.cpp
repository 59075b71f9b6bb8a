// The registers around the clock tree: the CPU-subsystem identity, control words and core
// dividers, the flash controller word, the control group and the 0x40B00000 block with its ready
// status.
#include <cstdio>

#include "sim/board/Clocks.h"

namespace boardsim {

using namespace clk;

namespace {

constexpr uint32_t Enable = 1u << 31;
constexpr uint32_t GroupBusy = 1u << 31;
constexpr uint32_t GroupReady = 1u << 0;
constexpr uint32_t Ready40B00010 = 1u << 4;

// The text is always ten characters plus the terminator, so it fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

void Clocks::DefineCpuSubsystem() {
    // A variant without the fourth control word leaves that address undefined here rather than
    // defining it with a fixed value.
    unsigned words = options.variant.fourthCpuControlWord ? 4 : 3;
    for (unsigned i = 0; i < words; ++i) {
        registers.Define(CpuControlWords[i],
                         "CPU-subsystem control word " + Hex(CpuControlWords[i]));
    }
    // The bus master number sits from bit 8 up and is set once, at definition; being read-only,
    // the word is not for firmware to change.
    registers.Define(CpuIdentity, "CPU-subsystem identity", busMaster << 8,
                     RegisterFile::ReadOnly);
    registers.Define(CpuWord0008, "CPU-subsystem word 0x40200008");
    registers.Define(CpuWord0408, "CPU-subsystem word 0x40200408");
    registers.Define(CoreDivider, "core clock divider");
    registers.Define(BusDivider, "second core clock divider");
    registers.Define(Divider100C, "CPU-subsystem divider 0x4020100C");
    registers.Define(Divider0320, "CPU-subsystem divider 0x40200320");
    registers.Define(FlashControl, "flash controller word");
}

void Clocks::DefineControlGroup() {
    uint32_t base = options.variant.controlGroup;
    // A zero base marks a variant without a control group, such as the one-large board, so none of
    // the three registers is defined.
    if (base == 0) {
        return;
    }
    registers.Define(base, "control group control word");
    // The status is worked out at each read, so it follows the simulated time without anything
    // having to update it. The callback holds this object's address, so the object must stay in
    // place while the registers can be read.
    registers.Define(base + GroupStatus, "control group status", 0, RegisterFile::ReadOnly).onRead =
        [this] { return GroupStatusValue(); };
    registers.Define(base + GroupEnable, "control group enable word");
}

// Busy from the moment the group is enabled (control and enable bit 31) until it is ready.
uint32_t Clocks::GroupStatusValue() const {
    uint32_t base = options.variant.controlGroup;
    // With either enable bit clear the status reads 0, neither busy nor ready.
    bool enabled = (registers.Peek(base) & Enable) && (registers.Peek(base + GroupEnable) & Enable);
    if (!enabled) {
        return 0;
    }
    // The fault overrides the timer, so an enabled group then reads busy however long the firmware
    // polls.
    bool ready = !options.faults.groupNeverReady && group.Ready(Now(), options.timing.groupReady);
    return ready ? GroupReady : GroupBusy;
}

void Clocks::Define40B00000() {
    registers.Define(Control40B00000, "control word 0x40B00000");
    registers.Define(Status40B00010, "status word 0x40B00010", 0, RegisterFile::ReadOnly).onRead =
        [this] {
            // There is no busy bit here, unlike the control group: the word reads 0 until the time
            // has passed, and stays 0 under the fault.
            bool ready = !options.faults.never40B00010 &&
                         step40B00000.Ready(Now(), options.timing.ready40B00010);
            return ready ? Ready40B00010 : 0u;
        };
    registers.Define(Enable40A00000, "control word 0x40A00000");
}

}  // namespace boardsim
