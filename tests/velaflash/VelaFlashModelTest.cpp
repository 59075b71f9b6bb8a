// The VelaFlash model and the VelaBus device base on their own, clocked as a SMIF would: the
// command/address layout, latency and bursts, the command set, busy time, errors and faults.
#include <gtest/gtest.h>

#include "sim/board/VelaFlash.h"
#include "tests/common/VelaBusWire.h"

namespace {

using boardsim::VelaBusAccess;
using boardsim::VelaFlash;
using boardsim::VelaFlashOptions;
using boardtest::VelaBusRead;
using boardtest::VelaBusReadArray;
using boardtest::VelaBusWrite;
using boardtest::VelaBusWriteWord;

constexpr uint32_t SectorWords = VelaFlash::SectorWords;

// A small VelaFlash (four sectors) with a time the test moves.
class Flash : public ::testing::Test {
  protected:
    // Replaces the flash made by SetUp, so array, log, diagnostics and configuration start fresh.
    // The size is forced to four sectors whatever the caller passes, and `now` carries on from its
    // old value.
    void Make(VelaFlashOptions options = {}) {
        options.size = 4 * 2 * SectorWords;
        flash = std::make_unique<VelaFlash>(options);
        flash->SetTime([this] { return now; });
    }
    void SetUp() override { Make(); }

