// CFirmwareImage loads of the controller patch formats, HCD and NCD.
#include <cstdio>

#include "intelhex/FirmwareImage.h"
#include "intelhex/HcdFileReader.h"
#include "intelhex/HcdRecord.h"

namespace {

// Closes the file on whichever return LoadNcd takes. It cannot be copied, as a second owner would
// close the file again.
class CFileCloser {
  public:
    explicit CFileCloser(std::FILE* opened) : file(opened) {}
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;
    ~CFileCloser() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }

  private:
    std::FILE* file;
};

// NCD header bits.
constexpr uint8_t kNcdNoPid = 0x01;
// When set, the LENGTH field of the header takes 4 bytes instead of 2.
constexpr uint8_t kNcdLongLength = 0x04;
// Compared with the whole first byte of a record when the records carry a PID.
constexpr uint8_t kNcdPid = 0x10;
constexpr uint8_t kNcdSignatureType = 6;
// Ample for the largest record: a 5-byte header and 255 data bytes make 260.
constexpr size_t kNcdRecordBufferSize = 800;

// Reads size bytes, at most 4, lowest byte first: 34 12 gives 0x1234. A short read returns false
// and leaves *value alone.
bool ReadLittleEndian(std::FILE* file, uint32_t size, uint32_t* value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, size, file) != size) {
        return false;
    }
    *value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        *value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return true;
}

// Reads the NCD header; returns the RFU flags through rfu, or an error text.
std::string ReadNcdHeader(std::FILE* file, const std::string& path, uint8_t* rfu) {
    struct Field {
        uint32_t size;
        const char* failure;
    };
    uint32_t nProjId = 0, nMajorVer = 0, nMinorVer = 0, byRFU = 0, bySetCount = 0, byFPM = 0;
    const Field fields[] = {
        {2, "Failed to read project id from NCD file "},
        {2, "Failed to read major version from NCD file "},
        {2, "Failed to read minor version from NCD file "},
        {1, "Failed to read NCD_RFU from NCD file "},
        {1, "Failed to read PATCH_COUNT from NCD file "},
        {1, "Failed to read FPM from NCD file "},
    };
    // Runs parallel to fields, and both follow the order of the fields in the file, so the two
    // tables must change together.
    uint32_t* values[] = {&nProjId, &nMajorVer, &nMinorVer, &byRFU, &bySetCount, &byFPM};
    for (size_t i = 0; i < 6; ++i) {
        if (!ReadLittleEndian(file, fields[i].size, values[i])) {
            return fields[i].failure + path;
        }
        // Comparing pointers picks out the patch count, so a zero count is reported before the
        // next field is read.
        if (values[i] == &bySetCount && bySetCount == 0) {
            return "Patch set count is 0 in NCD file " + path;
        }
    }
    // The width of LENGTH depends on the flags just read. It and the descriptor after it are read
    // to bring the file position to the first record.
    uint32_t nLengthFieldSize = (byRFU & kNcdLongLength) != 0 ? 4 : 2;
    uint32_t length = 0;
    if (!ReadLittleEndian(file, nLengthFieldSize, &length)) {
        char text[64];
        std::snprintf(text, sizeof text, "Failed to read %0d-byte LENGTH from NCD file ",
                      static_cast<int>(nLengthFieldSize));
        return text + path;
    }
    uint8_t descriptor[5];
    if (std::fread(descriptor, 1, sizeof descriptor, file) != sizeof descriptor) {
        return "Failed to read 5-byte PATCH_DESC_RFU from NCD file " + path;
    }
    *rfu = static_cast<uint8_t>(byRFU);
    return "";
}

// The library's reading of one record: a cut header ends the file quietly.
bool TakeHcdRecord(HcdReadStatus status, const HcdRecord& record, uint32_t* address,
                   uint32_t* dataCount, uint8_t* data, bool* isLaunch, std::string* error) {
    *error = status == HcdReadStatus::PartialHeader ? "" : HcdReadStatusText(status);
    // Without a record only *error is set. An empty text then means the records have ended, and
    // any other text means the file is malformed or unreadable.
    if (status != HcdReadStatus::Record) {
        return false;
    }
    *address = record.address;
    *dataCount = record.dataCount;
    *isLaunch = record.isLaunch;
    // dataCount is at most 251, so the copy fits the 256 bytes asked of the caller.
    for (uint32_t i = 0; i < record.dataCount; ++i) {
        data[i] = record.data[i];
    }
    return true;
}

}  // namespace

// A single-step form of the reading LoadHcd does, for callers that hold their own FILE; it reads
// on from the file's current position.
bool ReadHcdRecordEx(std::FILE* file, uint32_t* address, uint32_t* dataCount, uint8_t* data,
                     bool* isLaunch, std::string* error) {
    HcdRecord record;
    const HcdReadStatus status = ReadHcdRecord(file, record);
    return TakeHcdRecord(status, record, address, dataCount, data, isLaunch, error);
}

