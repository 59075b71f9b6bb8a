// dovrel: the production-line test console for Bluetooth controllers.
#include "apps/console/Dispatch.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
    // Test stations read the output as it comes, also through a pipe.
    platform::StreamStandardOutput();
    return RunCommandLine(argc, argv);
}