    void Cycle(uint32_t address, uint16_t value) { VelaBusWriteWord(*flash, address, value); }
    void Unlock() {
        Cycle(0x555, 0xAA);
        Cycle(0x2AA, 0x55);
    }
    // Two unlocks with 0x80 between them, then 0x30 at any word of the sector. It returns while
    // the erase is still running, so callers need WaitReady before they look at the result.
    void EraseSector(uint32_t address) {
        Unlock();
        Cycle(0x555, 0x80);
        Unlock();
        Cycle(address, 0x30);
    }
    // Differs from a sector erase only in the last cycle, 0x10 at 0x555 instead of 0x30 at a
    // sector address.
    void EraseChip() {
        Unlock();
        Cycle(0x555, 0x80);
        Unlock();
        Cycle(0x555, 0x10);
    }
    // `words` must not be empty, or the count sent, size - 1, would wrap to 0xFFFF. The mask gives
    // the first word of the sector, where the count has to be written. The data follows as one
    // linear burst with no latency clocks.
    void ProgramBuffer(uint32_t address, const std::vector<uint16_t>& words) {
        Unlock();
        Cycle(address, 0x25);
        Cycle(address & ~(SectorWords - 1), static_cast<uint16_t>(words.size() - 1));
        VelaBusWrite(*flash, {false, false, true, address}, 0, words);
        Cycle(address, 0x29);
    }
    // The 0x70 command makes the next read answer with the status, and that one read uses it up,
    // so a later Read sees the array again.
    uint16_t ReadStatus(uint32_t address = 0) {
        Cycle(0x555, 0x70);
        return Read(address, 1)[0];
    }
    // Asks the flash for its latency on each call, so reads stay aligned after a test loads
    // another configuration.
    std::vector<uint16_t> Read(uint32_t address, unsigned words) {
        return VelaBusReadArray(*flash, address, flash->LatencyClocks(), words);
    }
    // Only moves the clock the flash reads through the SetTime callback; nothing really waits.
    void WaitReady() { now += 10'000'000'000ull; }

    uint64_t now = 0;
    std::unique_ptr<VelaFlash> flash;
};

TEST(VelaBusAccessTest, CommandAddressLayout) {
    struct Case {
        VelaBusAccess access;
        uint64_t encoded;
    };
    // Read, register space and linear are bits 47, 46 and 45. The word address is split: its low
    // three bits go to bits 2..0, the rest to bits 44..16. So 0x00ABCDEF gives 0x1579BD above bit
    // 16 and 7 at the bottom.
    const Case cases[] = {
        {{true, false, true, 0x00ABCDEF}, 0xA01579BD0007ull},
        {{false, false, false, 0x00000555}, 0x000000AA0005ull},
        {{true, true, false, 0x00000800}, 0xC00001000000ull},
        {{false, true, true, 0xFFFFFFFF}, 0x7FFFFFFF0007ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.access.Encode(), c.encoded) << std::hex << c.access.wordAddress;
        const VelaBusAccess back = VelaBusAccess::Decode(c.encoded);
        EXPECT_EQ(back.read, c.access.read);
        EXPECT_EQ(back.registerSpace, c.access.registerSpace);
        EXPECT_EQ(back.linear, c.access.linear);
        EXPECT_EQ(back.wordAddress, c.access.wordAddress);
    }
    // Reserved bits 15..3 are not part of the address.
    EXPECT_EQ(VelaBusAccess::Decode(0xA0000000FFF8ull).wordAddress, 0u);
}

TEST_F(Flash, ReadDataStartsAfterTheLatencyCountedFromTheLastAddressClock) {
    // Load takes a byte offset, so this fills words 0x100 and 0x101. The lower byte is the low
    // half: 0x11, 0x22 reads as 0x2211.
    flash->Load(2 * 0x100, {0x11, 0x22, 0x33, 0x44});
    for (unsigned code : {0u, 5u, 11u, 14u, 15u}) {
        Unlock();
        Cycle(0x555, 0x38);
        // The latency code sits in bits 7..4. Code 5 makes 0x8E5B and gives 10 clocks; codes 14
        // and 15 wrap round to 3 and 4 clocks.
        Cycle(0, static_cast<uint16_t>(0x8E0B | code << 4));
        const unsigned latency = flash->LatencyClocks();
        ASSERT_EQ(latency, code <= 11 ? code + 5u : code - 11u) << code;
        const VelaBusAccess access{true, false, true, 0x100};
        // One clock less than the latency is passed, because the latency already counts from the
        // last address clock.
        EXPECT_EQ(VelaBusRead(*flash, access, latency - 1, 2),
                  (std::vector<uint16_t>{0x2211, 0x4433}));
        // One clock short: the first sample is taken before the memory drives.
        EXPECT_EQ(VelaBusRead(*flash, access, latency - 2, 2),
                  (std::vector<uint16_t>{0xFFFF, 0x2211}));
    }
}

TEST_F(Flash, WrappedBurstsWrapInTheConfiguredGroupAndLinearOnesDoNot) {
    std::vector<uint8_t> bytes;
    // 80 words are enough for the furthest read: the linear burst of the 64-word group starts at
    // word 62 and ends at word 65.
    for (unsigned i = 0; i < 2 * 80; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
    }
    flash->Load(0, bytes);
    // Expected content of word w, with byte 2w in the low half: word 1 is 0x0302.
    auto word = [](uint32_t w) { return static_cast<uint16_t>((2 * w + 1) << 8 | 2 * w); };
    const unsigned latency = flash->LatencyClocks();
    struct Case {
        uint16_t wrapCode;
        uint32_t group;
    };
    // The group sizes do not rise with the code: 2 selects the smallest group, 8 words, and 3
    // selects 16.
    for (const Case& c : {Case{0, 64}, Case{1, 32}, Case{2, 8}, Case{3, 16}}) {
        Unlock();
        Cycle(0x555, 0x38);
        // 0x8EB8 keeps latency code 11, the power-up value, so the latency read before the loop
        // holds for each pass.
        Cycle(0, static_cast<uint16_t>(0x8EB8 | c.wrapCode));
        // Starts two words before the end of the group. With a group of 8 the wrapped burst gives
        // words 6, 7, 0, 1, and the linear one below gives 6, 7, 8, 9.
        const std::vector<uint16_t> wrapped =
            VelaBusRead(*flash, {true, false, false, c.group - 2}, latency - 1, 4);
        EXPECT_EQ(wrapped,
                  (std::vector<uint16_t>{word(c.group - 2), word(c.group - 1), word(0), word(1)}))
            << c.group;
        const std::vector<uint16_t> linear =
            VelaBusRead(*flash, {true, false, true, c.group - 2}, latency - 1, 4);
        EXPECT_EQ(linear.back(), word(c.group + 1));
    }
}

TEST_F(Flash, SectorEraseClearsExactlyItsSectorWhileReadsReturnStatus) {
    // Zeros in sectors 0 and 1 make an erase visible, since an unwritten word already reads
    // 0xFFFF.
    flash->Load(0, std::vector<uint8_t>(2 * 2 * SectorWords, 0x00));
    EraseSector(SectorWords + 0x1234);
    EXPECT_TRUE(flash->Busy());
    // No status command is sent here: while the erase runs, a plain array read is answered with
    // the status.
    EXPECT_EQ(Read(SectorWords, 1)[0] & VelaFlash::StatusReady, 0);
    WaitReady();
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady);
    EXPECT_EQ(flash->Word(SectorWords - 1), 0x0000);
    EXPECT_EQ(flash->Word(SectorWords), 0xFFFF);
    EXPECT_EQ(flash->Word(2 * SectorWords - 1), 0xFFFF);
    EXPECT_EQ(flash->Word(2 * SectorWords), 0xFFFF);  // never written
    EXPECT_EQ(Read(SectorWords - 1, 2), (std::vector<uint16_t>{0x0000, 0xFFFF}));
}

TEST_F(Flash, BufferProgramOnlyClearsBitsAndAStatusReadAnswersOneRead) {
    ProgramBuffer(0x200, {0x1234, 0xFF0F, 0x8001});
    EXPECT_EQ(ReadStatus(0x202) & VelaFlash::StatusReady, 0);
    WaitReady();
    EXPECT_EQ(ReadStatus(0x202), VelaFlash::StatusReady);
    EXPECT_EQ(Read(0x1FF, 5), (std::vector<uint16_t>{0xFFFF, 0x1234, 0xFF0F, 0x8001, 0xFFFF}));
    // Programming ANDs into the old contents: 0xFF0F & 0x0FF0 is 0x0F00, and 0xFFFF leaves 0x1234
    // as it was.
    ProgramBuffer(0x200, {0xFFFF, 0x0FF0});
    WaitReady();
    EXPECT_EQ(Read(0x200, 2), (std::vector<uint16_t>{0x1234, 0x0F00}));
    EXPECT_FALSE(flash->Diagnostics().empty());  // bits that would have to go back to 1
    EXPECT_EQ(flash->Programs(), 2u);
}

TEST_F(Flash, WordProgramAndChipErase) {
    Unlock();
    Cycle(0x555, 0xA0);
    // A word program has no confirm cycle; the write after 0xA0 carries both the address and the
    // data.
    Cycle(3 * SectorWords + 7, 0x5A5A);
    WaitReady();
    EXPECT_EQ(flash->Word(3 * SectorWords + 7), 0x5A5A);
    EraseChip();
    WaitReady();
    EXPECT_EQ(flash->Word(3 * SectorWords + 7), 0xFFFF);
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady);
}

