#include "apps/console/ControllerCommands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "apps/console/HciExchange.h"
#include "apps/console/HciOpcodes.h"
#include "platform/Sleep.h"

namespace {

const char kSendingCaption[] = "Sending HCI Command :\n";
const char kReceivedCaption[] = "Received HCI Event:\n";

// The address in a Read_BD_ADDR Command Complete: six bytes after the status.
constexpr uint32_t kAddressStart = 7;
constexpr uint32_t kAddressSize = 6;

// An address is shown only from the controller's successful answer carrying all of it: anything
// else (a refusal, a cut reply, another event) would show bytes that are not the address.
bool HoldsReadBdAddrReply(uint32_t count) {
    const CommandCompleteBytes complete = CommandCompleteFor(kOpReadBdAddr, kAddressSize);
    return count >= kAddressStart + kAddressSize && g_arRxBuffer[1] == complete[1] &&
           g_arRxBuffer[2] >= complete[2] && g_arRxBuffer[4] == complete[4] &&
           g_arRxBuffer[5] == complete[5] && g_arRxBuffer[6] == complete[6];
}

// Reads one "%02x" number starting at text[position], as sscanf would from there: white space
// skipped, then at most two characters. Only those characters are handed to sscanf, so a long
// text is not scanned again for every byte. 0 when no number can be read.
uint8_t ReadHexByteAt(const char* text, size_t position) {
    const char* p = text + position;
    while (std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    char field[3] = {};
    std::strncpy(field, p, 2);
    unsigned int value = 0;
    if (std::sscanf(field, "%02x", &value) != 1) {
        return 0;
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

int CmdReset(PortParameters parameters) {
    const std::vector<uint8_t> hci_reset = HciCommand(kOpReset, {});
    return RunStandardExchange(parameters, hci_reset, kSendingCaption, kReceivedCaption,
                               "Success\n");
}

int CmdReadName(PortParameters parameters) {
    const std::vector<uint8_t> hci_read_name = HciCommand(kOpReadLocalName, {});
    // The name is in the dump: the 248 bytes after the status.
    SendCommandAndReadEvent(parameters, hci_read_name.data(),
                            static_cast<uint32_t>(hci_read_name.size()),
                            "Sending read name Command :\n", "HCI Event\n");
    return 0;
}

int CmdReadBdaddr(PortParameters parameters) {
    const std::vector<uint8_t> hci_read_bdaddr = HciCommand(kOpReadBdAddr, {});
    const int count = SendCommandAndReadEvent(parameters, hci_read_bdaddr.data(),
                                              static_cast<uint32_t>(hci_read_bdaddr.size()),
                                              "Sending read bdaddr Command :\n", "HCI Event\n");
    if (count > 0 && HoldsReadBdAddrReply(static_cast<uint32_t>(count))) {
        // The address arrives least significant byte first; show it the other way round.
        std::printf("BD_AdDDR = ");
        for (uint32_t i = kAddressStart + kAddressSize; i-- > kAddressStart;) {
            std::printf("%02X", g_arRxBuffer[i]);
        }
    }
    return 0;
}

int CmdOtpWriteWord(PortParameters parameters, const char* wordOffsetText,
                    const char* writeDataText) {
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return 0;
    }
    // Offset, then the data word as typed, most significant byte first. The command line has
    // made sure both are plain hexadecimal of their width, so every value is read.
    unsigned int params[5] = {};
    std::sscanf(wordOffsetText, "%02x", &params[0]);
    std::printf("[offset: 0x%02x]\n", params[0]);
    std::sscanf(writeDataText, "%02x%02x%02x%02x", &params[1], &params[2], &params[3], &params[4]);
    std::printf("[data: 0x%02x%02x%02x%02x]\n", params[1], params[2], params[3], params[4]);

    const std::vector<uint8_t> otp_write_word = HciCommand(
        kOpOtpWriteWord, {static_cast<uint8_t>(params[0]), 0x00, 0x00, 0x00,
                          static_cast<uint8_t>(params[4]), static_cast<uint8_t>(params[3]),
                          static_cast<uint8_t>(params[2]), static_cast<uint8_t>(params[1])});
    const CommandCompleteBytes hci_otp_write_word_cmd_complete_event =
        CommandCompleteFor(kOpOtpWriteWord);
    const uint32_t count =
        ShowSendAndReadEvent(otp_write_word.data(), static_cast<uint32_t>(otp_write_word.size()),
                             kSendingCaption, kReceivedCaption);
    if (IsExpectedCommandComplete(count, hci_otp_write_word_cmd_complete_event)) {
        std::printf("Otp_Write_Word Success\n");
        return 1;
    }
    std::printf("Execute Otp_Write_Word Failed\n");
    return 0;
}

int CmdInputCommand(const char* hexText, PortParameters parameters) {
    const size_t length = std::strlen(hexText);
    const size_t byteCount = length / 2;  // an odd last character is ignored
    std::vector<char> parseArea(hexText, hexText + length + 1);
    std::vector<uint8_t> packet(byteCount + 1, 0);
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return 0;
    }
    std::printf("input=%s\ninput_length=%d\n", hexText, static_cast<int>(length));
    packet[0] = 0x01;
    for (size_t k = 0; k < byteCount; ++k) {
        packet[k + 1] = ReadHexByteAt(parseArea.data(), 2 * k);
    }
    const auto packetCount = static_cast<uint32_t>(packet.size());
    // The reply is shown, not judged.
    ShowSendAndReadEvent(packet.data(), packetCount, "Sending HCI Command:\n", kReceivedCaption);
    return 1;
}

int CmdLoopbackMode(PortParameters parameters) {
    struct Step {
        std::vector<uint8_t> command;
        const char* successText;
    };
    const Step steps[] = {
        // filter type connection setup, all devices, accept with role switch disabled
        {HciCommand(kOpSetEventFilter, {0x02, 0x00, 0x02}), "Set_Event_Filter Success\n"},
        // inquiry and page scan
        {HciCommand(kOpWriteScanEnable, {0x03}), "Write_Scan_Enable Success\n"},
        {HciCommand(kOpEnableDeviceUnderTestMode, {}), "Enable_Device_Under_Test_Mode Success\n"},
    };
    for (const Step& step : steps) {
        if (RunStandardExchange(parameters, step.command, kSendingCaption, kReceivedCaption,
                                step.successText) == 0) {
            return 0;
        }
        platform::SleepMs(50);
    }
    std::printf("\n");
    std::printf("Loopback_Mode Success\n");
    return 1;
}
