/*
 * Runs a firmware download from the boot ROM: opens the port, optionally waits for the user to
 * reset the chip, performs the download-mode handshake, then hands over to TransferAndReopen. The
 * handshake uses the connection OpenPortAt made.
 */
#include <cstdio>
#include <cstring>

#include "apps/console/Download.h"
#include "apps/console/DownloadModeSettings.h"
#include "apps/console/DownloadSteps.h"
#include "apps/console/HciExchange.h"

namespace {

constexpr char kBootRomRate[] = "921600";
// Lets the controller settle into its firmware before the port is opened again.
constexpr uint32_t kReopenPauseMs = 30;

void EnterDownloadMode() {
    std::printf("Sending enter download mode Command:\n");
    SendBytes(hci_enter_download_mode, sizeof hci_enter_download_mode);
    const uint32_t count = ReadEvent();
    std::printf("Enter Download Mode HCI Event\n");
    DumpHex(g_arRxBuffer, count);
    // A timeout gives a count of 0 and a cut event fewer than 29; the buffer may then still hold
    // older bytes, so they are not compared.
    if (count == sizeof hci_enter_download_mode_complete_event) {
        const bool same = std::memcmp(g_arRxBuffer, hci_enter_download_mode_complete_event,
                                      sizeof hci_enter_download_mode_complete_event) == 0;
        std::printf(same ? "Success\n" : "download mode Failed\n");
    }
}

}  // namespace

int DownloadFirmware(const char* firmwarePath, PortParameters parameters, uint8_t wait,
                     const char* downloadRate) {
    if (!OpenPortAt(parameters, downloadRate != nullptr ? downloadRate : kBootRomRate)) {
        return 0;
    }
    if (wait != 0) {
        std::printf("Reset the chip to autobaud state and press ENTER key! \n");
        // Flushed so that the prompt is visible before getchar blocks, even when stdout is fully
        // buffered.
        std::fflush(stdout);
        std::getchar();
    }
    EnterDownloadMode();
    return TransferAndReopen(firmwarePath, parameters, kReopenPauseMs);
}
