/*
 * Builds the vendor radio test commands, sends them and judges the replies. The transmitter test
 * and the carrier command finish after one exchange, whereas the receiver test stays in a loop
 * that prints statistics events until a key press or stop signal, then resets the controller.
 * Parameter bytes are placed by fixed position, with the address and 16-bit values low byte first.
 * Received bytes lie in the shared g_arRxBuffer, so they have to be checked or printed before a
 * later read replaces them.
 */
#include "apps/console/RfTestCommands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "apps/console/ControllerCommands.h"
#include "apps/console/HciExchange.h"
#include "apps/console/HciOpcodes.h"
#include "platform/Console.h"

namespace {

const char kSendingCaption[] = "Sending HCI Command:\n";
const char kReceivedCaption[] = "Received HCI Event:\n";

// A 4-byte header and eight 4-byte counters: 4 + 8 * 4 = 36. The header's 0x21 agrees with this,
// being the 33 bytes that follow the first three.
constexpr uint32_t kStatisticsEventSize = 36;
const uint8_t kStatisticsHeader[] = {0x04, 0xFF, 0x21, 0x07};

// Negative values keep their two's complement byte, so a power of -4 is sent as 0xFC.
uint8_t Low8(int value) {
    return static_cast<uint8_t>(value);
}

// Together with Low8 this splits a 16-bit value: 10000 is 0x2710, so the low byte is 0x10 and the
// high byte 0x27. Bits above the sixteenth are lost.
uint8_t High8(int value) {
    return static_cast<uint8_t>(value >> 8);
}

// The 12-character address text, most significant byte first, into the packet's order
// (least significant first). Pairs that cannot be read are 0.
void PutAddress(const char* bdaddr, uint8_t* destination) {
    unsigned int params[6] = {};
    // The scan stops at the first pair it cannot read, so that pair and the ones after it keep the
    // 0 set above.
    std::sscanf(bdaddr, "%02x%02x%02x%02x%02x%02x", &params[0], &params[1], &params[2], &params[3],
                &params[4], &params[5]);
    // "beefbeef0011" is stored as 11 00 EF BE EF BE.
    for (int i = 0; i < 6; ++i) {
        destination[i] = static_cast<uint8_t>(params[5 - i]);
    }
}

// Joins four bytes, lowest first: 01 02 00 00 gives 0x201. Each byte is widened before the shift
// so that a high bit in the last one does not land in the sign of an int.
uint32_t ReadCounter(uint32_t position) {
    return static_cast<uint32_t>(g_arRxBuffer[position]) |
           static_cast<uint32_t>(g_arRxBuffer[position + 1]) << 8 |
           static_cast<uint32_t>(g_arRxBuffer[position + 2]) << 16 |
           static_cast<uint32_t>(g_arRxBuffer[position + 3]) << 24;
}

void PrintStatistics() {
    // Each counter line is the label padded to 24 columns, then the value in hex.
    static const char* const kCounterLabels[] = {
        "Sync_Timeout_Count:", "HEC_Error_Count:",   "Total_Received_Packets:",
        "Good_Packets:",       "CRC_Error_Packets:", "Total_Received_Bits:",
        "Good_Bits:",          "Error_Bits:",
    };
    std::printf("[rx_test statistics]\n");
    // The first counter follows the 4-byte header. The labels have to stay in the order of the
    // counters in the event, since position simply moves on by 4 for each label.
    uint32_t position = 4;
    for (const char* label : kCounterLabels) {
        std::printf("    %-24s0x%x\n", label, ReadCounter(position));
        position += 4;
    }
    std::printf("\n");
}

bool BufferBeginsWith(const uint8_t* bytes, uint32_t count) {
    return std::memcmp(g_arRxBuffer, bytes, count) == 0;
}

}  // namespace

int CmdTxTest(const char* bdaddr, int frequency, int modulation_type, int logical_channel,
              int packet_type, int packet_length, int tx_power_select, int tx_power_dBm_index,
              PortParameters parameters) {
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return 0;
    }
    std::printf(
        "[frequency:%d modulation_type:%d logical_channel:%d packet_type:%d packet_length:%d "
        "tx_power_select:%d tx_power_dBm_index:%d]\n",
        frequency, modulation_type, logical_channel, packet_type, packet_length, tx_power_select,
        tx_power_dBm_index);
    // Frequency 0 asks for hopping. Byte 6 has to say so, because byte 7 is 0 both for hopping and
    // for 2402 MHz; 2480 MHz gives 01 and 78.
    const bool singleFrequency = frequency != 0;
    uint8_t parameterBytes[16] = {};
    PutAddress(bdaddr, parameterBytes);
    parameterBytes[6] = singleFrequency ? 0x01 : 0x00;
    parameterBytes[7] = singleFrequency ? Low8(frequency - 2402) : 0x00;
    parameterBytes[8] = Low8(modulation_type);
    parameterBytes[9] = Low8(logical_channel);
    parameterBytes[10] = Low8(packet_type);
    parameterBytes[11] = Low8(packet_length);
    parameterBytes[12] = High8(packet_length);
    parameterBytes[13] = Low8(tx_power_select);
    // The last argument goes into byte 14 as dBm when the selector is 8, or into byte 15 as a
    // table index when it is 9. With other selectors both bytes are 0 and the argument has no
    // effect.
    parameterBytes[14] = tx_power_select == 8 ? Low8(tx_power_dBm_index) : 0x00;
    parameterBytes[15] = tx_power_select == 9 ? Low8(tx_power_dBm_index) : 0x00;
    const std::vector<uint8_t> hci_radio_tx_test =
        HciCommand(kOpRadioTxTest, parameterBytes, sizeof parameterBytes);
    const CommandCompleteBytes hci_radio_tx_test_cmd_complete_event =
        CommandCompleteFor(kOpRadioTxTest);

    const uint32_t count = ShowSendAndReadEvent(hci_radio_tx_test.data(),
                                                static_cast<uint32_t>(hci_radio_tx_test.size()),
                                                kSendingCaption, kReceivedCaption);
    if (!IsExpectedCommandComplete(count, hci_radio_tx_test_cmd_complete_event)) {
        return 0;
    }
    std::printf("tx_test Success\n");
    return 1;
}

