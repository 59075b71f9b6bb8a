// Block and slot look-ups (including addresses outside the block table), byte-order helpers and
// the slot sequence writers.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

namespace smif = boardsim::smif;

// Checks a firmware image's flash block look-ups and slot sequence writers by calling its entry
// points on a simulated board. Look-ups go through Ask, which passes a selector, an address and a
// slot mask to T_Lookup and returns the answer. The writers take a packed record copied into board
// memory, and the test then reads the resulting register from the simulated block.
constexpr uint32_t NoDevice = 0xFFFFFFFF;

// The value travels as the first argument of T_Lookup, so the numbers must stay equal to the
// selectors that entry point expects.
enum Lookup : uint32_t {
    DeviceNumber = 0,
    NoOfDevice = 1,
    FromSlave = 2,
    SlaveNumber = 3,
    XipAddress = 4,
    XipMask = 5,
    Pack = 6,
    Reverse = 7,
};

// googletest builds a new fixture for each test, so registers written by one test do not reach the
// next.
class SmifLookupTest : public ::testing::Test {
  protected:
    SmifLookupTest() : b(MainImage) {}
    uint32_t Ask(Lookup which, uint32_t base, uint32_t mask = 0) {
        return b.Call("T_Lookup", {which, base, mask});
    }
    DriverBoard b;
};

// Device numbers run on across blocks: with two slots per block, at +0x800 and +0x880, the second
// slot of Smif1 is 3. For FromSlave the lowest set mask bit picks the slot, so mask 3 on Smif1
// gives 2; SlaveNumber gives 2 for mask 3 and 1 for mask 2. Reverse takes a plain value in place
// of the address.
TEST_F(SmifLookupTest, BlockTableAnswers) {
    const struct {
        Lookup which;
        uint32_t base;
        uint32_t mask;
        uint32_t expected;
    } cases[] = {
        {DeviceNumber, Smif0, 0, 2},
        {DeviceNumber, Smif1 + 0x880, 0, 2},
        {NoOfDevice, Smif0 + 0x800, 0, 0},
        {NoOfDevice, Smif0 + 0x880, 0, 1},
        {NoOfDevice, Smif1 + 0x800, 0, 2},
        {NoOfDevice, Smif1 + 0x880, 0, 3},
        {FromSlave, Smif0, 3, 0},
        {FromSlave, Smif0, 2, 1},
        {FromSlave, Smif1, 3, 2},
        {FromSlave, Smif1, 2, 3},
        {SlaveNumber, Smif1, 3, 2},
        {SlaveNumber, Smif1, 2, 1},
        {XipAddress, Smif0 + 0x880, 0, 0x60000000},
        {XipAddress, Smif1, 0, 0x80000000},
        {XipMask, Smif1 + 0x800, 0, 0xE0000000},
        {Reverse, 0x12345678, 0, 0x78563412},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " " << std::hex << c.base);
        EXPECT_EQ(Ask(c.which, c.base, c.mask), c.expected);
    }
}

TEST_F(SmifLookupTest, AddressesOutsideTheTableAreRefusedNotGuessed) {
    // Smif0 + 0x900 is one slot step past the second slot, and Smif1 + 4 shows that an address
    // inside a block is not rounded down to its base.
    for (uint32_t base : {0u, 0x40440000u, Smif0 + 0x900, Smif1 + 4}) {
        SCOPED_TRACE(testing::Message() << std::hex << base);
        EXPECT_EQ(Ask(DeviceNumber, base), 0u);
        // Zero is a real device number, the first slot of Smif0, so a refusal needs a different
        // value here.
        EXPECT_EQ(Ask(NoOfDevice, base), NoDevice);
        EXPECT_EQ(Ask(FromSlave, base, 1), NoDevice);
        EXPECT_EQ(Ask(XipAddress, base), 0u);
        EXPECT_EQ(Ask(XipMask, base), 0u);
    }
    EXPECT_EQ(Ask(NoOfDevice, Smif0), NoDevice) << "a block base is not a slot";
    EXPECT_EQ(Ask(FromSlave, Smif0, 0), NoDevice) << "no slot selected";
    // Mask 4 has only bit 2 set, while the two slots use bits 0 and 1.
    EXPECT_EQ(Ask(FromSlave, Smif0, 4), NoDevice) << "beyond the slot count";
}

TEST_F(SmifLookupTest, PackReadsUnalignedBytesFirstByteLowest) {
    // 0xAA and 0xBB flank the four wanted bytes, so a read that starts a byte early or late shows
    // up in the result.
    const uint32_t buffer = b.Bytes({0xAA, 0x11, 0x22, 0x33, 0x44, 0xBB});
    EXPECT_EQ(Ask(Pack, buffer + 1), 0x44332211u);
}

TEST_F(SmifLookupTest, SequenceWritersPlaceTheirFields) {
    // Must name the same slot as smif(1) and Slot1 in the check below.
    const uint32_t slot = Smif1 + 0x880;
    const struct {
        const char* what;
        uint32_t which;
        std::vector<uint8_t> record;
        uint32_t reg;
        uint32_t expected;
    } cases[] = {
        // {value (2 bytes), width, ddr, presence}
        {"read command", 0, {0xEC, 0x00, 2, 0, 1}, smif::ReadCmd, 0xEC | 2u << 16 | 1u << 30},
        {"write command, wide fields cut",
         1,
         {0x34, 0x12, 0xFF, 0xFF, 0xFF},
         smif::WriteCmd,
         0x1234 | 3u << 16 | 1u << 18 | 3u << 30},
        {"read mode",
         2,
         {0xA5, 0x00, 2, 1, 1},
         smif::ReadMode,
         0xA5 | 2u << 16 | 1u << 18 | 1u << 30},
        {"write mode", 3, {0x00, 0x00, 1, 0, 0}, smif::WriteMode, 1u << 16},
        // {cycles, presence}
        {"read dummy", 4, {8, 1}, smif::ReadDummy, 7 | 1u << 30},
        {"no read dummy", 4, {0, 1}, smif::ReadDummy, 0},
        // {cycles, flag, presence}
        {"write dummy", 5, {4, 1, 1}, smif::WriteDummy, 3 | 1u << 17 | 1u << 30},
        {"write dummy flag alone", 5, {0, 1, 1}, smif::WriteDummy, 1u << 17},
        // {value (2 bytes), byte, 2-bit field, bits 26, 27, 28, 30, 31}
        {"read CRC",
         6,
         {0x34, 0x12, 0x56, 3, 1, 0, 1, 0, 1},
         smif::ReadCrc,
         0x1234 | 0x56u << 16 | 3u << 24 | 1u << 26 | 1u << 28 | 1u << 31},
        // {count, field 16, field 20, bit 28, bit 31}
        {"read bound", 7, {5, 0, 0, 0, 1}, smif::ReadBound, 4 | 1u << 31},
        {"read bound without count",
         7,
         {0, 1, 2, 1, 1},
         smif::ReadBound,
         1u << 16 | 2u << 20 | 1u << 28},
    };
    // All cases share one board, so order matters: "no read dummy" expects 0 after the case before
    // it left 7 and bit 30 in the same register, which proves that old fields are cleared. Cycle
    // and bound counts are stored less one, 8 becoming 7, and a count of zero also drops the
    // presence bit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = c.record;
        // Pads with zeros, as the records differ in length and the longest listed has 9 bytes.
        record.resize(12, 0);
        b.Call("T_SetSequence", {c.which, slot, b.Bytes(record)});
        EXPECT_EQ(b.smif(1).Peek(smif::Slot1 + c.reg), c.expected);
    }
}

}  // namespace
}  // namespace drivertest
