#include "tests/common/ImageBoard.h"

#include <gtest/gtest.h>

namespace boardtest {

namespace {

// Far above any image and well below the stack: the page buffer, then the scratch area.
constexpr uint32_t PageBufferOffset = 0x40000;
constexpr uint32_t ScratchOffset = 0x50000;

std::vector<uint8_t> LittleEndian(uint32_t value) {
    std::vector<uint8_t> bytes;
    for (unsigned i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

}  // namespace

std::string ImagePath(const std::string& image) {
    return std::string(DOVREL_IMAGES_DIR) + "/" + image + ".elf";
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

ImageBoard::ImageBoard(const std::string& image, uint32_t loadOffset, uint64_t callBudget,
                       boardsim::BoardOptions options)
    : board_(options), imageName_(image), callBudget_(callBudget) {
    ResetScratch();
    const std::string loaded = elf_.LoadFile(ImagePath(image));
    if (!loaded.empty()) {
        ADD_FAILURE() << "cannot load " << image << ": " << loaded;
        return;
    }
    const std::string placed = board_.Load(elf_, board_.RamBase() + loadOffset);
    if (!placed.empty()) {
        ADD_FAILURE() << "cannot place " << image << ": " << placed;
    }
}

boardsim::CallResult ImageBoard::Try(const std::string& entry,
                                     const std::vector<uint32_t>& arguments, uint64_t budget) {
    return board_.Call(entry, arguments, budget != 0 ? budget : callBudget_);
}

uint32_t ImageBoard::Call(const std::string& entry, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result = Try(entry, arguments);
    EXPECT_TRUE(result.Returned())
        << imageName_ << " " << entry << " did not return: " << result.error;
    return result.r0;
}

uint32_t ImageBoard::LocalAddress(const std::string& symbol) {
    const boardsim::ElfSymbol* found = elf_.FindSymbol(symbol);
    EXPECT_NE(found, nullptr) << imageName_ << " has no symbol " << symbol;
    return found ? board_.LoadAddress() + (found->value & ~1u) : 0;
}

uint32_t ImageBoard::CallLocal(const std::string& symbol, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result =
        board_.CallAddress(LocalAddress(symbol), arguments, callBudget_);
    EXPECT_TRUE(result.Returned()) << symbol << " did not return: " << result.error;
    return result.r0;
}

void ImageBoard::SetImageWord(const std::string& symbol, uint32_t value) {
    const uint32_t at = LocalAddress(symbol);
    if (at != 0) {
        EXPECT_EQ(board_.WriteRam(at, LittleEndian(value)), "");
    }
}

uint32_t ImageBoard::ImageWord(const std::string& symbol) {
    const uint32_t at = LocalAddress(symbol);
    return at != 0 ? ReadWords(at, 1)[0] : 0;
}

uint32_t ImageBoard::ProgramPage(uint32_t address, const std::vector<uint8_t>& bytes) {
    const uint32_t buffer = board_.RamBase() + PageBufferOffset;
    EXPECT_EQ(board_.WriteRam(buffer, bytes), "");
    return Call("ProgramPage", {address, static_cast<uint32_t>(bytes.size()), buffer});
}

void ImageBoard::ResetScratch() {
    scratchNext_ = board_.RamBase() + ScratchOffset;
}

uint32_t ImageBoard::Space(uint32_t size, uint8_t fill) {
    const uint32_t address = scratchNext_;
    scratchNext_ += (size + 3u) & ~3u;
    EXPECT_EQ(board_.WriteRam(address, std::vector<uint8_t>(size, fill)), "");
    return address;
}

uint32_t ImageBoard::Bytes(const std::vector<uint8_t>& bytes) {
    const uint32_t address = Space(static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(board_.WriteRam(address, bytes), "");
    return address;
}

uint32_t ImageBoard::Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        const std::vector<uint8_t> one = LittleEndian(word);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return Bytes(bytes);
}

std::vector<uint8_t> ImageBoard::Read(uint32_t address, uint32_t size) {
    std::vector<uint8_t> out;
    EXPECT_EQ(board_.ReadRam(address, size, out), "");
    return out;
}

std::vector<uint32_t> ImageBoard::ReadWords(uint32_t address, uint32_t count) {
    const std::vector<uint8_t> bytes = Read(address, count * 4);
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count && bytes.size() == count * 4; ++i) {
        words[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                   uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
    }
    return words;
}

std::vector<uint8_t> ImageBoard::Window(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes;
    const std::string error = board_.ReadWindow(address, size, bytes);
    EXPECT_EQ(error, "") << "window read at " << std::hex << address;
    return error.empty() ? bytes : std::vector<uint8_t>{};
}

}  // namespace boardtest
