/*
 * Turns a byte stream into packets one byte at a time, so where a feed happens to be split does
 * not affect the result. Feed passes each byte to Step, a state machine that gathers them in
 * m_pending, works out the packet's size once its header is whole, and hands the finished unit
 * over through TakePending. What is held stays in the members between feeds, so each stream and
 * direction needs a framer of its own.
 */
#include "transport/H4Framer.h"

#include <utility>

CH4Framer::CH4Framer(std::initializer_list<H4PacketLayout> accepted) : m_accepted(accepted) {}

// The pointer goes into m_accepted, which is not changed after construction, so m_pLayout can keep
// it for the length of a packet.
const H4PacketLayout* CH4Framer::LayoutOf(uint8_t indicator) const {
    for (const H4PacketLayout& layout : m_accepted) {
        if (layout.indicator == indicator) {
            return &layout;
        }
    }
    return nullptr;
}

std::vector<CH4Framer::Bytes> CH4Framer::Feed(const uint8_t* bytes, size_t count) {
    std::vector<Bytes> units;
    for (size_t i = 0; i < count; ++i) {
        Step(bytes[i], &units);
    }
    return units;
}

void CH4Framer::Step(uint8_t byte, std::vector<Bytes>* units) {
    const H4PacketLayout* layout = nullptr;
    switch (m_state) {
        case State::Unframed:
            // An indicator ends a run that does not frame; inside a packet it is just data.
            layout = LayoutOf(byte);
            if (layout == nullptr) {
                m_pending.push_back(byte);
                return;
            }
            units->push_back(TakePending());
            StartPacket(byte, layout);
            return;
        case State::Idle:
            layout = LayoutOf(byte);
            if (layout == nullptr) {
                m_pending.push_back(byte);
                m_state = State::Unframed;
                return;
            }
            StartPacket(byte, layout);
            return;
        case State::Header:
            m_pending.push_back(byte);
            if (m_pending.size() < 1u + m_pLayout->headerSize) {
                return;
            }
            // A length of zero completes the packet right here, so this case must reach the size
            // check below: the command 01 03 0C 00 is done at four bytes.
            m_nPacketSize = m_pending.size() + LengthFromHeader();
            m_state = State::Body;
            break;
        case State::Body:
            m_pending.push_back(byte);
            break;
    }
    if (m_pending.size() < m_nPacketSize) {
        return;
    }
    units->push_back(TakePending());
}

void CH4Framer::StartPacket(uint8_t indicator, const H4PacketLayout* layout) {
    m_pending.push_back(indicator);
    m_pLayout = layout;
    m_state = State::Header;
}

size_t CH4Framer::LengthFromHeader() const {
    size_t length = 0;
    for (uint8_t i = 0; i < m_pLayout->lengthSize; ++i) {
        // The 1 skips the indicator. For ACL data starting 02 01 20 05 01, the bytes at index 3
        // and 4 give 0x0105, or 261.
        length |= static_cast<size_t>(m_pending[1u + m_pLayout->lengthOffset + i]) << (8 * i);
    }
    return length;
}

CH4Framer::Bytes CH4Framer::TakePending() {
    Bytes taken;
    taken.swap(m_pending);
    m_state = State::Idle;
    m_pLayout = nullptr;
    m_nPacketSize = 0;
    return taken;
}
