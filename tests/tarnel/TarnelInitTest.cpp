// Init of the Tarnel loaders: both memories configured, the block left in memory mode with the
// slot registers of the memory-mode set-up.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::TarnelFlash;
namespace smif = boardsim::smif;

class TarnelInit : public ::testing::TestWithParam<TarnelImage> {};

TEST_P(TarnelInit, ConfiguresBothMemoriesAndEntersMemoryMode) {
    TarnelBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        TarnelFlash& memory = t.memory(slot);
        EXPECT_TRUE(memory.Config() & TarnelFlash::ConfigQuad) << slot;
        EXPECT_EQ(memory.LatencyCode(), 1u) << slot;
        EXPECT_EQ(memory.Status() & TarnelFlash::StatusProtection, 0) << slot;
        EXPECT_EQ(memory.DataLearningPattern(), 0x34) << slot;
        EXPECT_EQ(memory.ContinuousRead(), GetParam().continuousRead) << slot;
    }
    EXPECT_TRUE(t.smif().Enabled());
    EXPECT_TRUE(t.smif().MemoryMode());
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Images, TarnelInit, ::testing::ValuesIn(AllImages),
                         ImageName<::testing::TestParamInfo<TarnelImage>>);

}  // namespace
}  // namespace tarneltest
