// Writes what the host sent, one line per packet as upper-case hex pairs ("01 03 0C 00"), with a
// "baud N" line whenever the line rate the host set differs from the one last written.
#pragma once

#include <cstdio>
#include <string>

#include "sim/hci/ControllerModel.h"

namespace hcisim {

class CCommandLog : public IHostPacketObserver {
  public:
    CCommandLog() = default;
    CCommandLog(const CCommandLog&) = delete;
    CCommandLog& operator=(const CCommandLog&) = delete;
    ~CCommandLog() override;

    // Returns an error text, empty on success.
    std::string Open(const std::string& path);
    // The rate in force for the packets that follow.
    void SetLineRate(uint32_t baud) { lineRate = baud; }
    void OnHostPacket(const Bytes& packet) override;

  private:
    FILE* file = nullptr;
    uint32_t lineRate = 0;
    uint32_t loggedRate = 0;
};

}  // namespace hcisim
