// One hcisim with its RAM image and command log, in a temporary folder that also holds the HCD
// files of the test, and a way to run dovrel against it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/console/ChildProcess.h"
#include "tests/download/HcdFileBuilder.h"

struct SimulatorRecord {
    std::string log;  // every packet received, "baud N" lines included
    RamContents ram;
    bool exitedCleanly = false;
};

class CDownloadRig {
  public:
    explicit CDownloadRig(const std::vector<std::string>& simulatorOptions = {});
    CDownloadRig(const CDownloadRig&) = delete;
    CDownloadRig& operator=(const CDownloadRig&) = delete;
    ~CDownloadRig();

    const std::string& Port() const { return port; }
    // Saves the file in the folder and returns its path.
    std::string Save(const CHcdFileBuilder& file, const std::string& name = "fw.hcd") const;
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // Stops hcisim (if it still runs) and reads what it recorded.
    SimulatorRecord Stop();

  private:
    std::string folder;
    std::string port;
    std::unique_ptr<CChildProcess> simulator;
};

struct DovrelRun {
    std::string output;
    int exitCode;  // -1 when it did not end in time
};

// Runs dovrel with these arguments; input is written to its standard input, which is then closed.
DovrelRun RunDovrel(const std::vector<std::string>& args, const std::string& input = "");
