#include "intelhex/TextLines.h"

#include <cstring>

namespace {

// Large reads keep a big file from costing one system call per few lines.
constexpr size_t kChunkSize = size_t{1} << 16;

}  // namespace

CTextLines::~CTextLines() {
    Close();
}

bool CTextLines::Open(const char* path) {
    Close();
    file = std::fopen(path, "rt");
    Rewind();
    return file != nullptr;
}

void CTextLines::Close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    Rewind();  // a closed file has no lines left
}

void CTextLines::Rewind() {
    if (file != nullptr) {
        std::rewind(file);
    }
    start = 0;
    end = 0;
    atEnd = false;
}

bool CTextLines::Refill() {
    if (atEnd || file == nullptr) {
        return false;
    }
    if (start > 0) {
        std::memmove(data.data(), data.data() + start, end - start);
        end -= start;
        start = 0;
    }
    if (data.size() - end < kChunkSize) {
        data.resize(end + kChunkSize);  // a line longer than the buffer makes it grow
    }
    size_t got = std::fread(data.data() + end, 1, data.size() - end, file);
    end += got;
    atEnd = got == 0;
    return got != 0;
}

bool CTextLines::Next(std::string_view* line) {
    if (file == nullptr) {
        return false;
    }
    size_t searched = start;
    for (;;) {
        const void* feed =
            searched < end ? std::memchr(data.data() + searched, '\n', end - searched) : nullptr;
        if (feed != nullptr) {
            size_t at = static_cast<size_t>(static_cast<const char*>(feed) - data.data());
            *line = std::string_view(data.data() + start, at - start);
            start = at + 1;
            return true;
        }
        searched = end - start;  // offset of the unsearched bytes once Refill moved them
        if (!Refill()) {
            break;
        }
        searched += start;
    }
    if (start == end) {
        return false;
    }
    *line = std::string_view(data.data() + start, end - start);  // a last line without feed
    start = end;
    return true;
}
