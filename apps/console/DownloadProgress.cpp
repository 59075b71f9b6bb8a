#include "apps/console/DownloadProgress.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 60;
constexpr char kFullBar[] = "||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||";
static_assert(sizeof kFullBar - 1 == kBarWidth);

bool g_barOnLine = false;

}  // namespace

void DrawProgress(double fraction) {
    // Anything outside 0..1 (or not a number, as from a zero-length file) would make the
    // conversions below meaningless; such a value is held at the nearer end.
    if (!(fraction >= 0.0)) {
        fraction = 0.0;
    } else if (fraction > 1.0) {
        fraction = 1.0;
    }
    const int percent = static_cast<int>(fraction * 100);
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::printf("\r%3d%% [%.*s%*s]", percent, filled, kFullBar, kBarWidth - filled, "");
    std::fflush(stdout);
    g_barOnLine = true;
}

void EndProgressLine() {
    if (g_barOnLine) {
        std::printf("\n");
        g_barOnLine = false;
    }
}
