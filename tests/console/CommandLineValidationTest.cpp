// The command line's own checks: argument counts and ranges, the help listing, usage texts and
// exit statuses. A port that cannot exist shows whether a command got past its checks: then it
// prints "Open ... port Failed" instead of its usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

// Expected twice: as a line of kHelpListing and as the whole output when reset gets the wrong
// number of arguments. Both a missing port and one extra argument must give exactly this line.
const std::string kResetUsage = "Usage: dovrel reset COMx\n";
// Printed with nothing after it, so a refused loopback_mode shows one line only. Passing "x" after
// the port is enough to be refused before the port is opened.
const std::string kLoopbackModeUsage = "Usage: dovrel loopback_mode COMx\n";
// Like reset and loopback_mode, le_test_end takes the port and nothing else, and a refusal prints
// no explanatory block.
const std::string kLeTestEndUsage = "Usage: dovrel le_test_end COMx\n";
// Expected when the firmware path is missing and when the baud rate text is too long. The ten
// digits of 2147483647 are accepted and echoed, while the eleven digits of 12345678901 bring this
// line instead, with no "baud rate is" line before it.
const std::string kDownloadUsage =
    "Usage: dovrel download COMx firmware_path [wait]/[minidirver] [baudrate value]\n";
// The space before the newline is part of the expected output. Outputs are compared byte for byte,
// so trimming it here fails ReadBdaddrWithoutPort and each case that expects the help listing.
const std::string kReadBdaddrUsage = "Usage: dovrel read_bdaddr COMx \n";
// The trailing space counts here too, but only through kHelpListing, because no case expects this
// line on its own. The read_name case passes two surplus arguments and still reaches the port.
const std::string kReadNameUsage = "Usage: dovrel read_name COMx \n";
// Kept apart from the details because the help listing shows this line alone, while a refused
// otp_write_word prints the line and the details together.
const std::string kOtpWriteWordUsage =
    "Usage: dovrel otp_write_word COMx <word_offset> <write_data>\n";
// The example splits the address 112233445566 over two words: word 85 holds 33445566, and word 86
// ends in the remaining 1122. The blank line at the end is part of what must be printed.
const std::string kOtpWriteWordDetails =
    "ex)\n"
    "to write BD address = 112233445566\n"
    "dovrel otp_write_word COMX 84 06104F50\n"
    "dovrel otp_write_word COMX 85 33445566\n"
    "dovrel otp_write_word COMX 86 01001122\n"
    "\n";
// A port without command text must give this line followed by the details. The listing uses the
// line alone.
const std::string kInputCommandUsage = "Usage: dovrel input_command COMx <hci_commands>\n";
// Ends after the last example with a single newline, unlike the otp_write_word details, which
// close with a blank line. The two examples differ only in the case of the hex digits.
const std::string kInputCommandDetails =
    "ex)\n"
    "to enter HCI command to reset the BT\n"
    "dovrel input_command COMX 030C00\n"
    "or\n"
    "dovrel input_command COMX 030c00\n";
// The cases fix the accepted channels at both ends: 40 and -1 bring this line and the details,
// while " +39MHz" is read as 39 and gets as far as the port.
const std::string kLeReceiverTestUsage = "Usage: dovrel le_receiver_test COMx <rx_channel>\n";
// By the formula 2402 MHz is channel 0 and 2480 MHz is (2480 - 2402) / 2 = 39. Text without digits
// counts as 0, so "abc" passes. 4294967296 is 2 to the power 32 and would become 0 if cut to 32
// bits; its case requires a refusal, so it must not wrap round to a valid channel.
const std::string kLeReceiverTestDetails =
    "rx_channel = (F - 2402) / 2\n"
    "Range: 0 - 39. Frequency Range : 2402 MHz to 2480 MHz\n";
// The command word is spelled here exactly as the cases pass it. A different spelling on either
// side would select no command, and the program would answer with the help listing.
const std::string kLeEnhencedReceiverTestUsage =
    "Usage: dovrel le_enhenced_receiver_test <rx_channel> <phy> <mod_idx>\n";
