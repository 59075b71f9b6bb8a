// Shared helpers of the boardsim tests: the test images and a memory that records what it sees.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/ElfImage.h"
#include "sim/board/SerialMemory.h"

namespace boardsim::test {

inline std::string ImagePath(const std::string& name) {
    std::string path = BOARD_TEST_IMAGES;
    path.append("/").append(name).append(".elf");
    return path;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline ElfImage LoadImage(const std::string& name) {
    ElfImage image;
    std::string error = image.LoadFile(ImagePath(name));
    EXPECT_EQ(error, "");
    return image;
}

inline uint32_t Read(Board& board, uint32_t address) {
    uint32_t value = 0;
    EXPECT_EQ(board.BusRead(address, 4, value), "") << std::hex << address;
    return value;
}

inline void Write(Board& board, uint32_t address, uint32_t value) {
    EXPECT_EQ(board.BusWrite(address, 4, value), "") << std::hex << address;
}

// Keeps every byte and dummy clock it is given and answers reads from a script.
class RecordingMemory : public SerialMemory {
  public:
    struct Event {
        char kind;  // 'S' select, 'R' byte received, 'D' dummy, 'T' byte sent, 'E' deselect
        uint32_t value;
        LineFormat format;
    };
    std::string Name() const override { return "recording memory"; }
    void Select() override { events.push_back({'S', 0, {}}); }
    void Receive(uint8_t value, LineFormat format) override {
        events.push_back({'R', value, format});
        received.push_back(value);
    }
    void Dummy(unsigned cycles, LineFormat format) override {
        events.push_back({'D', cycles, format});
    }
    uint8_t Send(LineFormat format) override {
        uint8_t value = 0xFF;
        if (!replies.empty()) {
            value = replies.front();
            replies.pop_front();
        }
        events.push_back({'T', value, format});
        return value;
    }
    void Deselect() override { events.push_back({'E', 0, {}}); }

    std::vector<Event> events;
    std::vector<uint8_t> received;
    std::deque<uint8_t> replies;
};

}  // namespace boardsim::test
