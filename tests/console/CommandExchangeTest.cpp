// Every command end to end: the real dovrel against hcisim. For each case the exact bytes the
// controller received (its log), the exact output and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"
#include "tests/common/ExchangeCase.h"

namespace {

// Each row holds the case name, the options for hcisim, one or more dovrel runs (arguments,
// output, exit status) and the controller's log, which covers all runs of the row. Exit status 1
// goes with success and 0 with failure, the reverse of the shell's convention; read_name,
// read_bdaddr and input_command give 1 even when no usable reply came, so their rows tell the
// outcome by the output alone. In the bytes sent, the opcode follows 01 with its low byte first,
// then the parameter length: opcode 0C1A with the parameter 03 is 01 1A 0C 01 03.
std::vector<ExchangeCase> Cases() {
    // The first of the three steps of loopback_mode, shared by its two rows. The command goes on
    // to the next step only after a success. The refusal row limits its fault to opcode 0C1A, so
    // this step still passes, the second is refused, and 01 03 18 00 must be absent from the log.
    const std::string filterOk = Exchange(kSend, "01 05 0C 03 02 00 02", "04 0E 04 01 05 0C 00") +
                                 "Set_Event_Filter Success\n";
    // The start of a receiver test on channel argument 19, sent as hex 13. Two rows run it before
    // le_test_end, because the simulator refuses to end a test that is not running (status 0C in
    // LeTestEndWithoutRunningTestIsRefused). The count in the reply has its low byte first: E8 03
    // is 0x03E8, 1000 packets. Cut to eight bytes, the reply keeps only E8, and the row expects
    // exit status 0 and no count.
    const std::string leRx19 = Exchange(kSendLe, "01 1D 20 01 13", "04 0E 04 01 1D 20 00") +
                               "Success\nLE Receiver Test running, to stop execute le_test_end\n";
    // Numbers worth tracing before changing a row: tx_test sends the address bytes in reverse, and
    // the frequency as its distance from 2402, so 2480 becomes 4E (78); frequency 0 clears the
    // byte before it from 01 to 00. The packet length 10000 is 0x2710, sent as 10 27. With power
    // select 8 the last argument goes into the last byte but one, -4 as FC; with 9 it goes into
    // the last byte. The enhanced transmitter test keeps only the low byte of its length: 300 is
    // 0x12C, sent as 2C. set_tx_frequency_arm sends 00 for argument 1 and 01 for 0.
    return {
        {"Reset", {}, {{{"reset", "PORT"}, kResetOk, 1}}, kBaud + "01 03 0C 00\n"},
        {"ResetCommandWordInCapitals",
         {},
         {{{"RESET", "PORT"}, kResetOk, 1}},
         kBaud + "01 03 0C 00\n"},
        {"ResetSilentController",
         {"--fault", "silent"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", ""), 0}},
         kBaud + "01 03 0C 00\n"},
        {"ResetRefusedWithStatus",
         {"--fault", "status"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", "04 0E 04 01 03 0C 0C"), 0}},
         kBaud + "01 03 0C 00\n"},
        {"ResetTruncatedEvent",
         {"--fault", "truncate"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", "04 0E 04 01 03"), 0}},
         kBaud + "01 03 0C 00\n"},
        // Bytes before the event indicator are no header; the event after them is the reply.
        {"ResetGarbageBeforeEventIsPassedOver",
         {"--fault", "garbage"},
         {{{"reset", "PORT"}, kResetOk, 1}},
         kBaud + "01 03 0C 00\n"},
        {"ResetAnsweredWithCommandStatus",
         {"--fault", "command-status"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", "04 0F 04 00 01 03 0C"), 0}},
         kBaud + "01 03 0C 00\n"},
        {"ReadNameShowsTheWholeReply",
         {"--name", "Bench-7"},
         {{{"read_name", "PORT", "x", "y"},
           Exchange("Sending read name Command :\n", "01 14 0C 00", NameReply("Bench-7"),
                    "HCI Event\n"),
           1}},
         kBaud + "01 14 0C 00\n"},
        {"ReadNameSilentStillExitsOne",
         {"--fault", "silent"},
         {{{"read_name", "PORT"},
           Exchange("Sending read name Command :\n", "01 14 0C 00", "", "HCI Event\n"),
           1}},
         kBaud + "01 14 0C 00\n"},
        {"ReadBdaddr",
         {"--bdaddr", "0A1B2C3D4E5F"},
         {{{"read_bdaddr", "PORT"},
           Exchange("Sending read bdaddr Command :\n", "01 09 10 00",
                    "04 0E 0A 01 09 10 00 5F 4E 3D 2C 1B 0A", "HCI Event\n") +
               "BD_AdDDR = 0A1B2C3D4E5F",
           1}},
         kBaud + "01 09 10 00\n"},
        {"ReadBdaddrCutToSevenBytesPrintsNoAddress",
         {"--fault", "truncate:7"},
         {{{"read_bdaddr", "PORT"},
           Exchange("Sending read bdaddr Command :\n", "01 09 10 00", "04 0E 0A 01 09 10 00",
                    "HCI Event\n"),
           1}},
         kBaud + "01 09 10 00\n"},
        {"OtpWriteWord",
         {},
         {{{"otp_write_word", "PORT", "84", "06104F50"},
           "[offset: 0x84]\n[data: 0x06104f50]\n" +
               Exchange(kSend, "01 EC FD 08 84 00 00 00 50 4F 10 06", "04 0E 04 01 EC FD 00") +
               "Otp_Write_Word Success\n",
           1}},
         kBaud + "01 EC FD 08 84 00 00 00 50 4F 10 06\n"},
        {"OtpWriteWordRefused",
         {"--fault", "status"},
         {{{"otp_write_word", "PORT", "85", "33445566"},
           "[offset: 0x85]\n[data: 0x33445566]\n" +
               Exchange(kSend, "01 EC FD 08 85 00 00 00 66 55 44 33", "04 0E 04 01 EC FD 0C") +
               "Execute Otp_Write_Word Failed\n",
           0}},
         kBaud + "01 EC FD 08 85 00 00 00 66 55 44 33\n"},
        {"InputCommand",
         {},
         {{{"input_command", "PORT", "030c00"},
           "input=030c00\ninput_length=6\n" +
               Exchange(kSendLe, "01 03 0C 00", "04 0E 04 01 03 0C 00"),
           1}},
         kBaud + "01 03 0C 00\n"},
        {"InputCommandOddLengthDropsLastDigit",
         {},
         {{{"input_command", "PORT", "030C0"},
           "input=030C0\ninput_length=5\n" + Exchange(kSendLe, "01 03 0C", ""),
           1}},
         kBaud + "01 03 0C\n"},
        {"InputCommandEmptySendsIndicatorOnly",
         {},
         {{{"input_command", "PORT", ""},
           "input=\ninput_length=0\n" + Exchange(kSendLe, "01", ""),
           1}},
         kBaud + "01\n"},
        {"InputCommandUnreadablePairIsZero",
         {},
         {{{"input_command", "PORT", "zz0C00"},
           "input=zz0C00\ninput_length=6\n" +
               Exchange(kSendLe, "01 00 0C 00", "04 0E 04 01 00 0C 01"),
           1}},
         kBaud + "01 00 0C 00\n"},
        {"LoopbackMode",
         {},
         {{{"loopback_mode", "PORT"},
           filterOk + Exchange(kSend, "01 1A 0C 01 03", "04 0E 04 01 1A 0C 00") +
               "Write_Scan_Enable Success\n" +
               Exchange(kSend, "01 03 18 00", "04 0E 04 01 03 18 00") +
               "Enable_Device_Under_Test_Mode Success\n\nLoopback_Mode Success\n",
           1}},
         kBaud + "01 05 0C 03 02 00 02\n01 1A 0C 01 03\n01 03 18 00\n"},
        {"LoopbackModeStopsAtRefusedScanEnable",
         {"--fault", "status", "--fault-opcode", "0C1A"},
         {{{"loopback_mode", "PORT"},
           filterOk + Exchange(kSend, "01 1A 0C 01 03", "04 0E 04 01 1A 0C 0C"),
           0}},
         kBaud + "01 05 0C 03 02 00 02\n01 1A 0C 01 03\n"},
        {"LeReceiverTestThenEndCountsPackets",
         {"--le-packets", "1000"},
         {{{"le_receiver_test", "PORT", "19"}, leRx19, 1},
          {{"le_test_end", "PORT"},
           Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 00 E8 03") +
               "Success num_packets_received 1000\n",
           1}},
         kBaud + "01 1D 20 01 13\n01 1F 20 00\n"},
        {"LeTestEndCutToEightBytes",
         {"--fault", "truncate:8", "--fault-opcode", "201F"},
         {{{"le_receiver_test", "PORT", "19"}, leRx19, 1},
          {{"le_test_end", "PORT"},
           Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 00 E8"),
           0}},
         kBaud + "01 1D 20 01 13\n01 1F 20 00\n"},
        {"LeTestEndWithoutRunningTestIsRefused",
         {},
         {{{"le_test_end", "PORT"},
           Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 0C 00 00"),
           0}},
         kBaud + "01 1F 20 00\n"},
        {"LeEnhencedReceiverTest",
         {},
         {{{"le_enhenced_receiver_test", "PORT", "24", "1", "0"},
           Exchange(kSendLe, "01 33 20 03 18 01 00", "04 0E 04 01 33 20 00") +
               "Success\nLE Enhenced Receiver Test running, to stop execute le_test_end\n",
           1}},
         kBaud + "01 33 20 03 18 01 00\n"},
        {"LeTransmitterTestRefused",
         {"--fault", "status"},
         {{{"le_transmitter_test", "PORT", "39", "255", "6"},
           Exchange(kSendLe, "01 1E 20 03 27 FF 06", "04 0E 04 01 1E 20 0C"),
           0}},
         kBaud + "01 1E 20 03 27 FF 06\n"},
        {"LeTransmitterTestThenEndCountsNothing",
         {},
         {{{"le_transmitter_test", "PORT", "0", "37", "0"},
           Exchange(kSendLe, "01 1E 20 03 00 25 00", "04 0E 04 01 1E 20 00") +
               "Success\nLE Transmitter Test running, to stop execute le_test_end\n",
           1},
          {{"le_test_end", "PORT"},
           Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 00 00 00") +
               "Success num_packets_received 0\n",
           1}},
         kBaud + "01 1E 20 03 00 25 00\n01 1F 20 00\n"},
        {"LeEnhencedTransmitterTestSendsLowByteOfLength",
         {},
         {{{"le_enhenced_transmitter_test", "PORT", "24", "300", "0", "1"},
           Exchange(kSendLe, "01 34 20 04 18 2C 00 01", "04 0E 04 01 34 20 00") +
               "Success\nLE Enhenced Transmitter Test running, to stop execute le_test_end\n",
           1}},
         kBaud + "01 34 20 04 18 2C 00 01\n"},
        {"TxTestPowerInDbm",
         {},
         {{{"tx_test", "PORT", "beefbeef0011", "2402", "3", "1", "3", "10000", "8", "3"},
           "[frequency:2402 modulation_type:3 logical_channel:1 packet_type:3 "
           "packet_length:10000 tx_power_select:8 tx_power_dBm_index:3]\n" +
               Exchange(kSendLe, "01 51 FC 10 11 00 EF BE EF BE 01 00 03 01 03 10 27 08 03 00",
                        "04 0E 04 01 51 FC 00") +
               "tx_test Success\n",
           1}},
         kBaud + "01 51 FC 10 11 00 EF BE EF BE 01 00 03 01 03 10 27 08 03 00\n"},
        {"TxTestHoppingNegativeDbm",
         {},
         {{{"tx_test", "PORT", "000088C0FFEE", "0", "9", "0", "15", "65535", "8", "-4"},
           "[frequency:0 modulation_type:9 logical_channel:0 packet_type:15 "
           "packet_length:65535 tx_power_select:8 tx_power_dBm_index:-4]\n" +
               Exchange(kSendLe, "01 51 FC 10 EE FF C0 88 00 00 00 00 09 00 0F FF FF 08 FC 00",
                        "04 0E 04 01 51 FC 00") +
               "tx_test Success\n",
           1}},
         kBaud + "01 51 FC 10 EE FF C0 88 00 00 00 00 09 00 0F FF FF 08 FC 00\n"},
        {"TxTestPowerTableIndexAnsweredWithCommandStatus",
         {"--fault", "command-status"},
         {{{"tx_test", "PORT", "beefbeef0011", "2480", "4", "1", "14", "0", "9", "7"},
           "[frequency:2480 modulation_type:4 logical_channel:1 packet_type:14 "
           "packet_length:0 tx_power_select:9 tx_power_dBm_index:7]\n" +
               Exchange(kSendLe, "01 51 FC 10 11 00 EF BE EF BE 01 4E 04 01 0E 00 00 09 00 07",
                        "04 0F 04 00 01 51 FC"),
           0}},
         kBaud + "01 51 FC 10 11 00 EF BE EF BE 01 4E 04 01 0E 00 00 09 00 07\n"},
        {"CarrierOn",
         {},
         {{{"set_tx_frequency_arm", "PORT", "1", "2", "0", "-25"},
           Exchange(kSendLe, "01 14 FC 07 00 02 00 03 08 E7 00", "04 0E 04 01 14 FC 00") +
               "Success\n",
           1}},
         kBaud + "01 14 FC 07 00 02 00 03 08 E7 00\n"},
        {"CarrierOffIgnoresFurtherArguments",
         {},
         {{{"set_tx_frequency_arm", "PORT", "0", "9999"},
           Exchange(kSendLe, "01 14 FC 07 01 02 00 00 00 00 00", "04 0E 04 01 14 FC 00") +
               "Success\n",
           1}},
         kBaud + "01 14 FC 07 01 02 00 00 00 00 00\n"},
        {"RxTestStartRefusedNeverLoops",
         {"--fault", "silent"},
         {{{"rx_test", "PORT", "000088c0ffee", "2402", "4", "1", "15", "1000"},
           "[frequency:2402 modulation_type:4 logical_channel:1 packet_type:15 "
           "packet_length:1000]\n" +
               Exchange(kSendLe, "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03", ""),
           0}},
         kBaud + "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03\n"},
        {"DownloadOfMissingFileAtGivenRate",
         {},
         {{{"download", "PORT", "fw.hcd", "baudrate", "3000000"},
           "baud rate is 3000000\nSending enter download mode Command:\n"
           "Enter Download Mode HCI Event\n" +
               Dump("04 0E 1A 01 ED FF 00 48 43 44 2D 52 41 4D 2D 44 4F 57 4E 4C 4F 41 44 00 01 "
                    "FB 00 01 00") +
               "Success\nFailed to open HCD file fw.hcd\nFailed to send *.hcd file\n",
           0}},
         "baud 3000000\n01 ED FF 14 48 43 44 2D 52 41 4D 2D 44 4F 57 4E 4C 4F 41 44 F0 00 00 01\n"},
    };
}

// Holds no state of its own: what a case needs travels in its parameter.
class CommandExchange : public testing::TestWithParam<ExchangeCase> {};

TEST_P(CommandExchange, SendsExactBytesPrintsExactOutputAndExitStatus) {
    // The one body serves all rows, so a new command needs a row in Cases() and no new test. A row
    // that needs state left by an earlier command must list both runs itself, as the le_test_end
    // rows do, and not count on another row having run before.
    RunExchangeCase(GetParam());
}

// Makes one test for each row, so a failing command is reported, and can be filtered, by itself.
INSTANTIATE_TEST_SUITE_P(AgainstSimulator, CommandExchange, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ExchangeCase>& caseInfo) {
                             // The row's name is used unchanged as the last part of the test name.
                             // GoogleTest accepts only letters, digits and underscores there and
                             // wants each name once, so a row named "tx-test" or a repeated name
                             // would stop the test program at startup.
                             return caseInfo.param.name;
                         });

// Covers the path on which no exchange takes place, so no simulator is started. The output is
// compared whole: the port message must be the only text, without the lines that otterwise come
// first, such as "[offset: 0x84]" or "input=030C00" in the rows above.
TEST(CommandExchangeWithoutController, PortThatCannotBeOpenedFailsEveryCommand) {
    // The folder in the path does not exist either, so the open fails whatever the device setup of
    // the machine.
    const std::string port = "/nonexistent/dovrel-port";
    // The arguments are complete and well formed, so that a command fails on the port and not
    // earlier with a usage text. Commands whose exit status is 1 regardless of the result do not
    // belong in this list; they have a loop of their own below.
    const std::vector<std::vector<std::string>> commands = {
        {"reset", port},
        {"otp_write_word", port, "84", "06104F50"},
        {"input_command", port, "030C00"},
        {"le_test_end", port},
        {"tx_test", port, "beefbeef0011", "2402", "3", "1", "3", "10000", "1", "0"},
        {"rx_test", port, "000088c0ffee", "2402", "4", "1", "15", "1000"},
    };
    for (const auto& args : commands) {
        const DovrelRun run = RunDovrel(args);
        // The command word is added to the message because all the commands share this one line;
        // without it a failure would not show which of them broke.
        EXPECT_EQ(run.output, "Open " + port + " port Failed\n") << args[0];
        EXPECT_EQ(run.exitCode, 0) << args[0];
    }
    // These exit 1 once their handler has run, whatever it found.
    for (const char* command : {"read_name", "read_bdaddr"}) {
        // The status matches ReadNameSilentStillExitsOne in the table: for these two commands a
        // caller cannot tell a dead port from a good reply by the exit status, only by the output.
        const DovrelRun run = RunDovrel({command, port});
        EXPECT_EQ(run.output, "Open " + port + " port Failed\n") << command;
        EXPECT_EQ(run.exitCode, 1) << command;
    }
}

}  // namespace

namespace {

// Texts as long as one argument may be: everything is bounded, nothing is cut silently where
// it is shown.
TEST(CommandExchangeLongInput, LongTextsAreHandledWithoutOverrun) {
    // One controller serves both runs below, so its log can show at the end what either of them
    // sent.
    CHcisimRig controller;
    std::string text;
    // 30000 rounds of two digits give the 60000 characters that input_length reports. They become
    // 30000 bytes, and the leading 01 makes 30001.
    for (int i = 0; i < 30000; ++i) {
        text += "0C";
    }
    const DovrelRun raw = RunDovrel({"input_command", controller.Port(), text});
    // This is no proof of a reply: input_command also exits with 1 when nothing came back, as the
    // row with the odd length shows.
    EXPECT_EQ(raw.exitCode, 1);
    // rfind with position 0 can match only at the very start, so this is a prefix test. It holds
    // the echo of all 60000 digits against the input, which shows that the text is not shortened
    // on its way to the screen, and then the first bytes of the dump: 01, followed by the repeated
    // 0C.
    EXPECT_EQ(raw.output.rfind("input=" + text +
                                   "\ninput_length=60000\nSending HCI Command:\n"
                                   "0000 < 01 0C 0C 0C",
                               0),
              0u);
    // 30001 bytes make 1876 dump lines; the last holds a single byte.
    EXPECT_NE(raw.output.find("\n7530 < 0C >\nReceived HCI Event:\n"), std::string::npos);

    // Values far wider than an OTP word are refused whole, not cut to some word.
    const std::string longHex(100000, 'F');
    // Both the offset and the data are 100000 digits long, while the normal row uses 84 and
    // 06104F50. Cutting them to a word would leave FFFFFFFF, a value that looks valid and would be
    // written.
    const DovrelRun otp = RunDovrel({"otp_write_word", controller.Port(), longHex, longHex});
    // Again a prefix test: the usage text has to come first, before any echo of offset and data.
    // The exit status is 0, as for a refused write.
    EXPECT_EQ(otp.output.rfind("Usage: dovrel otp_write_word COMx", 0), 0u);
    EXPECT_EQ(otp.exitCode, 0);

    // The log is read after both runs have ended, so a write sent by the second one would be in
    // it.
    const std::string log = controller.StopAndReadLog();
    // These are the first bytes of the write command in the OtpWriteWord row. The earlier
    // input_command run cannot put them into the log, since it sends only 01 and 0C, so finding
    // them would mean that the oversized write reached the controller.
    EXPECT_EQ(log.find("01 EC FD"), std::string::npos);
}

}  // namespace
