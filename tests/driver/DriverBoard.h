// A board with one of the driver test images loaded: calls its entry points and moves argument
// blocks and buffers through a scratch area of RAM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Board.h"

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

class DriverBoard {
  public:
    // Loads build/images/<image>.elf at RAM base + offset (word-aligned) and, unless told not
    // to, runs its Init (SystemInit).
    explicit DriverBoard(const std::string& image, uint32_t loadOffset = 0, bool init = true);

    boardsim::Board& board() { return board_; }
    boardsim::SmifBlock& smif(unsigned block = 0) { return board_.Smif(block); }

    // Calls an entry point that must return; fails the test otherwise. Returns R0.
    uint32_t Call(const std::string& entry, const std::vector<uint32_t>& arguments = {});
    // Calls an entry point and returns the whole result, whatever happened.
    boardsim::CallResult Try(const std::string& entry, const std::vector<uint32_t>& arguments,
                             uint64_t budget);

    // Copies words or bytes into the scratch area and returns their address. Each call takes
    // fresh space; Reset() starts over.
    uint32_t Words(const std::vector<uint32_t>& words);
    uint32_t Bytes(const std::vector<uint8_t>& bytes);
    uint32_t Space(uint32_t size, uint8_t fill = 0xEE);
    void ResetScratch();
    std::vector<uint8_t> Read(uint32_t address, uint32_t size);
    std::vector<uint32_t> ReadWords(uint32_t address, uint32_t count);

    // Values of the command-queue pushes, and of the writes of one block register, since the
    // block's logs were last cleared.
    std::vector<uint32_t> QueueEntries(unsigned block = 0);
    std::vector<uint32_t> WritesTo(uint32_t offset, unsigned block = 0);

  private:
    boardsim::Board board_;
    boardsim::ElfImage image_;
    uint32_t scratchNext_ = 0;
};

std::string ImagePath(const std::string& image);

}  // namespace drivertest