std::string CFirmwareImage::LoadHcd(const char* path, uint32_t* launchAddressOut, bool merge) {
    // The image is emptied before the path is checked, so even a refused name leaves no old data
    // behind.
    Clear();
    if (path == nullptr || *path == '\0') {
        return "Invalid HCD file name!";
    }
    CHcdFileReader file;
    if (!file.Open(path)) {
        return std::string("Failed to open HCD file ") + path;
    }
    std::string error;
    uint32_t launch = 0;
    bool launchRead = false;
    uint32_t candidate = 0;
    bool haveCandidate = false;
    {
        uint8_t arHCDDataBuffer[256];
        uint32_t address = 0, count = 0;
        bool bIsLaunch = false;
        HcdRecord record;
        // record is passed by reference, so TakeHcdRecord sees the values that Next has just
        // filled in. The loop ends at the first status other than Record, with error telling a
        // normal end from a failure.
        while (error.empty() && TakeHcdRecord(file.Next(record), record, &address, &count,
                                              arHCDDataBuffer, &bIsLaunch, &error)) {
            if (bIsLaunch) {
                launch = address;  // the last launch record wins
                launchRead = true;
                // A launch record adds no range and never supplies the start address, which comes
                // from the first write record.
                continue;
            }
            if (!haveCandidate) {
                candidate = address;
                haveCandidate = true;
            }
            // Only the range stored last can grow, so adjoining records merge only when they
            // follow each other in the file. With 0xF0 bytes at 0x1000, a record at 0x10F0 is
            // appended. The 64-bit sum keeps a range that ends at 0xFFFFFFFF from seeming to
            // continue at address 0. Overlaps are not checked here, unlike in LoadIntelHex.
            CMemoryBlock* last = ranges.empty() ? nullptr : &ranges.back();
            if (merge && last != nullptr &&
                static_cast<uint64_t>(last->GetAddress()) + last->GetLength() == address) {
                last->Append(arHCDDataBuffer, count);
            } else {
                CMemoryBlock oSeg(arHCDDataBuffer, count, CMemoryBlock::Owned);
                oSeg.SetAddress(address);
                ranges.push_back(oSeg);
            }
        }
    }
    // Both addresses are kept only when a range holds them. A file without a launch record
    // leaves the image without a launch address rather than claiming address 0.
    if (error.empty()) {
        // The caller receives the address as read, even if no range holds it and SetLaunchAddress
        // refuses it. After an error the caller's variable is left untouched.
        if (launchAddressOut != nullptr) {
            *launchAddressOut = launchRead ? launch : 0;
        }
        if (launchRead) {
            SetLaunchAddress(launch);
        }
    }
    // This also runs after an error, so the ranges read up to then still get a start address.
    if (haveCandidate) {
        SetStartAddress(candidate);
    }
    return error;
}

std::string CFirmwareImage::LoadNcd(const char* path, uint32_t* patchCount) {
    *patchCount = 0;
    // Here too the old image goes first, and patchCount must not be null because it is written
    // without a test.
    Clear();
    if (path == nullptr || *path == '\0') {
        return "Invalid NCD file name!";
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return std::string("Failed to open NCD file ") + path;
    }
    CFileCloser closer(file);
    uint8_t rfu = 0;
    std::string error = ReadNcdHeader(file, path, &rfu);
    if (!error.empty()) {
        return error;
    }
    bool withPid = (rfu & kNcdNoPid) == 0;
    // The last two header bytes are the length and the type in both layouts; a PID only puts one
    // more byte in front. Indexing back from headerSize therefore serves both.
    uint32_t headerSize = withPid ? 5 : 4;
    uint8_t arDataBuffer[kNcdRecordBufferSize];
    // Fewer bytes than a full header end the loop without an error text.
    while (std::fread(arDataBuffer, 1, headerSize, file) == headerSize) {
        if (withPid && arDataBuffer[0] != kNcdPid) {
            char text[64];
            std::snprintf(text, sizeof text, "Unexpected PID value 0x%02X in NCD record",
                          arDataBuffer[0]);
            return text;
        }
        // The length byte counts one byte more than the data that follow the header: 0x11 means 16
        // data bytes. The cast keeps the result within 0..255, so a length byte of 0 gives 255.
        uint32_t dataSize = static_cast<uint8_t>(arDataBuffer[headerSize - 2] - 1);
        bool bIsSignature = arDataBuffer[headerSize - 1] == kNcdSignatureType;
        // The data go right behind the header, so header and data form one contiguous record for
        // the block below.
        if (std::fread(arDataBuffer + headerSize, 1, dataSize, file) != dataSize) {
            char text[80];
            std::snprintf(text, sizeof text,
                          "Not enough NCD data bytes in record -- %d bytes expected",
                          static_cast<int>(dataSize));
            return text;
        }
        // The stored range holds the whole record with its header, and no address is set, unlike
        // the ranges LoadHcd builds.
        CMemoryBlock oSeg(arDataBuffer, headerSize + dataSize, CMemoryBlock::Owned);
        if (bIsSignature) {
            // The tag marks signature records among the ranges, and *patchCount counts just these.
            oSeg.SetTag(1);
            ++*patchCount;
        }
        ranges.push_back(oSeg);
    }
    return "";
}
