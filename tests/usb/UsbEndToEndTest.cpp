// The console's commands over USB0, end to end: the real dovrel against hcisim behind the USB
// driver's stand-in. The output must be exactly what the same command prints over a serial port,
// and hcisim's log must hold exactly the packets sent (no line rate: there is no line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/ExchangeCase.h"
#include "tests/common/HcisimRig.h"

namespace {

// The text names USB0, so it fits only cases run on that port.
const std::string kOpenFailed = "Open USB0 port Failed\n";

// Each case gives a name, extra simulator options, the dovrel runs in order, and the log expected
// after all of them. A run is its arguments, its whole output and its exit code. The code is 1 for
// most successes and 0 for most failures, but read_name gives 1 even when the port does not open,
// so take it from the command's real behaviour and not from the outcome.
std::vector<ExchangeCase> Cases() {
    // Opcodes travel low byte first, so 0x201D is sent as 1D 20. The decimal argument 19 becomes
    // the single parameter byte 13, and the final 00 of the answer is the success status.
    const std::string leRx = Exchange(kSendLe, "01 1D 20 01 13", "04 0E 04 01 1D 20 00") +
                             "Success\nLE Receiver Test running, to stop execute le_test_end\n";
    // Values wider than a byte go out low byte first: the word 06104F50 as 50 4F 10 06, the packet
    // length 10000 (0x2710) as 10 27. A length of 300 (0x012C) in the enhanced transmitter test
    // goes out as 2C alone, and -25 as E7, its two's complement. The log lists what the controller
    // received, answered or not: in DeviceGoneAfterFirstCommand the second reset is logged without
    // a reply, while the third cannot open the port, so three runs leave two lines.
    return {
        {"Reset", {}, {{{"reset", "PORT"}, kResetOk, 1}}, "01 03 0C 00\n"},
        {"ReadName",
         {"--name", "Usb-3"},
         {{{"read_name", "PORT"},
           Exchange("Sending read name Command :\n", "01 14 0C 00", NameReply("Usb-3"),
                    "HCI Event\n"),
           1}},
         "01 14 0C 00\n"},
        {"ReadBdaddr",
         {"--bdaddr", "0A1B2C3D4E5F"},
         {{{"read_bdaddr", "PORT"},
           Exchange("Sending read bdaddr Command :\n", "01 09 10 00",
                    "04 0E 0A 01 09 10 00 5F 4E 3D 2C 1B 0A", "HCI Event\n") +
               "BD_AdDDR = 0A1B2C3D4E5F",
           1}},
         "01 09 10 00\n"},
        {"OtpWriteWord",
         {},
         {{{"otp_write_word", "PORT", "84", "06104F50"},
           "[offset: 0x84]\n[data: 0x06104f50]\n" +
               Exchange(kSend, "01 EC FD 08 84 00 00 00 50 4F 10 06", "04 0E 04 01 EC FD 00") +
               "Otp_Write_Word Success\n",
           1}},
         "01 EC FD 08 84 00 00 00 50 4F 10 06\n"},
        {"InputCommand",
         {},
         {{{"input_command", "PORT", "030c00"},
           "input=030c00\ninput_length=6\n" +
               Exchange(kSendLe, "01 03 0C 00", "04 0E 04 01 03 0C 00"),
           1}},
         "01 03 0C 00\n"},
        {"LoopbackMode",
         {},
         {{{"loopback_mode", "PORT"},
           Exchange(kSend, "01 05 0C 03 02 00 02", "04 0E 04 01 05 0C 00") +
               "Set_Event_Filter Success\n" +
               Exchange(kSend, "01 1A 0C 01 03", "04 0E 04 01 1A 0C 00") +
               "Write_Scan_Enable Success\n" +
               Exchange(kSend, "01 03 18 00", "04 0E 04 01 03 18 00") +
               "Enable_Device_Under_Test_Mode Success\n\nLoopback_Mode Success\n",
           1}},
         "01 05 0C 03 02 00 02\n01 1A 0C 01 03\n01 03 18 00\n"},
        {"LeReceiverTestThenEnd",
         {"--le-packets", "1000"},
         {{{"le_receiver_test", "PORT", "19"}, leRx, 1},
          {{"le_test_end", "PORT"},
           Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 00 E8 03") +
               "Success num_packets_received 1000\n",
           1}},
         "01 1D 20 01 13\n01 1F 20 00\n"},
        {"LeEnhencedTests",
         {},
         {{{"le_enhenced_receiver_test", "PORT", "24", "1", "0"},
           Exchange(kSendLe, "01 33 20 03 18 01 00", "04 0E 04 01 33 20 00") +
               "Success\nLE Enhenced Receiver Test running, to stop execute le_test_end\n",
           1},
          {{"le_enhenced_transmitter_test", "PORT", "24", "300", "0", "1"},
           Exchange(kSendLe, "01 34 20 04 18 2C 00 01", "04 0E 04 01 34 20 00") +
               "Success\nLE Enhenced Transmitter Test running, to stop execute le_test_end\n",
           1}},
         "01 33 20 03 18 01 00\n01 34 20 04 18 2C 00 01\n"},
        {"LeTransmitterTestRefused",
         {"--fault", "status"},
         {{{"le_transmitter_test", "PORT", "39", "255", "6"},
           Exchange(kSendLe, "01 1E 20 03 27 FF 06", "04 0E 04 01 1E 20 0C"),
           0}},
         "01 1E 20 03 27 FF 06\n"},
        {"TxTest",
         {},
         {{{"tx_test", "PORT", "beefbeef0011", "2402", "3", "1", "3", "10000", "8", "3"},
           "[frequency:2402 modulation_type:3 logical_channel:1 packet_type:3 "
           "packet_length:10000 tx_power_select:8 tx_power_dBm_index:3]\n" +
               Exchange(kSendLe, "01 51 FC 10 11 00 EF BE EF BE 01 00 03 01 03 10 27 08 03 00",
                        "04 0E 04 01 51 FC 00") +
               "tx_test Success\n",
           1}},
         "01 51 FC 10 11 00 EF BE EF BE 01 00 03 01 03 10 27 08 03 00\n"},
        {"CarrierOn",
         {},
         {{{"set_tx_frequency_arm", "PORT", "1", "2", "0", "-25"},
           Exchange(kSendLe, "01 14 FC 07 00 02 00 03 08 E7 00", "04 0E 04 01 14 FC 00") +
               "Success\n",
           1}},
         "01 14 FC 07 00 02 00 03 08 E7 00\n"},
        // The controller's misbehaviour reaches the console exactly as over a serial port.
        {"SilentController",
         {"--fault", "silent"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", ""), 0}},
         "01 03 0C 00\n"},
        {"TruncatedEvent",
         {"--fault", "truncate"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", "04 0E 04 01 03"), 0}},
         "01 03 0C 00\n"},
        {"GarbageBeforeEventIsPassedOver",
         {"--fault", "garbage"},
         {{{"reset", "PORT"}, kResetOk, 1}},
         "01 03 0C 00\n"},
        {"CommandStatusInstead",
         {"--fault", "command-status"},
         {{{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", "04 0F 04 00 01 03 0C"), 0}},
         "01 03 0C 00\n"},
        // USB faults: a driver that refuses exclusive access, a device that goes away.
        {"ExclusiveAccessRefused",
         {"--usb-fault", "access-refused"},
         {{{"reset", "PORT"}, kOpenFailed, 0}, {{"read_name", "PORT"}, kOpenFailed, 1}},
         ""},
        {"DeviceGoneAfterFirstCommand",
         {"--fault", "drop", "--fault-after", "1"},
         {{{"reset", "PORT"}, kResetOk, 1},
          {{"reset", "PORT"}, Exchange(kSend, "01 03 0C 00", ""), 0},
          {{"reset", "PORT"}, kOpenFailed, 0}},
         "01 03 0C 00\n01 03 0C 00\n"},
    };
}

// The fixture holds no state of its own; everything a test needs comes from its parameter.
class UsbCommand : public testing::TestWithParam<ExchangeCase> {};

// The link is passed apart from the case, so the expected texts and bytes carry nothing special to
// USB except in the cases that provoke USB faults.
TEST_P(UsbCommand, SameOutputAsOverASerialPortAndExactBytes) {
    RunExchangeCase(GetParam(), HcisimLink::Usb);
}

// The lambda names each test after its case instead of its index, so a failure or a filter shows
// which command is meant. GoogleTest accepts only letters, digits and underscores here and
// requires the names to be unique, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(AgainstSimulator, UsbCommand, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ExchangeCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

// rx_test's statistics come by the event read as they come by the serial line.
TEST(UsbRxTest, ReportThenResetOnKeyPress) {
    // One report is the limit, which keeps the output fixed: with more of them, the number of
    // statistics blocks would depend on when the key press is handled.
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "1"}, HcisimLink::Usb);
    // The last argument is the input given to dovrel; its q is the key press that ends the test.
    const DovrelRun run = RunDovrel(
        {"rx_test", controller.Port(), "000088c0ffee", "2402", "4", "1", "15", "1000"}, "q");
    // The address 000088c0ffee is sent reversed, as EE FF C0 88 00 00, and the packet length 1000
    // (0x3E8) as the final E8 03. The counters agree with each other: 0x63 good packets and 1 with
    // a CRC error make 0x64, and 0x1387d good bits and 3 wrong ones make 0x13880. The reset
    // exchange at the end is caused by the key press.
    EXPECT_EQ(
        run.output,
        "[frequency:2402 modulation_type:4 logical_channel:1 packet_type:15 packet_length:1000]\n" +
            Exchange(kSendLe, "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03",
                     "04 0E 04 01 52 FC 00") +
            "\nrx_test is running... hit any key or Ctrl+C to stop the test.\n"
            "[rx_test statistics]\n"
            "    Sync_Timeout_Count:     0x0\n"
            "    HEC_Error_Count:        0x1\n"
            "    Total_Received_Packets: 0x64\n"
            "    Good_Packets:           0x63\n"
            "    CRC_Error_Packets:      0x1\n"
            "    Total_Received_Bits:    0x13880\n"
            "    Good_Bits:              0x1387d\n"
            "    Error_Bits:             0x3\n"
            "\n"
            "stop rx_test. reset.\n" +
            Exchange(kSend, "01 03 0C 00", "04 0E 04 01 03 0C 00") + "Success\n");
    // rx_test ends with 0 even though its closing reset succeeded, unlike the reset command, which
    // gives 1.
    EXPECT_EQ(run.exitCode, 0);
    // The log proves that the key press really sent a reset to the controller, and that nothing
    // else was sent between the two commands.
    EXPECT_EQ(controller.StopAndReadLog(),
              "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03\n01 03 0C 00\n");
}

TEST(UsbCommandWithoutDriver, NobodyServingTheDeviceFailsTheOpening) {
    // The simulator runs so that the failure comes from the port number alone and not from a
    // missing simulator.
    CHcisimRig controller({}, HcisimLink::Usb);  // serves USB0 only
    const DovrelRun run = RunDovrel({"reset", "USB1"});
    EXPECT_EQ(run.output, "Open USB1 port Failed\n");
    EXPECT_EQ(run.exitCode, 0);
    // An empty log shows that the command for USB1 did not end up at the device that is being
    // served.
    EXPECT_EQ(controller.StopAndReadLog(), "");
}

}  // namespace
