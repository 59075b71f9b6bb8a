/*
 * Builds the expected text of command exchanges and plays whole cases against a simulator. Each
 * case gets its own rig, its invocations run in order against that one simulator, and the log is
 * compared only after the rig has stopped it.
 */
#include "tests/common/ExchangeCase.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

std::string Exchange(const std::string& sendCaption, const std::string& command,
                     const std::string& reply, const std::string& receivedCaption) {
    return sendCaption + Dump(command) + receivedCaption + Dump(reply);
}

std::string NameReply(const std::string& name) {
    // The third byte, FC, is the length of what follows: 4 bytes here plus 248 of name make 252.
    // Longer names are cut at 248.
    std::string hex = "04 0E FC 01 14 0C 00";
    char pair[4];
    for (size_t i = 0; i < 248; ++i) {
        std::snprintf(pair, sizeof pair, " %02X",
                      i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
        hex += pair;
    }
    return hex;
}

void RunExchangeCase(const ExchangeCase& c, HcisimLink link) {
    CHcisimRig controller(c.simulatorOptions, link);
    for (const Invocation& invocation : c.invocations) {
        // The case is const, so PORT is replaced in a copy.
        std::vector<std::string> args = invocation.args;
        for (std::string& arg : args) {
            if (arg == "PORT") {
                arg = controller.Port();
            }
        }
        const DovrelRun run = RunDovrelIn(controller.Folder(), args);
        EXPECT_EQ(run.output, invocation.output) << args[0];
        EXPECT_EQ(run.exitCode, invocation.exitCode) << args[0];
    }
    EXPECT_EQ(controller.StopAndReadLog(), c.log);
    EXPECT_TRUE(controller.StoppedCleanly());
}
