// dovrel.exe of the Windows build run under Wine, for the end-to-end tests.
//
// scripts/test-wine makes the Wine prefix, names its wine in DOVREL_WINE, and maps COM10 to
// COM29 in the prefix's registry to links of the same names in the folder DOVREL_WINE_PORTS.
// A test claims one of these ports by making its link point at the pty of the test's own
// hcisim, and gives it back by removing the link.
#pragma once

#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"

class CWineComPort {
  public:
    // Claims a free port for the device; throws when none is free.
    explicit CWineComPort(const std::string& device);
    CWineComPort(const CWineComPort&) = delete;
    CWineComPort& operator=(const CWineComPort&) = delete;
    ~CWineComPort();

    const std::string& Name() const { return name; }  // "COM12"

  private:
    std::string link;
    std::string name;
};

// What standard input dovrel.exe gets. A pipe that is closed at once is what the Linux runner
// gives; Wine cannot look into a Linux pipe, so the end of input is shown with the null device.
enum class WineInput { ClosedPipe, NullDevice };

// Runs a program of build/win64 ("dovrel.exe") with these arguments. The output is taken
// without the carriage returns that Windows puts before each line feed.
DovrelRun RunWineProgram(const std::string& program, const std::vector<std::string>& args,
                         WineInput input = WineInput::ClosedPipe);
inline DovrelRun RunWineDovrel(const std::vector<std::string>& args,
                               WineInput input = WineInput::ClosedPipe) {
    return RunWineProgram("dovrel.exe", args, input);
}

// Texts compared without their carriage returns, as dovrel.exe's output is.
std::string WithoutCarriageReturns(const std::string& text);

// The Windows name of a Linux file (Wine's drive Z: is the Linux root).
std::string WindowsPath(const std::string& path);
