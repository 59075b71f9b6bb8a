/*
 * Ties a controller model to a driver and a socket endpoint, then serves hosts in one loop until
 * the stop flag is set or waiting fails.
 */
#include "sim/hci/UsbServe.h"

#include <cstdio>

#include "sim/hci/UsbControllerDriver.h"
#include "sim/hci/UsbEndpoint.h"

namespace hcisim {

std::string ServeUsbDevice(const std::string& portName, bool refuseExclusiveAccess,
                           CControllerModel& model, CHciTrace* trace, const sigset_t& waitMask,
                           const volatile sig_atomic_t& stopRequested) {
    CUsbControllerDriver driver(model, refuseExclusiveAccess, trace);
    CUsbEndpoint endpoint(driver);
    if (std::string error = endpoint.Open(portName); !error.empty()) {
        return error;
    }
    std::printf("%s\n", endpoint.SocketPath().c_str());
    // Flushed because stdout into a pipe is buffered, and a program waiting for the path would not
    // see it.
    std::fflush(stdout);
    while (stopRequested == 0) {
        if (!endpoint.ServeOnce(waitMask)) {
            return "poll failed";
        }
    }
    return "";
}

}  // namespace hcisim
