/*
 * Downloads firmware by way of the controller's minidriver: the port is opened at a fixed rate, a
 * reset and then the minidriver command go out, and TransferAndReopen does the rest. Only a port
 * that does not open ends the sequence before the transfer.
 */
#include <cstdio>
#include <vector>

#include "apps/console/Download.h"
#include "apps/console/DownloadSteps.h"
#include "apps/console/HciExchange.h"
#include "apps/console/HciOpcodes.h"

namespace {

constexpr char kResetRate[] = "115200";

void ResetController() {
    const std::vector<uint8_t> hci_reset = HciCommand(kOpReset, {});
    const CommandCompleteBytes hci_reset_cmd_complete_event = CommandCompleteFor(kOpReset);
    std::printf("Sending reset Command:\n");
    SendBytes(hci_reset.data(), static_cast<uint32_t>(hci_reset.size()));
    const uint32_t count = ReadEvent();
    std::printf("Reset HCI Event\n");
    DumpHex(g_arRxBuffer, count);
    // A reply of another length, 0 included, gets the dump but no verdict. Nothing is returned, so
    // the download goes on either way.
    if (count == kCommandCompleteSize) {
        std::printf(IsExpectedCommandComplete(count, hci_reset_cmd_complete_event)
                        ? "Success\n"
                        : "reset Failed\n");
    }
}

// The controller's answer only tells that it heard the command; nothing depends on it.
void StartMinidriver() {
    const std::vector<uint8_t> hci_minidriver = HciCommand(kOpMinidriver, {});
    SendBytes(hci_minidriver.data(), static_cast<uint32_t>(hci_minidriver.size()));
    // Takes the answer in before the transfer starts its own exchanges.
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
