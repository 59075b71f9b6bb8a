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

const MapRegion Table[] = {
    {"watchdog", wdt::Base, Page, Wdt},
    {"pin routing", gpio::HsiomBase, gpio::PortCount * gpio::HsiomStride, PinRouting},
    {"GPIO ports", gpio::PortBase, gpio::PortCount * gpio::PortStride, Gpio},
    {"SMIF0 registers", smif::Smif0Base, smif::BlockSize, Smif0},
    {"SMIF1 registers", smif::Smif1Base, smif::BlockSize, Smif1},
    {"SMIF0 memory window", smif::Smif0Window, smif::WindowSize, Smif0},
    {"SMIF1 memory window", smif::Smif1Window, smif::WindowSize, Smif1},
    {"SysTick", systick::Base, 0x10, Tick},
    {"interrupt controller", nvic::Base, nvic::Size, InterruptController},
};

}  // namespace

BoardModels::BoardModels(const InstructionClock& instructions, ClockOptions clockOptions)
    : smif0(0, smif::Smif0Base, smif::Smif0Window),
      smif1(1, smif::Smif1Base, smif::Smif1Window),
      systick(instructions),
      clocks(instructions, std::move(clockOptions)) {}

std::vector<MapRegion> MemoryMapRegions(const BoardModels& models) {
    std::vector<MapRegion> regions(std::begin(Table), std::end(Table));
    for (const auto& [begin, size] : models.clocks.Ranges()) {
        regions.push_back({"clock and power registers", begin, size, ClockRegisters});
    }
    return regions;
}

void ClaimRegions(Bus& bus, BoardModels& models) {
    for (const MapRegion& region : MemoryMapRegions(models)) {
        bus.Claim(region.begin, region.size, region.model(models));
    }
}

}  // namespace boardsim
