// A VelaBus memory behind a SMIF slot: its eight data lines (IO0..IO7) clock by clock. A clock
// whose lines the controller drives carries two bytes (rising, then falling edge); what the
// memory drives comes back the same way. What the memory notes is handed on as the link's
// diagnostics at each release.
#pragma once

#include <memory>

#include "sim/board/SerialMemory.h"
#include "sim/board/VelaBusDevice.h"

namespace boardsim {

class VelaBusLink : public SerialMemory {
  public:
    explicit VelaBusLink(std::shared_ptr<VelaBusDevice> device);
    std::string Name() const override { return device->Name(); }
    unsigned IoLines() const override { return 8; }
    VelaBusDevice& Device() { return *device; }

    void Select() override;
    IoDrive Clock(const IoClock& in) override;
    void Deselect() override;

  private:
    std::shared_ptr<VelaBusDevice> device;
    bool partlyDrivenNoted = false;
};

}  // namespace boardsim
