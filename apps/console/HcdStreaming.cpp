#include "apps/console/HcdStreaming.h"

#include <algorithm>
#include <cstring>

#include "apps/console/DownloadProgress.h"
#include "apps/console/HciExchange.h"
#include "apps/console/LaunchRam.h"
#include "intelhex/HcdRecord.h"

namespace {

constexpr uint32_t kWriteRamHeaderSize = 7;  // 4C FC, length, 32-bit address
constexpr uint32_t kMergeLimit = 240;
constexpr uint8_t kWriteRamComplete[7] = {0x04, 0x0E, 0x04, 0x01, 0x4C, 0xFC, 0x00};

// What one download keeps from record to record.
struct DownloadState {
    float fileSize = 0;
    float bytesSent = 0;  // data of the full blocks sent so far, for the progress bar
    bool launchPending = false;
    // The block being merged.
    bool started = false;
    uint32_t nextAddress = 0;
    uint32_t blockAddress = 0;
    uint32_t pending = 0;
    uint32_t mergeLimit = kMergeLimit;
    uint8_t block[kWriteRamHeaderSize + kMergeLimit] = {};
};

DownloadState g_download;

// Sends the pending data (possibly none) as one WRITE_RAM block at the block address.
bool SendPendingBlock() {
    DownloadState& s = g_download;
    s.block[0] = hcd::kWriteRamLow;
    s.block[1] = hcd::kOpcodeHigh;
    s.block[2] = static_cast<uint8_t>(s.pending + hcd::kAddressSize);
    for (uint32_t i = 0; i < hcd::kAddressSize; ++i) {
        s.block[3 + i] = static_cast<uint8_t>(s.blockAddress >> (8 * i));
    }
    if (!SendHcdCommand(s.block, s.pending + kWriteRamHeaderSize, kWriteRamComplete,
                        sizeof kWriteRamComplete)) {
        std::printf("Failed SendHcdRecord\n");
        return false;
    }
    return true;
}

bool TakeLaunchFlag() {
    const bool launch = g_download.launchPending;
    g_download.launchPending = false;
    return launch;
}

// A stream that ends without a launch still owes the controller its last partial block.
bool SendRemainingData() {
    DownloadState& s = g_download;
    if (!s.started || s.pending == 0) {
        return true;
    }
    if (!SendPendingBlock()) {
        std::printf("Failed to send hcd portion at %x\n", s.blockAddress);
        return false;
    }
    s.started = false;
    s.pending = 0;
    return true;
}

long FileSize(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    std::fclose(file);
    return size;
}

}  // namespace

bool ReadHcdRecord(std::FILE* file, uint32_t* address, uint32_t* dataCount, uint8_t* data) {
    HcdRecord record;
    const HcdReadStatus status = ReadHcdRecord(file, record, HcdLaunchData::Skip);
    if (status != HcdReadStatus::Record) {
        if (status != HcdReadStatus::EndOfFile) {
            std::printf("%s\n", HcdReadStatusText(status));
        }
        return false;
    }
    *address = record.address;
    *dataCount = record.dataCount;
    if (record.isLaunch) {
        g_download.launchPending = true;
        return true;
    }
    std::memcpy(data, record.data, record.dataCount);
    return true;
}

bool SendHcdCommand(const uint8_t* bytes, uint32_t count, const uint8_t* expected,
                    uint32_t expectedCount) {
    uint8_t buffer[272];
    if (count + 1 > sizeof buffer || expectedCount > kRxBufferSize) {
        return false;
    }
    buffer[0] = 0x01;
    std::memcpy(buffer + 1, bytes, count);
    if (SendBytes(buffer, count + 1) < count + 1) {
        return false;
    }
    if (ReceiveBytes(g_arRxBuffer, expectedCount) != expectedCount ||
        std::memcmp(g_arRxBuffer, expected, expectedCount) != 0) {
        return false;
    }
    DrawProgress(g_download.bytesSent / g_download.fileSize);
    return true;
}

int SendHcdRecord(uint32_t address, uint32_t count, const uint8_t* data, bool launch) {
    DownloadState& s = g_download;
    if (!s.started) {
        s.nextAddress = s.blockAddress = address;
        s.pending = 0;
        s.started = true;
    }
    if (address != s.nextAddress || launch) {
        if (!SendPendingBlock()) {
            return -1;
        }
        s.blockAddress = address;
        s.pending = 0;
    }
    if (launch) {
        s.started = false;
        return 1;
    }
    s.nextAddress = address + count;
    while (s.pending + count >= s.mergeLimit) {
        const uint32_t taken = std::min(s.mergeLimit - s.pending, count);
        std::memcpy(s.block + kWriteRamHeaderSize + s.pending, data, taken);
        data += taken;
        count -= taken;
        s.pending += taken;
        s.bytesSent += static_cast<float>(s.pending);
        if (!SendPendingBlock()) {
            return -1;
        }
        s.blockAddress += s.pending;
        s.pending = 0;
    }
    if (count > 0) {
        std::memcpy(s.block + kWriteRamHeaderSize + s.pending, data, count);
        s.pending += count;
    }
    return static_cast<int>(s.pending);
}

int DownloadHcdFile(const char* path) {
    const long size = FileSize(path);
    if (size < 0) {
        std::printf("Failed to open HCD file %s\n", path);
        return 0;
    }
    g_download = DownloadState{};
    g_download.fileSize = static_cast<float>(size);
    std::printf("The size of HCD file is %g bytes\n", static_cast<double>(g_download.fileSize));
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::printf("Failed to open HCD file %s\n", path);
        return 0;
    }
    uint8_t arHCDDataBuffer[kHcdDataBufferSize];
    uint32_t nAddr = 0;
    uint32_t nHCDRecSize = 0;
    int result = 1;
    while (ReadHcdRecord(file, &nAddr, &nHCDRecSize, arHCDDataBuffer)) {
        const bool launch = TakeLaunchFlag();
        if (SendHcdRecord(nAddr, nHCDRecSize, arHCDDataBuffer, launch) < 0) {
            std::printf("Failed to send hcd portion at %x\n", nAddr);
            result = 0;
            break;
        }
        if (launch && !SendLaunchRam(nAddr)) {
            std::printf("Failed to send launch ram cmd for %x\n", nAddr);
            result = 0;
            break;
        }
    }
    if (result == 1 && !SendRemainingData()) {
        result = 0;
    }
    std::fclose(file);
    return result;
}
