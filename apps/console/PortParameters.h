// The port a command talks through, as given on the command line.
#pragma once

constexpr int kBaudRateTextSize = 12;  // 11 characters and the terminating zero

struct PortParameters {
    char baudrate[kBaudRateTextSize] = "115200";
    const char* port = "";  // the port name as typed, e.g. COM3 or /dev/ttyUSB0
};
