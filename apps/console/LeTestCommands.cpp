#include "apps/console/LeTestCommands.h"

#include <cstdio>
#include <cstring>

#include "apps/console/HciExchange.h"

namespace {

const char kSendingCaption[] = "Sending HCI Command:\n";
const char kReceivedCaption[] = "Received HCI Event:\n";

uint8_t Low8(int value) {
    return static_cast<uint8_t>(value);
}

// A test start: the standard exchange, then the note that the test goes on in the controller.
int StartTest(const PortParameters& parameters, const uint8_t* command, uint32_t commandCount,
              const uint8_t* expectedEvent, const char* runningText) {
    if (RunStandardExchange(parameters, command, commandCount, expectedEvent, kSendingCaption,
                            kReceivedCaption, "Success\n") == 0) {
        return 0;
    }
    std::fputs(runningText, stdout);
    return 1;
}

}  // namespace

int CmdLeReceiverTest(int rx_channel, PortParameters parameters) {
    const uint8_t hci_le_receiver_test[] = {0x01, 0x1D, 0x20, 0x01, Low8(rx_channel)};
    const uint8_t hci_le_receiver_test_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                               0x1D, 0x20, 0x00};
    return StartTest(parameters, hci_le_receiver_test, sizeof hci_le_receiver_test,
                     hci_le_receiver_test_cmd_complete_event,
                     "LE Receiver Test running, to stop execute le_test_end\n");
}

int CmdLeEnhencedReceiverTest(int rx_channel, int phy, int mod_idx, PortParameters parameters) {
    const uint8_t hci_le_enhenced_receiver_test[] = {
        0x01, 0x33, 0x20, 0x03, Low8(rx_channel), Low8(phy), Low8(mod_idx)};
    const uint8_t hci_le_enhenced_receiver_test_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                                        0x33, 0x20, 0x00};
    return StartTest(parameters, hci_le_enhenced_receiver_test,
                     sizeof hci_le_enhenced_receiver_test,
                     hci_le_enhenced_receiver_test_cmd_complete_event,
                     "LE Enhenced Receiver Test running, to stop execute le_test_end\n");
}

int CmdLeTransmitterTest(int tx_channel, int data_length, int packet_payload,
                         PortParameters parameters) {
    const uint8_t hci_le_transmitter_test[] = {
        0x01, 0x1E, 0x20, 0x03, Low8(tx_channel), Low8(data_length), Low8(packet_payload)};
    const uint8_t hci_le_transmitter_test_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                                  0x1E, 0x20, 0x00};
    return StartTest(parameters, hci_le_transmitter_test, sizeof hci_le_transmitter_test,
                     hci_le_transmitter_test_cmd_complete_event,
                     "LE Transmitter Test running, to stop execute le_test_end\n");
}

int CmdLeEnhencedTransmitterTest(int tx_channel, int length_of_data, int payload, int phy,
                                 PortParameters parameters) {
    const uint8_t hci_le_enhenced_transmitter_tes[] = {
        0x01, 0x34, 0x20, 0x04, Low8(tx_channel), Low8(length_of_data), Low8(payload), Low8(phy)};
    const uint8_t hci_le_enhenced_transmitter_tes_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                                          0x34, 0x20, 0x00};
    return StartTest(parameters, hci_le_enhenced_transmitter_tes,
                     sizeof hci_le_enhenced_transmitter_tes,
                     hci_le_enhenced_transmitter_tes_cmd_complete_event,
                     "LE Enhenced Transmitter Test running, to stop execute le_test_end\n");
}

int CmdLeTestEnd(PortParameters parameters) {
    const uint8_t hci_le_test_end[] = {0x01, 0x1F, 0x20, 0x00};
    // The first 7 bytes of the reply; the packet count follows, little-endian.
    const uint8_t hci_le_test_end_cmd_complete_event[] = {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00};
    const int count = SendCommandAndReadEvent(parameters, hci_le_test_end, sizeof hci_le_test_end,
                                              kSendingCaption, kReceivedCaption);
    if (count < 9 || std::memcmp(g_arRxBuffer, hci_le_test_end_cmd_complete_event,
                                 sizeof hci_le_test_end_cmd_complete_event) != 0) {
        return 0;
    }
    std::printf("Success num_packets_received %d\n", g_arRxBuffer[7] + 256 * g_arRxBuffer[8]);
    return 1;
}
