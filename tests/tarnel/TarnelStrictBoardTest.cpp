// The images against a board that holds them to what the hardware needs: pins routed to the
// interface, its clock root on, each slot's own registers right.
#include <gtest/gtest.h>

#include "sim/board/SmifPins.h"
#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

namespace smif = boardsim::smif;

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The two SMIF0 images route select 1 and data lines 4..7 to different pins: on the other's
// board memory 2 is never selected, its status reads all ones (busy, with error bits), and the
// wait for the configuration write fails.
TEST(TarnelStrictBoard, AnImageOnABoardWithOtherPinsFails) {
    struct Case {
        const TarnelImage* image;
        const boardsim::SmifWiring* board;
        uint32_t expected;
    };
    const Case cases[] = {
        {&Smif0Image, &boardsim::TarnelSmif0AlternateBoard(), 246},
        {&XipImage, &boardsim::TarnelSmif0Board(), 3},
    };
    for (const Case& c : cases) {
        TarnelBoard t(*c.image);
        t.board().SetSmifWiring(0, *c.board);
        t.ShortenWaits();
        EXPECT_EQ(t.Init(), c.expected) << c.image->name;
        EXPECT_TRUE(Contains(t.TakeDiagnostics(), "select 1")) << c.image->name;
    }
}

// Without its clock the interface moves nothing: the status read never completes.
TEST(TarnelStrictBoard, AnInterfaceWithoutItsClockRootFailsTheCall) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        t.ShortenWaits();
        ASSERT_EQ(t.Init(), 0u);
        const uint32_t root = boardsim::SmifClockRootRegister(image.block);
        ASSERT_EQ(t.board().BusWrite(root, 4, 0), "");
        EXPECT_NE(t.Call("EraseSector", {image.window}), 0u) << image.name;
        EXPECT_TRUE(Contains(t.TakeDiagnostics(), "clock root is disabled")) << image.name;
    }
}

// Memory 2 answers only through slot 1's registers: a slot 1 on the wrong lines, or disabled,
// breaks the high nibbles of every window read.
TEST(TarnelStrictBoard, WindowReadsOfMemory2NeedSlot1) {
    for (const TarnelImage& image : AllImages) {
        TarnelBoard t(image);
        ASSERT_EQ(t.Init(), 0u);
        ASSERT_EQ(t.Call("EraseSector", {image.window}), 0u);
        ASSERT_EQ(t.Program(image.window, Pattern(PageSize, 8)), 0u);
        const uint32_t control = smif::Slot1 + smif::DevControl;
        const uint32_t kept = t.smif().Peek(control);
        for (uint32_t wrong : {kept & ~(3u << 8), kept & ~smif::DevControlEnable}) {
            t.smif().Poke(control, wrong);
            for (uint32_t command : {smif::CacheACommand, smif::CacheBCommand}) {
                ASSERT_EQ(t.board().BusWrite(t.smif().RegisterBase() + command, 4, 1), "");
            }
            for (uint8_t byte : t.Window(image.window, 16)) {
                EXPECT_EQ(byte & 0xF0, 0xF0) << image.name << std::hex << " " << wrong;
            }
        }
    }
}

}  // namespace
}  // namespace tarneltest
