// Returns the lines of a text file whether it is stored plain or encoded with a codec. A file
// counts as encoded when its first 200 bytes hold a control character other than CR and LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "intelhex/EncoderDecoder.h"

class CEncodedLineReader {
  public:
    // Plain lines longer than this come back in pieces.
    static constexpr int kMaxPlainLine = 500;

    // codec may be null: the file is then always read as plain text.
    CEncodedLineReader(CBaseEncoderDecoder* codec, const char* path);
    CEncodedLineReader(const CEncodedLineReader&) = delete;
    CEncodedLineReader& operator=(const CEncodedLineReader&) = delete;
    ~CEncodedLineReader();

    bool IsOpen() const { return file != nullptr; }
    bool IsPlainText() const { return plain; }
    // True when no file is open or no line remains.
    bool AtEnd();
    // The next line with its line feed (carriage returns dropped when encoded); empty when no
    // file is open or nothing remains.
    std::string GetLine();

  private:
    bool FillChunk();

    CBaseEncoderDecoder* codec;
    std::FILE* file = nullptr;
    bool plain = true;
    std::vector<uint8_t> chBuff;  // decoded bytes not yet returned
    size_t consumed = 0;
};
