// The boardsim program itself, run on the small test images: calls in order, one line each,
// exit status, verify and dump through the window, faults named on the command line.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/board/BoardTestSupport.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"

namespace boardsim::test {
namespace {

// Splits at each newline and keeps empty lines. Text after the last newline is dropped: "a\nb\n"
// gives two lines, "a\nb" only one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class BoardCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pattern starts 3, 10, 17 and repeats only after 256 bytes, because 7 is odd. Data
        // that lands 128 bytes off, or a page that is written twice, therefore shows up in a
        // comparison. The mismatch test relies on the first byte being 0x03.
        std::vector<uint8_t> bytes(600);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        data = dir.WriteBytes("data.bin", bytes);
        dump = dir.Path("dump.bin");
        loader = ImagePath("mini_loader");
    }
    TempDir dir;  // each test its own files: ctest runs them in parallel processes
    std::string data, dump, loader;
};

TEST_F(BoardCommandLine, ProgramsVerifiesAndDumpsThroughAnImage) {
    // Programming starts 0x80 into the erased sector, so the first page is only partly filled. The
    // dump starts at the sector itself and is longer than the data, which brings erased bytes into
    // view on both sides.
    ProgramRun run =
        Boardsim(loader + " init erase-sector:0x60010000 program:0x60010080:" + data +
                 " verify:0x60010080:" + data + " dump:0x60010000:0x300:" + dump + " uninit");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines = Lines(run.output);
    // One line for the memories and one for each of the six calls. This is an ASSERT because the
    // indexing below needs all seven.
    ASSERT_EQ(lines.size(), 7u) << run.output;
    EXPECT_EQ(lines[0],
              "memories: simple (a plain serial NOR memory) on SMIF0 and SMIF1 slots 0 and 1, "
              "no board known for this image");
    // rfind with position 0 matches only at the start of the line, so this is a prefix test that
    // leaves the rest of the line open.
    EXPECT_EQ(lines[1].rfind("init 0x60000000: 0 (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("erase-sector 0x60010000: 0 (", 0), 0u) << lines[2];
    // 600 bytes from 0x80 into a 256-byte page: 128 + 256 + 216.
    EXPECT_NE(lines[3].find(": 0 (600 bytes in 3 calls"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("600 bytes match"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("768 bytes written"), std::string::npos) << lines[5];
    EXPECT_EQ(lines[6].rfind("uninit: 0", 0), 0u) << lines[6];

    std::vector<uint8_t> dumped = ReadBytes(dump);
    // Expected dump: 128 erased bytes, the 600 of the file, then 40 more erased bytes up to 0x300
    // = 768.
    std::vector<uint8_t> expected(0x80, 0xFF);
    std::vector<uint8_t> written = ReadBytes(data);
    expected.insert(expected.end(), written.begin(), written.end());
    expected.resize(0x300, 0xFF);
    EXPECT_EQ(dumped, expected);
}

TEST_F(BoardCommandLine, SameOutputAtAnotherLoadAddress) {
    std::string calls =
        " init erase-chip program:0x60000000:" + data + " verify:0x60000000:" + data;
    ProgramRun atBase = Boardsim(loader + calls);
    ProgramRun moved = Boardsim(loader + " --load 0x08044444" + calls);
    ASSERT_EQ(atBase.status, 0) << atBase.output;
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(moved.output, atBase.output);  // instruction counts and stack use included
    // The address is not a multiple of 4. It is refused with status 1, not with the 2 that a wrong
    // command line gives.
    EXPECT_EQ(Boardsim(loader + " --load 0x08000002 init").status, 1);
}

TEST_F(BoardCommandLine, FailuresPrintTheResultAndSetTheExitStatus) {
    // The failed erase sets the exit status but does not end the run: uninit, the next call, still
    // runs and prints its own result.
    ProgramRun stuck = Boardsim(loader + " --fault stuck-busy init erase-sector:0x60000000 uninit");
    EXPECT_EQ(stuck.status, 1);
    EXPECT_NE(stuck.output.find("erase-sector 0x60000000: failed with result 2 (0x2)"),
              std::string::npos)
        << stuck.output;
    EXPECT_NE(stuck.output.find("uninit: 0"), std::string::npos);

    // Protected sector: the memory ignores the erase; the loader cannot tell and reports success,
    // and the diagnostics say why the data stayed.
    ProgramRun guarded =
        Boardsim(loader + " --fault protect:0 --diagnostics init erase-sector:0x60000000");
    // The status follows what the loader returned, so it stays 0 here. Only the note printed with
    // --diagnostics tells that the erase had no effect.
    EXPECT_EQ(guarded.status, 0) << guarded.output;
    EXPECT_NE(guarded.output.find("  note: SMIF0 slot 0: simple serial memory: command 0xD8 "
                                  "ignored: sector 0 is protected"),
              std::string::npos)
        << guarded.output;

    // The loader's own result number is printed: 1 for this address, against 2 for the busy memory
    // above.
    ProgramRun outside = Boardsim(loader + " init erase-sector:0x70000000");
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.output.find("failed with result 1"), std::string::npos);

    // Nothing programmed: the erased memory does not match the file.
    ProgramRun mismatch = Boardsim(loader + " init verify:0x60000000:" + data);
    // The address, the byte read and the byte expected are all checked: 0xFF is erased memory and
    // 0x03 is the first byte of the data file.
    EXPECT_EQ(mismatch.status, 1);
    EXPECT_NE(mismatch.output.find("mismatch at 0x60000000: read 0xFF, expected 0x03"),
              std::string::npos)
        << mismatch.output;

    // Running out of the instruction budget is an error with status 1, so a loader that keeps
    // waiting for the SMIF cannot hang the run.
    ProgramRun spin = Boardsim(loader + " --budget 50 --fault smif-busy init");
    EXPECT_EQ(spin.status, 1);
    EXPECT_NE(spin.output.find("error: instruction budget of 50 exhausted"), std::string::npos)
        << spin.output;
}

// This image ends its init at a breakpoint, and R0 at that point serves as the result: 0 gives
// status 0, and the 5 passed in with init:5 comes back in R0 and gives status 1.
TEST_F(BoardCommandLine, InitOnlyImageReportsItsBreakpoint) {
    ProgramRun ok = Boardsim(ImagePath("init_only") + " init");
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("init 0x00000000: breakpoint at 0x08000000, R0 = 0 (0x0)"),
              std::string::npos)
        << ok.output;
    EXPECT_EQ(Lines(ok.output).size(), 2u);
    ProgramRun failed = Boardsim(ImagePath("init_only") + " init:5");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("R0 = 5 (0x5)"), std::string::npos);
}

TEST_F(BoardCommandLine, UsageListsEveryCallAndFaultOfTheTables) {
    // Without arguments the program prints its usage and returns 2. The entries below are a list
    // kept by hand, so a new call, fault or memory is covered only once it is added here.
    const ProgramRun run = Boardsim("");
    EXPECT_EQ(run.status, 2);
    for (const char* entry : {"init[:ADR]",
                              "uninit",
                              "erase-sector:ADR",
                              "erase-chip",
                              "program:ADR:FILE",
                              "verify:ADR:FILE",
                              "dump:ADR:LEN:FILE",
                              "stuck-busy",
                              "erase-error",
                              "program-error",
                              "protect:SECTOR",
                              "config-ignored",
                              "smif-stall-tx",
                              "smif-stall-rx",
                              "smif-busy",
                              "smif-queue-full:N",
                              "smif-busy-after-mode:N",
                              "pll-no-lock",
                              "crystal-fail",
                              "simple|tarnel-dq"}) {
        EXPECT_NE(run.output.find(entry), std::string::npos) << entry;
    }
}

TEST_F(BoardCommandLine, MemoryOptionOverridesAndSaysSo) {
    const ProgramRun run = Boardsim(loader + " --memory tarnel-dq uninit");
    EXPECT_EQ(run.status, 0) << run.output;
    // The line ends in "--memory" where the first test sees "no board known for this image", so it
    // also tells how the memories were chosen. at(0) throws if nothing was printed, instead of
    // reading past an empty vector.
    EXPECT_EQ(Lines(run.output).at(0),
              "memories: tarnel-dq (two Tarnel quad NOR memories side by side (dual-quad)) on "
              "SMIF0 and SMIF1 slots 0 and 1, --memory");
}

TEST_F(BoardCommandLine, RefusesBadCommandLines) {
    // Each entry breaks one rule: no image, no call, an unknown call or fault, an option without
    // its value, a fault value that is missing, unwanted, zero or not a number, and an unknown
    // memory.
    const std::string cases[] = {
        "",
        loader,
        loader + " format",
        loader + " --fault melted init",
        loader + " --load",
        loader + " --fault protect init",
        loader + " --fault stuck-busy:3 init",
        loader + " --fault smif-busy-after-mode:0 init",
        loader + " --fault smif-queue-full:x init",
        loader + " --memory octal init",
    };
    for (const std::string& arguments : cases) {
        // Status 2 and the usage text go together, and the arguments are printed on failure to
        // show which entry it was.
        ProgramRun run = Boardsim(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find("usage: boardsim"), std::string::npos) << arguments;
    }
    // These command lines are accepted at first and fail later, so they give status 1.
    // erase-sector is a known call that lacks its address, whereas the unknown name "format" above
    // gives 2.
    ProgramRun missing = Boardsim("/nonexistent.elf init");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos);
    ProgramRun malformed = Boardsim(loader + " erase-sector");
    EXPECT_EQ(malformed.status, 1);
    EXPECT_NE(malformed.output.find("malformed call"), std::string::npos);
}

}  // namespace
}  // namespace boardsim::test
