// The H4 framer: packets over any number of pieces, the length fields of each kind, and bytes
// that do not frame kept apart as they came.
#include <gtest/gtest.h>

#include <sstream>

#include "transport/H4Framer.h"

namespace {

using Bytes = CH4Framer::Bytes;

Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    for (std::string pair; in >> pair;) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

std::string Repeat(const std::string& pair, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += " " + pair;
    }
    return text;
}

enum class Kinds { Commands, HostSide, ControllerSide };

CH4Framer MakeFramer(Kinds kinds) {
    switch (kinds) {
        case Kinds::Commands:
            return CH4Framer({kH4Command});
        case Kinds::HostSide:  // what a host receives
            return CH4Framer({kH4Event, kH4AclData});
        case Kinds::ControllerSide:
            return CH4Framer({kH4Command, kH4AclData});
    }
    return CH4Framer({});
}

struct FramerCase {
    std::string name;
    Kinds kinds;
    std::vector<std::string> pieces;  // fed one after the other
    std::vector<std::string> units;   // all units handed out by the feeds, in order
    std::string pending;              // what TakePending hands out at the end
};

std::ostream& operator<<(std::ostream& out, const FramerCase& c) {
    return out << c.name;
}

const std::string kAclBody = Repeat("AA", 256);

const FramerCase kCases[] = {
    {"CommandOverThreePieces", Kinds::Commands, {"01 03", "0C", "00"}, {"01 03 0C 00"}, ""},
    {"EventSplitInItsHeader",
     Kinds::HostSide,
     {"04 0E", "04 01 03 0C", "00 04 0F"},
     {"04 0E 04 01 03 0C 00"},
     "04 0F"},
    {"BackToBackInOnePiece",
     Kinds::HostSide,
     {"04 0E 00 04 0F 01 00"},
     {"04 0E 00", "04 0F 01 00"},
     ""},
    // 256 data bytes: the high byte of the length counts.
    {"AclLengthIsTwoBytesLittleEndian",
     Kinds::HostSide,
     {"02 2A 20 00", "01" + kAclBody + " 04"},
     {"02 2A 20 00 01" + kAclBody},
     "04"},
    {"IndicatorInsideAPacketIsData",
     Kinds::Commands,
     {"01 4C FC 03 01 04 02 01 03 0C 00"},
     {"01 4C FC 03 01 04 02", "01 03 0C 00"},
     ""},
    {"UnframedRunEndsAtTheNextIndicator",
     Kinds::HostSide,
     {"A5", "5A 00", "04 0E 00"},
     {"A5 5A 00", "04 0E 00"},
     ""},
    {"UnframedRunHeldUntilTaken", Kinds::HostSide, {"A5 5A", "00"}, {}, "A5 5A 00"},
    // A controller takes no events: they do not frame there.
    {"KindNotAcceptedDoesNotFrame",
     Kinds::ControllerSide,
     {"04 0E 00 01 03 0C 00"},
     {"04 0E 00", "01 03 0C 00"},
     ""},
    {"UnfinishedPacketIsPending", Kinds::ControllerSide, {"01 03 0C 02 AA"}, {}, "01 03 0C 02 AA"},
};

class H4FramerCases : public testing::TestWithParam<FramerCase> {};

TEST_P(H4FramerCases, UnitsAndWhatIsLeft) {
    const FramerCase& c = GetParam();
    CH4Framer framer = MakeFramer(c.kinds);
    std::vector<Bytes> units;
    for (const std::string& piece : c.pieces) {
        const Bytes bytes = Hex(piece);
        for (Bytes& unit : framer.Feed(bytes.data(), bytes.size())) {
            units.push_back(std::move(unit));
        }
    }
    std::vector<Bytes> expected;
    for (const std::string& unit : c.units) {
        expected.push_back(Hex(unit));
    }
    EXPECT_EQ(units, expected);
    EXPECT_EQ(framer.TakePending(), Hex(c.pending));
    EXPECT_TRUE(framer.TakePending().empty());
}

INSTANTIATE_TEST_SUITE_P(H4Framer, H4FramerCases, testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// After TakePending the framer starts afresh: the rest of a cut packet is not glued to it.
TEST(H4Framer, TakePendingStartsAfresh) {
    CH4Framer framer({kH4Event});
    const Bytes half = Hex("04 0E 04 01");
    EXPECT_TRUE(framer.Feed(half.data(), half.size()).empty());
    EXPECT_EQ(framer.TakePending(), half);
    const Bytes next = Hex("04 0E 00");
    EXPECT_EQ(framer.Feed(next.data(), next.size()), std::vector<Bytes>{next});
}

}  // namespace