TEST_F(Flash, MalformedBufferLoadsAbortWithoutProgramming) {
    struct Case {
        const char* name;
        uint32_t countAddress;
        uint16_t count;
        std::vector<uint32_t> addresses;
        uint16_t confirm;
    };
    // The ready bit is part of the expected value, and the loop never calls WaitReady: an aborted
    // load starts no busy time.
    const uint16_t aborted =
        VelaFlash::StatusReady | VelaFlash::StatusAborted | VelaFlash::StatusProgramError;
    // The count is sent as words - 1, so 256 asks for 257 words. The load opens at 0x10, which
    // fixes sector 0 and the page 0x00..0xFF; the third case leaves that page with its second
    // word, 0x100.
    const Case cases[] = {
        {"count beyond the buffer", 0, 256, {0x10}, 0x29},
        {"count in another sector", SectorWords, 0, {0x10}, 0x29},
        {"word outside the page", 0, 1, {0xFF, 0x100}, 0x29},
        {"word in another sector", 0, 0, {SectorWords}, 0x29},
        {"no program command", 0, 0, {0x10}, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unlock();
        Cycle(0x10, 0x25);
        Cycle(c.countAddress, c.count);
        for (uint32_t address : c.addresses) {
            Cycle(address, 0x0000);
        }
        Cycle(0x10, c.confirm);
        EXPECT_EQ(ReadStatus(), aborted);
        EXPECT_EQ(flash->Programs(), 0u);
        for (uint32_t address : c.addresses) {
            EXPECT_EQ(flash->Word(address), 0xFFFF);
        }
    }
}

TEST_F(Flash, ProtectedSectorsRefuseEraseAndProgramAndAChipEraseSkipsThem) {
    VelaFlashOptions options;
    options.protectedSectors = {1};
    Make(options);
    // Load writes the array directly and is not held back by the protection, so sector 1 starts as
    // zeros too.
    flash->Load(0, std::vector<uint8_t>(4 * 2 * SectorWords, 0x00));
    EraseSector(SectorWords);
    // Checked without WaitReady, because a refused operation leaves the flash ready at once.
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady | VelaFlash::StatusProtected);
    ProgramBuffer(SectorWords, {0x0000});
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady | VelaFlash::StatusProtected);
    EraseChip();
    WaitReady();
    // The chip erase still reports the protected sector although it erased the others.
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady | VelaFlash::StatusProtected);
    EXPECT_EQ(flash->Word(0), 0xFFFF);
    EXPECT_EQ(flash->Word(SectorWords), 0x0000);
    EXPECT_EQ(flash->Word(2 * SectorWords), 0xFFFF);
    // The next operation starts with clear error bits.
    EraseSector(0);
    WaitReady();
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady);
}

