/*
 * Constructs the board's models and lists which address range belongs to which of them. A fixed
 * table gives the ranges shared by all variants, while the clock model's ranges and the optional
 * extra SMIF windows are added from the options the clock model holds. ClaimRegions then resolves
 * each entry against one BoardModels object and claims its range on the bus for that model.
 */
#include "sim/board/MemoryMap.h"

#include <iterator>

#include "sim/board/SmifRegisters.h"

namespace boardsim {

namespace {

constexpr uint32_t Page = 0x1000;

Peripheral& Smif0(BoardModels& m) {
    return m.smif0;
}
Peripheral& Smif1(BoardModels& m) {
    return m.smif1;
}
Peripheral& Gpio(BoardModels& m) {
    return m.gpio;
}
Peripheral& PinRouting(BoardModels& m) {
    return m.hsiom;
}
Peripheral& Wdt(BoardModels& m) {
    return m.watchdog;
}
Peripheral& Tick(BoardModels& m) {
    return m.systick;
}
Peripheral& ClockRegisters(BoardModels& m) {
    return m.clocks;
}
Peripheral& InterruptController(BoardModels& m) {
    return m.nvic;
}
Peripheral& Channels(BoardModels& m) {
    return m.ipc;
}

// Each entry reaches its model through a function, because the table is constant and serves
// whichever BoardModels is passed later. A SMIF block has separate entries for registers and
// window, both leading to one model.
const MapRegion Table[] = {
    {"watchdog", wdt::Base, Page, Wdt},
    {"pin routing", gpio::HsiomBase, gpio::PortCount* gpio::HsiomStride, PinRouting},
    {"GPIO ports", gpio::PortBase, gpio::PortCount* gpio::PortStride, Gpio},
    {"SMIF0 registers", smif::Smif0Base, smif::BlockSize, Smif0},
    {"SMIF1 registers", smif::Smif1Base, smif::BlockSize, Smif1},
    {"SMIF0 memory window", smif::Smif0Window, smif::WindowSize, Smif0},
    {"SMIF1 memory window", smif::Smif1Window, smif::WindowSize, Smif1},
    {"SysTick", systick::Base, 0x10, Tick},
    {"interrupt controller", nvic::Base, nvic::Size, InterruptController},
    {"IPC channels", ipc::Base, ipc::Channels* ipc::ChannelStride, Channels},
};

}  // namespace

// Members are built in the order the header declares them, so clocks and ipc exist before bootRom
// takes them. clockOptions is moved from here, so the body reads the options through
// clocks.Options().
BoardModels::BoardModels(const InstructionClock& instructions, ClockOptions clockOptions,
                         unsigned busMaster, RamPort& ram, BootRomOptions bootRomOptions)
    : smif0(0, smif::Smif0Base, smif::Smif0Window),
      smif1(1, smif::Smif1Base, smif::Smif1Window),
      gpio(instructions),
      systick(instructions),
      clocks(instructions, std::move(clockOptions), busMaster),
      ipc(busMaster),
      bootRom(instructions, ipc, clocks, ram, bootRomOptions) {
    ipc.SetBootRom(&bootRom);
    // Zero means the variant has no such window. The end constant is the last address inside it,
    // hence the + 1.
    if (const uint32_t low = clocks.Options().variant.smif0LowWindow; low != 0) {
        smif0.AddWindow(low, smif::LowWindowEnd - low + 1);
    }
    if (const uint32_t high = clocks.Options().variant.smif1HighWindow; high != 0) {
        smif1.AddWindow(high, smif::HighWindowEnd - high + 1);
    }
}

std::vector<MapRegion> MemoryMapRegions(const BoardModels& models) {
    std::vector<MapRegion> regions(std::begin(Table), std::end(Table));
    for (const auto& [begin, size] : models.clocks.Ranges()) {
        regions.push_back({"clock and power registers", begin, size, ClockRegisters});
    }
    // The board whose SMIF0 region also lies below 0x20000000.
    if (const uint32_t low = models.clocks.Options().variant.smif0LowWindow; low != 0) {
        // Start and size must stay the same as in the constructor's AddWindow call, so that the
        // bus range and the model's window agree.
        regions.push_back(
            {"SMIF0 memory window (low region)", low, smif::LowWindowEnd - low + 1, Smif0});
    }
    // The board whose SMIF1 region also lies at 0xC0000000.
    if (const uint32_t high = models.clocks.Options().variant.smif1HighWindow; high != 0) {
        regions.push_back(
            {"SMIF1 memory window (high region)", high, smif::HighWindowEnd - high + 1, Smif1});
    }
    return regions;
}

void ClaimRegions(Bus& bus, BoardModels& models) {
    for (const MapRegion& region : MemoryMapRegions(models)) {
        bus.Claim(region.begin, region.size, region.model(models));
    }
}

}  // namespace boardsim
