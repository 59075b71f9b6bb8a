#include "apps/console/ControllerCommands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "apps/console/HciExchange.h"
#include "platform/Sleep.h"

namespace {

const char kSendingCaption[] = "Sending HCI Command :\n";
const char kReceivedCaption[] = "Received HCI Event:\n";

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
    const uint8_t hci_reset[] = {0x01, 0x03, 0x0C, 0x00};
    const uint8_t hci_reset_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00};
    return RunStandardExchange(parameters, hci_reset, sizeof hci_reset,
                               hci_reset_cmd_complete_event, kSendingCaption, kReceivedCaption,
                               "Success\n");
}

int CmdReadName(PortParameters parameters) {
    const uint8_t hci_read_name[] = {0x01, 0x14, 0x0C, 0x00};
    // The name is in the dump: the 248 bytes after the status.
    SendCommandAndReadEvent(parameters, hci_read_name, sizeof hci_read_name,
                            "Sending read name Command :\n", "HCI Event\n");
    return 0;
}

int CmdReadBdaddr(PortParameters parameters) {
    const uint8_t hci_read_bdaddr[] = {0x01, 0x09, 0x10, 0x00};
    const int count = SendCommandAndReadEvent(parameters, hci_read_bdaddr, sizeof hci_read_bdaddr,
                                              "Sending read bdaddr Command :\n", "HCI Event\n");
    if (count > 7) {
        // The address arrives least significant byte first; show it the other way round.
        std::printf("BD_AdDDR = ");
        for (int i = count - 1; i >= 7; --i) {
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
    // Offset, then the data word as typed, most significant byte first. Unreadable values are 0.
    unsigned int params[5] = {};
    std::sscanf(wordOffsetText, "%02x", &params[0]);
    std::printf("[offset: 0x%02x]\n", params[0]);
    std::sscanf(writeDataText, "%02x%02x%02x%02x", &params[1], &params[2], &params[3], &params[4]);
    std::printf("[data: 0x%02x%02x%02x%02x]\n", params[1], params[2], params[3], params[4]);

    const uint8_t otp_write_word[] = {
        0x01,
        0xEC,
        0xFD,
        0x08,
        static_cast<uint8_t>(params[0]),
        0x00,
        0x00,
        0x00,
        static_cast<uint8_t>(params[4]),
        static_cast<uint8_t>(params[3]),
        static_cast<uint8_t>(params[2]),
        static_cast<uint8_t>(params[1]),
    };
    const uint8_t hci_otp_write_word_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                             0xEC, 0xFD, 0x00};
    const uint32_t count = ShowSendAndReadEvent(otp_write_word, sizeof otp_write_word,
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
        uint8_t command[7];
        uint32_t commandCount;
        uint8_t expectedEvent[kCommandCompleteSize];
        const char* successText;
    };
    const Step steps[] = {
        {{0x01, 0x05, 0x0C, 0x03, 0x02, 0x00, 0x02},
         7,  // hci_set_event_filter
         {0x04, 0x0E, 0x04, 0x01, 0x05, 0x0C, 0x00},
         "Set_Event_Filter Success\n"},
        {{0x01, 0x1A, 0x0C, 0x01, 0x03},
         5,  // hci_write_scan_enable
         {0x04, 0x0E, 0x04, 0x01, 0x1A, 0x0C, 0x00},
         "Write_Scan_Enable Success\n"},
        {{0x01, 0x03, 0x18, 0x00},
         4,  // hci_enable_device_under_test_mode
         {0x04, 0x0E, 0x04, 0x01, 0x03, 0x18, 0x00},
         "Enable_Device_Under_Test_Mode Success\n"},
    };
    for (const Step& step : steps) {
        if (RunStandardExchange(parameters, step.command, step.commandCount, step.expectedEvent,
                                kSendingCaption, kReceivedCaption, step.successText) == 0) {
            return 0;
        }
        platform::SleepMs(50);
    }
    std::printf("\n");
    std::printf("Loopback_Mode Success\n");
    return 1;
}
