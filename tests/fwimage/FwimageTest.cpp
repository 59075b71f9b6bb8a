// fwimage driven through its real binary.
#include <gtest/gtest.h>

#include "intelhex/FirmwareImage.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/HcdText.h"
#include "tests/common/HexText.h"
#include "tests/common/TempDir.h"

namespace {

// Runs the fwimage program with a command line and checks its exit status, its printed text and
// the files it writes. The fixture tests cover successful runs on inputs made in a scratch folder,
// and the parameterized test covers refused ones. Files pass from one run to the next by path, so
// each conversion is asserted before its output is used.
ProgramRun Fw(const std::string& arguments) {
    return RunProgram("fwimage", arguments);
}

class Fwimage : public testing::Test {
  protected:
    void SetUp() override {
        // The upper address record puts 1 in the high half, so the data lands at 0x00010000 and
        // 0x00010008 with a gap of four bytes between.
        hex = dir.Write("in.hex", HexUpper(1) + HexData(0x0000, {1, 2, 3, 4}) +
                                      HexData(0x0008, {5, 6}) + kHexEnd);
    }
    TempDir dir;
    std::string hex;
};

TEST_F(Fwimage, InfoListsRangesAndAddresses) {
    ProgramRun r = Fw("info " + hex);
    EXPECT_EQ(r.status, 0);
    // The whole text is compared, so any change of wording or spacing fails here. Range ends are
    // inclusive, and the total counts the 6 stored bytes, not the 10 that the span covers.
    EXPECT_EQ(r.output, "file:   " + hex +
                            "\n"
                            "format: Intel HEX\n"
                            "ranges: 2\n"
                            "  0x00010000-0x00010003  4 bytes\n"
                            "  0x00010008-0x00010009  2 bytes\n"
                            "total:  6 bytes\n"
                            "start:  0x00010000\n"
                            "launch: none\n");
}

TEST_F(Fwimage, ConvertToBinaryFillsGapsFromTheLowestAddress) {
    ASSERT_EQ(Fw("convert " + hex + " " + dir.Path("out.bin")).status, 0);
    // The lowest address, 0x00010000, becomes file offset 0; the four gap bytes read as 0xFF.
    EXPECT_EQ(ReadBytes(dir.Path("out.bin")),
              (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 5, 6}));
}

TEST_F(Fwimage, BinaryThroughHcdAndBackKeepsBytesAndLaunch) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern repeats only after 256 bytes, so a record of 240 that is lost, repeated or
        // swapped cannot go unnoticed.
        data[i] = static_cast<uint8_t>(i * 13);
    }
    std::string bin = dir.WriteBytes("in.bin", data);
    ASSERT_EQ(
        Fw("convert " + bin + " " + dir.Path("a.hcd") + " --base 0x20000 --launch 0x20010").status,
        0);
    CFirmwareImage image;
    uint32_t launch = 0;
    // Loads the file with the library directly, so the written addresses and launch are checked
    // without relying on the program's own report.
    ASSERT_EQ(image.LoadHcd(dir.Path("a.hcd").c_str(), &launch, false), "");
    EXPECT_EQ(launch, 0x20010u);
    // Four records of 240 make 960 bytes and a fifth holds the last 40; this load keeps adjoining
    // records as separate ranges.
    EXPECT_EQ(image.GetRangeCount(), 5u) << "1000 bytes in records of 240";

    ProgramRun info = Fw("info " + dir.Path("a.hcd"));
    EXPECT_NE(info.output.find("launch: 0x00020010"), std::string::npos) << info.output;
    ASSERT_EQ(Fw("convert " + dir.Path("a.hcd") + " " + dir.Path("b.ihex")).status, 0);
    // The upper-case extension must still select binary output. No base is given, since the hex
    // input carries its own addresses.
    ASSERT_EQ(Fw("convert " + dir.Path("b.ihex") + " " + dir.Path("c.BIN")).status, 0);
    EXPECT_EQ(ReadBytes(dir.Path("c.BIN")), data);
}

