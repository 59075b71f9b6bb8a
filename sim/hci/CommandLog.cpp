/*
 * Appends each host packet to a text file opened by Open, preceded by a rate line when needed;
 * without an open file packets are dropped.
 */
#include "sim/hci/CommandLog.h"

#include <cerrno>
#include <cstring>

namespace hcisim {

CCommandLog::~CCommandLog() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

std::string CCommandLog::Open(const std::string& path) {
    file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    return "";
}

void CCommandLog::OnHostPacket(const Bytes& packet) {
    if (file == nullptr) {
        return;
    }
    // Both rates start at 0, so no baud line appears until SetLineRate has given another value.
    if (lineRate != loggedRate) {
        std::fprintf(file, "baud %u\n", lineRate);
        loggedRate = lineRate;
    }
    for (size_t i = 0; i < packet.size(); ++i) {
        std::fprintf(file, i == 0 ? "%02X" : " %02X", packet[i]);
    }
    std::fputc('\n', file);
    // Readers look at the file while the simulator runs.
    std::fflush(file);
}

}  // namespace hcisim
