/*
 * Sends the command that launches the downloaded code at a given address. DownloadHcdFile calls it
 * after SendHcdRecord has sent the pending block, so that data is acknowledged before the launch.
 */
#include "apps/console/LaunchRam.h"

#include <cstdio>

#include "apps/console/DownloadProgress.h"
#include "apps/console/HcdStreaming.h"
#include "apps/console/HciOpcodes.h"
#include "apps/console/HciPackets.h"

bool SendLaunchRam(uint32_t address) {
    // The address goes out low byte first: 0x00200400 becomes 00 04 20 00. SendHcdCommand puts the
    // leading 01 in front.
    const uint8_t arHciCommandTx[7] = {static_cast<uint8_t>(kOpLaunchRam),
                                       static_cast<uint8_t>(kOpLaunchRam >> 8),
                                       0x04,
                                       static_cast<uint8_t>(address),
                                       static_cast<uint8_t>(address >> 8),
                                       static_cast<uint8_t>(address >> 16),
                                       static_cast<uint8_t>(address >> 24)};
    static constexpr CommandCompleteBytes arBytesExpectedRx = CommandCompleteFor(kOpLaunchRam);
    if (!SendHcdCommand(arHciCommandTx, sizeof arHciCommandTx, arBytesExpectedRx.data(),
                        kCommandCompleteSize)) {
        // Blocks acknowledged earlier leave the progress bar's line open.
        EndProgressLine();
        std::printf("Failed SendLaunchRam\n");
        return false;
    }
    return true;
}
