// Kept apart from every file that includes <termios.h>: the kernel's own termios headers, which
// define termios2, clash with the C library's.
#include "platform/posix/BaudRate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::posix {

namespace {

bool Control(int fd, unsigned long request, termios2* settings) {
    return syscall(SYS_ioctl, fd, request, settings) == 0;
}

}  // namespace

bool SetArbitraryBaudRate(int fd, uint32_t baudRate) {
    termios2 settings{};
    if (!Control(fd, TCGETS2, &settings)) {
        return false;
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baudRate;
    settings.c_ospeed = baudRate;
    return Control(fd, TCSETS2, &settings);
}

bool ReadBaudRate(int fd, uint32_t* baudRate) {
    termios2 settings{};
    if (!Control(fd, TCGETS2, &settings)) {
        return false;
    }
    *baudRate = settings.c_ospeed;
    return true;
}

}  // namespace platform::posix
