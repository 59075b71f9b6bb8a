// A model that answers bus accesses to the registers (or memory window) it owns.
#pragma once

#include <cstdint>
#include <string>

namespace boardsim {

struct BusAccess {
    uint32_t address = 0;  // absolute
    unsigned size = 4;     // 1, 2 or 4 bytes
    uint32_t value = 0;    // written value, or the value a read returns
    // Set by a model that owns the address but refuses this access (wrong width, write to a
    // read-only register, queue overflow...). The run stops with this text.
    std::string fault;
};

class Peripheral {
  public:
    virtual ~Peripheral() = default;
    virtual std::string Name() const = 0;
    // Both return false when the address is none of the model's registers; the bus then stops
    // the run with an error naming the address and the instruction.
    virtual bool Read(BusAccess& access) = 0;
    virtual bool Write(BusAccess& access) = 0;
};

// The emulated time base models use for counters (SysTick, settle times): instructions executed.
class InstructionClock {
  public:
    virtual ~InstructionClock() = default;
    virtual uint64_t InstructionsNow() const = 0;
};

}  // namespace boardsim
