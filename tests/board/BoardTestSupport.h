// Shared helpers of the boardsim tests: the test images and a memory that records what it sees.
#pragma once

#include <gtest/gtest.h>

#include <deque>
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

// Keeps every clock it sees and answers with scripted bytes.
class RecordingMemory : public SerialMemory {
  public:
    explicit RecordingMemory(unsigned ioLines = 4) : lines(ioLines) {}

    struct Event {
        char kind;  // 'S' select, 'C' clock, 'E' release
        IoClock clock;
    };
    std::string Name() const override { return "recording memory"; }
    unsigned IoLines() const override { return lines; }
    void Select() override {
        events.push_back({'S', {}});
        clocks = 0;
        bits = 0;
    }
    // From clock `replyAfter` of a transaction on, the replies go out `replyLines` lines a
    // clock (one line: on IO1), most significant bits first.
    IoDrive Clock(const IoClock& in) override {
        IoDrive out;
        if (clocks++ >= replyAfter && !replies.empty()) {
            const auto mask = static_cast<uint8_t>((1u << replyLines) - 1);
            bits += replyLines;
            const auto symbol = static_cast<uint8_t>((replies.front() >> (8 - bits)) & mask);
            const unsigned at = replyLines == 1 ? 1 : 0;
            out.driven = static_cast<uint8_t>(mask << at);
            out.first = out.second = static_cast<uint8_t>(~out.driven | symbol << at);
            if (bits == 8) {
                bits = 0;
                replies.pop_front();
            }
        }
        events.push_back({'C', in});
        return out;
    }
    void Deselect() override { events.push_back({'E', {}}); }

    // The clocks seen, in order, across transactions.
    std::vector<IoClock> Clocks() const {
        std::vector<IoClock> seen;
        for (const Event& event : events) {
            if (event.kind == 'C') {
                seen.push_back(event.clock);
            }
        }
        return seen;
    }
    // Bytes from the rising-edge levels of IO0 .. IO(width-1), most significant bits first,
    // from clock `first` on.
    std::vector<uint8_t> Bytes(unsigned width, size_t first = 0) const {
        const std::vector<IoClock> seen = Clocks();
        std::vector<uint8_t> bytes;
        unsigned value = 0;
        unsigned count = 0;
        for (size_t i = first; i < seen.size(); ++i) {
            value = value << width | (seen[i].rising & ((1u << width) - 1));
            count += width;
            if (count == 8) {
                bytes.push_back(static_cast<uint8_t>(value));
                value = 0;
                count = 0;
            }
        }
        return bytes;
    }

    std::vector<Event> events;
    std::deque<uint8_t> replies;
    unsigned replyLines = 1;
    unsigned replyAfter = 0;

  private:
    unsigned lines;
    unsigned clocks = 0;
    unsigned bits = 0;
};

}  // namespace boardsim::test
