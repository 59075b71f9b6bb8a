/*
 * Keeps the control and lock registers in a register file and enforces the lock through write
 * handlers, which share the locked flag and the half-finished unlock sequence.
 */
#include "sim/board/Watchdog.h"

namespace boardsim {

using namespace wdt;

Watchdog::Watchdog() {
    // After reset the watchdog runs and its registers are locked.
    auto& control = registers.Define(Base + Control, "WDT_CTL", ControlEnable);
    // Putting the old value back is what makes a locked write have no effect.
    control.onWrite = [this](uint32_t oldValue, uint32_t) {
        if (locked) {
            registers.Poke(Base + Control, oldValue);
            ++ignoredWrites;
        }
    };
    registers.Define(Base + Lock, "WDT_LOCK", 3).onWrite = [this](uint32_t, uint32_t value) {
        OnLockWrite(value & 3);
    };
}

void Watchdog::OnLockWrite(uint32_t value) {
    // Unlocking takes 1 and then 2 in two separate writes; 3 locks.
    switch (value) {
        case 1:
            firstKey = true;
            break;
        // A 2 counts only directly after a 1: 1, 0, 2 stays locked, because every value but 1
        // clears firstKey.
        case 2:
            if (firstKey) {
                locked = false;
            }
            firstKey = false;
            break;
        case 3:
            locked = true;
            firstKey = false;
            break;
        default:
            firstKey = false;
            break;
    }
}

bool Watchdog::Enabled() const {
    return (registers.Peek(Base + Control) & ControlEnable) != 0;
}

uint32_t Watchdog::LockField() const {
    return registers.Peek(Base + Lock) & 3;
}

}  // namespace boardsim
