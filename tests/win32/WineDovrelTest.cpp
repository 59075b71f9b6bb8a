// dovrel.exe, the Windows build, end to end under Wine: each case runs it against its own hcisim
// through a COM port that Wine maps to hcisim's pty, and checks the exact output (without the
// carriage returns of Windows line ends), the exit status and the exact bytes the controller got.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/ExchangeCase.h"
#include "tests/common/HcisimRig.h"
#include "tests/win32/WineRunner.h"

namespace {

// One hcisim and the COM port Wine reaches it by.
struct WineController {
    explicit WineController(const std::vector<std::string>& options = {})
        : rig(options), port(rig.Port()) {}
    CHcisimRig rig;
    CWineComPort port;
};

TEST(WineCommands, Reset) {
    WineController controller;
    const DovrelRun run = RunWineDovrel({"reset", controller.port.Name()});
    EXPECT_EQ(run.output, kResetOk);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(controller.rig.StopAndReadLog(), kBaud + "01 03 0C 00\n");
}

TEST(WineCommands, PortThatDoesNotExist) {
    const DovrelRun run = RunWineDovrel({"reset", "COM251"});
    EXPECT_EQ(run.output, "Open COM251 port Failed\n");
    EXPECT_EQ(run.exitCode, 0);
}

// No vendor USB driver under Wine: its device file is not there.
TEST(WineCommands, UsbPortWithoutTheDriver) {
    const DovrelRun run = RunWineDovrel({"reset", "USB0"});
    EXPECT_EQ(run.output, "Open USB0 port Failed\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(WineCommands, ReadBdaddr) {
    WineController controller({"--bdaddr", "0A1B2C3D4E5F"});
    const DovrelRun run = RunWineDovrel({"read_bdaddr", controller.port.Name()});
    EXPECT_EQ(run.output, Exchange("Sending read bdaddr Command :\n", "01 09 10 00",
                                   "04 0E 0A 01 09 10 00 5F 4E 3D 2C 1B 0A", "HCI Event\n") +
                              "BD_AdDDR = 0A1B2C3D4E5F");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(controller.rig.StopAndReadLog(), kBaud + "01 09 10 00\n");
}

TEST(WineCommands, LeReceiverTestThenEndCountsPackets) {
    WineController controller({"--le-packets", "1000"});
    const DovrelRun start = RunWineDovrel({"le_receiver_test", controller.port.Name(), "19"});
    EXPECT_EQ(start.output, Exchange(kSendLe, "01 1D 20 01 13", "04 0E 04 01 1D 20 00") +
                                "Success\nLE Receiver Test running, to stop execute le_test_end\n");
    EXPECT_EQ(start.exitCode, 1);
    const DovrelRun end = RunWineDovrel({"le_test_end", controller.port.Name()});
    EXPECT_EQ(end.output, Exchange(kSendLe, "01 1F 20 00", "04 0E 06 01 1F 20 00 E8 03") +
                              "Success num_packets_received 1000\n");
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(controller.rig.StopAndReadLog(), kBaud + "01 1D 20 01 13\n01 1F 20 00\n");
}

// Wine's key test sees no key without a console window, and Wine cannot look into a Linux pipe:
// here the end of input (the null device) stops the test. How Windows pipes and files count is
// tested in win32_platform_tests; the loop itself is shared with the Linux build, whose tests stop
// it with keys on a terminal and with input on a pipe.
TEST(WineRxTest, EndOfInputStopsAfterTheFirstReportAndResets) {
    WineController controller({"--report-interval", "50", "--report-limit", "1"});
    const DovrelRun run = RunWineDovrel(
        {"rx_test", controller.port.Name(), "000088c0ffee", "2402", "4", "1", "15", "1000"},
        WineInput::NullDevice);
    const std::string report =
        "[rx_test statistics]\n"
        "    Sync_Timeout_Count:     0x0\n"
        "    HEC_Error_Count:        0x1\n"
        "    Total_Received_Packets: 0x64\n"
        "    Good_Packets:           0x63\n"
        "    CRC_Error_Packets:      0x1\n"
        "    Total_Received_Bits:    0x13880\n"
        "    Good_Bits:              0x1387d\n"
        "    Error_Bits:             0x3\n"
        "\n";
    EXPECT_EQ(run.output,
              "[frequency:2402 modulation_type:4 logical_channel:1 packet_type:15 "
              "packet_length:1000]\n" +
                  Exchange(kSendLe, "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03",
                           "04 0E 04 01 52 FC 00") +
                  "\nrx_test is running... hit any key or Ctrl+C to stop the test.\n" + report +
                  "stop rx_test. reset.\n" + kResetOk);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(controller.rig.StopAndReadLog(),
              kBaud + "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03\n01 03 0C 00\n");
}

// A download in download mode: the port switches to 921600 baud, the file's records go out as
// merged WRITE_RAM blocks, and the controller's RAM holds exactly the file's data.
TEST(WineDownload, DownloadModeFillsTheRam) {
    WineController controller;
    CHcdFileBuilder file;
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 251).WriteRamPattern(0x11F6, 251);
    file.Launch(0x1000);  // 3 * 258 + 7 = 781 bytes
    const std::string path = controller.rig.Save(file);

    const DovrelRun run = RunWineDovrel({"download", controller.port.Name(), WindowsPath(path)});
    const SimulatorRecord record = controller.rig.Stop();

    const std::string bar30 = "\r 30% [" + std::string(18, '|') + std::string(42, ' ') + "]";
    const std::string bar61 = "\r 61% [" + std::string(36, '|') + std::string(24, ' ') + "]";
    const std::string bar92 = "\r 92% [" + std::string(55, '|') + std::string(5, ' ') + "]";
    const std::string finished =
        "\r100% [||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||]\n"
        "Download .hcd file success\n";
    EXPECT_EQ(run.output, WithoutCarriageReturns(
                              "Sending enter download mode Command:\n"
                              "Enter Download Mode HCI Event\n"
                              "0000 < 04 0E 1A 01 ED FF 00 48 43 44 2D 52 41 4D 2D 44 >\n"
                              "0010 < 4F 57 4E 4C 4F 41 44 00 01 FB 00 01 00 >\n"
                              "Success\n"
                              "The size of HCD file is 781 bytes\n" +
                              bar30 + bar61 + bar92 + bar92 + bar92 + finished));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(record.ram, file.ExpectedRam());
    std::istringstream log(record.log);
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first, "baud 921600");
    EXPECT_TRUE(record.exitedCleanly);
}

TEST(WineDownload, MinidriverFillsTheRam) {
    WineController controller;
    CHcdFileBuilder file;
    file.WriteRamPattern(0x20000, 251).WriteRamPattern(0x200FB, 49).WriteRamPattern(0x30000, 17);
    file.Launch(0x20000);
    const std::string path = controller.rig.Save(file);

    const DovrelRun run =
        RunWineDovrel({"download", controller.port.Name(), WindowsPath(path), "minidriver"});
    const SimulatorRecord record = controller.rig.Stop();

    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Download .hcd file success\n"), std::string::npos) << run.output;
    EXPECT_EQ(record.ram, file.ExpectedRam());
    EXPECT_EQ(record.log.rfind("baud 115200\n01 03 0C 00\n01 2E FC 00\n", 0), 0u) << record.log;
}

}  // namespace
