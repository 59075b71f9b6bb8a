// The core's SysTick timer, counting core clocks; one executed instruction counts as one clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace systick {
constexpr uint32_t Base = 0xE000E010;
constexpr uint32_t Control = 0x0;
constexpr uint32_t Reload = 0x4;
constexpr uint32_t Current = 0x8;
constexpr uint32_t ControlEnable = 1u << 0;
constexpr uint32_t ControlCountFlag = 1u << 16;
}  // namespace systick

class SysTick : public Peripheral {
  public:
    explicit SysTick(const InstructionClock& clock);
    std::string Name() const override { return "SysTick"; }
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;

    // A fault: the timer's clock never ticks, so an enabled timer keeps its value and never
    // sets the count flag.
    void SetStalled(bool value) { stalled = value; }

    bool Running() const;
    uint32_t ControlValue() const;
    // Reload value at each start of the counter (control enable bit going from 0 to 1).
    const std::vector<uint32_t>& Starts() const { return starts; }
    void ClearStarts() { starts.clear(); }

  private:
    void Advance();

    const InstructionClock& clock;
    RegisterFile registers;
    uint64_t lastUpdate = 0;
    bool stalled = false;
    std::vector<uint32_t> starts;
};

}  // namespace boardsim
