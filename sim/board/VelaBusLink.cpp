#include "sim/board/VelaBusLink.h"

namespace boardsim {

namespace {

constexpr LineFormat EightLinesDdr = {3, true};

}  // namespace

VelaBusLink::VelaBusLink(std::shared_ptr<VelaBusDevice> memory) : device(std::move(memory)) {}

void VelaBusLink::CheckFormat(LineFormat format) {
    if (!(format == EightLinesDdr) && !formatNoted) {
        formatNoted = true;
        Diagnose("driven as " + DescribeFormat(format) +
                 ": a VelaBus memory knows only eight lines at double data rate (8D)");
    }
}

void VelaBusLink::DropHalfClock() {
    if (risingTaken) {
        Diagnose("half a clock (one byte) before a change of direction: the byte is lost");
        risingTaken = false;
    }
    fallingDue = false;
}

void VelaBusLink::Select() {
    risingTaken = false;
    fallingDue = false;
    formatNoted = false;
    device->Select();
}

void VelaBusLink::Receive(uint8_t value, LineFormat format) {
    CheckFormat(format);
    fallingDue = false;
    if (!risingTaken) {
        risingTaken = true;
        rising = value;
        return;
    }
    risingTaken = false;
    device->Clock({true, rising, value});
}

void VelaBusLink::Dummy(unsigned cycles, LineFormat format) {
    CheckFormat(format);
    DropHalfClock();
    for (unsigned i = 0; i < cycles; ++i) {
        device->Clock(VelaBusClockIn{});
    }
}

uint8_t VelaBusLink::Send(LineFormat format) {
    CheckFormat(format);
    if (fallingDue) {
        fallingDue = false;
        return falling;
    }
    DropHalfClock();
    const VelaBusClockOut out = device->Clock(VelaBusClockIn{});
    fallingDue = true;
    falling = out.driven ? out.falling : 0xFF;
    return out.driven ? out.rising : 0xFF;
}

void VelaBusLink::Deselect() {
    DropHalfClock();
    device->Deselect();
}

}  // namespace boardsim
