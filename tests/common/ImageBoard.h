// A simulated board with one real Arm image of build/images loaded: calls its entry points and
// local functions, sets its variables, moves buffers through a scratch area of RAM and reads
// the memory windows. The fixtures of each image family build on it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/ElfImage.h"

namespace boardtest {

// build/images/<name>.elf
std::string ImagePath(const std::string& image);

// Reproducible pseudo-random bytes, different for each seed.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

// Test name of a parameterised case whose parameter has a `name`: '-' becomes '_'.
template <typename Info>
std::string ImageCaseName(const Info& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

class ImageBoard {
  public:
    // Loads the image at RAM base + loadOffset (word-aligned). A failure to load fails the test.
    ImageBoard(const std::string& image, uint32_t loadOffset = 0, uint64_t callBudget = 100000000,
               boardsim::BoardOptions options = {});
    virtual ~ImageBoard() = default;
    ImageBoard(const ImageBoard&) = delete;
    ImageBoard& operator=(const ImageBoard&) = delete;

    boardsim::Board& board() { return board_; }
    const std::string& imageName() const { return imageName_; }

    // Calls an entry point that must return; fails the test otherwise. Returns R0.
    uint32_t Call(const std::string& entry, const std::vector<uint32_t>& arguments = {});
    // The whole result, whatever happened (budget 0: the board's call budget).
    boardsim::CallResult Try(const std::string& entry, const std::vector<uint32_t>& arguments,
                             uint64_t budget = 0);
    // Calls a function of the image by its local symbol; arguments after the fourth go on the
    // stack through a small stub in scratch RAM.
    uint32_t CallLocal(const std::string& symbol, const std::vector<uint32_t>& arguments);
    // Address of a local symbol of the loaded image (0 and a test failure when missing). A
    // function in a namespace is named as in C++ ("smifbuf::Zu_SMIF_TX_CMD"); it must not be
    // overloaded.
    uint32_t LocalAddress(const std::string& symbol);
    // A 32-bit variable of the loaded image (a local symbol of its PrgData).
    void SetImageWord(const std::string& symbol, uint32_t value);
    uint32_t ImageWord(const std::string& symbol);

    // ProgramPage with the bytes in a RAM buffer of their own.
    uint32_t ProgramPage(uint32_t address, const std::vector<uint8_t>& bytes);

    // Scratch RAM: each call takes fresh word-aligned space; ResetScratch starts over.
    uint32_t Space(uint32_t size, uint8_t fill = 0xEE);
    uint32_t Bytes(const std::vector<uint8_t>& bytes);
    uint32_t Words(const std::vector<uint32_t>& words);
    void ResetScratch();

    std::vector<uint8_t> Read(uint32_t address, uint32_t size);
    std::vector<uint32_t> ReadWords(uint32_t address, uint32_t count);
    // Reads through a memory window (empty on error, which fails the test).
    std::vector<uint8_t> Window(uint32_t address, uint32_t size);

  protected:
    // What the block and the memories noted, in that order; their notes are cleared afterwards
    // (the block's logs with them).
    static std::vector<std::string> TakeDiagnostics(
        boardsim::SmifBlock& block, std::initializer_list<boardsim::SerialMemory*> memories);

    boardsim::Board board_;
    boardsim::ElfImage elf_;

  private:
    uint32_t StackArgumentStub(uint32_t target, const std::vector<uint32_t>& arguments);

    std::string imageName_;
    uint64_t callBudget_;
    uint32_t scratchNext_ = 0;
};

}  // namespace boardtest
