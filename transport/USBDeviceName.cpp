/*
 * Builds the driver path from an upper-cased copy of the port name; only the first "USB" goes, so
 * "usb1usb2" leaves "1USB2".
 */
#include "transport/USBDeviceName.h"

#include "platform/UsbDevice.h"

#include <cctype>

bool UsbDeviceFileName(const std::string& portName, std::string* deviceFile) {
    std::string name = portName;
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const size_t usb = name.find("USB");
    if (usb == std::string::npos) {
        return false;
    }
    name.erase(usb, 3);
    *deviceFile = platform::kUsbDeviceFilePrefix + name;
    return true;
}
