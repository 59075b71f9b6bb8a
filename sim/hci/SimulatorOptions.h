// hcisim's command line.
#pragma once

#include <string>

#include "sim/hci/ControllerModel.h"

namespace hcisim {

struct SimulatorOptions {
    std::string linkPath;
    std::string logPath;
    std::string ramImagePath;
    std::string btsnoopPath;  // the trace of every packet of the link, both ways
    bool paced = false;
    std::string usbPort;  // serve the USB driver's stand-in for this port instead of a pty
    bool usbAccessRefused = false;
    Bytes staleBytes;  // waiting for the host before it first opens the device
    ControllerSettings controller;
};

extern const char* const kUsageText;

// Fills options from the argument vector; returns an error text, empty on success.
std::string ParseSimulatorOptions(int argc, char** argv, SimulatorOptions* options);

}  // namespace hcisim
