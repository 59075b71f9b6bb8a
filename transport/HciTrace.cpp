/*
 * Writes the two directions of an HCI link to one btsnoop file. Record feeds the bytes to the
 * framer of their direction, and Write turns each unit that comes out into a file record with
 * flags and the time of writing. A failed write closes the file, and from then on IsRecording
 * turns further calls into no-ops.
 */
#include "transport/HciTrace.h"

#include <cstdio>

CHciTrace::~CHciTrace() {
    EndOfStream();
}

std::string CHciTrace::Open(const std::string& path) {
    return m_file.Open(path);
}

CH4Framer& CHciTrace::FramerFor(HciDirection direction) {
    return direction == HciDirection::HostToController ? m_toController : m_toHost;
}

void CHciTrace::Record(HciDirection direction, const uint8_t* bytes, size_t count) {
    if (!IsRecording() || count == 0) {
        return;
    }
    for (const CH4Framer::Bytes& unit : FramerFor(direction).Feed(bytes, count)) {
        Write(direction, unit);
    }
}

void CHciTrace::EndOfStream() {
    // Both framers are emptied even when no file is open, so no half packet carries over into the
    // next stream.
    for (HciDirection direction :
         {HciDirection::HostToController, HciDirection::ControllerToHost}) {
        Write(direction, FramerFor(direction).TakePending());
    }
}

void CHciTrace::Write(HciDirection direction, const CH4Framer::Bytes& unit) {
    // Checked for each unit, since an earlier one of the same Record call may have closed the
    // file. The empty test covers a framer that held nothing and protects unit[0] below.
    if (!IsRecording() || unit.empty()) {
        return;
    }
    const bool toHost = direction == HciDirection::ControllerToHost;
    // A command goes to the controller, an event to the host; anything else is data, or bytes
    // that do not frame.
    const uint8_t control = toHost ? kH4Event.indicator : kH4Command.indicator;
    const uint32_t flags =
        (toHost ? kBtsnoopReceivedByHost : 0) | (unit[0] == control ? kBtsnoopCommandOrEvent : 0);
    const std::string error = m_file.Append(unit.data(), static_cast<uint32_t>(unit.size()), flags,
                                            BtsnoopTimestampNow());
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s; tracing stopped\n", m_program.c_str(), error.c_str());
        m_file.Close();
    }
}

std::unique_ptr<CHciTrace> OpenHciTrace(const char* path, const char* program) {
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    auto trace = std::make_unique<CHciTrace>(program);
    const std::string error = trace->Open(path);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s; running untraced\n", program, error.c_str());
        return nullptr;
    }
    return trace;
}