TEST_F(Fwimage, XorRoundTrip) {
    std::string bin = dir.WriteBytes("x.bin", {0, 1, 2, 3, 4});
    ASSERT_EQ(Fw("xor encode A55A " + bin + " " + dir.Path("x.enc")).status, 0);
    // The two key bytes repeat over the data: 0^A5=A5, 1^5A=5B, 2^A5=A7, 3^5A=59, 4^A5=A1.
    EXPECT_EQ(ReadBytes(dir.Path("x.enc")), (std::vector<uint8_t>{0xA5, 0x5B, 0xA7, 0x59, 0xA1}));
    // The same key in its other accepted spelling, quoted because it contains a space.
    ASSERT_EQ(Fw("xor decode '0xA5 0x5A' " + dir.Path("x.enc") + " " + dir.Path("x.dec")).status,
              0);
    EXPECT_EQ(ReadBytes(dir.Path("x.dec")), ReadBytes(bin));
}

struct ErrorCase {
    const char* arguments;  // "@" stands for the scratch folder
    // In the cases below, 2 goes with command lines that cannot be parsed and 1 with requests that
    // are understood but fail.
    int status;
    const char* output;  // expected start of the output
};

class FwimageErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(FwimageErrors, FailWithOneClearLine) {
    TempDir dir;
    dir.Write("ok.hex", HexData(0, {1}) + kHexEnd);
    // The record's bytes add up to 0x1E, so the right checksum would be E2; E3 forces the
    // mismatch.
    dir.Write("bad.hex", HexData(0, {1}) + ":0400100001020304E3\n" + kHexEnd);
    dir.WriteBytes("ok.bin", {1, 2});
    std::string arguments = GetParam().arguments;
    std::string output = GetParam().output;
    // Messages quote the path they were given, so the expected text needs the same replacement as
    // the arguments.
    for (std::string* text : {&arguments, &output}) {
        // Each search starts again from the beginning, so the loop ends only if the folder's path
        // has no "@" of its own.
        for (size_t at; (at = text->find('@')) != std::string::npos;) {
            text->replace(at, 1, dir.Path(""));
        }
    }
    ProgramRun r = Fw(arguments);
    EXPECT_EQ(r.status, GetParam().status) << r.output;
    EXPECT_EQ(r.output.substr(0, output.size()), output);
    // The first line break must be the last character. Status 2 is exempt, as it may print a usage
    // text.
    if (GetParam().status == 1) {
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
    }
}

// Entries without a final line break check only the start of the message. At base 0xFFFFFFFF the
// first byte of ok.bin still fits and the second does not; launch 0x10 fails because ok.hex holds
// only address 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FwimageErrors,
    testing::Values(
        ErrorCase{"info @missing.hex", 1, "fwimage: Could not open file @missing.hex\n"},
        ErrorCase{"info @bad.hex", 1,
                  "fwimage: Invalid intel hex data format: ValidateIntelHexLine: Checksum "
                  "mismatch on line: :0400100001020304E3\n"},
        ErrorCase{"info @ok.bin", 1, "fwimage: reading a binary file needs --base ADDR\n"},
        ErrorCase{"info @ok.txt", 1, "fwimage: cannot tell the format of @ok.txt"},
        ErrorCase{"convert @ok.hex @out.srec", 1, "fwimage: cannot tell the format of @out.srec"},
        ErrorCase{"convert @ok.hex @out.bin --base 0", 1,
                  "fwimage: --base applies only to binary input\n"},
        ErrorCase{"convert @ok.hex @out.hcd --launch 0x10", 1,
                  "fwimage: launch address 0x00000010 lies outside the image\n"},
        ErrorCase{"convert @ok.bin @out.hex --base -5", 2, "fwimage: not an address: -5\n"},
        ErrorCase{"convert @ok.bin @out.hex --base", 2, "fwimage: --base needs an address\n"},
        ErrorCase{"convert @ok.bin @out.hex --base 0xFFFFFFFF", 1,
                  "fwimage: @ok.bin does not fit below 4 GiB at base 0xFFFFFFFF\n"},
        ErrorCase{"convert @ok.hex @nodir/out.hex", 1, "fwimage: cannot create @nodir/out.hex\n"},
        ErrorCase{"xor encode 1G @ok.bin @x", 1, "fwimage: not a key of 1 to 256 hexadecimal"},
        ErrorCase{"xor encode 01 @none @x", 1, "fwimage: File \"@none\" dest not exists\n"},
        ErrorCase{"xor rot13 01 @ok.bin @x", 2, "usage: fwimage xor"},
        ErrorCase{"frobnicate", 2, "fwimage: unknown command frobnicate\n"},
        ErrorCase{"", 2, "usage: fwimage info"}));

TEST(FwimageHelp, PrintsUsageAndSucceeds) {
    ProgramRun r = Fw("--help");
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(r.output.rfind("usage: fwimage info FILE", 0), 0u);
}

}  // namespace
