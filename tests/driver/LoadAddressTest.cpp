// The same image gives the same results wherever the host puts it.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/SmifRegisters.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

// Runs one fixed sequence of driver calls on a freshly loaded image and gathers what the calls
// returned, read, put on the wire and stored as clock variables. The test does this for each build
// at two load offsets and compares the two records member by member through the defaulted
// equality. A recorded value that depended on the load address would therefore fail the test.
struct Outcome {
    std::vector<uint32_t> results;
    std::vector<uint8_t> received;
    std::vector<uint8_t> wire;
    std::vector<uint32_t> clockVariables;
    bool operator==(const Outcome&) const = default;
};

// A little of everything: block set-up, a read transaction, look-ups through switch tables,
// pin set-up, clock variables.
Outcome RunScenario(const char* image, uint32_t loadOffset) {
    DriverBoard b(image, loadOffset);
    auto memory = std::make_shared<boardsim::SimpleSerialMemory>();
    for (uint32_t i = 0; i < 64; ++i) {
        // The cast wraps above 255: i = 36 gives 255 and i = 37 gives 6. The 37 bytes read back
        // below end just before the wrap.
        memory->Contents()[0x400 + i] = static_cast<uint8_t>(i * 7 + 3);
    }
    b.board().AttachMemory(0, 0, memory);

    Outcome o;
    b.Call("T_DeInit", {Smif0});
    o.results.push_back(
        b.Call("T_Init", {Smif0, b.Bytes({1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), 1000, 1}));
    b.Call("T_Enable", {Smif0});
    const uint32_t address = b.Bytes({0x00, 0x04, 0x00});
    o.results.push_back(
        b.Call("T_TransmitCommand", {b.Words({Smif0, 0x03, 0, 0, 0, address, 3, 0, 0, 1, 0})}));
    const uint32_t buffer = b.Space(37);
    o.results.push_back(b.Call("T_ReceiveBlocking", {b.Words({Smif0, buffer, 37, 0, 0, 1})}));
    o.received = b.Read(buffer, 37);
    o.wire = b.smif(0).Transactions().back().OutBytes();
    for (uint32_t which = 0; which < 8; ++which) {
        o.results.push_back(b.Call("T_Lookup", {which, Smif1 + 0x880, 2}));
    }
    o.results.push_back(b.Call("T_SetMode", {Smif0, 1}));
    o.results.push_back(b.Call("T_GpioPinInit", {boardsim::gpio::PortAddress(28), 3,
                                                 b.Words({1, 0xA, 0x1B, 0, 0, 0, 0, 0})}));
    o.results.push_back(b.board().PinRouting().Word(28, 0));
    b.Call("T_SystemInit");
    const uint32_t out = b.Space(28);
    b.Call("T_ReadClockVars", {out});
    o.clockVariables = b.ReadWords(out, 7);
    return o;
}

TEST(LoadAddressTest, SameResultsAtTwoLoadAddresses) {
    for (const char* image : {MainImage, AltImage}) {
        SCOPED_TRACE(image);
        const Outcome atBase = RunScenario(image, 0);
        // 0x10004 is word-aligned, as DriverBoard asks, but no multiple of 8, so the image cannot
        // lean on a coarser alignment.
        const Outcome elsewhere = RunScenario(image, 0x10004);
        EXPECT_EQ(atBase, elsewhere);
        // And the run did real work.
        EXPECT_EQ(atBase.received.size(), 37u);
        // Byte 1 of the stored pattern is 1 * 7 + 3 = 10; two runs that both read nothing would
        // still compare equal.
        EXPECT_EQ(atBase.received[1], 10u);
        EXPECT_EQ(atBase.clockVariables[0], 24000000u);
    }
}

}  // namespace
}  // namespace drivertest
