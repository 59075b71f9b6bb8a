#include "apps/console/DownloadSteps.h"

#include <cstdio>
#include <cstring>

#include "apps/console/DownloadProgress.h"
#include "apps/console/HcdStreaming.h"
#include "apps/console/HciExchange.h"
#include "platform/Sleep.h"

namespace {

// The rate the controller's firmware talks at once it runs.
constexpr char kFirmwareRate[] = "115200";

}  // namespace

bool OpenPortAt(PortParameters& parameters, const char* rate) {
    std::snprintf(parameters.baudrate, sizeof parameters.baudrate, "%s", rate);
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return false;
    }
    return true;
}

int TransferAndReopen(const char* firmwarePath, PortParameters& parameters, uint32_t pauseMs) {
    if (DownloadHcdFile(firmwarePath) == 0) {
        EndProgressLine();
        std::printf("Failed to send *.hcd file\n");
        // The link may be gone for good, and the connector's threads with it: release them
        // rather than leave finished threads behind at exit.
        CloseConnection();
        return 0;
    }
    DrawProgress(1.0);
    EndProgressLine();
    std::printf("Download .hcd file success\n");
    if (pauseMs != 0) {
        platform::SleepMs(pauseMs);
    }
    return OpenPortAt(parameters, kFirmwareRate) ? 1 : 0;
}
