/*
 * Carries packets between a USB host and the controller model, keeping the replies in a queue
 * until the host fetches them. Commands are traced when sent, replies only when taken, so a reply
 * nobody collects leaves no trace.
 */
#include "sim/hci/UsbControllerDriver.h"

#include "transport/HciTrace.h"

namespace hcisim {

CUsbControllerDriver::CUsbControllerDriver(CControllerModel& modelIn, bool refuses,
                                           CHciTrace* traceIn)
    : model(modelIn), refusesExclusiveAccess(refuses), trace(traceIn) {}

void CUsbControllerDriver::HostGone() {
    hostAttached = false;
    // Uncollected replies go too, or the next host would receive answers to commands it never
    // sent.
    events.clear();
    model.HostLinkClosed();
    if (trace != nullptr) {
        trace->EndOfStream();
    }
}

void CUsbControllerDriver::Send(const Bytes& packet, Clock::time_point now) {
    Record(HciDirection::HostToController, packet);
    Queue(model.ReceiveFromHost(packet.data(), packet.size(), now));
}

Bytes CUsbControllerDriver::TakeEvent(size_t capacity) {
    // The queue must not be empty here.
    Bytes& oldest = events.front();
    Bytes taken;
    if (oldest.size() <= capacity) {
        taken = std::move(oldest);
        events.pop_front();
    } else {
        // A 7-byte event read with room for 5 comes out as 5 bytes, then 2; the rest stays at the
        // front, ahead of later events.
        taken.assign(oldest.begin(), oldest.begin() + static_cast<long>(capacity));
        oldest.erase(oldest.begin(), oldest.begin() + static_cast<long>(capacity));
    }
    Record(HciDirection::ControllerToHost, taken);
    return taken;
}

void CUsbControllerDriver::Record(HciDirection direction, const Bytes& bytes) {
    if (trace != nullptr) {
        trace->Record(direction, bytes.data(), bytes.size());
    }
}

void CUsbControllerDriver::RunTimedEvents(Clock::time_point now) {
    Queue(model.RunTimedEvents(now));
}

void CUsbControllerDriver::Queue(Bytes bytes) {
    // Once the device is gone, replies queued earlier are lost as well.
    if (IsGone()) {
        events.clear();
        return;
    }
    if (hostAttached && !bytes.empty()) {
        events.push_back(std::move(bytes));
    }
}

}  // namespace hcisim
