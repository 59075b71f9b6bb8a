// A VelaBus memory behind a SMIF slot: the block's byte stream on eight lines at double data rate
// turned into the memory's clocks. Two bytes make one clock (the first on the rising edge); a
// dummy cycle is one clock nobody drives; a byte the memory sends is half of the clock it
// answers.
#pragma once

#include <memory>

#include "sim/board/SerialMemory.h"
#include "sim/board/VelaBusDevice.h"

namespace boardsim {

class VelaBusLink : public SerialMemory {
  public:
    explicit VelaBusLink(std::shared_ptr<VelaBusDevice> device);
    std::string Name() const override { return device->Name(); }
    VelaBusDevice& Device() { return *device; }

    void Select() override;
    void Receive(uint8_t value, LineFormat format) override;
    void Dummy(unsigned cycles, LineFormat format) override;
    uint8_t Send(LineFormat format) override;
    void Deselect() override;

  private:
    void CheckFormat(LineFormat format);
    void DropHalfClock();

    std::shared_ptr<VelaBusDevice> device;
    bool risingTaken = false;  // a byte of the next clock is in `rising`
    uint8_t rising = 0;
    bool fallingDue = false;  // the memory's clock was answered, its falling byte is next
    uint8_t falling = 0xFF;
    bool formatNoted = false;
};

}  // namespace boardsim
