// A board with two Tarnel memories in dual-quad on one SMIF block and one of the Tarnel loader
// images loaded: calls its entry points, hands it page buffers and reads the memory window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/TarnelFlash.h"

namespace tarneltest {

struct TarnelImage {
    const char* name;
    unsigned block;       // SMIF block the memories sit on
    uint32_t window;      // first window address the image accepts
    uint32_t sectorSize;  // descriptor sector size
    bool continuousRead;  // leaves the memories in continuous read between calls
};

inline const TarnelImage Smif1Image{"tarnel-dq-smif1-loader", 1, 0x80000000, 0x40000, false};
inline const TarnelImage Smif0Image{"tarnel-dq-smif0-loader", 0, 0x60000000, 0x10000, false};
inline const TarnelImage XipImage{"tarnel-dq-xip-loader", 0, 0x60000000, 0x10000, true};
inline const TarnelImage AllImages[] = {Smif1Image, Smif0Image, XipImage};

constexpr uint32_t PageSize = 0x200;
constexpr uint64_t CallBudget = 100000000;

std::string ImagePath(const std::string& image);

// Test name of a parameterised case: the image name with '_' for '-'.
template <typename Info>
std::string ImageName(const Info& param) {
    std::string name = param.param.name;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

class TarnelBoard {
  public:
    TarnelBoard(const TarnelImage& image, uint32_t loadOffset = 0,
                boardsim::TarnelFlashOptions memory = {});

    boardsim::Board& board() { return board_; }
    boardsim::SmifBlock& smif() { return board_.Smif(image_.block); }
    boardsim::TarnelFlash& memory(unsigned slot) { return *memories_[slot & 1]; }
    const TarnelImage& image() const { return image_; }

    // Calls an entry point that must return; fails the test otherwise. Returns R0.
    uint32_t Call(const std::string& entry, const std::vector<uint32_t>& arguments = {});
    boardsim::CallResult Try(const std::string& entry, const std::vector<uint32_t>& arguments);
    uint32_t Init() { return Call("Init", {image_.window, 0, 0}); }
    // ProgramPage with the bytes in a RAM buffer.
    uint32_t Program(uint32_t address, const std::vector<uint8_t>& bytes);
    // Reads through the memory window (empty on error, which fails the test).
    std::vector<uint8_t> Window(uint32_t address, uint32_t size);
    // Calls a function of the image by its local symbol, up to four register arguments.
    uint32_t CallLocal(const std::string& symbol, const std::vector<uint32_t>& arguments);
    // Address of a local symbol of the loaded image (0 and a test failure when missing).
    uint32_t LocalAddress(const std::string& symbol);
    // Copies bytes into a scratch area of RAM (each call takes fresh space) and returns it.
    uint32_t Scratch(const std::vector<uint8_t>& bytes);
    // Sets a variable of the loaded image (a local symbol of its PrgData) to a 32-bit value.
    void SetImageWord(const std::string& symbol, uint32_t value);
    // Diagnostics of both memories and the block, cleared afterwards.
    std::vector<std::string> TakeDiagnostics();

  private:
    TarnelImage image_;
    boardsim::Board board_;
    boardsim::ElfImage elf_;
    std::shared_ptr<boardsim::TarnelFlash> memories_[2];
    uint32_t scratchNext_ = 0;
};

// Reproducible pseudo-random bytes, different for each seed.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

}  // namespace tarneltest
