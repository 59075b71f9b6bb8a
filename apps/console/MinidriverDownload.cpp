#include <cstdio>

#include "apps/console/Download.h"
#include "apps/console/DownloadSteps.h"
#include "apps/console/HciExchange.h"

namespace {

constexpr char kResetRate[] = "115200";

void ResetController() {
    static const uint8_t hci_reset[] = {0x01, 0x03, 0x0C, 0x00};
    static const uint8_t hci_reset_cmd_complete_event[] = {0x04, 0x0E, 0x04, 0x01,
                                                           0x03, 0x0C, 0x00};
    std::printf("Sending reset Command:\n");
    SendBytes(hci_reset, sizeof hci_reset);
    const uint32_t count = ReadEvent();
    std::printf("Reset HCI Event\n");
    DumpHex(g_arRxBuffer, count);
    if (count == kCommandCompleteSize) {
        std::printf(IsExpectedCommandComplete(count, hci_reset_cmd_complete_event)
                        ? "Success\n"
                        : "reset Failed\n");
    }
}

// The controller's answer only tells that it heard the command; nothing depends on it.
void StartMinidriver() {
    static const uint8_t hci_minidriver[] = {0x01, 0x2E, 0xFC, 0x00};
    SendBytes(hci_minidriver, sizeof hci_minidriver);
    ReadEvent();
    std::printf("Download minidriver HCI Event\n");
}

}  // namespace

int DownloadWithMinidriver(const char* firmwarePath, PortParameters parameters, uint8_t) {
    if (!OpenPortAt(parameters, kResetRate)) {
        return 0;
    }
    ResetController();
    StartMinidriver();
    return TransferAndReopen(firmwarePath, parameters, 0);
}
