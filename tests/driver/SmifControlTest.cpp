// Block set-up: the configuration record in SMIF_CONTROL, refusals, reset to the disabled state,
// enable, mode changes (also while busy) and the caches, in both builds of the driver.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

namespace smif = boardsim::smif;

// Calls the entry points for set-up, reset, mode switching, cache control and time-outs, and
// checks the register values, the order of writes and the driver context they leave behind. Each
// test runs once per build, and Main() picks the expected result where the builds differ. Tests
// plant register values with Poke before a call and read them with Peek after it, which shows the
// bits the driver changed. The block's busyStateReads option plays a transfer in progress by
// making that many state reads report busy.
class SmifControlTest : public ::testing::TestWithParam<const char*> {
  protected:
    SmifControlTest() : b(GetParam()) {}

    // GetParam() is a plain pointer; wrapping it in a string compares the text and not the
    // addresses.
    bool Main() const { return std::string(GetParam()) == MainImage; }

    // The record is passed with eleven bytes to both builds; the alternate build leaves the bit of
    // the eleventh alone. The final 1 asks for a real context, where 0 would pass null.
    uint32_t Init(const std::vector<uint8_t>& config, uint32_t timeout = 1000) {
        return b.Call("T_Init", {Smif0, b.Bytes(config), timeout, 1});
    }

    // The context comes back as ten words, 40 bytes, and word 5 holds the time-out.
    uint32_t ContextTimeout() {
        const uint32_t out = b.Space(40);
        b.Call("T_ReadContext", {out});
        return b.ReadWords(out, 10)[5];
    }

    DriverBoard b;
};

