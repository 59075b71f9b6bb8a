// The core's interrupt controller as far as the images touch it: the set-enable and
// clear-enable registers of the 32 interrupt lines and the eight priority words. As on the
// Cortex-M0 the priority words take word accesses only and keep the top two bits of each byte.
// Nothing raises an interrupt on this board.
#pragma once

#include <cstdint>
#include <string>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace nvic {
constexpr uint32_t Base = 0xE000E100;
constexpr uint32_t Size = 0x320;
constexpr uint32_t SetEnable = 0xE000E100;
constexpr uint32_t ClearEnable = 0xE000E180;
constexpr uint32_t Priority = 0xE000E400;  // + 4 x word, four lines per word
}  // namespace nvic

class Nvic : public Peripheral {
  public:
    Nvic();
    std::string Name() const override { return "NVIC"; }
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;

    uint32_t EnabledLines() const { return enabled; }
    uint8_t LinePriority(unsigned line) const;

  private:
    RegisterFile registers;
    uint32_t enabled = 0;
};

}  // namespace boardsim
