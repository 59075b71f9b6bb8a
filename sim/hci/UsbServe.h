// hcisim behind the Bluetooth USB driver's stand-in socket instead of a pseudo-terminal.
#pragma once

#include <signal.h>

#include <string>

#include "sim/hci/ControllerModel.h"

class CHciTrace;

namespace hcisim {

// Serves the model on the device file of portName (such as USB0) until stopRequested is set,
// recording the packets in trace (null: none). Prints the socket path once the host can connect.
// Returns an error text, empty on success.
std::string ServeUsbDevice(const std::string& portName, bool refuseExclusiveAccess,
                           CControllerModel& model, CHciTrace* trace, const sigset_t& waitMask,
                           const volatile sig_atomic_t& stopRequested);

}  // namespace hcisim
