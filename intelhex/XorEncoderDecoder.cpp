/*
 * XORs memory blocks with a repeating key parsed from hexadecimal text. Initialize must succeed
 * before Encode or Decode, which both run through Apply; it carries the key offset from one block
 * to the next, so data split into blocks gives the same bytes as one whole block. Errors come back
 * as text, an empty string meaning success.
 */
#include "intelhex/XorEncoderDecoder.h"

#include <cctype>

#include "support/NumberText.h"

std::string CSimpleXOREncoderDecoder::Initialize() {
    if (!keyBytes.empty()) {
        return "Object is already initialized";
    }
    uint8_t arBuf[kMaxKeyBytes];
    uint32_t nNumBytes = 0;
    if (!ParseHexByteSequence(GetKeyText().c_str(), arBuf, kMaxKeyBytes, &nNumBytes)) {
        return "Incorrect Key";
    }
    keyBytes.assign(arBuf, arBuf + nNumBytes);
    return "";
}

std::string CSimpleXOREncoderDecoder::Apply(const CMemoryBlock& input, CMemoryBlock& output) {
    if (keyBytes.empty()) {
        return "Not Initialized!";
    }
    if (input.GetLength() == 0) {
        return "Empty Input data buffer";
    }
    // Copied first, so that input and output may be the same block.
    std::vector<uint8_t> buffInData(input.GetData(), input.GetData() + input.GetLength());
    uint32_t keyLength = static_cast<uint32_t>(keyBytes.size());
    uint32_t n = static_cast<uint32_t>(buffInData.size());
    for (uint32_t i = 0; i < n; ++i) {
        // Reducing i first keeps the sum below twice the key length, so it cannot wrap.
        buffInData[i] ^= keyBytes[(i % keyLength + position) % keyLength];
    }
    output.SetBytes(buffInData.data(), n, CMemoryBlock::Owned);
    // With a 3-byte key and position 2, four bytes use key bytes 2, 0, 1, 2 and the new position
    // is (2 + 1) % 3 = 0.
    position = (position + n % keyLength) % keyLength;
    return "";
}

std::string CSimpleXOREncoderDecoder::Encode(const CMemoryBlock& input, CMemoryBlock& output) {
    return Apply(input, output);
}

std::string CSimpleXOREncoderDecoder::Decode(const CMemoryBlock& input, CMemoryBlock& output) {
    return Apply(input, output);
}

std::string CSimpleXOREncoderDecoder::ResetEncoder() {
    position = 0;
    return "";
}

std::string CSimpleXOREncoderDecoder::ResetDecoder() {
    position = 0;
    return "";
}

std::unique_ptr<CBaseEncoderDecoder> CreateEncoderDecoder(const char* kind, const char* keyText) {
    if (kind == nullptr || keyText == nullptr) {
        return nullptr;
    }
    uint8_t arBuf[CSimpleXOREncoderDecoder::kMaxKeyBytes];
    uint32_t nNumBytes = 0;
    // Parsed here only to reject a bad key with null; the bytes are dropped and Initialize parses
    // the text again.
    if (!ParseHexByteSequence(keyText, arBuf, sizeof arBuf, &nNumBytes)) {
        return nullptr;
    }
    std::string upper = kind;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (upper != "XOR") {
        return nullptr;
    }
    auto codec = std::make_unique<CSimpleXOREncoderDecoder>(keyText);
    codec->Initialize();
    return codec;
}
