#include "tests/tarnel/TarnelBoard.h"

#include <gtest/gtest.h>

namespace tarneltest {

namespace {

// Far above any image and well below the stack.
constexpr uint32_t BufferOffset = 0x40000;
constexpr uint32_t ScratchOffset = 0x50000;

}  // namespace

std::string ImagePath(const std::string& image) {
    return std::string(DOVREL_IMAGES_DIR) + "/" + image + ".elf";
}

TarnelBoard::TarnelBoard(const TarnelImage& image, uint32_t loadOffset,
                         boardsim::TarnelFlashOptions memory)
    : image_(image) {
    for (unsigned slot = 0; slot < 2; ++slot) {
        memories_[slot] = std::make_shared<boardsim::TarnelFlash>(memory);
        board_.AttachMemory(image.block, slot, memories_[slot]);
    }
    const std::string loaded = elf_.LoadFile(ImagePath(image.name));
    if (!loaded.empty()) {
        ADD_FAILURE() << "cannot load " << image.name << ": " << loaded;
        return;
    }
    const std::string placed = board_.Load(elf_, board_.RamBase() + loadOffset);
    if (!placed.empty()) {
        ADD_FAILURE() << "cannot place " << image.name << ": " << placed;
    }
}

boardsim::CallResult TarnelBoard::Try(const std::string& entry,
                                      const std::vector<uint32_t>& arguments) {
    return board_.Call(entry, arguments, CallBudget);
}

uint32_t TarnelBoard::Call(const std::string& entry, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result = Try(entry, arguments);
    EXPECT_TRUE(result.Returned())
        << image_.name << " " << entry << " did not return: " << result.error;
    return result.r0;
}

uint32_t TarnelBoard::Program(uint32_t address, const std::vector<uint8_t>& bytes) {
    const uint32_t buffer = board_.RamBase() + BufferOffset;
    EXPECT_EQ(board_.WriteRam(buffer, bytes), "");
    return Call("ProgramPage", {address, static_cast<uint32_t>(bytes.size()), buffer});
}

std::vector<uint8_t> TarnelBoard::Window(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes;
    const std::string error = board_.ReadWindow(address, size, bytes);
    EXPECT_EQ(error, "") << "window read at " << std::hex << address;
    return error.empty() ? bytes : std::vector<uint8_t>{};
}

uint32_t TarnelBoard::LocalAddress(const std::string& symbol) {
    const boardsim::ElfSymbol* found = elf_.FindSymbol(symbol);
    EXPECT_NE(found, nullptr) << image_.name << " has no symbol " << symbol;
    return found ? board_.LoadAddress() + (found->value & ~1u) : 0;
}

uint32_t TarnelBoard::CallLocal(const std::string& symbol, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result =
        board_.CallAddress(LocalAddress(symbol), arguments, CallBudget);
    EXPECT_TRUE(result.Returned()) << symbol << " did not return: " << result.error;
    return result.r0;
}

uint32_t TarnelBoard::Scratch(const std::vector<uint8_t>& bytes) {
    if (scratchNext_ == 0) {
        scratchNext_ = board_.RamBase() + ScratchOffset;
    }
    const uint32_t address = scratchNext_;
    scratchNext_ += (static_cast<uint32_t>(bytes.size()) + 3u) & ~3u;
    EXPECT_EQ(board_.WriteRam(address, bytes), "");
    return address;
}

void TarnelBoard::SetImageWord(const std::string& symbol, uint32_t value) {
    const boardsim::ElfSymbol* found = elf_.FindSymbol(symbol);
    ASSERT_NE(found, nullptr) << image_.name << " has no symbol " << symbol;
    const uint32_t at = board_.LoadAddress() + found->value;
    std::vector<uint8_t> bytes;
    for (unsigned i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    ASSERT_EQ(board_.WriteRam(at, bytes), "");
}

std::vector<std::string> TarnelBoard::TakeDiagnostics() {
    std::vector<std::string> all = smif().Diagnostics();
    for (auto& memory : memories_) {
        all.insert(all.end(), memory->Diagnostics().begin(), memory->Diagnostics().end());
        memory->ClearDiagnostics();
    }
    smif().ClearLogs();
    return all;
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

}  // namespace tarneltest
