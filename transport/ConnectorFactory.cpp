#include "transport/ConnectorFactory.h"

#include "transport/CommunicationParameters.h"
#include "transport/SerialConnector.h"
#include "transport/UARTConnector.h"
#include "transport/USBConnector.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kKindTestLength = 511;

// The connector for the matched kind, or null with *error set.
std::unique_ptr<CSerialConnector> NewConnector(const ConnectorKindMatch& match,
                                               std::string* error) {
    if (match.usb) {
        return std::make_unique<CUSBConnector>();
    }
    if (match.uart) {
        return std::make_unique<CUARTConnector>();
    }
    *error = "Failed to recognize the connection transport";
    return nullptr;
}

}  // namespace

ConnectorKindMatch MatchConnectorKind(const char* parameterText) {
    char copy[kKindTestLength + 1] = {};
    std::strncpy(copy, parameterText, kKindTestLength);
    for (char& c : copy) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    ConnectorKindMatch match;
    // A serial port is COMn, a device path (absolute or relative), or a terminal device name
    // such as ttyUSB0, which is looked up in the system's device folder.
    match.uart =
        std::strstr(copy, "PORT=COM") != nullptr || std::strstr(copy, "PORT=/") != nullptr ||
        std::strstr(copy, "PORT=./") != nullptr || std::strstr(copy, "PORT=../") != nullptr ||
        std::strstr(copy, "PORT=TTY") != nullptr;
    match.usb = std::strstr(copy, "PORT=USB") != nullptr;
    return match;
}

CSerialConnector* CreateConnector(const char* parameterText, std::string* error,
                                  ReceiveCallback callback, void* context) {
    std::string ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    error->clear();
    if (parameterText == nullptr || *parameterText == '\0') {
        return nullptr;
    }
    ConnectorKindMatch match = MatchConnectorKind(parameterText);
    std::unique_ptr<CSerialConnector> connector = NewConnector(match, error);
    if (connector == nullptr) {
        return nullptr;
    }
    // The whole text is parsed as the caller wrote it, not the upper-cased copy.
    CCommunicationParameters parameters;
    std::string result = parameters.Parse(parameterText);
    if (result.empty()) {
        result = connector->Connect(parameters, callback, context);
    }
    if (!result.empty()) {
        *error = result;
        return nullptr;
    }
    // The USB link is opened a second time at creation; its text is reported but not fatal.
    if (match.usb && !match.uart) {
        *error = connector->Reconnect(nullptr);
    }
    return connector.release();
}
