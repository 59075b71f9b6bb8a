/*
 * Reads the command line from left to right into one options structure, which already holds the
 * defaults. Each value is checked as it is met, and the first bad one ends the parse with an error
 * text. By then earlier options are already stored, so after an error the caller should discard
 * the structure. Nothing is opened or started here: paths and port names are stored as given.
 */
#include "sim/hci/SimulatorOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace hcisim {

// The defaults quoted here are typed in by hand. The name, address, packet count, interval and
// sub-code come from ControllerSettings, the truncate length from FaultPlan, and the garbage bytes
// and status 0C from the constants behind the faults, so a change to any of them has to be
// repeated in this text.
const char* const kUsageText =
    "usage: hcisim [options]\n"
    "  --link PATH            make PATH a link to the controller's serial device\n"
    "  --log FILE             write every packet received (and the baud rate) to FILE\n"
    "  --ram-image FILE       at the end, write the RAM the download commands filled to FILE\n"
    "                         (lines of an address and up to 16 bytes, in hex)\n"
    "  --btsnoop FILE         append every packet of the link, both ways, to FILE as a btsnoop\n"
    "                         trace (HCI UART, H4) that Wireshark reads; a FILE that cannot\n"
    "                         be used is reported and the simulator runs untraced\n"
    "  --pace                 time both directions at the baud rate the host set, like a real\n"
    "                         UART: 10 bit times a byte (at a real-time priority where the\n"
    "                         system permits, so that other work does not delay the line)\n"
    "  --usb PORT             instead of a pty, serve the USB driver's stand-in socket for\n"
    "                         PORT (such as USB0) in $DOVREL_USB_DIR (default /tmp/dovrel-usb)\n"
    "                         and print its path; with --fault drop the device is gone once\n"
    "                         the fault strikes\n"
    "  --usb-fault access-refused  refuse every exclusive-access request\n"
    "  --name TEXT            local name (default hcisim)\n"
    "  --bdaddr HEX12         device address, most significant byte first (default 112233445566)\n"
    "  --le-packets N         packets counted by an LE receiver test (default 1000)\n"
    "  --report-interval MS   time between rx_test reports (default 500)\n"
    "  --report-limit N       stop rx_test reports after N (default: until reset)\n"
    "  --report-subcode HEX   sub-code byte of the reports (default 07)\n"
    "  --stale HEX            bytes already waiting for the host when it first opens the device,\n"
    "                         as a late reply or an interrupted test leaves them (e.g. 040E04)\n"
    "  --fault KIND           misbehave when answering a command:\n"
    "                           silent          no reply, the command takes no effect\n"
    "                           status          Command Complete with status 0C, no effect\n"
    "                           truncate[:N]    only the first N bytes of the reply (default 5)\n"
    "                           garbage         A5 5A 00 in front of the reply\n"
    "                           stray           one 00 byte in front of the reply\n"
    "                           command-status  Command Status (pending) instead\n"
    "                           drop            no reply, and the link is closed for good\n"
    "  --fault-opcode HEX     apply the fault only to this opcode (for example 0C1A)\n"
    "  --fault-after N        answer the first N commands the fault targets normally\n"
    "                         (with --fault-opcode FC4C: fail after N RAM blocks)\n"
    "The device path is printed on standard output; SIGTERM or SIGINT ends the simulator.\n";

namespace {

// Accepts a number only if the whole text is one and it does not exceed the limit. The value may
// be overwritten even when the result is false, so it counts only after a true result. In base 16,
// strtoul takes both "0C1A" and "0x0C1A".
bool ParseUnsigned(const char* text, int base, unsigned long limit, unsigned long* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    *value = std::strtoul(text, &end, base);
    // The minus sign needs its own test because strtoul accepts it and wraps the number round
    // instead of failing.
    return errno == 0 && *end == '\0' && *value <= limit && text[0] != '-';
}

// Hexadecimal byte pairs, blanks allowed between them.
bool ParseHexBytes(const char* text, Bytes* bytes) {
    // Digits are collected without the blanks first and paired afterwards, so "04 0E04" and
    // "040E04" both give 04 0E 04.
    std::string digits;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ' ') {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(*c)) == 0) {
            return false;
        }
        digits += *c;
    }
    // An odd digit would leave half a byte, and a text of blanks alone gives no bytes; both are
    // refused before anything is appended.
    if (digits.empty() || digits.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        // Each pair is known to be hex by now, so stoul cannot throw.
        bytes->push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

}  // namespace

