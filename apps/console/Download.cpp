#include "apps/console/Download.h"

#include <cstdio>

// The download procedure is not part of this build yet: say so rather than pretend.
namespace {

int ReportDownloadUnavailable() {
    std::fputs("download is not available in this build\n", stdout);
    return 0;
}

}  // namespace

int DownloadFirmware(const char*, PortParameters, uint8_t) {
    return ReportDownloadUnavailable();
}

int DownloadWithMinidriver(const char*, PortParameters, uint8_t) {
    return ReportDownloadUnavailable();
}
