/*
 * Plays one scripted case against a single simulator: the invocations run in order on the same
 * port, with output and exit status checked after each. The log is compared once at the end, so it
 * has to match the whole sequence.
 */
#include "tests/console/ExchangeCase.h"

#include <gtest/gtest.h>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

std::string Exchange(const std::string& sendCaption, const std::string& command,
                     const std::string& reply, const std::string& receivedCaption) {
    return sendCaption + Dump(command) + receivedCaption + Dump(reply);
}

void RunExchangeCase(const ExchangeCase& c) {
    CHcisimRig controller(c.simulatorOptions);
    for (const Invocation& invocation : c.invocations) {
        std::vector<std::string> args = invocation.args;
        for (std::string& arg : args) {
            if (arg == "PORT") {
                arg = controller.Port();
            }
        }
        const DovrelRun run = RunDovrelIn(controller.Folder(), args);
        // EXPECT lets the later invocations run after a mismatch; args[0] tells which command it
        // was.
        EXPECT_EQ(run.output, invocation.output) << args[0];
        EXPECT_EQ(run.exitCode, invocation.exitCode) << args[0];
    }
    EXPECT_EQ(controller.StopAndReadLog(), c.log);
    EXPECT_TRUE(controller.StoppedCleanly());
}
