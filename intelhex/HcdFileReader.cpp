/*
 * Opens an HCD file, notes its size and passes each request for a record to ReadHcdRecord, which
 * reads on from the current position.
 */
#include "intelhex/HcdFileReader.h"

#include <filesystem>
#include <system_error>

CHcdFileReader::~CHcdFileReader() {
    Close();
}

bool CHcdFileReader::Open(const char* path) {
    // An earlier file is closed even when the new path is then refused.
    Close();
    if (path == nullptr || *path == '\0') {
        return false;
    }
    // Checked before opening: opening a pipe or a terminal may itself wait.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    const auto bytes = std::filesystem::file_size(path, error);
    // On failure file_size returns the largest value, so 0 is stored instead.
    size = error ? 0 : bytes;
    return true;
}

void CHcdFileReader::Close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    size = 0;
}

HcdReadStatus CHcdFileReader::Next(HcdRecord& record) {
    if (file == nullptr) {
        return HcdReadStatus::ReadError;
    }
    return ReadHcdRecord(file, record);
}
