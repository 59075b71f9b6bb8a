// Runs the real dovrel against a real hcisim on its own pty and temporary folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/console/ChildProcess.h"

// One hcisim process; its link and log live in a fresh temporary folder.
class CSimulatedController {
  public:
    explicit CSimulatedController(const std::vector<std::string>& options = {});
    CSimulatedController(const CSimulatedController&) = delete;
    CSimulatedController& operator=(const CSimulatedController&) = delete;
    ~CSimulatedController();

    // The path dovrel is given as its port (a link to the pty).
    const std::string& Port() const { return port; }
    // Stops the simulator (SIGTERM) and returns its log of everything it received.
    std::string StopAndReadLog();
    // Whether the simulator ended with status 0 and removed its link.
    bool StoppedCleanly() const { return stoppedCleanly; }

  private:
    std::string folder;
    std::string port;
    std::unique_ptr<CChildProcess> process;
    bool stoppedCleanly = false;
};

struct DovrelRun {
    std::string output;
    int exitCode;  // -1 when it did not exit normally in time
};

// Runs dovrel with these arguments (after the program name), standard input an open, empty pipe.
DovrelRun RunDovrel(const std::vector<std::string>& args);
std::string DovrelPath();

// The dump dovrel prints for the given hex bytes ("01 03 0C 00"): 16 bytes a line.
std::string Dump(const std::string& hexBytes);
