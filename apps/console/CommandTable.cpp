/*
 * Holds the table that drives the console: each row ties a command word to its argument counts,
 * rules, an optional check across the arguments, its help texts and the function to run.
 * FindCommand hands out a row, and the caller checks the count and the converted arguments before
 * calling run. The lambdas pick arguments by position without checking again, so the order of a
 * row's rules must match the positions used in its check and its run function. Usage and details
 * are only printed; the counts, rules and check decide what is accepted.
 */
#include "apps/console/CommandTable.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>

#include "apps/console/ControllerCommands.h"
#include "apps/console/DownloadCommandLine.h"
#include "apps/console/LeTestCommands.h"
#include "apps/console/RfTestCommands.h"

namespace {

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

// Data patterns 1 to 4, and 9.
constexpr ArgumentRule kModulationType = NumberIn(1, 4, 9, 9);

// Power select 0..7 takes any index; 8 takes a power in dBm, 9 an entry of the power table.
bool TxTestArgumentsFit(const CCommandArguments& a) {
    // This comes first because it confirms that the power select lies in 0 to 9, so the tests
    // below need to look only at how select and index go together. Positions 6 and 7 exist because
    // the row demands exactly eight arguments.
    if (!a.AllAccepted()) {
        return false;
    }
    const int select = a.Int(6);
    const int index = a.Int(7);
    // The index has no range in its own rule, since its limits depend on the select. For 8 and 3
    // the second test passes, as 3 lies in -128 to 127; for 9 and 8 the last one fails, as 8 is
    // above 7; for 1 and 500 the first test is enough.
    return select <= 7 || (select == 8 && InRange(index, -128, 127)) ||
           (select == 9 && InRange(index, 0, 7));
}

// Carrier off needs nothing more (and ignores what follows); carrier on needs channel, mode and
// power.
bool CarrierArgumentsFit(const CCommandArguments& a) {
    // A word that is neither on nor off also converts to 0, so without this test it would be taken
    // for carrier off.
    if (!a.Accepted(0)) {
        return false;
    }
    // The row sets no upper limit on the count, so the exact four are enforced here, and only for
    // carrier on. "off" passes alone or followed by words their rules refuse; "on 2 0 -25" passes,
    // while "on 2 0" is refused because the count is 3.
    return a.Int(0) == 0 || (a.Count() == 4 && a.AllAccepted());
}

// Relies on CarrierArgumentsFit having passed: with carrier on, all four arguments are present and
// within their rules; with carrier off, only argument 0 is certain to exist.
CommandResult RunSetTxFrequencyArm(const CCommandArguments& a, PortParameters p) {
    // Fixed numbers are passed for off, because reading absent arguments would index past the end
    // of the stored values.
    if (a.Int(0) == 0) {
        return CmdSetTxFrequencyArm(0, 2, 0, 0, 0, p);
    }
    // The cast completes the LowByteOf rule of the mode, which approved only the low 8 bits: 259
    // is accepted for its low byte 3, and the cast passes on 3. The channel, 2 to 80, is unchanged
    // by its cast.
    return CmdSetTxFrequencyArm(1, static_cast<uint8_t>(a.Int(1)), static_cast<uint8_t>(a.Int(2)),
                                3, a.Int(3), p);
}

// One row per command, in the order of the help listing: word, how many arguments follow the
// port, their rules, a check across them, the usage line and its details, and what runs.
const CommandRow kCommands[] = {
    {"reset",
     0,
     0,
     {},
     nullptr,
     "Usage: dovrel reset COMx\n",
     "",
     [](const CCommandArguments&, PortParameters p) -> CommandResult { return CmdReset(p); }},
    {"loopback_mode",
     0,
     0,
     {},
     nullptr,
     "Usage: dovrel loopback_mode COMx\n",
     "",
     [](const CCommandArguments&, PortParameters p) -> CommandResult {
         // Three exchanges run in a row; the first that returns 0 ends the command with 0, and the
         // status is 1 only after all three.
         return CmdLoopbackMode(p);
     }},
    {"tx_test",
     8,
     8,
     {AddressText(), NumberIn(0, 0, 2402, 2480), kModulationType, Number(0, 1), Number(3, 15),
      Number(0, 65535), Number(0, 9), AnyNumber()},
     TxTestArgumentsFit,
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
     "\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         // The address goes on as typed, since its rule tests only for 12 characters and its
         // converted value is just 0.
         return CmdTxTest(a.Text(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6),
                          a.Int(7), p);
     }},
    {"rx_test",
     6,
     6,
     {AddressText(), Number(2402, 2480), kModulationType, Number(0, 1), Number(3, 15),
      Number(0, 65535)},
     nullptr,
     "Usage: dovrel rx_test COMx <bdaddr> <frequency> <modulation_type> <logical_channel> "
     "<packet_type> <packet_length>\n",
     BR_TEST_PARAMETER_DETAILS "ex)\n"
                               "dovrel rx_test 000088c0ffee 2402 4 1 15 1000\n"
                               "\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         CmdRxTest(a.Text(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), p);
         return 0;
     }},
    {"le_receiver_test",
     1,
     1,
     {Number(0, 39)},
     nullptr,
     "Usage: dovrel le_receiver_test COMx <rx_channel>\n",
     "rx_channel = (F - 2402) / 2\n"
     "Range: 0 - 39. Frequency Range : 2402 MHz to 2480 MHz\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         // The argument is a channel number, not a frequency: 2440 MHz is (2440 - 2402) / 2 = 19.
         return CmdLeReceiverTest(a.Int(0), p);
     }},
    {"input_command",
     1,
     1,
     {Text()},
     nullptr,
     "Usage: dovrel input_command COMx <hci_commands>\n",
     "ex)\n"
     "to enter HCI command to reset the BT\n"
     "dovrel input_command COMX 030C00\n"
     "or\n"
     "dovrel input_command COMX 030c00\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         // The Text rule accepts anything, so the hexadecimal is first read in CmdInputCommand. It
         // puts 0x01 in front and turns each pair of characters into a byte: 030C00 goes out as 01
         // 03 0C 00. A pair that cannot be read becomes 0.
         return CmdInputCommand(a.Text(0), p);
     }},
    {"le_transmitter_test",
     3,
     3,
     {Number(0, 39), Number(1, 255), Number(0, 6)},
     nullptr,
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
     "                    7 Pattern of alternating bits '0101'\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         return CmdLeTransmitterTest(a.Int(0), a.Int(1), a.Int(2), p);
     }},
    {"le_enhenced_receiver_test",
     3,
     3,
     {Number(0, 39), Number(1, 3), Number(0, 1)},
     nullptr,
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
     "\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         return CmdLeEnhencedReceiverTest(a.Int(0), a.Int(1), a.Int(2), p);
     }},
    {"le_enhenced_transmitter_test",
     4,
     4,
     {Number(0, 39), AnyNumber(), AnyNumber(), Number(1, 3)},
     nullptr,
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
     "\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         // Length and payload come through AnyNumber, so the rules of this row bound only the
         // channel, 0 to 39, and the phy, 1 to 3.
         return CmdLeEnhencedTransmitterTest(a.Int(0), a.Int(1), a.Int(2), a.Int(3), p);
     }},
    {"le_test_end",
     0,
     0,
     {},
     nullptr,
     "Usage: dovrel le_test_end COMx\n",
     "",
     [](const CCommandArguments&, PortParameters p) -> CommandResult { return CmdLeTestEnd(p); }},
    {"set_tx_frequency_arm",
     1,
     kAnyMore,
     {OnOff(), Number(2, 80), LowByteOf(0, 5), Number(-25, 3)},
     CarrierArgumentsFit,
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
     "ex : dovrel.exe set_tx_frequency_arm COMX on 2402 0 0\n",
     RunSetTxFrequencyArm},
    {"download",
     1,
     kAnyMore,
     {Text()},
     nullptr,
     "Usage: dovrel download COMx firmware_path [wait]/[minidirver] [baudrate value]\n",
     "",
     RunDownload},
    {"read_bdaddr",
     0,
     kAnyMore,
     {},
     nullptr,
     "Usage: dovrel read_bdaddr COMx \n",
     "",
     [](const CCommandArguments&, PortParameters p) -> CommandResult {
         CmdReadBdaddr(p);
         // CmdReadBdaddr returns 0 on each of its paths, so its result is left unused and the
         // status is 1 whether or not an address was printed.
         return 1;
     }},
    {"read_name",
     0,
     kAnyMore,
     {},
     nullptr,
     "Usage: dovrel read_name COMx \n",
     "",
     [](const CCommandArguments&, PortParameters p) -> CommandResult {
         CmdReadName(p);
         return 1;
     }},
    {"otp_write_word",
     2,
     2,
     {HexDigits(2), HexDigits(8)},
     nullptr,
     "Usage: dovrel otp_write_word COMx <word_offset> <write_data>\n",
     "ex)\n"
     "to write BD address = 112233445566\n"
     "dovrel otp_write_word COMX 84 06104F50\n"
     "dovrel otp_write_word COMX 85 33445566\n"
     "dovrel otp_write_word COMX 86 01001122\n"
     "\n",
     [](const CCommandArguments& a, PortParameters p) -> CommandResult {
         // The texts are passed rather than the converted values, because CmdOtpWriteWord splits
         // the data word into bytes itself. For 84 and 06104F50 it reads offset 0x84 and bytes 06
         // 10 4F 50, then sends the data bytes in reverse, 50 4F 10 06. The HexDigits rules
         // guarantee 2 and 8 digits, so each of its reads finds a number.
         return CmdOtpWriteWord(p, a.Text(0), a.Text(1));
     }},
};

