// A board with one VelaFlash on slot 0 of a SMIF block, on the pins the image was built for, and
// one of the VelaFlash loader images loaded: calls its entry points, hands it page buffers and
// reads the memory window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/VelaFlash.h"
#include "tests/common/ImageBoard.h"

namespace velaflashtest {

struct VelaFlashImage {
    const char* name;
    unsigned block;   // SMIF block the memory sits on
    uint32_t window;  // the window Init is given
    uint32_t windowSize;
};

inline const VelaFlashImage Smif0Image{"velaflash-smif0-loader", 0, 0x60000000, 0x4000000};
inline const VelaFlashImage Smif1Image{"velaflash-smif1-loader", 1, 0x80000000, 0x1000000};
inline const VelaFlashImage AllImages[] = {Smif0Image, Smif1Image};

constexpr uint32_t PageSize = 0x200;
constexpr uint32_t SectorSize = 0x40000;
constexpr uint32_t SlotOffset = 0x800;  // slot 0 of a block

// Entry point failure codes (VelaFlashLoader.h).
constexpr uint32_t Failed = 1;
constexpr uint32_t Beyond = 2;
constexpr uint32_t OddAddress = 3;
constexpr uint32_t NotInitialised = 4;
constexpr uint32_t WindowRefused = 5;
constexpr uint32_t ConfigMismatch = 6;

// Results of the operation functions.
constexpr uint32_t Done = 1;
constexpr uint32_t EraseError = 9;
constexpr uint32_t ProgramError = 10;
constexpr uint32_t Protected = 11;
constexpr uint32_t NotReady = 12;

using boardtest::ImagePath;
using boardtest::Pattern;

class VelaFlashBoard : public boardtest::ImageBoard {
  public:
    VelaFlashBoard(const VelaFlashImage& image, uint32_t loadOffset = 0,
                   boardsim::VelaFlashOptions memory = {});

    boardsim::SmifBlock& smif() { return board_.Smif(image_.block); }
    boardsim::VelaFlash& memory() { return *memory_; }
    const VelaFlashImage& image() const { return image_; }
    uint32_t Slot(uint32_t offset) { return smif().Peek(SlotOffset + offset); }

    uint32_t Init() { return Call("Init", {image_.window, 0, 0}); }
    // Every ready wait of the image bounded to `ms` milliseconds: a memory that never gets
    // ready then ends its call quickly.
    void ShortenWaits(uint32_t ms = 1);
    // Diagnostics of the memory and the block, cleared afterwards.
    std::vector<std::string> TakeDiagnostics();
    // Word writes the memory took since its log was cleared, as (word address, value).
    std::vector<std::pair<uint32_t, uint16_t>> WordWrites();

  private:
    VelaFlashImage image_;
    std::shared_ptr<boardsim::VelaFlash> memory_;
};

}  // namespace velaflashtest
