// The faults boardsim can inject, as one table: each has a name (with ":N" when it takes a
// number), a line of help for the usage text, and what it sets in the models' options. The
// clock model's faults are its own (ParseClockFault, ClockFaultNames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/BootRom.h"
#include "sim/board/Clocks.h"
#include "sim/board/SerialNor.h"
#include "sim/board/SmifBlock.h"

namespace boardsim {

struct FaultSettings {
    SerialNorOptions memory;     // faults of every memory (stuck busy, errors, protection)
    bool configIgnored = false;  // Tarnel memories and VelaRAMs keep their registers
    SmifOptions smif;
    ClockOptions clocks;
    BootRomOptions bootRom;
};

struct FaultKind {
    const char* name;
    const char* argument;  // "N", "SECTOR"...; null when it takes none
    const char* help;
    // Sets the fault; false when the number is not acceptable.
    bool (*apply)(FaultSettings& settings, uint32_t number);
};

const std::vector<FaultKind>& FaultKinds();

// Applies "NAME" or "NAME:N"; returns an error text, empty on success.
std::string ApplyFault(const std::string& text, FaultSettings& settings);

}  // namespace boardsim