std::string ParseSimulatorOptions(int argc, char** argv, SimulatorOptions* options) {
    ControllerSettings& controller = options->controller;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The one option without a value has to be handled before the check below, or it would
        // fail as the last argument and swallow the next one elsewhere.
        if (option == "--pace") {
            options->paced = true;
            continue;
        }
        if (i + 1 >= argc) {
            return "missing value after " + option;
        }
        // Takes the next argument as the value and steps past it, so the loop resumes at the
        // following option.
        const char* value = argv[++i];
        unsigned long number = 0;
        bool valid = true;
        if (option == "--link") {
            options->linkPath = value;
        } else if (option == "--log") {
            options->logPath = value;
        } else if (option == "--ram-image") {
            options->ramImagePath = value;
        } else if (option == "--btsnoop") {
            options->btsnoopPath = value;
        } else if (option == "--usb") {
            options->usbPort = value;
        } else if (option == "--usb-fault") {
            valid = std::string(value) == "access-refused";
            options->usbAccessRefused = valid;
        } else if (option == "--fault-after") {
            // The limits match the fields the numbers go into, so the narrowing casts lose nothing
            // in an accepted value. A rejected one may be stored too, but the check at the end of
            // the loop then returns an error.
            valid = ParseUnsigned(value, 10, 0xFFFFFFFF, &number);
            controller.fault.after = static_cast<uint32_t>(number);
        } else if (option == "--name") {
            controller.localName = value;
        } else if (option == "--bdaddr") {
            const auto address = ParseAddressText(value);
            valid = address.has_value();
            if (valid) {
                controller.address = *address;
            }
        } else if (option == "--le-packets") {
            // The count is a 16-bit field: 65535 passes and 70000 is refused.
            valid = ParseUnsigned(value, 10, 0xFFFF, &number);
            controller.lePacketsReceived = static_cast<uint16_t>(number);
        } else if (option == "--report-interval") {
            // At least one millisecond and at most an hour; zero is refused because reports need a
            // real gap between them.
            valid = ParseUnsigned(value, 10, 3600000, &number) && number > 0;
            controller.reportInterval = std::chrono::milliseconds(number);
        } else if (option == "--report-limit") {
            valid = ParseUnsigned(value, 10, 0xFFFFFFFF, &number);
            // Storing any number, even 0, gives the optional a value and so ends the unlimited
            // default.
            controller.reportLimit = static_cast<uint32_t>(number);
        } else if (option == "--report-subcode") {
            valid = ParseUnsigned(value, 16, 0xFF, &number);
            controller.reportSubcode = static_cast<uint8_t>(number);
        } else if (option == "--stale") {
            // Bytes are appended, so a repeated option adds to the earlier ones, where other
            // options replace their value.
            valid = ParseHexBytes(value, &options->staleBytes);
        } else if (option == "--fault") {
            // ParseKind words its own error, which is passed on as it is. It leaves the opcode
            // filter and the count alone, so the three fault options may come in any order.
            const std::string error = controller.fault.ParseKind(value);
            if (!error.empty()) {
                return error;
            }
        } else if (option == "--fault-opcode") {
            valid = ParseUnsigned(value, 16, 0xFFFF, &number);
            controller.fault.onlyOpcode = static_cast<uint16_t>(number);
        } else {
            return "unknown option " + option;
        }
        // One check serves every branch that only sets the flag, so a new option needs no error
        // text of its own.
        if (!valid) {
            return "bad value for " + option + ": " + value;
        }
    }
    return "";
}

}  // namespace hcisim
