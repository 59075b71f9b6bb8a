// Reads a btsnoop trace back with Wireshark's command-line reader (tshark), an independent
// decoder: what it makes of every record, and the record's bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct DecodedRecord {
    double epochSeconds = 0;  // the record's time stamp, in seconds since 1970
    std::string direction;    // "0x00" sent by the host, "0x01" received by it
    std::string type;         // the packet indicator: "0x01" command, "0x04" event, ...
    std::string opcode;       // a command's opcode ("0x0c03"), else empty
    std::string eventCode;    // an event's code ("0x0e"), else empty
    std::string eventOpcode;  // the opcode a Command Complete answers, else empty
    bool malformed = false;   // the decoder found the packet cut short or broken
    std::string bytes;        // upper-case hex pairs with single blanks: "01 03 0C 00"
};

struct DecodedTrace {
    std::vector<DecodedRecord> records;
    std::string problems;  // what tshark said beyond the records; empty for a clean read
};

DecodedTrace ReadWithTshark(const std::string& path);

// True when tshark can be started.
bool TsharkInstalled();

// A test fixture (over testing::Test or testing::TestWithParam<...>) whose tests read traces
// with tshark: without it they are skipped, saying why, instead of failing.
template <class Base = testing::Test>
class CWithTshark : public Base {
  protected:
    void SetUp() override {
        if (!TsharkInstalled()) {
            GTEST_SKIP() << "tshark is not installed (scripts/setup installs it): "
                            "traces cannot be read back";
        }
    }
};