// Two cases expect this block, each with one value just outside its range: phy 0 and modulation
// index 2. The channel stays at 24 in both, which is 2402 + 2 * 24 = 2450 MHz, so it cannot be the
// reason for the refusal.
const std::string kLeEnhencedReceiverTestDetails =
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
    "\n";
// Three values follow the port, in this order: channel, length, payload. The cases keep the
// channel at 0 and change only the other two.
const std::string kLeTransmitterTestUsage =
    "Usage: dovrel le_transmitter_test COMx <tx_channel> <data_length> <packet_payload>\n";
// Compared as plain text; nothing here derives limits from it. The limits under test are the ones
// in the cases: length 0 or 256 with payload 0, and payload 7 with length 37, are each answered
// with the usage line and this block.
const std::string kLeTransmitterTestDetails =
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
    "                    7 Pattern of alternating bits '0101'\n";
// Four values follow the port when the command is run, with phy last. The cases show that phy
// decides between refusal and going on to open the port.
const std::string kLeEnhencedTransmitterTestUsage =
    "Usage: dovrel le_enhenced_transmitter_test <tx_channel> <length_of_data> <payload> <phy>\n";
// The case with 24, 37, 0 and phy 4 expects this block. The one with 24, -5000, 99 and phy 3
// expects the open failure, so neither that length nor that payload stops the command. Read the
// cases, not this text, for the behaviour being held fixed.
const std::string kLeEnhencedTransmitterTestDetails =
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
    "\n";
// Eight values follow the port. TxTestMissingIndex gives seven, leaving out the last, and must get
// this line and the details.
const std::string kTxTestUsage =
    "Usage: dovrel tx_test COMx <bdaddr> <frequency> <modulation_type> <logical_channel> "
    "<packet_type> <packet_length> <tx_power_select> <tx_power_dBm_index>\n";
// How the last value is checked depends on the one before it. With power select 8 it is a dBm
// value from -128 to 127, so 200 and -129 are refused. With 9 it is a table index from 0 to 7, so
// 8 is refused. With a step such as 3 it is not checked, and 999 gets through to the port.
const std::string kTxTestDetails =
    "     bdaddr = bd address of tx device\n"
    "     frequency = 0 for hopping or 2402 - 2480 MHz\n"
    "         0: hopping 79 channels\n"
    "         2402 - 2480: single frequency, no hopping\n"
    "     modulation_type = 0 - 4,9 (data pattern)\n"
    "         1: 0x00 8-bit Pattern\n"
    "         2: 0xFF 8-bit Pattern\n"
    "         3: 0xAA 8-bit Pattern\n"
    "         9: 0xF0 8-bit Pattern\n"
    "         4: PRBS9 Pattern\n"
    "     logical_channel = 0 - 1 (Basic Rate or Enhanced Data Rate for ACL packets)\n"
    "         0: EDR\n"
    "         1: BR\n"
    "     packet_type = 3 - 15 (baseband packet type)\n"
    "         3: DM1\n"
    "         4: DH1 / 2-DH1\n"
    "         8: 3-DH1\n"
    "         10: DM3 / 2-DH3\n"
    "         11: DH3 / 3-DH3\n"
    "         12: EV4 / 2-EV5\n"
    "         13: EV5 / 3-EV5\n"
    "         14: DM5 / 2-DH5\n"
    "         15: DH5 / 3-DH5\n"
    "     packet_length = 0 - 65535 (the length will be limited to the max of the baseband packet "
    "type)\n"
    "     tx_power_select = 0 - 9\n"
    "         0 - 7: 0 - -28dBm (4dBm steps)\n"
    "         8: power in dBm\n"
    "         9: index from Power Table\n"
    "     tx_power_dBm_index = -128 - 127dBm, 0 - 7 index from Power Table in FW\n"
    "ex)\n"
    "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 1 0 (1: -4dBm in steps)\n"
    "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 8 3 (8: dBm, 3: 3dBm)\n"
    "dovrel tx_test COMx beefbeef0011 2402 3 1 3 10000 9 0 (9: Power Table, 0: index 0)\n"
    "\n";
// The first six values are those of tx_test, without the two for power, so a change to the shared
// arguments has to be made in both usage lines.
const std::string kRxTestUsage =
    "Usage: dovrel rx_test COMx <bdaddr> <frequency> <modulation_type> <logical_channel> "
    "<packet_type> <packet_length>\n";
