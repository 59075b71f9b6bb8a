// A board with one of the loaders built on the buffered command layer (tarvis-dq-loader,
// ombr-dq-loader) loaded, two memories of its family on the pins the image was built for, as
// boardsim sets them up: its entry points, the functions of its buffered layer, and what its
// SMIF block and memories saw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/RegisterNorFlash.h"
#include "tests/common/ImageBoard.h"

namespace quadnortest {

struct QuadNorImage {
    const char* name;
    unsigned block;          // SMIF block the memories sit on
    uint32_t window;         // the descriptor's DevAdr
    uint32_t size;           // szDev
    uint32_t page;           // szPage
    uint32_t sector;         // sector size
    const char* bindTables;  // the function that stores the latency tables' run-time addresses
    boardsim::RegisterNorFamily family;
};

inline const QuadNorImage Tarvis{"tarvis-dq-loader",
                                 0,
                                 0x60000000,
                                 0x4000000,
                                 0x200,
                                 0x80000,
                                 "TarvisBindLatencyTables",
                                 boardsim::RegisterNorFamily::Tarvis};
inline const QuadNorImage Ombr{"ombr-dq-loader",
                               1,
                               0x80000000,
                               0x8000000,
                               0x400,
                               0x80000,
                               "OmbrBindLatencyTables",
                               boardsim::RegisterNorFamily::Ombr};
inline const QuadNorImage AllImages[] = {Tarvis, Ombr};

constexpr uint32_t QueueFull = 0xB20001;
constexpr uint32_t Timeout = 0xB20002;
constexpr uint32_t BadParam = 0xB20004;
constexpr uint32_t Busy = 0xB20006;

constexpr uint32_t ProtocolSingle = 0;
constexpr uint32_t ProtocolQuad = 0x20001;
constexpr uint32_t ReleaseEntry = 0x04000000;

using boardtest::ImageCaseName;
using boardtest::Pattern;

class QuadNorBoard : public boardtest::ImageBoard {
  public:
    // `memory`: options of both memories (faults); the family's defaults when not given.
    explicit QuadNorBoard(const QuadNorImage& image, uint32_t loadOffset = 0,
                          const boardsim::RegisterNorOptions* memory = nullptr);

    const QuadNorImage& image() const { return image_; }
    boardsim::SmifBlock& smif() { return board_.Smif(image_.block); }
    boardsim::RegisterNorFlash& memory(unsigned slot) { return *memories_[slot & 1]; }

    uint32_t Init() { return Call("Init", {image_.window, 0, 0}); }
    // Every ready wait and the transfer time-out bounded to `microseconds`: a fault that never
    // clears then ends its call quickly.
    void ShortenWaits(uint32_t microseconds = 20000);
    // Diagnostics of both memories and the block, cleared afterwards.
    std::vector<std::string> TakeDiagnostics();

    // The buffered layer alone, without Init: the latency tables bound and the block enabled in
    // command mode.
    void PrepareLayer();
    // A function of the buffered layer (namespace smifbuf), by its name.
    uint32_t Layer(const std::string& function, const std::vector<uint32_t>& arguments);

    // The transfer context: entries held in RAM, and its time-out (steps of about 1 us).
    uint32_t HeldEntries();
    void SetTransferTimeout(uint32_t steps);
    // Command-queue entries the block received since its logs were last cleared.
    std::vector<uint32_t> QueueEntries();

  private:
    QuadNorImage image_;
    std::shared_ptr<boardsim::RegisterNorFlash> memories_[2];
};

// Names of the images' wait bounds.
inline const char* const WaitBounds[] = {"zu_quadNorProgramWaitUs", "zu_quadNorEraseWaitUs",
                                         "zu_quadNorChipWaitUs", "zu_quadNorRegisterWaitUs",
                                         "zu_quadNorTransferUs"};

}  // namespace quadnortest
