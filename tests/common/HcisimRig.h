// One real hcisim on its own pty (or behind the USB driver's stand-in), in a fresh temporary
// folder that also holds its command log, its RAM image and whatever files a test saves there
// (HCD files, outputs).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/common/HcdFileBuilder.h"
#include "tests/common/ScopedEnvironment.h"

struct SimulatorRecord {
    std::string log;  // every packet received, one line of hex each, "baud N" lines included
    RamContents ram;  // what WRITE_RAM left in the simulated RAM
    bool exitedCleanly = false;  // exit status 0
    bool linkRemoved = false;    // the link to the pty (or the socket) went away on the way out
    std::string errors;          // what it wrote on standard error
};

// How hcisim meets the host. Pty: the port is a link to its pseudo-terminal. Usb: the port is
// USB0, served on the stand-in socket in the rig's folder; while the rig lives, DOVREL_USB_DIR
// names that folder in this process, so that the programs it starts (hcisim, dovrel) and the
// connectors it makes find it.
enum class HcisimLink { Pty, Usb };

class CHcisimRig {
  public:
    explicit CHcisimRig(const std::vector<std::string>& simulatorOptions = {},
                        HcisimLink link = HcisimLink::Pty);
    CHcisimRig(const CHcisimRig&) = delete;
    CHcisimRig& operator=(const CHcisimRig&) = delete;
    ~CHcisimRig();

    // What dovrel is given as its port: the link to the pty, or USB0.
    const std::string& Port() const { return port; }
    // The link to the pty, or the stand-in socket.
    const std::string& Endpoint() const { return endpoint; }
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
    std::string endpoint;
    std::unique_ptr<CScopedEnvironment> usbDirectory;  // DOVREL_USB_DIR while a USB rig lives
    std::unique_ptr<CChildProcess> simulator;
    SimulatorRecord record;
    bool stopped = false;
};
