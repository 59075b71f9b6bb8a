/*
 * Models the down counter lazily: nothing runs per instruction. Each bus access inside the
 * register range first calls Advance, which applies the instructions executed since the previous
 * call in one step, and only then touches the register file, so register side effects act on an
 * up-to-date count.
 */
#include "sim/board/SysTick.h"

namespace boardsim {

using namespace systick;

SysTick::SysTick(const InstructionClock& instructionClock) : clock(instructionClock) {
    registers.Define(Base + Control, "SYST_CSR").onWrite = [this](uint32_t oldValue,
                                                                  uint32_t newValue) {
        if (!(oldValue & ControlEnable) && (newValue & ControlEnable)) {
            starts.push_back(registers.Peek(Base + Reload));
        }
    };
    registers.Find(Base + Control)->writableMask = 0x7;
    registers.Define(Base + Reload, "SYST_RVR").writableMask = 0x00FFFFFF;
    // Any write clears the counter and the count flag.
    registers.Define(Base + Current, "SYST_CVR").onWrite = [this](uint32_t, uint32_t) {
        registers.Poke(Base + Current, 0);
        registers.Poke(Base + Control, registers.Peek(Base + Control) & ~ControlCountFlag);
    };
}

void SysTick::Advance() {
    uint64_t now = clock.InstructionsNow();
    uint64_t ticks = now - lastUpdate;
    // Moved on even when the timer is off or stalled, so that time is not counted once it runs
    // again.
    lastUpdate = now;
    uint32_t control = registers.Peek(Base + Control);
    if (!(control & ControlEnable) || ticks == 0 || stalled) {
        return;
    }
    // Each tick counts down by one; the tick after 0 reloads. Reaching 0 sets the count flag.
    uint64_t reload = registers.Peek(Base + Reload);
    uint64_t current = registers.Peek(Base + Current);
    if (current > 0) {
        if (ticks < current) {
            current -= ticks;
            ticks = 0;
        } else {
            ticks -= current;
            current = 0;
            control |= ControlCountFlag;
        }
    }
    // From 0 the next tick loads the reload value, so a period is reload + 1 ticks. With reload 9,
    // 13 ticks from 0 give 13 % 10 = 3 and leave 9 - 2 = 7, with the flag set. With reload 0 the
    // counter rests at 0.
    if (ticks > 0 && reload > 0) {
        uint64_t period = reload + 1;
        uint64_t into = ticks % period;
        current = into == 0 ? 0 : reload - (into - 1);
        if (ticks >= period) {
            control |= ControlCountFlag;
        }
    }
    registers.Poke(Base + Current, static_cast<uint32_t>(current));
    registers.Poke(Base + Control, control);
}

bool SysTick::Read(BusAccess& access) {
    if (!registers.Contains(access.address)) {
        return false;
    }
    Advance();
    bool handled = registers.Read(access);
    // Reading the control register clears the count flag.
    if ((access.address & ~3u) == Base + Control) {
        // Cleared after the read, so this access still returns the flag.
        registers.Poke(Base + Control, registers.Peek(Base + Control) & ~ControlCountFlag);
    }
    return handled;
}

bool SysTick::Write(BusAccess& access) {
    if (!registers.Contains(access.address)) {
        return false;
    }
    Advance();
    return registers.Write(access);
}

bool SysTick::Running() const {
    return (registers.Peek(Base + Control) & ControlEnable) != 0;
}

// Unlike a bus read, this neither advances the counter nor clears the count flag.
uint32_t SysTick::ControlValue() const {
    return registers.Peek(Base + Control);
}

}  // namespace boardsim