TEST_F(Flash, ErrorFaultsSetTheirBitsAndLeaveTheArray) {
    VelaFlashOptions options;
    options.eraseError = true;
    options.programError = true;
    Make(options);
    ProgramBuffer(0, {0x0000});
    WaitReady();
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady | VelaFlash::StatusProgramError);
    EXPECT_EQ(flash->Word(0), 0xFFFF);
    // The array is still blank after the failed program, so zeros are loaded to show that the
    // failed erase leaves them alone.
    flash->Load(0, {0, 0});
    EraseSector(0);
    WaitReady();
    EXPECT_EQ(ReadStatus(), VelaFlash::StatusReady | VelaFlash::StatusEraseError);
    EXPECT_EQ(flash->Word(0), 0x0000);
}

TEST_F(Flash, StuckBusyNeverEndsAndTakesOnlyStatusReads) {
    VelaFlashOptions options;
    options.stuckBusy = true;
    Make(options);
    EraseSector(0);
    WaitReady();
    // Even after the wait neither the ready bit nor an error bit is set.
    EXPECT_EQ(ReadStatus(), 0);
    const size_t before = flash->Diagnostics().size();
    Unlock();
    EXPECT_GT(flash->Diagnostics().size(), before);  // ignored while busy
    EXPECT_TRUE(flash->Busy());
}

TEST_F(Flash, ConfigurationLoadAndReadBack) {
    EXPECT_EQ(flash->LatencyClocks(), 16u);  // power-up latency code 11
    Unlock();
    Cycle(0x555, 0x38);
    // Latency code 5 in bits 7..4, so 5 + 5 = 10 clocks.
    Cycle(0, 0xFE5B);
    EXPECT_EQ(flash->Configuration(), 0xFE5B);
    EXPECT_EQ(flash->LatencyClocks(), 10u);
    Unlock();
    // 0xC7 makes a single read return the configuration word.
    Cycle(0x555, 0xC7);
    EXPECT_EQ(Read(0, 1)[0], 0xFE5B);
    EXPECT_EQ(Read(0, 1)[0], 0xFFFF);  // back to the array
    // The reserved latency code is refused.
    Unlock();
    Cycle(0x555, 0x38);
    // Latency code 13. The whole word is dropped, not just its latency field.
    Cycle(0, 0xFEDB);
    EXPECT_EQ(flash->Configuration(), 0xFE5B);
    VelaFlashOptions options;
    options.configIgnored = true;
    Make(options);
    Unlock();
    Cycle(0x555, 0x38);
    Cycle(0, 0xFE5B);
    EXPECT_EQ(flash->Configuration(), options.configuration);
}

TEST_F(Flash, CommandsLookAtTheLowAddressBitsAndBrokenSequencesStartOver) {
    // Unlock cycles anywhere with the same low twelve bits, the erase naming sector 2.
    Cycle(0x1555, 0xAA);
    Cycle(0x32AA, 0x55);
    Cycle(0x555, 0x80);
    Unlock();
    // Load does not go over the bus, so it can fall inside the command sequence without breaking
    // it.
    flash->Load(2 * 2 * SectorWords, {0, 0});
    Cycle(2 * SectorWords + 5, 0x30);
    WaitReady();
    EXPECT_EQ(flash->Word(2 * SectorWords), 0xFFFF);
    // A wrong second cycle breaks the sequence; the breaking 0xAA starts a new one.
    Cycle(0x555, 0xAA);
    // Wrong as a second cycle but valid as a first one, so the 0x55 that follows completes the
    // unlock.
    Cycle(0x555, 0xAA);
    Cycle(0x2AA, 0x55);
    Cycle(0x555, 0xA0);
    Cycle(9, 0x0001);
    WaitReady();
    EXPECT_EQ(flash->Word(9), 0x0001);
    EXPECT_FALSE(flash->Diagnostics().empty());
}

TEST_F(Flash, AnUndrivenWriteClockIsTakenAsHighLines) {
    // A write sent with a dummy clock in front: the memory takes 0xFFFF, then the word.
    Unlock();
    Cycle(0x555, 0xA0);
    VelaBusWrite(*flash, {false, false, true, 4}, 1, {0x0000});
    WaitReady();
    EXPECT_EQ(flash->Word(4), 0xFFFF);  // programmed with the undriven word
    EXPECT_EQ(flash->Word(5), 0xFFFF);  // the real word came after the command was complete
    // The log entry of the burst records the one clock that came before the data.
    EXPECT_EQ(flash->Log().back().earlyClocks, 1u);
}

}  // namespace
