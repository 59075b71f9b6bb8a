// The watchdog's control and lock registers. The control register takes writes only while
// unlocked: writing 1 and then 2 into the lock field unlocks, 3 locks again. A control write
// while locked is ignored (and recorded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace wdt {
constexpr uint32_t Base = 0x4026C000;
constexpr uint32_t Control = 0x00;
constexpr uint32_t Lock = 0x40;
constexpr uint32_t ControlEnable = 1u << 31;
}  // namespace wdt

class Watchdog : public Peripheral {
  public:
    Watchdog();
    std::string Name() const override { return "watchdog"; }
    bool Read(BusAccess& access) override { return registers.Read(access); }
    bool Write(BusAccess& access) override { return registers.Write(access); }

    bool Enabled() const;
    bool Locked() const { return locked; }
    uint32_t LockField() const;
    // Control writes refused because the register was locked.
    unsigned IgnoredWrites() const { return ignoredWrites; }

  private:
    void OnLockWrite(uint32_t value);

    RegisterFile registers;
    bool locked = true;
    bool firstKey = false;  // 1 written, waiting for 2
    unsigned ignoredWrites = 0;
};

}  // namespace boardsim
