/*
 * Writes memory blocks to a binary file as a run of encoded records and ends it with a launch
 * record. Open has to succeed first; WriteRam and WriteLaunch then append through the shared file
 * handle, and Close flushes and releases it. SaveHcd runs that whole sequence itself. Results are
 * strings in which empty means success, so SaveHcd carries on only while the last result is empty
 * and returns the first error text.
 */
#include "intelhex/HcdWriter.h"

#include <algorithm>

#include "intelhex/HcdRecord.h"
#include "intelhex/MemoryBlockCollection.h"

namespace {

constexpr uint32_t kMergeLimit = 0xFFFFFF;

}  // namespace

CHcdWriter::~CHcdWriter() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

std::string CHcdWriter::Open(const char* path) {
    if (path == nullptr || *path == '\0') {
        return "Invalid name";
    }
    if (file != nullptr) {
        return "Already open";
    }
    file = std::fopen(path, "wb");
    if (file == nullptr) {
        return std::string("Failed to open file ") + path;
    }
    return "";
}

std::string CHcdWriter::WriteRam(const CMemoryBlock& block, uint32_t maximumPerRecord) {
    if (file == nullptr) {
        return "File not open";
    }
    // Zero must be replaced, since it would make n 0 below and offset would never advance. With
    // the limit at 251, a 600-byte block goes out as 251, 251 and 98 bytes at offsets 0, 251 and
    // 502; an empty block writes nothing and succeeds.
    if (maximumPerRecord == 0 || maximumPerRecord > hcd::kMaxDataBytes) {
        maximumPerRecord = hcd::kMaxDataBytes;
    }
    uint8_t arRecord[hcd::kMaxRecordSize];
    for (uint32_t offset = 0; offset < block.GetLength();) {
        uint32_t n = std::min(block.GetLength() - offset, maximumPerRecord);
        uint32_t size = EncodeHcdRecord(false, block.GetAddress() + offset,
                                        block.GetData() + offset, n, arRecord);
        if (std::fwrite(arRecord, 1, size, file) != size) {
            return "HCD WRITE_RAM write error";
        }
        offset += n;
    }
    return "";
}

std::string CHcdWriter::WriteLaunch(uint32_t address) {
    if (file == nullptr) {
        return "File not open";
    }
    uint8_t arRecord[hcd::kHeaderSize + hcd::kAddressSize];
    uint32_t size = EncodeHcdRecord(true, address, nullptr, 0, arRecord);
    if (std::fwrite(arRecord, 1, size, file) != size) {
        return "HCD LAUNCH_RAM write error";
    }
    return "";
}

std::string CHcdWriter::Close() {
    if (file == nullptr) {
        return "Not open";
    }
    // Buffered records reach the disk here; losing them is a write error like any other.
    bool flushed = std::fclose(file) == 0;
    // Cleared even when fclose fails: the stream is gone either way, and the destructor must not
    // close it again.
    file = nullptr;
    return flushed ? "" : "HCD WRITE_RAM write error";
}

std::string CHcdWriter::SaveHcd(const char* path, const CMemoryBlockCollection& blocks,
                                const CMemoryBlockCollection& additional, uint32_t launchAddress,
                                uint32_t maximumPerRecord) {
    // Tested before Open, so an empty blocks collection neither creates nor truncates the file at
    // path, even when additional holds data.
    if (blocks.IsEmpty()) {
        return "No data to output";
    }
    std::string error = Open(path);
    for (size_t i = 0; error.empty() && i < blocks.GetCount(); ++i) {
        error = WriteRam(blocks.Blocks()[i], maximumPerRecord);
    }
    if (error.empty() && !additional.IsEmpty()) {
        CMemoryBlockCollection vecConcat;
        error = CMemoryBlockCollection::MergeAndSplit(additional, vecConcat, kMergeLimit, true);
        for (size_t i = 0; error.empty() && i < vecConcat.GetCount(); ++i) {
            error = WriteRam(vecConcat.Blocks()[i], maximumPerRecord);
        }
    }
    if (error.empty()) {
        error = WriteLaunch(launchAddress);
    }
    if (error.empty()) {
        error = Close();
    }
    return error;
}
