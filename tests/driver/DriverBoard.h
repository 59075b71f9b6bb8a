// A board with one of the driver test images loaded: calls its entry points and moves argument
// blocks and buffers through a scratch area of RAM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "tests/common/ImageBoard.h"

namespace drivertest {

// The two builds of the shared code (see tests/images/TestImages.cmake).
inline const char* const MainImage = "smif-driver-test";
inline const char* const AltImage = "smif-driver-test-alt";

constexpr uint32_t Smif0 = 0x40420000;
constexpr uint32_t Smif1 = 0x40430000;

constexpr uint32_t QueueFull = 0xB20001;
constexpr uint32_t Timeout = 0xB20002;
constexpr uint32_t BadParam = 0xB20004;
constexpr uint32_t Busy = 0xB20006;

class DriverBoard : public boardtest::ImageBoard {
  public:
    // Loads build/images/<image>.elf at RAM base + offset (word-aligned) and, unless told not
    // to, runs its Init (SystemInit).
    explicit DriverBoard(const std::string& image, uint32_t loadOffset = 0, bool init = true);

    boardsim::SmifBlock& smif(unsigned block = 0) { return board_.Smif(block); }

    // Values of the command-queue pushes, and of the writes of one block register, since the
    // block's logs were last cleared.
    std::vector<uint32_t> QueueEntries(unsigned block = 0);
    std::vector<uint32_t> WritesTo(uint32_t offset, unsigned block = 0);
};

using boardtest::ImagePath;

}  // namespace drivertest
