#include "sim/board/VelaBusLink.h"

namespace boardsim {

VelaBusLink::VelaBusLink(std::shared_ptr<VelaBusDevice> memory) : device(std::move(memory)) {
    device->SetTime([this] { return NanosecondsNow(); });
}

void VelaBusLink::Select() {
    partlyDrivenNoted = false;
    device->Select();
}

IoDrive VelaBusLink::Clock(const IoClock& in) {
    if (in.driven != 0 && in.driven != 0xFF && !partlyDrivenNoted) {
        // Lines nobody drives read high; the memory samples all eight all the same.
        partlyDrivenNoted = true;
        Diagnose("a clock with only some of the eight lines driven");
    }
    const VelaBusClockOut out = device->Clock({in.driven != 0, in.rising, in.falling});
    if (!out.driven) {
        return {};
    }
    return {0xFF, out.rising, out.falling};
}

void VelaBusLink::Deselect() {
    device->Deselect();
    // What the memory noted becomes what the slot's memory noted.
    for (const std::string& text : device->Diagnostics()) {
        Diagnose(text);
    }
    device->ClearDiagnostics();
}

}  // namespace boardsim
