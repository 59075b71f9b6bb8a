// A btsnoop capture file of HCI packets in the UART (H4) layout, as Wireshark and the other
// packet analysers read it: a 16-byte file header ("btsnoop\0", version 1, datalink 1002), then
// one record per packet, every field big-endian. Records are only ever appended, each in one
// write, so that several runs (even at once) can add to the same file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint32_t kBtsnoopVersion = 1;
constexpr uint32_t kBtsnoopDatalinkH4 = 1002;

// Record flags: bit 0 the direction as the host sees it, bit 1 a command or event (else data).
constexpr uint32_t kBtsnoopReceivedByHost = 0x1;
constexpr uint32_t kBtsnoopCommandOrEvent = 0x2;

// Record time stamps count microseconds from the start of year 0; this is 1970-01-01.
constexpr int64_t kBtsnoopUnixEpochUs = 0x00dcddb30f2f8000;
// Now, as a record time stamp.
int64_t BtsnoopTimestampNow();

class CBtsnoopFile {
  public:
    CBtsnoopFile() = default;
    CBtsnoopFile(const CBtsnoopFile&) = delete;
    CBtsnoopFile& operator=(const CBtsnoopFile&) = delete;
    ~CBtsnoopFile();

    // Opens path to append records to. A missing or empty file gets the file header; an existing
    // one must be an H4 btsnoop file already. Error text (naming the path), or "".
    std::string Open(const std::string& path);
    bool IsOpen() const { return m_pFile != nullptr; }

    // Appends one record. Error text, or "".
    std::string Append(const uint8_t* bytes, uint32_t count, uint32_t flags, int64_t timestampUs);
    void Close();

  private:
    std::string CheckOrWriteHeader();

    std::FILE* m_pFile = nullptr;
    std::string m_path;
};
