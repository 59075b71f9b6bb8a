// One real hcisim on its own pty, in a fresh temporary folder that also holds its command log,
// its RAM image and whatever files a test saves there (HCD files, outputs).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/common/HcdFileBuilder.h"

struct SimulatorRecord {
    std::string log;  // every packet received, one line of hex each, "baud N" lines included
    RamContents ram;  // what WRITE_RAM left in the simulated RAM
    bool exitedCleanly = false;  // exit status 0
    bool linkRemoved = false;    // the link to the pty was taken away on the way out
};

class CHcisimRig {
  public:
    explicit CHcisimRig(const std::vector<std::string>& simulatorOptions = {});
    CHcisimRig(const CHcisimRig&) = delete;
    CHcisimRig& operator=(const CHcisimRig&) = delete;
    ~CHcisimRig();

    // The path dovrel is given as its port (a link to the pty).
    const std::string& Port() const { return port; }
    const std::string& Folder() const { return folder; }
    std::string PathOf(const std::string& name) const { return folder + "/" + name; }
    // Saves the HCD file in the folder and returns its path.
    std::string Save(const CHcdFileBuilder& file, const std::string& name = "fw.hcd") const;

    // Stops hcisim (SIGTERM; one that ended on its own is just reaped) and reads what it
    // recorded. Later calls return the same record.
    const SimulatorRecord& Stop();
    std::string StopAndReadLog() { return Stop().log; }
    bool StoppedCleanly() { return Stop().exitedCleanly && record.linkRemoved; }

  private:
    std::string folder;
    std::string port;
    std::unique_ptr<CChildProcess> simulator;
    SimulatorRecord record;
    bool stopped = false;
};
