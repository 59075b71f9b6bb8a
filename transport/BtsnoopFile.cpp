#include "transport/BtsnoopFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr char kMagic[8] = {'b', 't', 's', 'n', 'o', 'o', 'p', '\0'};
constexpr size_t kFileHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 24;

void PutBe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

void PutBe64(uint8_t* at, uint64_t value) {
    PutBe32(at, static_cast<uint32_t>(value >> 32));
    PutBe32(at + 4, static_cast<uint32_t>(value));
}

uint32_t GetBe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

std::string SystemError() {
    return std::strerror(errno);
}

}  // namespace

int64_t BtsnoopTimestampNow() {
    const auto sinceUnixEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return kBtsnoopUnixEpochUs + static_cast<int64_t>(sinceUnixEpoch.count());
}

CBtsnoopFile::~CBtsnoopFile() {
    Close();
}

void CBtsnoopFile::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

std::string CBtsnoopFile::Open(const std::string& path) {
    Close();
    m_path = path;
    // Append mode: every write lands at the end, whoever else appends meanwhile; reading is
    // allowed to check the header of a file that is there already.
    m_pFile = std::fopen(path.c_str(), "a+b");
    if (m_pFile == nullptr) {
        return "cannot write " + path + ": " + SystemError();
    }
    // Unbuffered, so that each record goes out in one write and nothing waits in memory for
    // an end of the program that may never come.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    std::string error = CheckOrWriteHeader();
    if (!error.empty()) {
        Close();
    }
    return error;
}

std::string CBtsnoopFile::CheckOrWriteHeader() {
    uint8_t header[kFileHeaderSize] = {};
    std::rewind(m_pFile);
    const size_t got = std::fread(header, 1, sizeof header, m_pFile);
    if (std::ferror(m_pFile) != 0) {
        return "cannot read " + m_path + ": " + SystemError();
    }
    // Between a read and a write the stream must be positioned; appends go to the end anyway.
    std::fseek(m_pFile, 0, SEEK_END);
    if (got == 0) {
        std::memcpy(header, kMagic, sizeof kMagic);
        PutBe32(header + 8, kBtsnoopVersion);
        PutBe32(header + 12, kBtsnoopDatalinkH4);
        if (std::fwrite(header, 1, sizeof header, m_pFile) != sizeof header) {
            return "cannot write " + m_path + ": " + SystemError();
        }
        return "";
    }
    if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return m_path + " is not a btsnoop file";
    }
    if (GetBe32(header + 8) != kBtsnoopVersion || GetBe32(header + 12) != kBtsnoopDatalinkH4) {
        return m_path + " is a btsnoop file of another kind (version " +
               std::to_string(GetBe32(header + 8)) + ", datalink " +
               std::to_string(GetBe32(header + 12)) + "), not of HCI UART (H4) packets";
    }
    return "";
}

std::string CBtsnoopFile::Append(const uint8_t* bytes, uint32_t count, uint32_t flags,
                                 int64_t timestampUs) {
    if (m_pFile == nullptr) {
        return "no trace file open";
    }
    std::vector<uint8_t> record(kRecordHeaderSize + count);
    PutBe32(record.data(), count);      // original length
    PutBe32(record.data() + 4, count);  // included length: nothing is cut
    PutBe32(record.data() + 8, flags);
    PutBe32(record.data() + 12, 0);  // cumulative drops
    PutBe64(record.data() + 16, static_cast<uint64_t>(timestampUs));
    if (count != 0) {
        std::memcpy(record.data() + kRecordHeaderSize, bytes, count);
    }
    if (std::fwrite(record.data(), 1, record.size(), m_pFile) != record.size()) {
        return "cannot write " + m_path + ": " + SystemError();
    }
    return "";
}