int CmdRxTest(const char* bdaddr, int frequency, int modulation_type, int logical_channel,
              int packet_type, int packet_length, PortParameters parameters) {
    // From here on Ctrl+C, SIGTERM and SIGHUP stop the test like a key press (the controller is
    // reset and the terminal restored), then end the process as they would have.
    platform::CStopSignals stopSignals;
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return 0;
    }
    std::printf(
        "[frequency:%d modulation_type:%d logical_channel:%d packet_type:%d packet_length:%d]\n",
        frequency, modulation_type, logical_channel, packet_type, packet_length);
    uint8_t parameterBytes[14] = {};
    PutAddress(bdaddr, parameterBytes);
    // Low byte first: 0xE8 + 256 * 0x03 = 232 + 768 = 1000.
    parameterBytes[6] = 0xE8;  // report period 1000, always
    parameterBytes[7] = 0x03;
    parameterBytes[8] = Low8(frequency - 2402);
    parameterBytes[9] = Low8(modulation_type);
    parameterBytes[10] = Low8(logical_channel);
    parameterBytes[11] = Low8(packet_type);
    parameterBytes[12] = Low8(packet_length);
    parameterBytes[13] = High8(packet_length);
    const std::vector<uint8_t> hci_radio_rx_test =
        HciCommand(kOpRadioRxTest, parameterBytes, sizeof parameterBytes);
    const CommandCompleteBytes hci_radio_rx_test_cmd_complete_event =
        CommandCompleteFor(kOpRadioRxTest);

    const uint32_t count = ShowSendAndReadEvent(hci_radio_rx_test.data(),
                                                static_cast<uint32_t>(hci_radio_rx_test.size()),
                                                kSendingCaption, kReceivedCaption);
    const bool started = IsExpectedCommandComplete(count, hci_radio_rx_test_cmd_complete_event);
    // The first event read may already be a statistics report instead of the Command Complete;
    // that too shows that the test is running. The size is checked first so that a shorter read is
    // not judged by older bytes.
    const bool reporting =
        count >= sizeof kStatisticsHeader && BufferBeginsWith(kStatisticsHeader, 4);
    if (!started && !reporting) {
        return 0;
    }

    std::printf("\nrx_test is running... hit any key or Ctrl+C to stop the test.\n");
    // Declared after stopSignals and therefore destroyed before it, which gives the order
    // described above: first the terminal, then the end of the process.
    platform::CKeyPressWatcher keyboard;
    const auto stopWanted = [&] {
        return keyboard.KeyPressWaiting() || stopSignals.StopRequested();
    };
    for (;;) {
        uint32_t read = 0;
        // Events of other sizes are passed over. The stop condition is asked only after a read has
        // returned, so a key press takes effect once the current ReadEvent is done.
        do {
            read = ReadEvent();
        } while (!stopWanted() && read != kStatisticsEventSize);
        // The buffer, not this read, decides: after a key press the last report shows again.
        if (BufferBeginsWith(kStatisticsHeader, sizeof kStatisticsHeader)) {
            PrintStatistics();
        }
        // The inner loop may have ended for the same reason, so the stop condition is asked again
        // here; the loop ends only if it still holds.
        if (stopWanted()) {
            break;
        }
    }
    std::printf("stop rx_test. reset.\n");
    // The test goes on in the controller by itself, so it is the reset that ends it. Its result
    // does not change the return value.
    CmdReset(parameters);
    return 0;
}

int CmdSetTxFrequencyArm(uint8_t carrier, uint8_t channel, uint8_t mode, uint8_t fourthField,
                         int power, PortParameters parameters) {
    // Any value but 1 means off. On with channel 2, mode 0, fourth field 0 and power -5 gives 00
    // 02 00 00 08 FB 00; off replaces the channel and mode by fixed bytes but still sends the
    // fourth field and the power.
    const bool carrierOn = carrier == 1;
    const std::vector<uint8_t> hci_set_tx_frequency_arm = HciCommand(
        kOpSetTxFrequencyArm, {static_cast<uint8_t>(carrierOn ? 0x00 : 0x01),
                               carrierOn ? channel : static_cast<uint8_t>(0x02),
                               carrierOn ? mode : static_cast<uint8_t>(0x00), fourthField,
                               static_cast<uint8_t>(carrierOn ? 0x08 : 0x00), Low8(power), 0x00});
    return RunStandardExchange(parameters, hci_set_tx_frequency_arm, kSendingCaption,
                               kReceivedCaption, "Success\n");
}
