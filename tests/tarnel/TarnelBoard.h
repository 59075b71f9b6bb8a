// A board with two Tarnel memories in dual-quad on one SMIF block, on the pins the image was
// built for, and one of the Tarnel loader images loaded: calls its entry points, hands it page
// buffers and reads the memory window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/TarnelFlash.h"
#include "tests/common/ImageBoard.h"

namespace tarneltest {

struct TarnelImage {
    const char* name;
    unsigned block;       // SMIF block the memories sit on
    uint32_t window;      // first window address the image accepts
    bool continuousRead;  // leaves the memories in continuous read between calls
};

inline const TarnelImage Smif1Image{"tarnel-dq-smif1-loader", 1, 0x80000000, false};
inline const TarnelImage Smif0Image{"tarnel-dq-smif0-loader", 0, 0x60000000, false};
inline const TarnelImage XipImage{"tarnel-dq-xip-loader", 0, 0x60000000, true};
inline const TarnelImage AllImages[] = {Smif1Image, Smif0Image, XipImage};

constexpr uint32_t PageSize = 0x200;
constexpr uint32_t SectorSize = 0x40000;  // what one EraseSector clears
constexpr uint32_t WindowSize = 0x4000000;
constexpr uint64_t CallBudget = 100000000;

using boardtest::ImagePath;
using boardtest::Pattern;

// Test name of a parameterised case: the image name with '_' for '-'.
template <typename Info>
std::string ImageName(const Info& param) {
    return boardtest::ImageCaseName(param);
}

class TarnelBoard : public boardtest::ImageBoard {
  public:
    TarnelBoard(const TarnelImage& image, uint32_t loadOffset = 0,
                boardsim::TarnelFlashOptions memory = {});

    boardsim::SmifBlock& smif() { return board_.Smif(image_.block); }
    boardsim::TarnelFlash& memory(unsigned slot) { return *memories_[slot & 1]; }
    const TarnelImage& image() const { return image_; }

    uint32_t Init() { return Call("Init", {image_.window, 0, 0}); }
    uint32_t Program(uint32_t address, const std::vector<uint8_t>& bytes) {
        return ProgramPage(address, bytes);
    }
    uint32_t Scratch(const std::vector<uint8_t>& bytes) { return Bytes(bytes); }
    // Every ready wait of the image bounded to `microseconds`, the mode switch to 100 tries: a
    // fault that never clears then ends its call quickly.
    void ShortenWaits(uint32_t microseconds = 20000);
    // Diagnostics of both memories and the block, cleared afterwards.
    std::vector<std::string> TakeDiagnostics();
    // Status register reads the memories saw since their logs were cleared.
    unsigned StatusReads();

  private:
    TarnelImage image_;
    std::shared_ptr<boardsim::TarnelFlash> memories_[2];
};

// Names of the images' wait bounds.
inline const char* const WaitBounds[] = {"zu_tarnelProgramWaitUs", "zu_tarnelEraseWaitUs",
                                         "zu_tarnelChipWaitUs", "zu_tarnelRegisterWaitUs"};

}  // namespace tarneltest
