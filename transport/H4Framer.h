// Cuts an HCI byte stream in the UART (H4) layout into packets: an indicator byte, a header that
// holds the length of what follows, then that many bytes. Which packet kinds a stream carries
// depends on its direction, so the framer is given the kinds it accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Where a packet kind keeps its length: the header bytes after the indicator, and the little-
// endian length field among them.
struct H4PacketLayout {
    uint8_t indicator;
    uint8_t headerSize;
    uint8_t lengthOffset;
    uint8_t lengthSize;
};

constexpr H4PacketLayout kH4Command{0x01, 3, 2, 1};  // opcode (2), parameter length (1)
constexpr H4PacketLayout kH4AclData{0x02, 4, 2, 2};  // handle and flags (2), data length (2)
constexpr H4PacketLayout kH4Event{0x04, 2, 1, 1};    // event code (1), parameter length (1)

class CH4Framer {
  public:
    using Bytes = std::vector<uint8_t>;

    explicit CH4Framer(std::initializer_list<H4PacketLayout> accepted);

    // Feeds received bytes; returns every unit completed by them, in order. A unit is a whole
    // packet, or a run of bytes that does not frame: one that did not start with an accepted
    // indicator, ended by the next such indicator. A packet may come over any number of feeds.
    std::vector<Bytes> Feed(const uint8_t* bytes, size_t count);

    // Hands out whatever is held (an unfinished packet or a run that does not frame) and starts
    // afresh.
    Bytes TakePending();

  private:
    enum class State {
        Idle,      // nothing held
        Header,    // an indicator and part of its header
        Body,      // a whole header; its length says how much more
        Unframed,  // bytes that did not start with an accepted indicator
    };

    const H4PacketLayout* LayoutOf(uint8_t indicator) const;
    // Takes one byte; a unit it completes goes to units.
    void Step(uint8_t byte, std::vector<Bytes>* units);
    void StartPacket(uint8_t indicator, const H4PacketLayout* layout);
    size_t LengthFromHeader() const;

    std::vector<H4PacketLayout> m_accepted;
    State m_state = State::Idle;
    const H4PacketLayout* m_pLayout = nullptr;  // of the packet held
    size_t m_nPacketSize = 0;                   // known once the whole header is held
    Bytes m_pending;
};
