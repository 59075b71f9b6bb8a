/*
 * Runs files and lists of text lines through the codec's virtual Encode and Decode, in pieces of
 * at most kChunkSize bytes. The public helpers reset the matching direction of the codec before
 * the first piece, because the codec carries its position from one piece to the next. Results
 * travel as text: an empty string means success, and the first non-empty one ends the work and
 * goes back to the caller. CFileHandle closes the files on early returns, while the success paths
 * close the output themselves to learn whether the last bytes were written.
 */
#include "intelhex/EncoderDecoder.h"

#include <cstdio>
#include <filesystem>

namespace {

// The texts name the file in double quotes: "File \"%s\" dest not exists" and the like.
std::string Quoted(const char* before, const char* path, const char* after) {
    return std::string(before) + "\"" + (path != nullptr ? path : "") + "\"" + after;
}

// The error_code overload makes a failed lookup count as "not there" instead of throwing. A null
// path counts as missing too.
bool FileExists(const char* path) {
    std::error_code error;
    return path != nullptr && std::filesystem::exists(path, error);
}

class CFileHandle {
  public:
    CFileHandle(const char* path, const char* mode)
        : file(path != nullptr ? std::fopen(path, mode) : nullptr) {}
    // Copying is barred because two handles would close the same FILE twice.
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    ~CFileHandle() { Close(); }
    std::FILE* get() const { return file; }
    // False when buffered output could not be written.
    bool Close() {
        bool ok = true;
        if (file != nullptr) {
            // fclose writes out what stdio still buffers, so a full disk may show up only here.
            // Clearing the pointer makes a second Close, such as the destructor's, do nothing and
            // return true.
            ok = std::fclose(file) == 0;
            file = nullptr;
        }
        return ok;
    }

  private:
    std::FILE* file;
};

bool WriteBlock(std::FILE* file, const CMemoryBlock& block) {
    return std::fwrite(block.GetData(), 1, block.GetLength(), file) == block.GetLength();
}

}  // namespace

std::string CBaseEncoderDecoder::TransformFile(const char* inputPath, const char* outputPath,
                                               bool encode) {
    if (!FileExists(inputPath)) {
        return Quoted("File ", inputPath, " dest not exists");
    }
    // The reset and the opening of the input come before the output is opened, since "wb" empties
    // an existing file. A failure in either leaves the old output as it was.
    std::string strReturn = encode ? ResetEncoder() : ResetDecoder();
    if (!strReturn.empty()) {
        return strReturn;
    }
    CFileHandle input(inputPath, "rb");
    if (input.get() == nullptr) {
        return Quoted("Failed to open ", inputPath, " for reading");
    }
    CFileHandle output(outputPath, "wb");
    if (output.get() == nullptr) {
        return Quoted("Failed to open ", outputPath, " for writing");
    }
    uint8_t chunk[kChunkSize];
    size_t got = 0;
    // The last chunk may be short: a 450-byte file passes through as 200, 200 and 50 bytes.
    while ((got = std::fread(chunk, 1, sizeof chunk, input.get())) > 0) {
        CMemoryBlock bbInputBytes(chunk, static_cast<uint32_t>(got), CMemoryBlock::Borrowed);
        CMemoryBlock bbOutputBytes;
        strReturn =
            encode ? Encode(bbInputBytes, bbOutputBytes) : Decode(bbInputBytes, bbOutputBytes);
        if (!strReturn.empty()) {
            return strReturn;
        }
        if (!WriteBlock(output.get(), bbOutputBytes)) {
            return Quoted("Failed to write ", outputPath, "");
        }
    }
    // The destructor would drop the result of the close, so it is asked for here.
    if (!output.Close()) {
        return Quoted("Failed to write ", outputPath, "");
    }
    return "";
}

std::string CBaseEncoderDecoder::EncodeFile(const char* inputPath, const char* outputPath) {
    return TransformFile(inputPath, outputPath, true);
}

std::string CBaseEncoderDecoder::DecodeFile(const char* inputPath, const char* outputPath) {
    return TransformFile(inputPath, outputPath, false);
}

std::string CBaseEncoderDecoder::EncodeLines(const std::vector<std::string>& lines,
                                             const char* outputPath) {
    // Checked before anything else, so an empty list neither resets the codec nor creates the
    // output file.
    if (lines.empty()) {
        return "No Input Lines to encode";
    }
    std::string error = ResetEncoder();
    if (!error.empty()) {
        return error;
    }
    CFileHandle output(outputPath, "wb");
    if (output.get() == nullptr) {
        return Quoted("Failed to open ", outputPath, " for writing");
    }
    const std::string strSeparator = "\r\n";
    std::string strBuffer;
    // Encodes and writes what strBuffer holds, then empties it so that the next chunk starts at
    // zero.
    auto flush = [&]() -> std::string {
        CMemoryBlock input(reinterpret_cast<const uint8_t*>(strBuffer.data()),
                           static_cast<uint32_t>(strBuffer.size()), CMemoryBlock::Borrowed);
        CMemoryBlock encoded;
        std::string text = Encode(input, encoded);
        if (text.empty() && !WriteBlock(output.get(), encoded)) {
            text = Quoted("Failed to write ", outputPath, "");
        }
        strBuffer.clear();
        return text;
    };
    for (auto iter = lines.begin(); iter != lines.end(); ++iter) {
        std::string strTextLine = *iter + strSeparator;
        std::string_view strSubstring = strTextLine;
        // strBuffer never exceeds kChunkSize, so the subtraction cannot wrap. With 150 bytes
        // buffered and a 120-byte line, 50 bytes fill the chunk, it is flushed, and the other 70
        // start the next one. A line that fits exactly stays buffered until more text or the end
        // comes.
        while (strSubstring.size() > kChunkSize - strBuffer.size()) {
            size_t room = kChunkSize - strBuffer.size();
            strBuffer.append(strSubstring.substr(0, room));
            strSubstring.remove_prefix(room);
            if (!(error = flush()).empty()) {
                return error;
            }
        }
        strBuffer.append(strSubstring);
    }
    if (!strBuffer.empty() && !(error = flush()).empty()) {
        return error;
    }
    if (!output.Close()) {
        return Quoted("Failed to write ", outputPath, "");
    }
    return "";
}

std::string CBaseEncoderDecoder::DecodeFileToLines(const char* inputPath,
                                                   std::vector<std::string>* lines) {
    CFileHandle input(inputPath, "rb");
    if (input.get() == nullptr) {
        return Quoted("Failed to open ", inputPath, " for reading");
    }
    std::string error = ResetDecoder();
    if (!error.empty()) {
        return error;
    }
    // Lives outside the read loop because a line may begin in one chunk and end in a later one.
    std::string strOutText;
    uint8_t chunk[kChunkSize];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, input.get())) > 0) {
        CMemoryBlock encoded(chunk, static_cast<uint32_t>(got), CMemoryBlock::Borrowed);
        CMemoryBlock decoded;
        // Lines completed before a failure stay in the caller's vector.
        if (!(error = Decode(encoded, decoded)).empty()) {
            return error;
        }
        for (uint32_t i = 0; i < decoded.GetLength(); ++i) {
            char c = static_cast<char>(decoded.GetData()[i]);
            if (c == '\r') {
                continue;
            }
            if (c == '\n') {
                lines->push_back(strOutText);
                strOutText.clear();
            } else {
                strOutText.push_back(c);
            }
        }
    }
    // Text after the last line feed still counts as a line: "A\r\nB" gives "A" and "B". A file
    // that ends in a line feed adds no empty line at the end.
    if (!strOutText.empty()) {
        lines->push_back(strOutText);
    }
    return "";
}
