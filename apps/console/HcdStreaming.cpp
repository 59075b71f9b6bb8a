#include "apps/console/HcdStreaming.h"

#include <algorithm>
#include <cstring>

#include "apps/console/DownloadProgress.h"
#include "apps/console/HciExchange.h"
#include "apps/console/HciOpcodes.h"
#include "apps/console/LaunchRam.h"
#include "intelhex/HcdFileReader.h"

namespace {

constexpr uint32_t kWriteRamHeaderSize = 7;  // 4C FC, length, 32-bit address
constexpr uint32_t kMergeLimit = 240;
constexpr CommandCompleteBytes kWriteRamComplete = CommandCompleteFor(kOpWriteRam);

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
    if (!SendHcdCommand(s.block, s.pending + kWriteRamHeaderSize, kWriteRamComplete.data(),
                        kCommandCompleteSize)) {
        EndProgressLine();
        std::printf("Failed SendHcdRecord\n");
        return false;
    }
    return true;
}

// After SendHcdRecord failed: the block that was not taken is the one at the block address.
void PrintFailedBlock() {
    std::printf("Failed to send hcd portion at %x\n", g_download.blockAddress);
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
        PrintFailedBlock();
        return false;
    }
    s.started = false;
    s.pending = 0;
    return true;
}

}  // namespace

HcdReadStatus ReadHcdRecord(CHcdFileReader& file, uint32_t* address, uint32_t* dataCount,
                            uint8_t* data) {
    HcdRecord record;
    const HcdReadStatus status = file.Next(record);
    if (status != HcdReadStatus::Record) {
        if (status != HcdReadStatus::EndOfFile) {
            EndProgressLine();
            std::printf("%s\n", HcdReadStatusText(status));
        }
        return status;
    }
    *address = record.address;
    *dataCount = record.dataCount;
    if (record.isLaunch) {
        // Only the address of a launch counts; any data it carries was read past.
        g_download.launchPending = true;
        return status;
    }
    std::memcpy(data, record.data, record.dataCount);
    return status;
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
    // The reply is read as an event, so a stray byte before it is passed over.
    if (ReadEvent() != expectedCount || std::memcmp(g_arRxBuffer, expected, expectedCount) != 0) {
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
    CHcdFileReader file;
    if (!file.Open(path)) {
        std::printf("Failed to open HCD file %s\n", path);
        return 0;
    }
    g_download = DownloadState{};
    g_download.fileSize = static_cast<float>(file.Size());
    std::printf("The size of HCD file is %g bytes\n", static_cast<double>(g_download.fileSize));
    uint8_t arHCDDataBuffer[kHcdDataBufferSize];
    uint32_t nAddr = 0;
    uint32_t nHCDRecSize = 0;
    uint32_t records = 0;
    HcdReadStatus status;
    while ((status = ReadHcdRecord(file, &nAddr, &nHCDRecSize, arHCDDataBuffer)) ==
           HcdReadStatus::Record) {
        ++records;
        const bool launch = TakeLaunchFlag();
        if (SendHcdRecord(nAddr, nHCDRecSize, arHCDDataBuffer, launch) < 0) {
            PrintFailedBlock();
            return 0;
        }
        if (launch && !SendLaunchRam(nAddr)) {
            std::printf("Failed to send launch ram cmd for %x\n", nAddr);
            return 0;
        }
    }
    // A cut or malformed record, or a file that cannot be read, fails the download: what
    // follows it is unknown, and the firmware would run without it.
    if (status != HcdReadStatus::EndOfFile) {
        return 0;
    }
    if (records == 0) {
        std::printf("HCD file %s holds no records\n", path);
        return 0;
    }
    return SendRemainingData() ? 1 : 0;
}
