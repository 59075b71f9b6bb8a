#include "tests/driver/DriverBoard.h"

#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"

namespace drivertest {

namespace {

// Far above any image and well below the stack.
constexpr uint32_t ScratchOffset = 0x40000;
constexpr uint64_t CallBudget = 20000000;

}  // namespace

std::string ImagePath(const std::string& image) {
    return std::string(DOVREL_IMAGES_DIR) + "/" + image + ".elf";
}

DriverBoard::DriverBoard(const std::string& image, uint32_t loadOffset, bool init) {
    const std::string loaded = image_.LoadFile(ImagePath(image));
    if (!loaded.empty()) {
        ADD_FAILURE() << "cannot load " << image << ": " << loaded;
        return;
    }
    const std::string placed = board_.Load(image_, board_.RamBase() + loadOffset);
    if (!placed.empty()) {
        ADD_FAILURE() << "cannot place " << image << ": " << placed;
        return;
    }
    ResetScratch();
    if (init) {
        EXPECT_EQ(Call("Init", {0, 0, 0}), 0u);
    }
    smif(0).ClearLogs();
    smif(1).ClearLogs();
}

boardsim::CallResult DriverBoard::Try(const std::string& entry,
                                      const std::vector<uint32_t>& arguments, uint64_t budget) {
    return board_.Call(entry, arguments, budget);
}

uint32_t DriverBoard::Call(const std::string& entry, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result = board_.Call(entry, arguments, CallBudget);
    EXPECT_TRUE(result.Returned()) << entry << " did not return: " << result.error;
    return result.r0;
}

void DriverBoard::ResetScratch() {
    scratchNext_ = board_.RamBase() + ScratchOffset;
}

uint32_t DriverBoard::Space(uint32_t size, uint8_t fill) {
    const uint32_t address = scratchNext_;
    scratchNext_ += (size + 3u) & ~3u;
    EXPECT_EQ(board_.WriteRam(address, std::vector<uint8_t>(size, fill)), "");
    return address;
}

uint32_t DriverBoard::Bytes(const std::vector<uint8_t>& bytes) {
    const uint32_t address = Space(static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(board_.WriteRam(address, bytes), "");
    return address;
}

uint32_t DriverBoard::Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        for (unsigned i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
    }
    return Bytes(bytes);
}

std::vector<uint8_t> DriverBoard::Read(uint32_t address, uint32_t size) {
    std::vector<uint8_t> out;
    EXPECT_EQ(board_.ReadRam(address, size, out), "");
    return out;
}

std::vector<uint32_t> DriverBoard::ReadWords(uint32_t address, uint32_t count) {
    const std::vector<uint8_t> bytes = Read(address, count * 4);
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count && bytes.size() == count * 4; ++i) {
        words[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                   uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
    }
    return words;
}

std::vector<uint32_t> DriverBoard::QueueEntries(unsigned block) {
    return WritesTo(boardsim::smif::CmdQueuePush, block);
}

std::vector<uint32_t> DriverBoard::WritesTo(uint32_t offset, unsigned block) {
    std::vector<uint32_t> values;
    for (const boardsim::QueueAccess& write : smif(block).RegisterWrites()) {
        if (write.offset == offset) {
            values.push_back(write.value);
        }
    }
    return values;
}

}  // namespace drivertest
