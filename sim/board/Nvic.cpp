/*
 * Answers word accesses to the enable and priority registers. The two enable registers are views
 * of one shared word, `enabled`, which their handlers change and read, while the priority words
 * live in the register file itself.
 */
#include "sim/board/Nvic.h"

namespace boardsim {

using namespace nvic;

namespace {
constexpr uint32_t ImplementedPriorityBits = 0xC0C0C0C0;
}

Nvic::Nvic() {
    // Both enable registers read the enabled lines; a 1 written sets or clears a line.
    registers.Define(SetEnable, "NVIC_ISER").onWrite = [this](uint32_t, uint32_t value) {
        enabled |= value;
    };
    registers.Define(ClearEnable, "NVIC_ICER").onWrite = [this](uint32_t, uint32_t value) {
        enabled &= ~value;
    };
    registers.Find(SetEnable)->onRead = [this] { return enabled; };
    registers.Find(ClearEnable)->onRead = [this] { return enabled; };
    for (unsigned word = 0; word < 8; ++word) {
        // A priority byte written as 0xFF is stored as 0xC0.
        registers.Define(Priority + 4 * word, "NVIC_IPR" + std::to_string(word)).writableMask =
            ImplementedPriorityBits;
    }
}

bool Nvic::Read(BusAccess& access) {
    // Only defined registers get the width fault; other addresses go on to the register file,
    // which returns false for them.
    if (access.size != 4 && registers.Contains(access.address)) {
        access.fault = "the interrupt controller takes word accesses only";
        return true;
    }
    return registers.Read(access);
}

bool Nvic::Write(BusAccess& access) {
    if (access.size != 4 && registers.Contains(access.address)) {
        access.fault = "the interrupt controller takes word accesses only";
        return true;
    }
    return registers.Write(access);
}

uint8_t Nvic::LinePriority(unsigned line) const {
    return static_cast<uint8_t>(registers.Peek(Priority + 4 * (line / 4)) >> (8 * (line % 4)));
}

}  // namespace boardsim
