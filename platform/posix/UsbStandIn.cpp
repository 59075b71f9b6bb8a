#include "platform/posix/UsbStandIn.h"

#include <sys/un.h>

#include <cstdlib>

namespace platform::posix {

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\";

}  // namespace

std::string UsbStandInDirectory() {
    const char* directory = std::getenv(kUsbStandInDirectoryVariable);
    return directory != nullptr && *directory != '\0' ? directory : kUsbStandInDefaultDirectory;
}

std::string UsbStandInSocketPath(const std::string& deviceFile) {
    const std::string prefix = kDevicePrefix;
    // The <= also refuses the bare four-character prefix, so the name below has at least one
    // character.
    if (deviceFile.size() <= prefix.size() || deviceFile.compare(0, prefix.size(), prefix) != 0) {
        return "";
    }
    const std::string name = deviceFile.substr(prefix.size());
    // A slash, "." or ".." could lead out of the directory, and an embedded zero would end the
    // path early.
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        name == "." || name == "..") {
        return "";
    }
    std::string path = UsbStandInDirectory() + "/" + name;
    // The address holds the path and its terminating zero.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        return "";
    }
    return path;
}

}  // namespace platform::posix
