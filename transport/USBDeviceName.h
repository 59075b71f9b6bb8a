// Which driver device file a USB port name stands for.
#pragma once

#include <string>

// The device file for a port name: the name upper-cased, its first "USB" taken out, and what is
// left put after "\\.\VORNUSB-" (USB0 gives \\.\VORNUSB-0, xusb2 gives \\.\VORNUSB-X2). False when
// the name holds no "USB" in any case.
bool UsbDeviceFileName(const std::string& portName, std::string* deviceFile);
