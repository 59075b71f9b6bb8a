// The simulated Bluetooth controller: takes the host's bytes, answers its commands and sends the
// receiver-test reports on its own schedule. It knows nothing of the link it sits behind.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "sim/hci/BootLoader.h"
#include "sim/hci/CommandFramer.h"
#include "sim/hci/FaultPlan.h"
#include "sim/hci/HciPackets.h"

namespace hcisim {

struct ControllerSettings {
    std::string localName = "hcisim";
    std::array<uint8_t, 6> address{0x66, 0x55, 0x44, 0x33, 0x22, 0x11};  // least significant first
    uint16_t lePacketsReceived = 1000;  // reported by LE test end after a receiver test
    std::chrono::milliseconds reportInterval{500};
    std::optional<uint32_t> reportLimit;  // receiver-test reports per test; unlimited when empty
    uint8_t reportSubcode = 0x07;
    FaultPlan fault;
};

// Sees every unit the host sent, in arrival order: whole commands, and at link close or end
// whatever unfinished bytes were left.
class IHostPacketObserver {
  public:
    virtual ~IHostPacketObserver() = default;
    virtual void OnHostPacket(const Bytes& packet) = 0;
};

class CControllerModel {
  public:
    using Clock = std::chrono::steady_clock;

    CControllerModel(ControllerSettings settings, IHostPacketObserver* observer);

    // Bytes from the host; returns the bytes the controller sends back.
    Bytes ReceiveFromHost(const uint8_t* bytes, size_t count, Clock::time_point now);
    // The host closed the link: an unfinished packet is reported and dropped.
    void HostLinkClosed();

    // The download protocol's state: mode, RAM written, launches.
    const CBootLoader& Loader() const { return bootLoader; }
    // Set once the drop-link fault struck: the endpoint should close the link for good.
    bool LinkDropRequested() const { return linkDropRequested; }

    // When RunTimedEvents next has something to send, if ever.
    std::optional<Clock::time_point> NextTimedEvent() const;
    Bytes RunTimedEvents(Clock::time_point now);

  private:
    enum class LeTest { None, Receiver, Transmitter };

    Bytes Answer(const Bytes& command, Clock::time_point now, bool effect);
    // Whether the fault plan strikes this command; counts the commands it targets.
    bool FaultStrikes(uint16_t opcode);
    Bytes AnswerLeTestEnd(uint16_t opcode);
    Bytes NameParameters() const;
    Bytes ReceiverTestReport();
    void StopTests();

    // What the commands change; a command the controller refuses or ignores leaves it as it was.
    struct TestState {
        LeTest leTest = LeTest::None;
        bool rxTestRunning = false;
        Clock::time_point nextReport{};
        uint32_t reportsSent = 0;
    };

    ControllerSettings settings;
    IHostPacketObserver* observer;
    CCommandFramer framer;
    TestState state;
    CBootLoader bootLoader;
    uint64_t faultTargetsSeen = 0;
    bool linkDropRequested = false;
};

// Parses a 12-digit address text written most significant byte first ("112233445566").
std::optional<std::array<uint8_t, 6>> ParseAddressText(const std::string& text);

}  // namespace hcisim