// The text from the address to the packet length repeats kTxTestDetails but is a separate literal,
// so an edit to one does not reach the other. The checks are not the same for both commands to the
// letter of this text: the rx_test cases expect frequency 0, modulation 5 and logical channel 2
// each to be answered with this block.
const std::string kRxTestDetails =
    "     bdaddr = bd address of tx device\n"
    "     frequency = 0 for hopping or 2402 - 2480 MHz\n"
    "         0: hopping 79 channels\n"
    "         2402 - 2480: single frequency, no hopping\n"
    "     modulation_type = 0 - 4,9 (data pattern)\n"
    "         1: 0x00 8-bit Pattern\n"
    "         2: 0xFF 8-bit Pattern\n"
    "         3: 0xAA 8-bit Pattern\n"
    "         9: 0xF0 8-bit Pattern\n"
    "         4: PRBS9 Pattern\n"
    "     logical_channel = 0 - 1 (Basic Rate or Enhanced Data Rate for ACL packets)\n"
    "         0: EDR\n"
    "         1: BR\n"
    "     packet_type = 3 - 15 (baseband packet type)\n"
    "         3: DM1\n"
    "         4: DH1 / 2-DH1\n"
    "         8: 3-DH1\n"
    "         10: DM3 / 2-DH3\n"
    "         11: DH3 / 3-DH3\n"
    "         12: EV4 / 2-EV5\n"
    "         13: EV5 / 3-EV5\n"
    "         14: DM5 / 2-DH5\n"
    "         15: DH5 / 3-DH5\n"
    "     packet_length = 0 - 65535 (the length will be limited to the max of the baseband packet "
    "type)\n"
    "ex)\n"
    "dovrel rx_test 000088c0ffee 2402 4 1 15 1000\n"
    "\n";
// How many values are needed depends on the first. Carrier on needs channel, mode and power, and
// leaving out the power is refused. Carrier off needs nothing more and accepts surplus arguments,
// as "0 x y z w" shows. The words "on" and "Off" work as well as 1 and 0, but 2 is refused.
const std::string kSetTxFrequencyArmUsage =
    "Usage: dovrel set_tx_frequency_arm COMx <carrier on/off> <tx_channel> <mode> <tx_power>\n";
// The channel here is F - 2400, not the (F - 2402) / 2 of the LE tests: 2480 MHz is 80 here and 39
// there. Passing the frequency itself, 2402, is refused. Only the low byte of the mode counts: 262
// is 256 + 6 and is refused like 6, while 261 is 256 + 5 and passes as 5. The highest accepted
// power is 3; 4 is refused.
const std::string kSetTxFrequencyArmDetails =
    "                carrier on/off: 1 - carrier on, 0 - carrier_off\n"
    "                tx_channel: (F - 2400)\n"
    "                    Range: 2 - 80. Frequency Range : 2402 MHz to 2480 MHz\n"
    "                mode: unmodulated or modulated with pattern\n"
    "                    0, Unmodulated\n"
    "                    3, All Zeros (modulation type LE)\n"
    "                    4, All Ones (modulation type LE)\n"
    "                tx_power = (-25 - 3) transmit power in dbm\n"
    "ex : dovrel.exe set_tx_frequency_arm COMX on 2402 0 0\n";

// Built from the usage constants, so a reworded usage line changes here too. It must stay below
// them: namespace-scope objects in one source file are initialized in order of definition, and
// moving this up would read strings not yet constructed. The order of the terms is the printed
// order, and the last line has no newline. A new command needs its usage line added here as well
// as its own cases.
const std::string kHelpListing =
    "dovrel windows version : 1.33 \n"
    "Usage: dovrel help\n" +
    kResetUsage + kLoopbackModeUsage + kTxTestUsage + kRxTestUsage + kLeReceiverTestUsage +
    kInputCommandUsage + kLeTransmitterTestUsage + kLeEnhencedReceiverTestUsage +
    kLeEnhencedTransmitterTestUsage + kLeTestEndUsage + kSetTxFrequencyArmUsage + kDownloadUsage +
    kReadBdaddrUsage + kReadNameUsage + kOtpWriteWordUsage +
    "Check Bluetooth Core 4.1 spec vol. 2 Sections 7.8.28-7.2.30\n"
    "for details of LE Transmitter and Receiver tests";

