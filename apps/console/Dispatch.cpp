#include "apps/console/Dispatch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "apps/console/ArgumentValues.h"
#include "apps/console/ControllerCommands.h"
#include "apps/console/Download.h"
#include "apps/console/LeTestCommands.h"
#include "apps/console/RfTestCommands.h"
#include "apps/console/UsageTexts.h"
#include "platform/TextCompare.h"

namespace {

// The command's exit status, or nothing when its arguments are refused.
using CommandResult = std::optional<int>;

struct Arguments {
    int count;  // including the program name
    char** vector;

    int Int(int index) const { return ArgumentToInt(vector[index]); }
    const char* Text(int index) const { return vector[index]; }
};

bool IsModulationType(int value) {
    return InRange(value, 1, 4) || value == 9;
}

bool IsAddressText(const char* text) {
    return std::strlen(text) == 12;
}

CommandResult RunReset(const Arguments&, PortParameters parameters) {
    return CmdReset(parameters);
}

CommandResult RunOtpWriteWord(const Arguments& args, PortParameters parameters) {
    return CmdOtpWriteWord(parameters, args.Text(3), args.Text(4));
}

CommandResult RunLoopbackMode(const Arguments&, PortParameters parameters) {
    return CmdLoopbackMode(parameters);
}

CommandResult RunInputCommand(const Arguments& args, PortParameters parameters) {
    return CmdInputCommand(args.Text(3), parameters);
}

CommandResult RunLeReceiverTest(const Arguments& args, PortParameters parameters) {
    if (!InRange(args.Int(3), 0, 39)) {
        return std::nullopt;
    }
    return CmdLeReceiverTest(args.Int(3), parameters);
}

CommandResult RunLeEnhencedReceiverTest(const Arguments& args, PortParameters parameters) {
    if (!InRange(args.Int(3), 0, 39) || !InRange(args.Int(4), 1, 3) ||
        !InRange(args.Int(5), 0, 1)) {
        return std::nullopt;
    }
    return CmdLeEnhencedReceiverTest(args.Int(3), args.Int(4), args.Int(5), parameters);
}

CommandResult RunLeTestEnd(const Arguments&, PortParameters parameters) {
    return CmdLeTestEnd(parameters);
}

CommandResult RunLeTransmitterTest(const Arguments& args, PortParameters parameters) {
    if (!InRange(args.Int(3), 0, 39) || !InRange(args.Int(4), 1, 255) ||
        !InRange(args.Int(5), 0, 6)) {
        return std::nullopt;
    }
    return CmdLeTransmitterTest(args.Int(3), args.Int(4), args.Int(5), parameters);
}

// Length and payload go through unbounded; the handler sends their low 8 bits.
CommandResult RunLeEnhencedTransmitterTest(const Arguments& args, PortParameters parameters) {
    if (!InRange(args.Int(3), 0, 39) || !InRange(args.Int(6), 1, 3)) {
        return std::nullopt;
    }
    return CmdLeEnhencedTransmitterTest(args.Int(3), args.Int(4), args.Int(5), args.Int(6),
                                        parameters);
}

bool IsTxPowerChoice(int select, int index) {
    if (InRange(select, 0, 7)) {
        return true;
    }
    if (select == 8) {
        return InRange(index, -128, 127);
    }
    if (select == 9) {
        return InRange(index, 0, 7);
    }
    return false;
}

CommandResult RunTxTest(const Arguments& args, PortParameters parameters) {
    const int frequency = args.Int(4);
    if (!IsAddressText(args.Text(3)) || !(frequency == 0 || InRange(frequency, 2402, 2480)) ||
        !IsModulationType(args.Int(5)) || !InRange(args.Int(6), 0, 1) ||
        !InRange(args.Int(7), 3, 15) || !InRange(args.Int(8), 0, 65535) ||
        !IsTxPowerChoice(args.Int(9), args.Int(10))) {
        return std::nullopt;
    }
    return CmdTxTest(args.Text(3), frequency, args.Int(5), args.Int(6), args.Int(7), args.Int(8),
                     args.Int(9), args.Int(10), parameters);
}

CommandResult RunRxTest(const Arguments& args, PortParameters parameters) {
    if (!IsAddressText(args.Text(3)) || !InRange(args.Int(4), 2402, 2480) ||
        !IsModulationType(args.Int(5)) || !InRange(args.Int(6), 0, 1) ||
        !InRange(args.Int(7), 3, 15) || !InRange(args.Int(8), 0, 65535)) {
        return std::nullopt;
    }
    CmdRxTest(args.Text(3), args.Int(4), args.Int(5), args.Int(6), args.Int(7), args.Int(8),
              parameters);
    return 0;
}

CommandResult RunSetTxFrequencyArm(const Arguments& args, PortParameters parameters) {
    // The carrier word is required: without it there is nothing to switch.
    if (args.count < 4) {
        return std::nullopt;
    }
    const auto carrier = static_cast<uint8_t>(args.Int(3));
    if (carrier == 0) {
        return CmdSetTxFrequencyArm(0, 2, 0, 0, 0, parameters);
    }
    if (carrier != 1 || args.count != 7) {
        return std::nullopt;
    }
    const int channel = args.Int(4);
    const auto mode = static_cast<uint8_t>(args.Int(5));
    const int power = args.Int(6);
    if (!InRange(channel, 2, 80) || mode > 5 || !InRange(power, -25, 3)) {
        return std::nullopt;
    }
    return CmdSetTxFrequencyArm(1, static_cast<uint8_t>(channel), mode, 3, power, parameters);
}

bool IsWord(const Arguments& args, int index, const char* word) {
    return platform::EqualIgnoringCase(args.Text(index), word);
}

// Takes a baud-rate text into the parameters; a text that does not fit is refused.
bool TakeBaudRate(const char* text, PortParameters& parameters) {
    if (std::strlen(text) >= sizeof parameters.baudrate) {
        return false;
    }
    std::strcpy(parameters.baudrate, text);
    std::printf("baud rate is %s\n", parameters.baudrate);
    return true;
}

CommandResult RunDownload(const Arguments& args, PortParameters parameters) {
    if (args.count < 4) {
        return std::nullopt;  // no firmware path
    }
    const char* path = args.Text(3);
    uint8_t wait = 0;
    const char* rate = nullptr;  // the download's own rate unless one is given
    if (args.count >= 6 && IsWord(args, 4, "baudrate")) {
        rate = args.Text(5);
        wait = args.count == 7 && IsWord(args, 6, "wait") ? 1 : 0;
    } else if (args.count >= 5 && IsWord(args, 4, "wait")) {
        wait = 1;
        if (args.count == 7 && IsWord(args, 5, "baudrate")) {
            rate = args.Text(6);
        }
    } else if (args.count >= 5 && IsWord(args, 4, "minidriver")) {
        DownloadWithMinidriver(path, parameters, wait);
        return 1;
    }
    if (rate != nullptr && !TakeBaudRate(rate, parameters)) {
        return std::nullopt;
    }
    DownloadFirmware(path, parameters, wait, rate);
    return 1;
}

CommandResult RunReadName(const Arguments&, PortParameters parameters) {
    CmdReadName(parameters);
    return 1;
}

CommandResult RunReadBdaddr(const Arguments&, PortParameters parameters) {
    CmdReadBdaddr(parameters);
    return 1;
}

struct CommandEntry {
    const char* word;
    int count;    // argument count including the program name
    bool orMore;  // count is a minimum
    UsageId usage;
    CommandResult (*run)(const Arguments& args, PortParameters parameters);
};

constexpr bool kExact = false;
constexpr bool kAtLeast = true;

const CommandEntry kCommands[] = {
    {"reset", 3, kExact, UsageId::Reset, RunReset},
    {"otp_write_word", 5, kExact, UsageId::OtpWriteWord, RunOtpWriteWord},
    {"loopback_mode", 3, kExact, UsageId::LoopbackMode, RunLoopbackMode},
    {"input_command", 4, kExact, UsageId::InputCommand, RunInputCommand},
    {"le_receiver_test", 4, kExact, UsageId::LeReceiverTest, RunLeReceiverTest},
    {"le_enhenced_receiver_test", 6, kExact, UsageId::LeEnhencedReceiverTest,
     RunLeEnhencedReceiverTest},
    {"le_test_end", 3, kExact, UsageId::LeTestEnd, RunLeTestEnd},
    {"le_transmitter_test", 6, kExact, UsageId::LeTransmitterTest, RunLeTransmitterTest},
    {"le_enhenced_transmitter_test", 7, kExact, UsageId::LeEnhencedTransmitterTest,
     RunLeEnhencedTransmitterTest},
    {"tx_test", 11, kExact, UsageId::TxTest, RunTxTest},
    {"rx_test", 9, kExact, UsageId::RxTest, RunRxTest},
    {"set_tx_frequency_arm", 3, kAtLeast, UsageId::SetTxFrequencyArm, RunSetTxFrequencyArm},
    {"download", 3, kAtLeast, UsageId::Download, RunDownload},
    {"read_name", 3, kAtLeast, UsageId::ReadName, RunReadName},
    {"read_bdaddr", 3, kAtLeast, UsageId::ReadBdaddr, RunReadBdaddr},
};

const CommandEntry* FindCommand(const char* word) {
    for (const CommandEntry& entry : kCommands) {
        if (platform::EqualIgnoringCase(entry.word, word)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    const CommandEntry* command = argc >= 2 ? FindCommand(argv[1]) : nullptr;
    if (command == nullptr) {
        PrintHelpListing();
        return 0;
    }
    const bool countAccepted = command->orMore ? argc >= command->count : argc == command->count;
    PortParameters parameters;
    CommandResult result;
    if (countAccepted) {
        parameters.port = argv[2];
        result = command->run(Arguments{argc, argv}, parameters);
    }
    if (!result) {
        PrintUsage(command->usage, true);
        return 0;
    }
    return *result;
}
