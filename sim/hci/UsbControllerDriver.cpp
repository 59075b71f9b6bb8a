#include "sim/hci/UsbControllerDriver.h"

namespace hcisim {

CUsbControllerDriver::CUsbControllerDriver(CControllerModel& modelIn, bool refuses)
    : model(modelIn), refusesExclusiveAccess(refuses) {}

void CUsbControllerDriver::HostGone() {
    hostAttached = false;
    events.clear();
    model.HostLinkClosed();
}

void CUsbControllerDriver::Send(const Bytes& packet, Clock::time_point now) {
    Queue(model.ReceiveFromHost(packet.data(), packet.size(), now));
}

Bytes CUsbControllerDriver::TakeEvent(size_t capacity) {
    Bytes& oldest = events.front();
    if (oldest.size() <= capacity) {
        Bytes taken = std::move(oldest);
        events.pop_front();
        return taken;
    }
    Bytes taken(oldest.begin(), oldest.begin() + static_cast<long>(capacity));
    oldest.erase(oldest.begin(), oldest.begin() + static_cast<long>(capacity));
    return taken;
}

void CUsbControllerDriver::RunTimedEvents(Clock::time_point now) {
    Queue(model.RunTimedEvents(now));
}

void CUsbControllerDriver::Queue(Bytes bytes) {
    if (IsGone()) {
        events.clear();
        return;
    }
    if (hostAttached && !bytes.empty()) {
        events.push_back(std::move(bytes));
    }
}

}  // namespace hcisim
