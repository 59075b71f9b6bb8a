// Word registers at fixed addresses with byte and halfword lanes handled in one place.
// A model declares its registers with reset value, writable bits and optional hooks; accesses
// to undeclared addresses are not claimed, so the bus reports them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sim/board/Peripheral.h"

namespace boardsim {

class RegisterFile {
  public:
    enum Access : uint8_t { ReadWrite, ReadOnly, WriteOnly };

    struct Register {
        std::string name;
        uint32_t value = 0;
        uint32_t writableMask = 0xFFFFFFFF;
        Access access = ReadWrite;
        // Called with the whole new word after the lanes were merged (old value given).
        std::function<void(uint32_t oldValue, uint32_t newValue)> onWrite;
        // Produces the value of a read; when empty the stored value is read.
        std::function<uint32_t()> onRead;
    };

    Register& Define(uint32_t address, std::string name, uint32_t resetValue = 0,
                     Access access = ReadWrite);
    bool Contains(uint32_t address) const;
    Register* Find(uint32_t address);
    const Register* Find(uint32_t address) const;
    // Stored value without side effects (0 for an undeclared address).
    uint32_t Peek(uint32_t address) const;
    void Poke(uint32_t address, uint32_t value);

    // Bus side: false when no register is declared at the word holding the address.
    bool Read(BusAccess& access);
    bool Write(BusAccess& access);

  private:
    std::map<uint32_t, Register> registers;
};

}  // namespace boardsim
