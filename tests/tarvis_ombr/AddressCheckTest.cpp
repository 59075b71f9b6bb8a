// Addresses the entry points refuse before any hardware access: below the window, past what the
// descriptor covers, an odd ProgramPage address; and a ProgramPage of no bytes, which does
// nothing at all.
#include <gtest/gtest.h>

#include "tests/tarvis_ombr/QuadNorBoard.h"

namespace quadnortest {
namespace {

// One call and the code it must return. The refusals each have a code of their own, so a case also
// proves which check stopped the call.
struct AddressCase {
    const char* name;
    const QuadNorImage* image;
    const char* entry;  // EraseSector or ProgramPage
    uint32_t address;
    // Left at 0 for EraseSector, which is passed the address alone.
    uint32_t size;  // ProgramPage
    uint32_t expected;
};

// The Tarvis window runs from 0x60000000 to 0x63FFFFFF, the Ombr window from 0x80000000 to
// 0x87FFFFFF. The past-the-end cases start inside and finish outside: 0x63FFFF00 plus 0x200 is
// 0x64000100, so checking the start address alone would let them through.
const AddressCase Cases[] = {
    {"TarvisEraseBelow", &Tarvis, "EraseSector", 0x5FFFFFFF, 0, 335},
    {"TarvisEraseAbove", &Tarvis, "EraseSector", 0x64000000, 0, 336},
    {"TarvisProgramBelow", &Tarvis, "ProgramPage", 0x5FFFFE00, 0x200, 373},
    {"TarvisProgramPastTheEnd", &Tarvis, "ProgramPage", 0x63FFFF00, 0x200, 374},
    {"TarvisProgramOddAddress", &Tarvis, "ProgramPage", 0x60000001, 2, 375},
    {"TarvisProgramNothing", &Tarvis, "ProgramPage", 0x60000000, 0, 0},
    {"OmbrEraseBelow", &Ombr, "EraseSector", 0x7FFFFFFF, 0, 339},
    {"OmbrEraseAbove", &Ombr, "EraseSector", 0x88000000, 0, 338},
    {"OmbrProgramBelow", &Ombr, "ProgramPage", 0x7FFFFC00, 0x400, 366},
    {"OmbrProgramPastTheEnd", &Ombr, "ProgramPage", 0x87FFFE00, 0x400, 367},
    {"OmbrProgramOddAddress", &Ombr, "ProgramPage", 0x80000401, 2, 368},
    {"OmbrProgramNothing", &Ombr, "ProgramPage", 0x80000400, 0, 0},
};

class AddressCheckTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheckTest, RefusedOrDoneBeforeAnyHardwareAccess) {
    const AddressCase& c = GetParam();
    QuadNorBoard b(*c.image);
    // The buffer is real and a full page long, so a refusal can only come from the address.
    const uint32_t buffer = b.Bytes(Pattern(c.image->page, 1));
    const std::string entry = c.entry;
    const std::vector<uint32_t> arguments = entry == "ProgramPage"
                                                ? std::vector<uint32_t>{c.address, c.size, buffer}
                                                : std::vector<uint32_t>{c.address};
    EXPECT_EQ(b.Call(entry, arguments), c.expected);
    // The return code alone would not show a check made too late; an empty write log on both
    // blocks does.
    EXPECT_TRUE(b.board().Smif(0).RegisterWrites().empty());
    EXPECT_TRUE(b.board().Smif(1).RegisterWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Images, AddressCheckTest, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quadnortest
