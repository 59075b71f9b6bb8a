#include "platform/SerialPort.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// "COMn" in any case with n >= 1; 0 otherwise.
unsigned long ComPortNumber(std::string_view name) {
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M' || name.size() > 12) {
        return 0;
    }
    unsigned long number = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

}  // namespace

// "/...", "./..." and "../..." are device paths and stay as they are; COMn is the n-th serial
// port, /dev/ttyS(n-1); any other name is looked up in /dev. A Windows device prefix "\\.\" is
// dropped first so that names written for Windows still work.
std::string SerialDeviceName(const std::string& portName) {
    std::string_view name = portName;
    if (name.starts_with("\\\\.\\")) {
        name.remove_prefix(4);
    }
    if (name.empty()) {
        return {};
    }
    if (name.starts_with("/") || name.starts_with("./") || name.starts_with("../")) {
        return std::string(name);
    }
    if (unsigned long number = ComPortNumber(name); number >= 1) {
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    return "/dev/" + std::string(name);
}

}  // namespace platform
