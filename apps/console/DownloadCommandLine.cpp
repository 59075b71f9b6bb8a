#include "apps/console/DownloadCommandLine.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "apps/console/Download.h"

namespace {

// The largest rate the BAUDRATE connection parameter can carry.
constexpr uint64_t kHighestRate = 2147483647;

bool IsWord(const CCommandArguments& arguments, int index, const char* word) {
    return strcasecmp(arguments.Text(index), word) == 0;
}

struct DownloadOptions {
    bool minidriver = false;
    uint8_t wait = 0;
    const char* rate = nullptr;  // the download's own rate unless one is given
};

// Argument 0 is the firmware path. An option word that is not known is passed over.
DownloadOptions ReadOptions(const CCommandArguments& a) {
    DownloadOptions options;
    const int count = a.Count();
    if (count >= 3 && IsWord(a, 1, "baudrate")) {
        options.rate = a.Text(2);
        options.wait = count == 4 && IsWord(a, 3, "wait") ? 1 : 0;
    } else if (count >= 2 && IsWord(a, 1, "wait")) {
        options.wait = 1;
        if (count == 4 && IsWord(a, 2, "baudrate")) {
            options.rate = a.Text(3);
        }
    } else if (count >= 2 && IsWord(a, 1, "minidriver")) {
        options.minidriver = true;
    }
    return options;
}

}  // namespace

bool IsBaudRateText(const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 10) {
        return false;
    }
    uint64_t rate = 0;
    for (size_t i = 0; i < length; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
        rate = rate * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return rate > 0 && rate <= kHighestRate;
}

CommandResult RunDownload(const CCommandArguments& arguments, PortParameters parameters) {
    const char* path = arguments.Text(0);
    const DownloadOptions options = ReadOptions(arguments);
    if (options.minidriver) {
        return DownloadWithMinidriver(path, parameters, options.wait);
    }
    if (options.rate != nullptr) {
        // A rate that is not a number would otherwise be read as some other rate, or none.
        if (!IsBaudRateText(options.rate)) {
            return std::nullopt;
        }
        std::snprintf(parameters.baudrate, sizeof parameters.baudrate, "%s", options.rate);
        std::printf("baud rate is %s\n", parameters.baudrate);
    }
    return DownloadFirmware(path, parameters, options.wait, options.rate);
}
