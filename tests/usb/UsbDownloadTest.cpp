// Firmware downloads over USB0 into hcisim: the controller's RAM must hold exactly the file's
// data, and dovrel prints exactly what it prints over a serial port. The rate options mean
// nothing on USB and change nothing.
#include <gtest/gtest.h>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

// Each redraw starts with a carriage return and no newline, so the captured output holds the
// progress steps back to back and the first newline of the bar comes after 100%.
const std::string kFinished =
    "\r100% [||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||]\n"
    "Download .hcd file success\n";
// The length byte 14 is 20 in decimal and counts the bytes after it, sixteen up to 44 and then
// four more.
const std::string kEnterDownloadMode =
    "01 ED FF 14 48 43 44 2D 52 41 4D 2D 44 4F 57 4E 4C 4F 41 44 F0 00 00 01\n";

TEST(UsbDownload, EveryLineOfADownloadModeRun) {
    CHcisimRig rig({}, HcisimLink::Usb);
    CHcdFileBuilder file;
    // The blocks touch: 0x1000 + 251 = 0x10FB and 0x10FB + 251 = 0x11F6. Data and a 4-byte address
    // make 255, the most a one-byte length can hold.
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 251).WriteRamPattern(0x11F6, 251);
    file.Launch(0x1000);  // 3 * 258 + 7 = 781 bytes

    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});
    const SimulatorRecord record = rig.Stop();

    // The percentages match steps of 240 bytes, rounded down: 240 / 781 is 30%, 480 / 781 is 61%
    // and 720 / 781 is 92%. The 60 cells round down too: 61% of 60 is 36.6, drawn as 36.
    const std::string bar30 = "\r 30% [" + std::string(18, '|') + std::string(42, ' ') + "]";
    const std::string bar61 = "\r 61% [" + std::string(36, '|') + std::string(24, ' ') + "]";
    const std::string bar92 = "\r 92% [" + std::string(55, '|') + std::string(5, ' ') + "]";
    EXPECT_EQ(run.output,
              "Sending enter download mode Command:\n"
              "Enter Download Mode HCI Event\n"
              "0000 < 04 0E 1A 01 ED FF 00 48 43 44 2D 52 41 4D 2D 44 >\n"
              "0010 < 4F 57 4E 4C 4F 41 44 00 01 FB 00 01 00 >\n"
              "Success\n"
              "The size of HCD file is 781 bytes\n" +
                  bar30 + bar61 + bar92 + bar92 + bar92 + kFinished);
    // Success is exit code 1 here; the failed download below ends with 0.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(record.ram, file.ExpectedRam());
    // Only the start of the log is compared. A shorter log makes substr return less, which fails
    // the comparison without throwing.
    EXPECT_EQ(record.log.substr(0, kEnterDownloadMode.size()), kEnterDownloadMode);
    EXPECT_TRUE(record.exitedCleanly);
}

TEST(UsbDownload, EveryLineOfAMinidriverRun) {
    CHcisimRig rig({}, HcisimLink::Usb);
    CHcdFileBuilder file;
    file.WriteRamPattern(0x20000, 16).Launch(0x20000);

    // With MINIDRIVER the run opens with a reset instead of the enter download mode command. The
    // file is 16 + 7 bytes for the block and 7 for the launch, 30 in all.
    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file), "MINIDRIVER"});

    const std::string bar0 = "\r  0% [" + std::string(60, ' ') + "]";
    EXPECT_EQ(run.output,
              "Sending reset Command:\n"
              "Reset HCI Event\n"
              "0000 < 04 0E 04 01 03 0C 00 >\n"
              "Success\n"
              "Download minidriver HCI Event\n"
              "The size of HCD file is 30 bytes\n" +
                  bar0 + bar0 + kFinished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(rig.Stop().ram, file.ExpectedRam());
}

// Some sixty blocks at another rate; over USB the rate is only printed.
TEST(UsbDownload, LargerFileAtAGivenRate) {
    CHcisimRig rig({}, HcisimLink::Usb);
    CHcdFileBuilder file;
    for (uint32_t i = 0; i < 60; ++i) {
        file.WriteRamPattern(0x40000 + 251 * i, 251);
    }
    file.Launch(0x40000);

    const DovrelRun run =
        RunDovrel({"download", rig.Port(), rig.Save(file), "baudrate", "3000000"});
    const SimulatorRecord record = rig.Stop();

    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.output.rfind("baud rate is 3000000\nSending enter download mode Command:\n", 0),
              0u)
        << run.output;
    // The min keeps the subtraction from wrapping below zero when the output is shorter than the
    // expected ending.
    EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), kFinished.size())),
              kFinished);
    EXPECT_EQ(run.output.find("Failed"), std::string::npos) << run.output;
    EXPECT_EQ(record.ram, file.ExpectedRam());
    EXPECT_EQ(record.log.find("baud"), std::string::npos);
}

// The device goes away after the first block was acknowledged: the download ends with the
// serial port's texts and the RAM keeps that block.
TEST(UsbDownload, DeviceGoneMidDownload) {
    CHcisimRig rig({"--fault", "drop", "--fault-opcode", "FC4C", "--fault-after", "1"},
                   HcisimLink::Usb);
    CHcdFileBuilder file;
    for (uint32_t i = 0; i < 4; ++i) {
        file.WriteRamPattern(0x10000 + 240 * i, 240);
    }
    file.Launch(0x10000);

    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});
    const SimulatorRecord record = rig.Stop();

    // The failing address is that of the second block: 0x10000 + 240 = 0x100F0.
    const std::string endsWith =
        "Failed SendHcdRecord\nFailed to send hcd portion at 100f0\nFailed to send *.hcd file\n";
    EXPECT_EQ(run.exitCode, 0);
    // This must stop the test on short output, since the subtraction in the next check would wrap
    // around.
    ASSERT_GE(run.output.size(), endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - endsWith.size()), endsWith) << run.output;
    // The expected RAM is cut to addresses below 0x100F0, so even one byte written from a later
    // block fails the comparison.
    RamContents firstBlock;
    for (const auto& [address, value] : file.ExpectedRam()) {
        if (address < 0x10000 + 240) {
            firstBlock[address] = value;
        }
    }
    EXPECT_EQ(record.ram, firstBlock);
    EXPECT_TRUE(record.exitedCleanly);
}

}  // namespace
