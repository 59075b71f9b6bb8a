// The interface of the file codecs, with file- and line-level helpers built on it. Data pass
// through in 200-byte chunks; a codec keeps its position from chunk to chunk, so a stream may
// be encoded and decoded in chunks of any size as long as both sides start from a reset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/MemoryBlock.h"

class CBaseEncoderDecoder {
  public:
    static constexpr uint32_t kChunkSize = 200;

    explicit CBaseEncoderDecoder(std::string key) : keyText(std::move(key)) {}
    CBaseEncoderDecoder(const CBaseEncoderDecoder&) = delete;
    CBaseEncoderDecoder& operator=(const CBaseEncoderDecoder&) = delete;
    virtual ~CBaseEncoderDecoder() = default;

    virtual std::string Initialize() = 0;
    virtual std::string Encode(const CMemoryBlock& input, CMemoryBlock& output) = 0;
    virtual std::string Decode(const CMemoryBlock& input, CMemoryBlock& output) = 0;
    virtual std::string ResetEncoder() = 0;
    virtual std::string ResetDecoder() = 0;

    std::string EncodeFile(const char* inputPath, const char* outputPath);
    std::string DecodeFile(const char* inputPath, const char* outputPath);
    // Each line gets "\r\n"; the text is encoded in chunks of 200 bytes.
    std::string EncodeLines(const std::vector<std::string>& lines, const char* outputPath);
    // Appends the decoded lines (carriage returns dropped) to lines.
    std::string DecodeFileToLines(const char* inputPath, std::vector<std::string>* lines);

  protected:
    const std::string& GetKeyText() const { return keyText; }

  private:
    std::string TransformFile(const char* inputPath, const char* outputPath, bool encode);

    std::string keyText;
};
