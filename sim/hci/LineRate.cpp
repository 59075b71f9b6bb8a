// Kept apart from every file that includes <termios.h>: the kernel's termios2 definitions clash
// with the C library's.
#include "sim/hci/LineRate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hcisim {

uint32_t ReadLineRate(int fd) {
    // The kernel keeps the rate itself beside the speed code, however the host set it.
    termios2 settings{};
    if (syscall(SYS_ioctl, fd, TCGETS2, &settings) != 0) {
        return 0;
    }
    return settings.c_ospeed;
}

}  // namespace hcisim
