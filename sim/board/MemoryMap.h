// The board's peripheral models and the memory map that places them: one table of regions,
// each owned by one model. An address no region holds stops the run.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/board/BootRom.h"
#include "sim/board/Bus.h"
#include "sim/board/Clocks.h"
#include "sim/board/Ipc.h"
#include "sim/board/Nvic.h"
#include "sim/board/Pins.h"
#include "sim/board/SmifBlock.h"
#include "sim/board/SysTick.h"
#include "sim/board/Watchdog.h"

namespace boardsim {

struct BoardModels {
    // `busMaster`: the core's bus master number; `ram`: where the boot ROM finds its requests.
    BoardModels(const InstructionClock& instructions, ClockOptions clockOptions,
                unsigned busMaster, RamPort& ram, BootRomOptions bootRomOptions);
    SmifBlock& Smif(unsigned block) { return block == 0 ? smif0 : smif1; }

    SmifBlock smif0;
    SmifBlock smif1;
    GpioPorts gpio;
    Hsiom hsiom;
    Watchdog watchdog;
    SysTick systick;
    Clocks clocks;
    Nvic nvic;
    IpcChannels ipc;
    BootRom bootRom;
};

struct MapRegion {
    const char* what;
    uint32_t begin;
    uint32_t size;
    Peripheral& (*model)(BoardModels&);
};

// Every region of the map: the table, and the clock model's registers where the board's variant
// has them.
std::vector<MapRegion> MemoryMapRegions(const BoardModels& models);
// Hands each region of the table to its model.
void ClaimRegions(Bus& bus, BoardModels& models);

}  // namespace boardsim