TEST_P(SmifControlTest, InitRewritesOnlyTheConfiguredFields) {
    // With every bit set beforehand, a bit cleared outside the configured fields shows up. Bits 1
    // to 3, 15 and 19, for example, must survive.
    b.smif(0).Poke(smif::Control, 0xFFFFFFFF);
    // Byte 2 as 0xFF clears bit 8 and leaves bits 5 to 7 as they were. The next test passes 3
    // there, which sets bit 8 and puts 3 at bit 5.
    ASSERT_EQ(Init({0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), 0u);
    uint32_t cleared = 1u << 0 | 1u << 4 | 1u << 8 | 1u << 9 | 3u << 10 | 7u << 12 | 7u << 16 |
                       0xFu << 20 | 1u << 24;
    if (Main()) {
        cleared |= 1u << 25;  // only the build whose record has the eleventh byte
    }
    EXPECT_EQ(b.smif(0).Peek(smif::Control), 0xFFFFFFFF & ~cleared);
}

TEST_P(SmifControlTest, InitPlacesEveryFieldCutToItsWidth) {
    b.smif(0).Poke(smif::Control, 0);
    // Byte 5 is wider than its three bits and must not spill into bit 19 or 20.
    ASSERT_EQ(Init({1, 5, 3, 1, 2, 0xFF, 1, 3, 1, 1, 1}), 0u);
    // Byte 1 puts 5 at bits 12 to 14, and byte 5 is cut from 0xFF to 7 at bits 16 to 18. The sum
    // is 0x01D75B71, or 0x03D75B71 with bit 25.
    uint32_t expected = 1u << 4 | 5u << 12 | 1u << 8 | 3u << 5 | 1u << 9 | 2u << 10 | 7u << 16 |
                        1u << 20 | 3u << 22 | 1u << 0 | 1u << 24;
    if (Main()) {
        expected |= 1u << 25;
    }
    EXPECT_EQ(b.smif(0).Peek(smif::Control), expected);
}

TEST_P(SmifControlTest, InitStoresTheTimeOutAndMasksTheRequests) {
    // Both mask bits start set, so the zero read below can only come from Init.
    b.smif(0).Poke(smif::IrqMask, 3);
    ASSERT_EQ(Init({1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 777), 0u);
    EXPECT_EQ(ContextTimeout(), 777u);
    EXPECT_EQ(b.smif(0).Peek(smif::IrqMask) & 3u, 0u);
    EXPECT_FALSE(b.smif(0).Enabled());  // Init does not enable the block
}

TEST_P(SmifControlTest, InitRefusesBadArgumentsBeforeAnyRegisterWrite) {
    // Plants a recognizable time-out: a refused Init that had already stored its 1000 would be
    // caught by the check for 55.
    b.Call("T_SetTimeout", {55});
    const uint32_t good = b.Bytes({1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    const struct {
        const char* what;
        uint32_t base;
        uint32_t config;
        uint32_t context;
    } cases[] = {
        {"null base", 0, good, 1},
        {"null configuration", Smif0, 0, 1},
        {"null context", Smif0, good, 0},
        {"bit 9 with divider 3", Smif0, b.Bytes({1, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0}), 1},
        {"bit 9 without bit 8 field", Smif0, b.Bytes({1, 4, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.Call("T_Init", {c.base, c.config, 1000, c.context}), BadParam);
        EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
        EXPECT_EQ(ContextTimeout(), 55u);
    }
    // The accepted counterpart of the last two cases: byte 3 is set again, but with 4 in byte 1
    // and a real value in byte 2.
    EXPECT_EQ(b.Call("T_Init", {Smif0, b.Bytes({1, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0}), 9, 1}), 0u);
}

TEST_P(SmifControlTest, DeInitLeavesTheBlockDisabled) {
    for (uint32_t offset :
         {smif::Control, smif::TxQueueControl, smif::RxQueueControl, smif::IrqMask}) {
        // Starts the registers off non-zero, so the zeros expected later show that DeInit wrote
        // them.
        b.smif(1).Poke(offset, 0x3);
    }
    b.smif(1).Poke(smif::Control, 0x80000001);
    b.smif(1).Poke(smif::Slot0 + smif::DevControl, 0x80000001);
    b.smif(1).Poke(smif::Slot1 + smif::DevControl, 0x80000201);
    b.Call("T_DeInit", {Smif1});
    // The disabled state of this register is not zero: bits 8 and 9 are set and the enable bit,
    // bit 31, is clear.
    EXPECT_EQ(b.smif(1).Peek(smif::Control), 0x300u);
    for (uint32_t offset : {smif::TxQueueControl, smif::RxQueueControl, smif::IrqMask,
                            smif::Slot0 + smif::DevControl, smif::Slot1 + smif::DevControl}) {
        EXPECT_EQ(b.smif(1).Peek(offset), 0u) << std::hex << offset;
    }
}

TEST_P(SmifControlTest, EnableResetsTheTransferAndSetsTheEnableBit) {
    const uint32_t buffer = b.Bytes({1, 2, 3, 4});
    // A non-blocking send leaves its buffer, count and busy state in the context, which gives
    // Enable something to reset.
    ASSERT_EQ(b.Call("T_TransmitData", {b.Words({Smif0, buffer, 4, 0, 0, 1, 0})}), 0u);
    b.smif(0).Poke(smif::Control, 0x10);
    b.Call("T_Enable", {Smif0});
    // Only bit 31 is added; the 0x10 planted before the call has to survive.
    EXPECT_EQ(b.smif(0).Peek(smif::Control), 0x80000010u);
    const uint32_t out = b.Space(40);
    b.Call("T_ReadContext", {out});
    const auto context = b.ReadWords(out, 10);
    // Words 0 to 4 hold the buffers, the remaining counts and the transfer state. The time-out in
    // word 5 is not part of this reset.
    for (size_t field : {0u, 1u, 2u, 3u, 4u}) {
        EXPECT_EQ(context[field], 0u) << "field " << field;
    }
}

TEST_P(SmifControlTest, ModeChangeWhileBusyChangesNothing) {
    // The largest count keeps the block busy for the whole test.
    b.smif(0).Options().busyStateReads = ~0u;
    const uint32_t control = b.smif(0).Peek(smif::Control);
    EXPECT_EQ(b.Call("T_SetMode", {Smif0, 1}), Busy);
    EXPECT_EQ(b.smif(0).Peek(smif::Control), control);
    EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
    EXPECT_EQ(b.smif(0).CacheInvalidations(0), 0u);
}

TEST_P(SmifControlTest, ModeChangeInvalidatesBothCachesInTheBuildsOrder) {
    // Each refused call uses up one busy read, so two refusals are followed by a success.
    b.smif(0).Options().busyStateReads = 2;  // busy for a while, then idle
    EXPECT_EQ(b.Call("T_SetMode", {Smif0, 1}), Busy);
    EXPECT_EQ(b.Call("T_SetMode", {Smif0, 1}), Busy);
    ASSERT_EQ(b.Call("T_SetMode", {Smif0, 1}), 0u);
    EXPECT_TRUE(b.smif(0).MemoryMode());
    EXPECT_EQ(b.smif(0).CacheInvalidations(0), 1u);
    EXPECT_EQ(b.smif(0).CacheInvalidations(1), 1u);

    std::vector<uint32_t> order;
    // Refused calls write nothing, so the log holds just the three writes of the successful call.
    for (const boardsim::QueueAccess& write : b.smif(0).RegisterWrites()) {
        order.push_back(write.offset);
    }
    const std::vector<uint32_t> modeFirst = {smif::Control, smif::CacheACommand,
                                             smif::CacheBCommand};
    const std::vector<uint32_t> cachesFirst = {smif::CacheACommand, smif::CacheBCommand,
                                               smif::Control};
    EXPECT_EQ(order, Main() ? modeFirst : cachesFirst);

    ASSERT_EQ(b.Call("T_SetMode", {Smif0, 0}), 0u);
    EXPECT_FALSE(b.smif(0).MemoryMode());
}

TEST_P(SmifControlTest, BoundModeSwitchWaitsForTheBlock) {
    b.smif(0).Options().busyStateReads = 3;
    ASSERT_EQ(b.Call("T_SetModeWithBusyCheck", {1}), 0u);
    EXPECT_TRUE(b.smif(0).MemoryMode());
    // The retrying build goes through the checked switch; the spinning one leaves the caches.
    EXPECT_EQ(b.smif(0).CacheInvalidations(0), Main() ? 1u : 0u);

    b.smif(0).Options().busyStateReads = ~0u;
    // Try takes its own execution budget, so a build that spins without end comes back as an
    // outcome that can be checked.
    const boardsim::CallResult r = b.Try("T_SetModeWithBusyCheck", {0}, 5000000);
    if (Main()) {
        ASSERT_TRUE(r.Returned()) << r.error;
        EXPECT_EQ(r.r0, Busy);  // gave up after its tries
    } else {
        EXPECT_EQ(r.outcome, boardsim::CallResult::Outcome::BudgetExhausted) << r.error;
    }
    // Neither build may have left memory mode, whether it gave up or was still waiting.
    EXPECT_TRUE(b.smif(0).MemoryMode());
}

TEST_P(SmifControlTest, TimeOutStepsRunOutWithTheBudgetAndNeverWithZero) {
    // T_TimeoutRun reports the steps that succeeded, with 0xB2 in the top byte once one failed.
    EXPECT_EQ(b.Call("T_TimeoutRun", {5, 100}), 0xB2000004u);
    EXPECT_EQ(b.Call("T_TimeoutRun", {1, 100}), 0xB2000000u);
    EXPECT_EQ(b.Call("T_TimeoutRun", {0, 500}), 500u);
}

// The argument works as a bit mask: 1 is cache A, 2 is cache B and 3 is both. Values without
// either bit or beyond 3 are refused.
TEST_P(SmifControlTest, CacheDisableTakesOneTwoOrBoth) {
    const struct {
        uint32_t which;
        uint32_t result;
        bool aOn;
        bool bOn;
    } cases[] = {
        {0, BadParam, true, true}, {4, BadParam, true, true}, {1, 0, false, true},
        {2, 0, true, false},       {3, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        // Each case switches both caches back on, since the one before may have turned them off.
        // The logs are cleared after this, so they cover the call alone.
        b.smif(0).Poke(smif::CacheAControl, 0x80000001);
        b.smif(0).Poke(smif::CacheBControl, 0x80000001);
        b.smif(0).ClearLogs();
        EXPECT_EQ(b.Call("T_CacheDisable", {Smif0, c.which}), c.result);
        // Disabling clears bit 31 only, so 0x80000001 becomes 1 and the low bit is kept.
        EXPECT_EQ(b.smif(0).Peek(smif::CacheAControl), c.aOn ? 0x80000001u : 1u);
        EXPECT_EQ(b.smif(0).Peek(smif::CacheBControl), c.bOn ? 0x80000001u : 1u);
        if (c.result != 0) {
            EXPECT_TRUE(b.smif(0).RegisterWrites().empty());
        }
    }
}

// GoogleTest allows no hyphens in parameter names, so the image names cannot be used directly.
std::string BuildName(const ::testing::TestParamInfo<const char*>& build) {
    return std::string(build.param) == MainImage ? "Main" : "Alt";
}

INSTANTIATE_TEST_SUITE_P(Builds, SmifControlTest, ::testing::Values(MainImage, AltImage),
                         BuildName);

}  // namespace
}  // namespace drivertest
