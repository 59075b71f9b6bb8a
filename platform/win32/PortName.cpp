#include "platform/SerialPort.h"

namespace platform {

// COM3 is opened as \\.\COM3, which also reaches ports numbered above 9; a name that begins with
// a backslash is a device path already and stays as it is.
std::string SerialDeviceName(const std::string& portName) {
    if (portName.empty() || portName.front() == '\\') {
        return portName;
    }
    return "\\\\.\\" + portName;
}

}  // namespace platform
