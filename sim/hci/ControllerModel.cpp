/*
 * Plays the controller's end of the HCI link: host bytes are cut into units, shown to the
 * observer, and answered if they are commands. Answer checks the parameter length, then passes
 * download commands to the boot loader and handles the rest against the test state. A configured
 * fault can alter a reply, suppress the command's effect or drop the link. Receiver test reports
 * are driven by time instead: the caller asks NextTimedEvent when one is due and collects it with
 * RunTimedEvents.
 */
#include "sim/hci/ControllerModel.h"

#include <algorithm>
#include <cctype>

namespace hcisim {

namespace {

constexpr size_t kLocalNameSize = 248;
constexpr int kAnyLength = -1;

// The parameter length each known command must carry; kAnyLength for variable ones.
int ExpectedParameterLength(uint16_t opcode) {
    switch (opcode) {
        case kOpReset:
        case kOpReadLocalName:
        case kOpReadBdAddr:
        case kOpEnableDeviceUnderTest:
        case kOpLeTestEnd:
            return 0;
        case kOpWriteScanEnable:
        case kOpLeReceiverTest:
            return 1;
        case kOpLeTransmitterTest:
        case kOpLeEnhancedReceiverTest:
            return 3;
        case kOpLeEnhancedTransmitterTest:
            return 4;
        case kOpSetTxFrequency:
            return 7;
        case kOpOtpWriteWord:
            return 8;
        case kOpRadioRxTest:
            return 14;
        case kOpRadioTxTest:
            return 16;
        case kOpSetEventFilter:
        case kOpMinidriver:
        case kOpEnterDownloadMode:
        case kOpWriteRam:
        case kOpLaunchRam:
            return kAnyLength;  // checked where the command is handled
        default:
            // Kept apart from kAnyLength so that Answer can tell an unknown command from one of
            // variable length.
            return -2;  // unknown command
    }
}

}  // namespace

CControllerModel::CControllerModel(ControllerSettings settingsIn, IHostPacketObserver* observerIn)
    : settings(std::move(settingsIn)), observer(observerIn) {}

Bytes CControllerModel::ReceiveFromHost(const uint8_t* bytes, size_t count, Clock::time_point now) {
    Bytes out;
    // Once a fault has dropped the link, later bytes are neither framed nor shown to the observer.
    if (linkDropRequested) {
        return out;
    }
    for (const Bytes& unit : framer.Feed(bytes, count)) {
        if (observer != nullptr) {
            observer->OnHostPacket(unit);
        }
        if (unit.size() < kCommandHeaderSize || unit[0] != kCommandIndicator) {
            continue;  // stray bytes get no answer
        }
        const uint16_t opcode = OpcodeOf(unit);
        if (!FaultStrikes(opcode)) {
            const Bytes reply = Answer(unit, now, true);
            out.insert(out.end(), reply.begin(), reply.end());
            continue;
        }
        const bool effect = !settings.fault.PreventsEffect(opcode);
        // Answer changes the test state even when effect is false, so a copy is kept and put back
        // below. The boot loader's mode and RAM are not part of this state, which is why effect is
        // also passed down to it.
        const TestState before = state;
        Bytes reply = settings.fault.Apply(opcode, Answer(unit, now, effect));
        if (!effect) {
            state = before;
        }
        // The reply to this command is discarded, but replies to earlier commands in the same call
        // are still returned.
        if (settings.fault.kind == FaultKind::DropLink) {
            linkDropRequested = true;
            break;  // nothing after this command reaches the controller
        }
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

void CControllerModel::HostLinkClosed() {
    // An unfinished command or trailing stray bytes would otherwise never reach the observer.
    // Taking them also leaves the framer empty for the next connection.
    Bytes pending = framer.TakePending();
    if (!pending.empty() && observer != nullptr) {
        observer->OnHostPacket(pending);
    }
}

bool CControllerModel::FaultStrikes(uint16_t opcode) {
    if (settings.fault.kind == FaultKind::None || !settings.fault.Targets(opcode)) {
        return false;
    }
    // Only commands the fault targets are counted. From a count of 0 with after set to 2, the
    // first two pass and the third and all later ones are struck.
    return faultTargetsSeen++ >= settings.fault.after;
}

Bytes CControllerModel::Answer(const Bytes& command, Clock::time_point now, bool effect) {
    const uint16_t opcode = OpcodeOf(command);
    const int expected = ExpectedParameterLength(opcode);
    if (expected == -2) {
        return CommandComplete(opcode, kStatusUnknownCommand);
    }
    // Checked before any handler runs, so a command with a wrong length changes nothing.
    if (expected != kAnyLength && expected != command[3]) {
        return CommandComplete(opcode, kStatusInvalidParameters);
    }
    if (CBootLoader::Handles(opcode)) {
        return bootLoader.Answer(command, effect);
    }
    switch (opcode) {
        case kOpReset:
            // Needs no test of effect, since ReceiveFromHost restores the test state when the
            // command must have none.
            StopTests();
            if (effect) {
                bootLoader.Reset();
            }
            return CommandComplete(opcode, kStatusSuccess);
        case kOpReadLocalName:
            return CommandComplete(opcode, kStatusSuccess, NameParameters());
        case kOpReadBdAddr:
            return CommandComplete(opcode, kStatusSuccess,
                                   Bytes(settings.address.begin(), settings.address.end()));
        case kOpLeReceiverTest:
        case kOpLeEnhancedReceiverTest:
            // A new LE test replaces a running one without an error; the last one started decides
            // what the test end reports.
            state.leTest = LeTest::Receiver;
            return CommandComplete(opcode, kStatusSuccess);
        case kOpLeTransmitterTest:
        case kOpLeEnhancedTransmitterTest:
            state.leTest = LeTest::Transmitter;
            return CommandComplete(opcode, kStatusSuccess);
        case kOpLeTestEnd:
            return AnswerLeTestEnd(opcode);
        case kOpRadioRxTest:
            state.rxTestRunning = true;
            // Starting again while a test runs restarts the counters, and the first report comes
            // one full interval from now.
            state.reportsSent = 0;
            state.nextReport = now + settings.reportInterval;
            return CommandComplete(opcode, kStatusSuccess);
        // Known commands without modelled behaviour are acknowledged once their length is right.
        default:
            return CommandComplete(opcode, kStatusSuccess);
    }
}

Bytes CControllerModel::AnswerLeTestEnd(uint16_t opcode) {
    if (state.leTest == LeTest::None) {
        // The refusal still carries the two packet count bytes, as zeros.
        return CommandComplete(opcode, kStatusCommandDisallowed, {0x00, 0x00});
    }
    // Only a receiver test has a count to report; a transmitter test gives 0. The count goes out
    // low byte first: 1500 (0x05DC) becomes DC 05.
    const uint16_t packets = state.leTest == LeTest::Receiver ? settings.lePacketsReceived : 0;
    state.leTest = LeTest::None;
    return CommandComplete(
        opcode, kStatusSuccess,
        {static_cast<uint8_t>(packets & 0xFF), static_cast<uint8_t>(packets >> 8)});
}

Bytes CControllerModel::NameParameters() const {
    Bytes name(kLocalNameSize, 0x00);
    // The field is always 248 bytes. Cutting the name at 247 leaves at least one zero to end it.
    const size_t used = std::min(settings.localName.size(), kLocalNameSize - 1);
    std::copy_n(settings.localName.begin(), used, name.begin());
    return name;
}

void CControllerModel::StopTests() {
    state.leTest = LeTest::None;
    state.rxTestRunning = false;
}

std::optional<CControllerModel::Clock::time_point> CControllerModel::NextTimedEvent() const {
    if (!state.rxTestRunning) {
        return std::nullopt;
    }
    return state.nextReport;
}

Bytes CControllerModel::RunTimedEvents(Clock::time_point now) {
    Bytes out;
    // Catches up on every report that is due: with a 100 ms interval, the next report at 100 and
    // now at 350, those for 100, 200 and 300 go out and the next is due at 400. Adding to
    // nextReport rather than to now keeps a late call from shifting the schedule.
    while (state.rxTestRunning && now >= state.nextReport) {
        Bytes report = ReceiverTestReport();
        out.insert(out.end(), report.begin(), report.end());
        state.nextReport += settings.reportInterval;
        // The limit is tested after sending, so with a limit of 3 the third report is still
        // delivered and then the test stops.
        if (settings.reportLimit && state.reportsSent >= *settings.reportLimit) {
            state.rxTestRunning = false;
        }
    }
    return out;
}

// 04 FF 21 subcode, then eight 32-bit counters that grow with every report.
Bytes CControllerModel::ReceiverTestReport() {
    ++state.reportsSent;
    // All counters derive from the report number, so they agree with each other: the second report
    // has 200 packets, 198 of them good, and 160000 bits, of which 6 are wrong and 159994 good.
    const uint32_t k = state.reportsSent;
    const uint32_t totalPackets = 100 * k;
    const uint32_t totalBits = 80000 * k;
    const uint32_t errorBits = 3 * k;
    const uint32_t counters[8] = {
        0,                      // sync time-outs
        k,                      // HEC errors
        totalPackets,           // received packets
        totalPackets - k,       // good packets
        k,                      // CRC errors
        totalBits,              // received bits
        totalBits - errorBits,  // good bits
        errorBits,              // error bits
    };
    // The length byte 0x21 is 33: the subcode and eight counters of four bytes. It must change if
    // a counter is added.
    Bytes report{kEventIndicator, kEventVendor, 0x21, settings.reportSubcode};
    for (uint32_t counter : counters) {
        AppendLittleEndian32(report, counter);
    }
    return report;
}

std::optional<std::array<uint8_t, 6>> ParseAddressText(const std::string& text) {
    // With exactly 12 hex digits assured here, std::stoul below cannot throw.
    if (text.size() != 12 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    std::array<uint8_t, 6> address{};
    for (size_t i = 0; i < 6; ++i) {
        const unsigned long value = std::stoul(text.substr(2 * i, 2), nullptr, 16);
        // The text has the most significant byte first, the array the least significant:
        // "0123456789AB" puts 0x01 in address[5] and 0xAB in address[0], the order in which the
        // address reply sends it.
        address[5 - i] = static_cast<uint8_t>(value);
    }
    return address;
}

}  // namespace hcisim
