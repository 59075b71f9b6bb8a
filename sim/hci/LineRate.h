// The baud rate a terminal's settings carry, standard or not.
#pragma once

#include <cstdint>

namespace hcisim {

// The output rate set on the terminal behind fd (for a pty master: the rate the host set on its
// side), 0 when it cannot be read.
uint32_t ReadLineRate(int fd);

}  // namespace hcisim
