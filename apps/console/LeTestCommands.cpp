/*
 * Runs the LE direct test mode commands. The functions that start a test differ only in opcode,
 * parameter bytes and closing note: they build a packet with HciCommand and hand it to StartTest,
 * which turns the outcome into 1 or 0. Ending a test is handled apart, because its reply carries a
 * packet count that has to be read out of the shared receive buffer g_arRxBuffer.
 */
#include "apps/console/LeTestCommands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "apps/console/HciExchange.h"
#include "apps/console/HciOpcodes.h"

namespace {

const char kSendingCaption[] = "Sending HCI Command:\n";
const char kReceivedCaption[] = "Received HCI Event:\n";

// Keeps the value modulo 256 without a range check: 39 stays 0x27, 300 becomes 44 and -1 becomes
// 255.
uint8_t Low8(int value) {
    return static_cast<uint8_t>(value);
}

// A test start: the standard exchange, then the note that the test goes on in the controller.
int StartTest(const PortParameters& parameters, const std::vector<uint8_t>& command,
              const char* runningText) {
    // Leaving on 0 keeps the running note from being printed for a test that did not start.
    if (RunStandardExchange(parameters, command, kSendingCaption, kReceivedCaption, "Success\n") ==
        0) {
        return 0;
    }
    std::fputs(runningText, stdout);
    return 1;
}

}  // namespace

int CmdLeReceiverTest(int rx_channel, PortParameters parameters) {
    return StartTest(parameters, HciCommand(kOpLeReceiverTest, {Low8(rx_channel)}),
                     "LE Receiver Test running, to stop execute le_test_end\n");
}

int CmdLeEnhencedReceiverTest(int rx_channel, int phy, int mod_idx, PortParameters parameters) {
    return StartTest(
        parameters,
        HciCommand(kOpLeEnhancedReceiverTest, {Low8(rx_channel), Low8(phy), Low8(mod_idx)}),
        "LE Enhenced Receiver Test running, to stop execute le_test_end\n");
}

int CmdLeTransmitterTest(int tx_channel, int data_length, int packet_payload,
                         PortParameters parameters) {
    return StartTest(parameters,
                     HciCommand(kOpLeTransmitterTest,
                                {Low8(tx_channel), Low8(data_length), Low8(packet_payload)}),
                     "LE Transmitter Test running, to stop execute le_test_end\n");
}

int CmdLeEnhencedTransmitterTest(int tx_channel, int length_of_data, int payload, int phy,
                                 PortParameters parameters) {
    // The list order is the byte order in the packet: arguments 24 37 0 1 go out as 18 25 00 01.
    return StartTest(parameters,
                     HciCommand(kOpLeEnhancedTransmitterTest,
                                {Low8(tx_channel), Low8(length_of_data), Low8(payload), Low8(phy)}),
                     "LE Enhenced Transmitter Test running, to stop execute le_test_end\n");
}

int CmdLeTestEnd(PortParameters parameters) {
    const std::vector<uint8_t> hci_le_test_end = HciCommand(kOpLeTestEnd, {});
    // The first 7 bytes of the reply; the 16-bit packet count follows, little-endian.
    const CommandCompleteBytes hci_le_test_end_cmd_complete_event =
        CommandCompleteFor(kOpLeTestEnd, 2);
    const int count = SendCommandAndReadEvent(parameters, hci_le_test_end.data(),
                                              static_cast<uint32_t>(hci_le_test_end.size()),
                                              kSendingCaption, kReceivedCaption);
    // Bytes 0 to 6 are compared and 7 and 8 hold the count, hence nine. The length is tested first
    // so that a short read is not judged by bytes it did not deliver.
    if (count < 9 || std::memcmp(g_arRxBuffer, hci_le_test_end_cmd_complete_event.data(),
                                 hci_le_test_end_cmd_complete_event.size()) != 0) {
        return 0;
    }
    // For example 0x34 then 0x12 gives 52 + 256 * 18 = 4660.
    std::printf("Success num_packets_received %d\n", g_arRxBuffer[7] + 256 * g_arRxBuffer[8]);
    return 1;
}