// The missing parent folder makes opening fail whatever rights the tests run with, which a file
// with restricted permissions would not do for root.
const std::string kPort = "/nonexistent/dovrel-port";
// The message repeats the path as given on the command line, so it is built from kPort: "Open
// /nonexistent/dovrel-port port Failed".
const std::string kOpenFailed = "Open " + kPort + " port Failed\n";
// The download handler runs and fails at its first step, opening the port: a failed download.
const std::string kDownloadRuns = kOpenFailed;

// One command line with everything it must produce. The rows below fill the members by position,
// so their order here matters.
struct ValidationCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores, as GoogleTest requires.
    std::string name;
    std::vector<std::string> args;  // "PORT" stands for a port that cannot be opened
    // The entire output, compared for equality, so an additional line anywhere fails the case.
    std::string output;
    // A refusal is no failure for the exit status: usage texts and the help listing come with 0.
    // Only the read_name case expects 1, when its port does not open.
    int exitCode;
};

// GoogleTest uses this to print the parameter in failure messages. Without it the struct would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const ValidationCase& c) {
    return out << c.name;
}

// A tx_test command line with valid values up to the packet length. It stops short of the two
// power values, so it is incomplete until TxTest adds them.
const std::vector<std::string> kTxTestBase = {"tx_test", "PORT", "beefbeef0011", "2402", "3",
                                              "1",       "3",    "10000"};

// Appends to a copy of the base; it replaces nothing. TxTest({"8", "200"}) therefore ends in
// "10000", "8", "200". Cases that change an earlier value, such as the frequency, have to write
// out the whole command line.
std::vector<std::string> TxTest(const std::vector<std::string>& changes) {
    std::vector<std::string> args = kTxTestBase;
    args.insert(args.end(), changes.begin(), changes.end());
    return args;
}

