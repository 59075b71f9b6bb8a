// fwimage.exe, the Windows build, under Wine against the Linux fwimage on the same files: the
// same report, the same Intel HEX text (Windows writes it with CR LF line ends), and byte for
// byte the same binary, HCD and scrambled files, which must pass between the two systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/HcdFileBuilder.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/win32/WineRunner.h"

namespace {

struct Side {
    std::string linuxPath;
    std::string windowsPath;
};

class WineFwimage : public testing::Test {
  protected:
    // The same name in the Linux build's folder and in the Windows build's.
    Side Output(const std::string& name) const {
        return {linuxDir.Path(name), WindowsPath(windowsDir.Path(name))};
    }

    // Runs both programs with the arguments ("@name" stands for an output file of each side,
    // "IN" for the input file) and expects the same report and exit status.
    void RunBoth(const std::vector<std::string>& args) {
        std::string linuxArgs;
        std::vector<std::string> windowsArgs;
        for (const std::string& arg : args) {
            if (arg == "IN") {
                linuxArgs += " " + input;
                windowsArgs.push_back(WindowsPath(input));
            } else if (arg.starts_with("@")) {
                const Side side = Output(arg.substr(1));
                linuxArgs += " " + side.linuxPath;
                windowsArgs.push_back(side.windowsPath);
            } else {
                linuxArgs += " " + arg;
                windowsArgs.push_back(arg);
            }
        }
        const ProgramRun onLinux = RunProgram("fwimage", linuxArgs);
        const DovrelRun onWindows = RunWineProgram("fwimage.exe", windowsArgs);
        EXPECT_EQ(onWindows.exitCode, onLinux.status) << linuxArgs;
        // The report names the input file, which each side names its own way.
        std::string expected = onLinux.output;
        for (size_t at = expected.find(input); at != std::string::npos;
             at = expected.find(input, at + 1)) {
            expected.replace(at, input.size(), WindowsPath(input));
        }
        EXPECT_EQ(onWindows.output, expected) << linuxArgs;
    }

    TempDir inputDir;
    TempDir linuxDir;
    TempDir windowsDir;
    std::string input;
};

TEST_F(WineFwimage, SameReportsAndFilesAsTheLinuxBuild) {
    CHcdFileBuilder file;
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 100).WriteRamPattern(0x20000, 7);
    file.Launch(0x1000);
    input = inputDir.Path("fw.hcd");
    file.Save(input);

    RunBoth({"info", "IN"});
    RunBoth({"convert", "IN", "@out.hex"});
    RunBoth({"convert", "IN", "@out.bin"});
    RunBoth({"convert", "IN", "@again.hcd"});
    RunBoth({"xor", "encode", "5A3C", "IN", "@fw.xor"});
    EXPECT_EQ(WithoutCarriageReturns(ReadText(windowsDir.Path("out.hex"))),
              ReadText(linuxDir.Path("out.hex")));
    for (const std::string name : {"out.bin", "again.hcd", "fw.xor"}) {
        const std::vector<uint8_t> bytes = ReadBytes(linuxDir.Path(name));
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(ReadBytes(windowsDir.Path(name)), bytes) << name;
    }
}

}  // namespace