#undef BR_TEST_PARAMETER_DETAILS

}  // namespace

// The pointer refers to the static table, so it stays valid while the program runs and must not be
// freed. The rows hold vectors and are filled in during start-up, so do not call this from another
// file's static initialiser.
const CommandRow* FindCommand(const char* word) {
    // The loop variable has to stay a reference: a copy would end with its iteration and leave the
    // returned pointer dangling.
    for (const CommandRow& row : kCommands) {
        if (strcasecmp(row.word, word) == 0) {
            return &row;
        }
    }
    return nullptr;
}

void PrintUsage(const CommandRow& command, bool details) {
    // fputs adds no line break, so the strings in the table must carry their own.
    std::fputs(command.usage, stdout);
    if (details) {
        std::fputs(command.details, stdout);
    }
}

// Lines appear in table order, so moving a row moves its line. There is no row for help: that word
// leads here like an unknown one, because FindCommand returns null for it.
void PrintHelpListing() {
    std::fputs("dovrel windows version : 1.33 \n", stdout);
    std::fputs("Usage: dovrel help\n", stdout);
    for (const CommandRow& row : kCommands) {
        PrintUsage(row, false);
    }
    std::fputs(
        "Check Bluetooth Core 4.1 spec vol. 2 Sections 7.8.28-7.2.30\n"
        "for details of LE Transmitter and Receiver tests",
        stdout);
}
