/*
 * Holds the usage text of the commands and prints it to stdout, either for one command or as a
 * listing of all those in kHelpOrder. One table ties a UsageId to its usage line and its longer
 * explanation, and a second array holds only ids and sets the order of the listing. The listing
 * goes through PrintUsage for each id, so a usage line is written in one place and reads the same
 * in both uses. A new command therefore needs an entry in both arrays.
 */
#include "apps/console/UsageTexts.h"

#include <cstdio>

namespace {

// One row of the table. The rows are filled by position, and line and details have the same type,
// so swapping the two would compile and show only in the output.
struct UsageText {
    // The search key. Rows are found by comparing this field and not by index, so their order need
    // not follow the enumeration.
    UsageId id;
    // Brings its own newline, because fputs adds none; without it the next line of the listing
    // would run on behind this one.
    const char* line;
    // Commands with nothing to add hold "" here and not a null pointer, since fputs needs a valid
    // string. Leaving the field out of a row would make it null.
    const char* details;  // printed after the line when details are asked for
};

// The parameter explanation that tx_test and rx_test share.
#define BR_TEST_PARAMETER_DETAILS                                                            \
    "     bdaddr = bd address of tx device\n"                                                \
    "     frequency = 0 for hopping or 2402 - 2480 MHz\n"                                    \
    "         0: hopping 79 channels\n"                                                      \
    "         2402 - 2480: single frequency, no hopping\n"                                   \
    "     modulation_type = 0 - 4,9 (data pattern)\n"                                        \
    "         1: 0x00 8-bit Pattern\n"                                                       \
    "         2: 0xFF 8-bit Pattern\n"                                                       \
    "         3: 0xAA 8-bit Pattern\n"                                                       \
    "         9: 0xF0 8-bit Pattern\n"                                                       \
    "         4: PRBS9 Pattern\n"                                                            \
    "     logical_channel = 0 - 1 (Basic Rate or Enhanced Data Rate for ACL packets)\n"      \
    "         0: EDR\n"                                                                      \
    "         1: BR\n"                                                                       \
    "     packet_type = 3 - 15 (baseband packet type)\n"                                     \
    "         3: DM1\n"                                                                      \
    "         4: DH1 / 2-DH1\n"                                                              \
    "         8: 3-DH1\n"                                                                    \
    "         10: DM3 / 2-DH3\n"                                                             \
    "         11: DH3 / 3-DH3\n"                                                             \
    "         12: EV4 / 2-EV5\n"                                                             \
    "         13: EV5 / 3-EV5\n"                                                             \
    "         14: DM5 / 2-DH5\n"                                                             \
    "         15: DH5 / 3-DH5\n"                                                             \
    "     packet_length = 0 - 65535 (the length will be limited to the max of the baseband " \
    "packet type)\n"

// Neighbouring string literals are joined by the compiler, so a long usage line split over two
// literals needs the space at the end of the first. The explanation shared by tx_test and rx_test
// is a macro for the same reason: a literal can be joined to further text, a variable cannot. The
// examples can be checked against the formulas: LE channel 24 is 2402 + 2 * 24 = 2450 MHz, and the
// address 112233445566 is split into 33445566 for word 85 and 1122 in the low half of word 86.
const UsageText kUsageTexts[] = {
    {UsageId::Reset, "Usage: dovrel reset COMx\n", ""},
    {UsageId::LoopbackMode, "Usage: dovrel loopback_mode COMx\n", ""},
    {UsageId::LeTestEnd, "Usage: dovrel le_test_end COMx\n", ""},
    {UsageId::Download,
     "Usage: dovrel download COMx firmware_path [wait]/[minidirver] [baudrate value]\n", ""},
    {UsageId::ReadBdaddr, "Usage: dovrel read_bdaddr COMx \n", ""},
    {UsageId::ReadName, "Usage: dovrel read_name COMx \n", ""},
    {UsageId::OtpWriteWord, "Usage: dovrel otp_write_word COMx <word_offset> <write_data>\n",
     "ex)\n"
     "to write BD address = 112233445566\n"
     "dovrel otp_write_word COMX 84 06104F50\n"
     "dovrel otp_write_word COMX 85 33445566\n"
     "dovrel otp_write_word COMX 86 01001122\n"
     "\n"},
    {UsageId::InputCommand, "Usage: dovrel input_command COMx <hci_commands>\n",
     "ex)\n"
     "to enter HCI command to reset the BT\n"
     "dovrel input_command COMX 030C00\n"
     "or\n"
     "dovrel input_command COMX 030c00\n"},
    {UsageId::LeReceiverTest, "Usage: dovrel le_receiver_test COMx <rx_channel>\n",
     "rx_channel = (F - 2402) / 2\n"
     "Range: 0 - 39. Frequency Range : 2402 MHz to 2480 MHz\n"},
    {UsageId::LeEnhencedReceiverTest,
     "Usage: dovrel le_enhenced_receiver_test <rx_channel> <phy> <mod_idx>\n",
     "     rx_channel = 0 - 39\n"
     "         0:2402MHz, 39:2480MHz, (F-2402)/2)\n"
     "     phy = 1 - 3\n"
     "         1: Receiver set to receive data at 1Ms/s\n"
     "         2: Receiver set to receive at 2Ms/s\n"
     "         3: Receiver set to use Coded PHY\n"
     "     modulation_index = 0 - 1\n"
     "         0: Assume Transmitter will have a standard modulation index\n"
     "         1: Assume Transmitter will have a stable modulation index\n"
     "ex)\n"
     "$ ./dovrel le_enhenced_receiver_test COM1 24 1 0\n"
     "\n"},
    {UsageId::LeTransmitterTest,
     "Usage: dovrel le_transmitter_test COMx <tx_channel> <data_length> <packet_payload>\n",
     "                tx_channel = (F - 2402) / 2\n"
     "                    Range: 0 - 39. Frequency Range : 2402 MHz to 2480 MHz\n"
     "                data_length: (0 - 37)\n"
     "                data_pattern: (0 - 9)\n"
     "                    0 - Pseudo-Random bit sequence 9\n"
     "                    1 Pattern of alternating bits '11110000'\n"
     "                    2 Pattern of alternating bits '10101010'\n"
     "                    3 Pseudo-Random bit sequence 15\n"
     "                    4 Pattern of All '1' bits\n"
     "                    5 Pattern of All '0' bits\n"
     "                    6 Pattern of alternating bits '00001111'\n"
     "                    7 Pattern of alternating bits '0101'\n"},
    {UsageId::LeEnhencedTransmitterTest,
     "Usage: dovrel le_enhenced_transmitter_test <tx_channel> <length_of_data> <payload> "
     "<phy>\n",
     "     tx_channel = 0 - 39\n"
     "         0:2402MHz, 39:2480MHz, (F-2402)/2)\n"
     "     Length_of_test = 0 - 255\n"
     "     phy = 1 - 4\n"
     "         0: Pseudo=Random bit sequence 9\n"
     "         1: Pattern of alternating bits '11110000'\n"
     "         2: Pattern of alternating bits '10101010'\n"
     "         3: Pseudo-Random bit sequence 15 - Optional\n"
     "         4: Pattern of ALL '1' bits - Optional\n"
     "         5: Pattern of ALL '0' bits - Optional\n"
     "         6: Pattern of alternating bits '00001111' - Optional\n"
     "         7: Pattern of alternating bits '01010101' - Optional\n"
     "     phy = 1 - 4\n"
     "         1: Transmitter set to transmit data at 1Ms/s\n"
     "         2: Transmitter set to transmit data at 2Ms/s\n"
     "         3: Transmitter set to use Coded PHY with S=8\n"
     "         4: Transmitter set to use Coded PHY with S=2\n"
     "ex)\n"
     "$ ./dovrel le_enhenced_transmitter_test COM1 24 37 0 1\n"
     "\n"},
    {UsageId::TxTest,
     "Usage: dovrel tx_test COMx <bdaddr> <frequency> <modulation_type> <logical_channel> "
     "<packet_type> <packet_length> <tx_power_select> <tx_power_dBm_index>\n",
     BR_TEST_PARAMETER_DETAILS
     "     tx_power_select = 0 - 9\n"
     "         0 - 7: 0 - -28dBm (4dBm steps)\n"
     "         8: power in dBm\n"
     "         9: index from Power Table\n"
     "     tx_power_dBm_index = -128 - 127dBm, 0 - 7 index from Power Table in FW\n"
     "ex)\n"
     "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 1 0 (1: -4dBm in steps)\n"
     "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 8 3 (8: dBm, 3: 3dBm)\n"
     "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 9 0 (9: Power Table, 0: index 0)\n"
     "\n"},
    {UsageId::RxTest,
     "Usage: dovrel rx_test COMx <bdaddr> <frequency> <modulation_type> <logical_channel> "
     "<packet_type> <packet_length>\n",
     BR_TEST_PARAMETER_DETAILS "ex)\n"
                               "dovrel rx_test 000088c0ffee 2402 4 1 15 1000\n"
                               "\n"},
    {UsageId::SetTxFrequencyArm,
     "Usage: dovrel set_tx_frequency_arm COMx <carrier on/off> <tx_channel> <mode> "
     "<tx_power>\n",
     "                carrier on/off: 1 - carrier on, 0 - carrier_off\n"
     "                tx_channel: (F - 2400)\n"
     "                    Range: 2 - 80. Frequency Range : 2402 MHz to 2480 MHz\n"
     "                mode: unmodulated or modulated with pattern\n"
     "                    0, Unmodulated\n"
     "                    3, All Zeros (modulation type LE)\n"
     "                    4, All Ones (modulation type LE)\n"
     "                tx_power = (-25 - 3) transmit power in dbm\n"
     "ex : dovrel.exe set_tx_frequency_arm COMX on 2402 0 0\n"},
};

#undef BR_TEST_PARAMETER_DETAILS

// The order of the help listing.
const UsageId kHelpOrder[] = {
    UsageId::Reset,
    UsageId::LoopbackMode,
    UsageId::TxTest,
    UsageId::RxTest,
    UsageId::LeReceiverTest,
    UsageId::InputCommand,
    UsageId::LeTransmitterTest,
    UsageId::LeEnhencedReceiverTest,
    UsageId::LeEnhencedTransmitterTest,
    UsageId::LeTestEnd,
    UsageId::SetTxFrequencyArm,
    UsageId::Download,
    UsageId::ReadBdaddr,
    UsageId::ReadName,
    UsageId::OtpWriteWord,
};

}  // namespace

