#include "intelhex/TextLines.h"

#include <stdio.h>  // getline

#include <cstdlib>

CTextLines::~CTextLines() {
    Close();
    std::free(buffer);
}

bool CTextLines::Open(const char* path) {
    Close();
    file = std::fopen(path, "rt");
    if (file != nullptr) {
        // Large reads keep a big file from costing one system call per few lines.
        std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    }
    return file != nullptr;
}

void CTextLines::Close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
}

void CTextLines::Rewind() {
    if (file != nullptr) {
        std::rewind(file);
    }
}

bool CTextLines::Next(std::string_view* line) {
    if (file == nullptr) {
        return false;
    }
    ssize_t length = getline(&buffer, &capacity, file);
    if (length < 0) {
        return false;
    }
    size_t size = static_cast<size_t>(length);
    if (size > 0 && buffer[size - 1] == '\n') {
        --size;
    }
    *line = std::string_view(buffer, size);
    return true;
}
