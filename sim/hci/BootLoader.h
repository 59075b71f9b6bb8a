// The controller's download protocol: a boot ROM that enters download mode on a keyed command, a
// minidriver started from running firmware, RAM writes and launches. Writes and launches are only
// taken in one of the two modes; HCI_Reset leaves them.
#pragma once

#include <vector>

#include "sim/hci/HciPackets.h"
#include "sim/hci/RamImage.h"

namespace hcisim {

// The download-mode handshake the boot ROM speaks: 20 parameter bytes (unlock key
// "HCD-RAM-DOWNLOAD", largest block the host sends F0 00, handshake version 00 01) and 22
// return bytes (the key echoed, version 00 01, largest block taken FB 00, ROM build 01 00).
inline const Bytes kDownloadModeParameters{'H', 'C', 'D', '-', 'R', 'A', 'M',  '-',  'D',  'O',
                                           'W', 'N', 'L', 'O', 'A', 'D', 0xF0, 0x00, 0x00, 0x01};
inline const Bytes kDownloadModeReturn{'H', 'C', 'D', '-', 'R', 'A',  'M',  '-',  'D',  'O',  'W',
                                       'N', 'L', 'O', 'A', 'D', 0x00, 0x01, 0xFB, 0x00, 0x01, 0x00};

class CBootLoader {
  public:
    enum class Mode { Firmware, DownloadMode, Minidriver };

    static bool Handles(uint16_t opcode);
    // The reply to one of the download commands. Without effect, the command changes nothing
    // (the controller refused or never saw it) but is answered as usual.
    Bytes Answer(const Bytes& command, bool effect);
    // HCI_Reset: back to the firmware; RAM keeps what was written.
    void Reset() { mode = Mode::Firmware; }

    Mode CurrentMode() const { return mode; }
    const CRamImage& Ram() const { return ram; }
    const std::vector<uint32_t>& Launches() const { return launches; }

  private:
    Bytes AnswerWriteRam(const Bytes& command, bool effect);
    Bytes AnswerLaunchRam(const Bytes& command, bool effect);

    Mode mode = Mode::Firmware;
    CRamImage ram;
    std::vector<uint32_t> launches;
};

}  // namespace hcisim
