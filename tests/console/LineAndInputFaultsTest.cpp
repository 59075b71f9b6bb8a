// What must not slip through on a production line, end to end against hcisim: bytes left on the
// line by an earlier run or a glitch are never taken for a reply, arguments that would be read as
// some other value are refused before anything is sent, an address is shown only from a real
// answer, and port names work as documented or say which names do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/ExchangeCase.h"

namespace {

const std::string kOtpUsage =
    "Usage: dovrel otp_write_word COMx <word_offset> <write_data>\n"
    "ex)\n"
    "to write BD address = 112233445566\n"
    "dovrel otp_write_word COMX 84 06104F50\n"
    "dovrel otp_write_word COMX 85 33445566\n"
    "dovrel otp_write_word COMX 86 01001122\n"
    "\n";
const std::string kCarrierUsage =
    "Usage: dovrel set_tx_frequency_arm COMx <carrier on/off> <tx_channel> <mode> <tx_power>\n"
    "                carrier on/off: 1 - carrier on, 0 - carrier_off\n"
    "                tx_channel: (F - 2400)\n"
    "                    Range: 2 - 80. Frequency Range : 2402 MHz to 2480 MHz\n"
    "                mode: unmodulated or modulated with pattern\n"
    "                    0, Unmodulated\n"
    "                    3, All Zeros (modulation type LE)\n"
    "                    4, All Ones (modulation type LE)\n"
    "                tx_power = (-25 - 3) transmit power in dbm\n"
    "ex : dovrel.exe set_tx_frequency_arm COMX on 2402 0 0\n";
const std::string kDownloadUsage =
    "Usage: dovrel download COMx firmware_path [wait]/[minidirver] [baudrate value]\n";

const std::string kReadBdaddrCaption = "Sending read bdaddr Command :\n";
const std::string kEventCaption = "HCI Event\n";
const std::string kCarrierOff = "01 14 FC 07 01 02 00 00 00 00 00";
const std::string kAcceptedNames =
    " is not a port name: use COMn, a device path (/dev/ttyUSB0, ./tty), a terminal device name "
    "(ttyUSB0) or USBn for the USB driver\n";

// The same refused command with each of the argument lists: its usage every time, and nothing
// reaches the controller.
std::vector<Invocation> Refused(const std::string& command,
                                const std::vector<std::vector<std::string>>& argumentLists,
                                const std::string& usage) {
    std::vector<Invocation> invocations;
    for (const auto& arguments : argumentLists) {
        std::vector<std::string> args{command, "PORT"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        invocations.push_back({args, usage, 0});
    }
    return invocations;
}

std::string ReadBdaddrRun(const std::string& reply) {
    return Exchange(kReadBdaddrCaption, "01 09 10 00", reply, kEventCaption);
}

std::vector<ExchangeCase> Cases() {
    const std::string loopbackOk =
        Exchange(kSend, "01 05 0C 03 02 00 02", "04 0E 04 01 05 0C 00") +
        "Set_Event_Filter Success\n" + Exchange(kSend, "01 1A 0C 01 03", "04 0E 04 01 1A 0C 00") +
        "Write_Scan_Enable Success\n" + Exchange(kSend, "01 03 18 00", "04 0E 04 01 03 18 00") +
        "Enable_Device_Under_Test_Mode Success\n\nLoopback_Mode Success\n";
    return {
        // The line
        {"StaleRefusalWaitingAtOpenIsNotTheReply",
         {"--stale", "04 0E 04 01 03 0C 0C"},
         {{{"reset", "PORT"}, kResetOk, 1}},
         kBaud + "01 03 0C 00\n"},
        {"StalePieceOfANameReplyIsNotTheAddress",
         {"--stale", "04 0E FC 01 14 0C 00 68 63 69 73 69 6D"},
         {{{"read_bdaddr", "PORT"},
           ReadBdaddrRun("04 0E 0A 01 09 10 00 66 55 44 33 22 11") + "BD_AdDDR = 112233445566",
           1}},
         kBaud + "01 09 10 00\n"},
        {"StrayByteBeforeEveryReplyOfALoopbackRun",
         {"--fault", "stray"},
         {{{"loopback_mode", "PORT"}, loopbackOk, 1}},
         kBaud + "01 05 0C 03 02 00 02\n01 1A 0C 01 03\n01 03 18 00\n"},
        {"RelativeDevicePath", {}, {{{"reset", "./tty"}, kResetOk, 1}}, kBaud + "01 03 0C 00\n"},
        {"NameThatIsNoPortSaysWhichNamesAre",
         {},
         {{{"reset", "LPT1"}, "LPT1" + kAcceptedNames + "Open LPT1 port Failed\n", 0},
          // A terminal device name is a port name, looked up in /dev.
          {{"reset", "ttyDOVRELNONE"}, "Open ttyDOVRELNONE port Failed\n", 0}},
         ""},
        // OTP words are permanent: only plain hexadecimal of the word's width is written.
        {"OtpWordRefusedUnlessPlainHexOfItsWidth",
         {},
         Refused("otp_write_word",
                 {{"0x84", "06104F50"},
                  {"8", "06104F50"},
                  {"-1", "06104F50"},
                  {" 84", "06104F50"},
                  {"84", "6104F50"},
                  {"84", "+6104F50"},
                  {"84", "06104F500"},
                  {"84", "0x104F50"},
                  {"84", "06104G50"},
                  {"zz", "12x"}},
                 kOtpUsage),
         ""},
        {"OtpWordInLowerCase",
         {},
         {{{"otp_write_word", "PORT", "8a", "06104f50"},
           "[offset: 0x8a]\n[data: 0x06104f50]\n" +
               Exchange(kSend, "01 EC FD 08 8A 00 00 00 50 4F 10 06", "04 0E 04 01 EC FD 00") +
               "Otp_Write_Word Success\n",
           1}},
         kBaud + "01 EC FD 08 8A 00 00 00 50 4F 10 06\n"},
        // The carrier is switched by 0/1 or on/off, nothing else.
        {"CarrierWords",
         {},
         {{{"set_tx_frequency_arm", "PORT", "On", "2", "3", "-1"},
           Exchange(kSendLe, "01 14 FC 07 00 02 03 03 08 FF 00", "04 0E 04 01 14 FC 00") +
               "Success\n",
           1},
          {{"set_tx_frequency_arm", "PORT", "OFF"},
           Exchange(kSendLe, kCarrierOff, "04 0E 04 01 14 FC 00") + "Success\n",
           1}},
         kBaud + "01 14 FC 07 00 02 03 03 08 FF 00\n" + kCarrierOff + "\n"},
        {"CarrierRefusedUnlessOnOrOff",
         {},
         Refused("set_tx_frequency_arm",
                 {{"on", "2402", "0", "0"},  // the usage's own example: 2402 is no channel
                  {"on"},
                  {"256"},
                  {"2"},
                  {"-1"},
                  {"01"},
                  {"abc"},
                  {"onn", "2", "0", "0"}},
                 kCarrierUsage),
         ""},
        {"DownloadRateRefusedUnlessAPositiveDecimal",
         {},
         Refused("download",
                 {{"fw.hcd", "baudrate", "abc"},
                  {"fw.hcd", "baudrate", "0"},
                  {"fw.hcd", "baudrate", "-1"},
                  {"fw.hcd", "baudrate", "+115200"},
                  {"fw.hcd", "baudrate", "115200x"},
                  {"fw.hcd", "baudrate", "2147483648"},
                  {"fw.hcd", "baudrate", "12345678901"},
                  {"fw.hcd", "baudrate", ""},
                  {"fw.hcd", "wait", "baudrate", "abc"},
                  {"fw.hcd", "baudrate", "abc", "wait"}},
                 kDownloadUsage),
         ""},
        // An address only from a successful Command Complete that carries all six bytes.
        {"AddressNotShownFromARefusal",
         {"--fault", "status"},
         {{{"read_bdaddr", "PORT"}, ReadBdaddrRun("04 0E 0A 01 09 10 0C 66 55 44 33 22 11"), 1}},
         kBaud + "01 09 10 00\n"},
        {"AddressNotShownFromACutReply",
         {"--fault", "truncate:12"},
         {{{"read_bdaddr", "PORT"}, ReadBdaddrRun("04 0E 0A 01 09 10 00 66 55 44 33 22"), 1}},
         kBaud + "01 09 10 00\n"},
        {"AddressNotShownFromAnotherEvent",
         {"--fault", "command-status"},
         {{{"read_bdaddr", "PORT"}, ReadBdaddrRun("04 0F 04 00 01 09 10"), 1}},
         kBaud + "01 09 10 00\n"},
    };
}

class LineAndInputFaults : public testing::TestWithParam<ExchangeCase> {};

TEST_P(LineAndInputFaults, NothingIsTakenForWhatItIsNot) {
    RunExchangeCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(AgainstSimulator, LineAndInputFaults, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ExchangeCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

}  // namespace
