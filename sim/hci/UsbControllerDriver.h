// The Bluetooth USB driver in front of the simulated controller, as its requests see it: command
// packets come in by the send request, the controller's events wait in a queue for the event
// read (one reply or report per read), and the data read never has anything, since the
// controller sends no data packets.
#pragma once

#include <deque>
#include <optional>

#include "sim/hci/ControllerModel.h"
#include "transport/HciTrace.h"

namespace hcisim {

class CUsbControllerDriver {
  public:
    using Clock = CControllerModel::Clock;

    // The packets sent and the events taken are recorded in trace (null: none).
    CUsbControllerDriver(CControllerModel& model, bool refusesExclusiveAccess,
                         CHciTrace* trace = nullptr);

    bool RefusesExclusiveAccess() const { return refusesExclusiveAccess; }
    // True once the controller dropped its link: the device is gone for good.
    bool IsGone() const { return model.LinkDropRequested(); }

    // A handle is open: events are kept for the host from now on.
    void HostAttached() { hostAttached = true; }
    // The last handle closed: events nobody collected are lost, an unfinished packet is logged.
    void HostGone();

    // A packet from the host, as it would go on a UART.
    void Send(const Bytes& packet, Clock::time_point now);

    bool HasEvent() const { return !events.empty(); }
    // The oldest event, at most capacity bytes of it; the rest waits for the next read.
    Bytes TakeEvent(size_t capacity);

    std::optional<Clock::time_point> NextTimedEvent() const { return model.NextTimedEvent(); }
    void RunTimedEvents(Clock::time_point now);

  private:
    void Queue(Bytes bytes);
    void Record(HciDirection direction, const Bytes& bytes);

    CControllerModel& model;
    const bool refusesExclusiveAccess;
    CHciTrace* trace;
    bool hostAttached = false;
    std::deque<Bytes> events;
};

}  // namespace hcisim
