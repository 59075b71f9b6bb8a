// Cases of commands run end to end: the real dovrel against hcisim, one or more invocations,
// each with its exact output and exit status, and everything the controller received.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/common/HcisimRig.h"

const std::string kSend = "Sending HCI Command :\n";   // controller commands
const std::string kSendLe = "Sending HCI Command:\n";  // LE, RF and raw commands
const std::string kReceived = "Received HCI Event:\n";
const std::string kBaud = "baud 115200\n";

// The caption and dump of a command, then those of the reply.
std::string Exchange(const std::string& sendCaption, const std::string& command,
                     const std::string& reply, const std::string& receivedCaption = kReceived);

const std::string kResetOk = Exchange(kSend, "01 03 0C 00", "04 0E 04 01 03 0C 00") + "Success\n";

// The local-name reply: 248 name bytes, zero padded, after the status.
std::string NameReply(const std::string& name);

struct Invocation {
    // "PORT" stands for the simulator's port (USB0 on the USB link). dovrel runs in the
    // simulator's folder, where "./tty" names the same serial port.
    std::vector<std::string> args;
    std::string output;
    int exitCode;
};

struct ExchangeCase {
    std::string name;
    std::vector<std::string> simulatorOptions;
    std::vector<Invocation> invocations;
    std::string log;  // everything the controller received, in order
};

inline std::ostream& operator<<(std::ostream& out, const ExchangeCase& c) {
    return out << c.name;
}

// Runs the invocations against a fresh simulator on the link and checks outputs, exit statuses
// and log.
void RunExchangeCase(const ExchangeCase& c, HcisimLink link = HcisimLink::Pty);

inline std::string ExchangeCaseName(const ExchangeCase& c) {
    return c.name;
}