// Most refused rows differ from an accepted command line in one value, so the refusal can be
// traced to it. Rows expecting kOpenFailed prove acceptance, since the port is opened only after
// the checks. The table calls TxTest while it is being initialized, so kTxTestBase must be defined
// above it. When a limit changes, change the row on each side of it: for the carrier power these
// are 3, which passes, and 4, which does not.
const std::vector<ValidationCase> kCases = {
    {"NoArguments", {}, kHelpListing, 0},
    {"HelpIsNotACommand", {"help"}, kHelpListing, 0},
    {"UnknownCommand", {"resets", "PORT"}, kHelpListing, 0},
    {"ResetWithExtraArgument", {"reset", "PORT", "extra"}, kResetUsage, 0},
    {"ResetWithoutPort", {"reset"}, kResetUsage, 0},
    {"LoopbackWithExtraArgument", {"loopback_mode", "PORT", "x"}, kLoopbackModeUsage, 0},
    {"LeTestEndWithExtraArgument", {"le_test_end", "PORT", "x"}, kLeTestEndUsage, 0},
    {"OtpWriteWordMissingData",
     {"otp_write_word", "PORT", "84"},
     kOtpWriteWordUsage + kOtpWriteWordDetails,
     0},
    {"InputCommandMissingText",
     {"input_command", "PORT"},
     kInputCommandUsage + kInputCommandDetails,
     0},
    {"LeReceiverChannel40",
     {"le_receiver_test", "PORT", "40"},
     kLeReceiverTestUsage + kLeReceiverTestDetails,
     0},
    {"LeReceiverChannelNegative",
     {"le_receiver_test", "PORT", "-1"},
     kLeReceiverTestUsage + kLeReceiverTestDetails,
     0},
    {"LeReceiverChannelTextIsZero", {"le_receiver_test", "PORT", "abc"}, kOpenFailed, 0},
    {"LeReceiverChannelAtoiStopsAtNonDigit",
     {"le_receiver_test", "PORT", " +39MHz"},
     kOpenFailed,
     0},
    {"LeReceiverChannelHugeNumber",
     {"le_receiver_test", "PORT", "4294967296"},
     kLeReceiverTestUsage + kLeReceiverTestDetails,
     0},
    {"LeEnhencedReceiverPhy0",
     {"le_enhenced_receiver_test", "PORT", "24", "0", "0"},
     kLeEnhencedReceiverTestUsage + kLeEnhencedReceiverTestDetails,
     0},
    {"LeEnhencedReceiverModIdx2",
     {"le_enhenced_receiver_test", "PORT", "24", "1", "2"},
     kLeEnhencedReceiverTestUsage + kLeEnhencedReceiverTestDetails,
     0},
    {"LeTransmitterLength0",
     {"le_transmitter_test", "PORT", "0", "0", "0"},
     kLeTransmitterTestUsage + kLeTransmitterTestDetails,
     0},
    {"LeTransmitterLength256",
     {"le_transmitter_test", "PORT", "0", "256", "0"},
     kLeTransmitterTestUsage + kLeTransmitterTestDetails,
     0},
    {"LeTransmitterPayload7",
     {"le_transmitter_test", "PORT", "0", "37", "7"},
     kLeTransmitterTestUsage + kLeTransmitterTestDetails,
     0},
    {"LeEnhencedTransmitterPhy4",
     {"le_enhenced_transmitter_test", "PORT", "24", "37", "0", "4"},
     kLeEnhencedTransmitterTestUsage + kLeEnhencedTransmitterTestDetails,
     0},
    {"LeEnhencedTransmitterLengthUnbounded",
     {"le_enhenced_transmitter_test", "PORT", "24", "-5000", "99", "3"},
     kOpenFailed,
     0},
    {"TxTestModulation0",
     {"tx_test", "PORT", "beefbeef0011", "2402", "0", "1", "3", "10000", "1", "0"},
     kTxTestUsage + kTxTestDetails,
     0},
    {"TxTestFrequency2401",
     {"tx_test", "PORT", "beefbeef0011", "2401", "3", "1", "3", "10000", "1", "0"},
     kTxTestUsage + kTxTestDetails,
     0},
    {"TxTestAddressOf11Characters",
     {"tx_test", "PORT", "beefbeef001", "2402", "3", "1", "3", "10000", "1", "0"},
     kTxTestUsage + kTxTestDetails,
     0},
    {"TxTestPacketType16",
     {"tx_test", "PORT", "beefbeef0011", "2402", "3", "1", "16", "10000", "1", "0"},
     kTxTestUsage + kTxTestDetails,
     0},
    {"TxTestPacketLength65536",
     {"tx_test", "PORT", "beefbeef0011", "2402", "3", "1", "3", "65536", "1", "0"},
     kTxTestUsage + kTxTestDetails,
     0},
    {"TxTestPowerSelect10", TxTest({"10", "0"}), kTxTestUsage + kTxTestDetails, 0},
    {"TxTestDbm200", TxTest({"8", "200"}), kTxTestUsage + kTxTestDetails, 0},
    {"TxTestDbmMinus129", TxTest({"8", "-129"}), kTxTestUsage + kTxTestDetails, 0},
    {"TxTestTableIndex8", TxTest({"9", "8"}), kTxTestUsage + kTxTestDetails, 0},
    {"TxTestStepsWithAnyIndex", TxTest({"3", "999"}), kOpenFailed, 0},
    {"TxTestMissingIndex", TxTest({"3"}), kTxTestUsage + kTxTestDetails, 0},
    {"RxTestFrequency0",
     {"rx_test", "PORT", "000088c0ffee", "0", "4", "1", "15", "1000"},
     kRxTestUsage + kRxTestDetails,
     0},
    {"RxTestModulation5",
     {"rx_test", "PORT", "000088c0ffee", "2402", "5", "1", "15", "1000"},
     kRxTestUsage + kRxTestDetails,
     0},
    {"RxTestLogicalChannel2",
     {"rx_test", "PORT", "000088c0ffee", "2402", "9", "2", "15", "1000"},
     kRxTestUsage + kRxTestDetails,
     0},
    {"CarrierMissing",
     {"set_tx_frequency_arm", "PORT"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierWordOn", {"set_tx_frequency_arm", "PORT", "on", "2", "0", "0"}, kOpenFailed, 0},
    {"CarrierWordOff", {"set_tx_frequency_arm", "PORT", "Off", "x"}, kOpenFailed, 0},
    {"Carrier2",
     {"set_tx_frequency_arm", "PORT", "2"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOnChannelIsNotFrequency",
     {"set_tx_frequency_arm", "PORT", "1", "2402", "0", "0"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOnMissingPower",
     {"set_tx_frequency_arm", "PORT", "1", "2", "0"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOnMode6",
     {"set_tx_frequency_arm", "PORT", "1", "2", "6", "0"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOnMode262IsMode6",
     {"set_tx_frequency_arm", "PORT", "1", "2", "262", "0"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOnMode261IsMode5",
     {"set_tx_frequency_arm", "PORT", "1", "80", "261", "3"},
     kOpenFailed,
     0},
    {"CarrierOnPower4",
     {"set_tx_frequency_arm", "PORT", "1", "2", "0", "4"},
     kSetTxFrequencyArmUsage + kSetTxFrequencyArmDetails,
     0},
    {"CarrierOffExtraArguments",
     {"set_tx_frequency_arm", "PORT", "0", "x", "y", "z", "w"},
     kOpenFailed,
     0},
    {"ReadNameExtraArguments", {"read_name", "PORT", "x", "y"}, kOpenFailed, 1},
    {"ReadBdaddrWithoutPort", {"read_bdaddr"}, kReadBdaddrUsage, 0},
    {"DownloadWithoutFirmwarePath", {"download", "PORT"}, kDownloadUsage, 0},
    {"DownloadPlain", {"download", "PORT", "fw.hcd"}, kDownloadRuns, 0},
    {"DownloadBaudRateThenWait",
     {"download", "PORT", "fw.hcd", "baudrate", "3000000", "wait"},
     "baud rate is 3000000\n" + kDownloadRuns,
     0},
    {"DownloadWaitThenBaudRate",
     {"download", "PORT", "fw.hcd", "WAIT", "BaudRate", "3000000"},
     "baud rate is 3000000\n" + kDownloadRuns,
     0},
    {"DownloadWaitBaudRateWithoutValue",
     {"download", "PORT", "fw.hcd", "wait", "baudrate"},
     kDownloadRuns,
     0},
    {"DownloadBaudRateWithoutValue", {"download", "PORT", "fw.hcd", "baudrate"}, kDownloadRuns, 0},
    {"DownloadMinidriver", {"download", "PORT", "fw.hcd", "MINIDRIVER"}, kDownloadRuns, 0},
    {"DownloadBaudRateOf10Digits",
     {"download", "PORT", "fw.hcd", "baudrate", "2147483647"},
     "baud rate is 2147483647\n" + kDownloadRuns,
     0},
    {"DownloadBaudRateBeyondWhatAPortTakes",
     {"download", "PORT", "fw.hcd", "baudrate", "12345678901"},
     kDownloadUsage,
     0},
    {"DownloadBaudRateTooLongIsRefused",
     {"download", "PORT", "fw.hcd", "baudrate", "123456789012"},
     kDownloadUsage,
     0},
    {"DownloadWaitBaudRateTooLongIsRefused",
     {"download", "PORT", "fw.hcd", "wait", "baudrate", std::string(5000, '9')},
     kDownloadUsage,
     0},
};

// Holds no state of its own; GetParam() supplies the row, and each row runs as a separate test.
class CommandLineValidation : public testing::TestWithParam<ValidationCase> {};

TEST_P(CommandLineValidation, PrintsExactTextAndExitStatus) {
    // A copy, because the parameter is const and the placeholder has to be overwritten.
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        // Only an argument that is exactly "PORT" is replaced, so rows without it, such as
        // {"reset"}, run with no port at all.
        if (arg == "PORT") {
            arg = kPort;
        }
    }
    const DovrelRun run = RunDovrel(args);
    // Both checks are EXPECT, so a wrong text does not hide a wrong exit status.
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineValidation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ValidationCase>& caseInfo) {
                             // Names each test after its row instead of its index, so a filter on
                             // a case name still finds it after rows are inserted.
                             return caseInfo.param.name;
                         });

}  // namespace