// Searches the table from the top and prints the first row with this id. An id without a row
// prints nothing, and the caller is not told. The function only prints, so ending the command or
// choosing an exit code is left to the caller.
void PrintUsage(UsageId command, bool details) {
    for (const UsageText& text : kUsageTexts) {
        if (text.id == command) {
            // fputs writes the text as it stands, so a percent sign added to a usage text later
            // would need no doubling, as it would in a printf format.
            std::fputs(text.line, stdout);
            // The help listing passes false and gets one line per command; with true the
            // explanation follows directly, or nothing more when it is empty.
            if (details) {
                std::fputs(text.details, stdout);
            }
            // Stops at the first match, so a second row with the same id would not be printed.
            return;
        }
    }
}

// Prints a version line, the usage of help itself, the usage lines of the commands and a closing
// reference. The help command has its line here because it has no row in the table.
void PrintHelpListing() {
    std::fputs("dovrel windows version : 1.33 \n", stdout);
    std::fputs("Usage: dovrel help\n", stdout);
    // An id left out here is missing from the listing although PrintUsage still knows it; an id
    // listed here without a row in the table adds no line.
    for (UsageId command : kHelpOrder) {
        // Without the explanations the listing stays short: reset, for example, adds just "Usage:
        // dovrel reset COMx".
        PrintUsage(command, false);
    }
    // Both literals form one text with a single line break in the middle. It has none at the end,
    // so whatever is printed next continues on the last line.
    std::fputs(
        "Check Bluetooth Core 4.1 spec vol. 2 Sections 7.8.28-7.2.30\n"
        "for details of LE Transmitter and Receiver tests",
        stdout);
}
