// XOR with a repeating key given as hexadecimal text ("A5 5A 0F"): encoding and decoding are the
// same operation, and one position counter runs through both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "intelhex/EncoderDecoder.h"

class CSimpleXOREncoderDecoder : public CBaseEncoderDecoder {
  public:
    // Keys of 1 to 256 bytes.
    static constexpr uint32_t kMaxKeyBytes = 256;

    explicit CSimpleXOREncoderDecoder(std::string key) : CBaseEncoderDecoder(std::move(key)) {}

    std::string Initialize() override;
    std::string Encode(const CMemoryBlock& input, CMemoryBlock& output) override;
    std::string Decode(const CMemoryBlock& input, CMemoryBlock& output) override;
    std::string ResetEncoder() override;
    std::string ResetDecoder() override;

  private:
    std::string Apply(const CMemoryBlock& input, CMemoryBlock& output);

    std::vector<uint8_t> keyBytes;
    uint32_t position = 0;
};

// A codec of the named kind ("XOR", any case) on the key text, initialised; null when either
// argument is missing, the key is not a byte list or the kind is unknown.
std::unique_ptr<CBaseEncoderDecoder> CreateEncoderDecoder(const char* kind, const char* keyText);
