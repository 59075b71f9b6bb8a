#include "apps/console/LaunchRam.h"

#include <cstdio>

#include "apps/console/HcdStreaming.h"

bool SendLaunchRam(uint32_t address) {
    const uint8_t arHciCommandTx[7] = {0x4E,
                                       0xFC,
                                       0x04,
                                       static_cast<uint8_t>(address),
                                       static_cast<uint8_t>(address >> 8),
                                       static_cast<uint8_t>(address >> 16),
                                       static_cast<uint8_t>(address >> 24)};
    static const uint8_t arBytesExpectedRx[7] = {0x04, 0x0E, 0x04, 0x01, 0x4E, 0xFC, 0x00};
    if (!SendHcdCommand(arHciCommandTx, sizeof arHciCommandTx, arBytesExpectedRx,
                        sizeof arBytesExpectedRx)) {
        std::printf("Failed SendLaunchRam\n");
        return false;
    }
    return true;
}
