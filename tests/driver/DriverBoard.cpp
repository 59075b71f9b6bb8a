#include "tests/driver/DriverBoard.h"

#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"

namespace drivertest {

namespace {

constexpr uint64_t CallBudget = 20000000;

}  // namespace

DriverBoard::DriverBoard(const std::string& image, uint32_t loadOffset, bool init)
    : ImageBoard(image, loadOffset, CallBudget) {
    // The driver tests drive both blocks without the loaders' bring-up: clock roots on and
    // pins routed from the host, as a debugger script would.
    EXPECT_EQ(board_.ConnectSmif(0), "");
    EXPECT_EQ(board_.ConnectSmif(1), "");
    if (init) {
        EXPECT_EQ(Call("Init", {0, 0, 0}), 0u);
    }
    smif(0).ClearLogs();
    smif(1).ClearLogs();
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
