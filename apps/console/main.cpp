// dovrel: the production-line test console for Bluetooth controllers.
#include <cstdio>

#include "apps/console/Dispatch.h"

int main(int argc, char** argv) {
    // Test stations read the output as it comes, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return RunCommandLine(argc, argv);
}
