/*
 * Hands out a file line by line, either straight from the file or through a codec that decodes it
 * chunk by chunk. The constructor chooses the way by probing the first chunk, and later calls
 * follow that choice. Decoded bytes wait in chBuff, with consumed marking how far GetLine has
 * taken them.
 */
#include "intelhex/EncodedLineReader.h"

CEncodedLineReader::CEncodedLineReader(CBaseEncoderDecoder* encoderDecoder, const char* path)
    : codec(encoderDecoder) {
    if (codec != nullptr) {
        codec->ResetDecoder();
    }
    file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    chBuff.reserve(CBaseEncoderDecoder::kChunkSize);
    if (file == nullptr) {
        return;
    }
    uint8_t probe[CBaseEncoderDecoder::kChunkSize];
    size_t got = std::fread(probe, 1, sizeof probe, file);
    for (size_t i = 0; i < got && codec != nullptr; ++i) {
        // A tab counts as a control byte too and selects decoding; bytes from 0x80 up do not.
        if (probe[i] < 0x20 && probe[i] != '\r' && probe[i] != '\n') {
            plain = false;
            break;
        }
    }
    // The probed bytes are content as well and must be read again.
    std::rewind(file);
}

CEncodedLineReader::~CEncodedLineReader() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool CEncodedLineReader::AtEnd() {
    if (file == nullptr) {
        return true;
    }
    // Decoded bytes can still be waiting when the file itself is exhausted.
    if (!plain && consumed < chBuff.size()) {
        return false;
    }
    // The end counts only once nothing is left to read, not merely when a read came up short.
    int next = std::fgetc(file);
    if (next == EOF) {
        return true;
    }
    std::ungetc(next, file);
    return false;
}

// Replaces the buffer, so call it only when all of it is consumed. End of file and a decoding
// error both give false.
bool CEncodedLineReader::FillChunk() {
    uint8_t bbEncodedData[CBaseEncoderDecoder::kChunkSize];
    size_t got = std::fread(bbEncodedData, 1, sizeof bbEncodedData, file);
    chBuff.clear();
    consumed = 0;
    if (got == 0) {
        return false;
    }
    CMemoryBlock encoded(bbEncodedData, static_cast<uint32_t>(got), CMemoryBlock::Borrowed);
    CMemoryBlock bbDecodedData;
    if (!codec->Decode(encoded, bbDecodedData).empty()) {
        return false;
    }
    chBuff.assign(bbDecodedData.GetData(), bbDecodedData.GetData() + bbDecodedData.GetLength());
    return true;
}

std::string CEncodedLineReader::GetLine() {
    std::string strNextLine;
    if (file == nullptr) {
        return strNextLine;
    }
    if (plain) {
        char chLine[kMaxPlainLine];
        // The newline stays in the result, and a line longer than the buffer comes back in pieces
        // over several calls.
        if (std::fgets(chLine, sizeof chLine, file) != nullptr) {
            strNextLine = chLine;
        }
        return strNextLine;
    }
    for (;;) {
        // A line may span chunks: what was gathered so far survives the refill, and is returned
        // without a newline if no more data comes.
        if (consumed == chBuff.size() && !FillChunk()) {
            return strNextLine;
        }
        char c = static_cast<char>(chBuff[consumed++]);
        if (c == '\r') {
            continue;
        }
        strNextLine.push_back(c);
        if (c == '\n') {
            return strNextLine;
        }
    }
}
