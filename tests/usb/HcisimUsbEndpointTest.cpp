// hcisim's USB endpoint seen from a raw client written from the protocol: handles, exclusive
// access, the statuses of refused and malformed requests, events in UART layout, and a device
// that is gone.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "tests/common/HcisimRig.h"

namespace {

constexpr uint32_t kExclusiveAccess = 0x002222C0;
constexpr uint32_t kSendPacket = 0x00222278;
constexpr uint32_t kReadEvent = 0x00222280;
constexpr uint32_t kReadData = 0x0022227C;

using Packet = std::vector<uint8_t>;

void AppendLe32(Packet* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

uint32_t Le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

Packet Le32Bytes(uint32_t value) {
    Packet bytes;
    AppendLe32(&bytes, value);
    return bytes;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    timeval limit{20, 0};  // a wrong server must fail the test, not hang it
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until count bytes or the end; returns what came.
Packet ReadUpTo(int fd, size_t count) {
    Packet bytes(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, bytes.data() + done, count - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

class Handle {
  public:
    explicit Handle(const std::string& path) : fd(ConnectTo(path)) {
        const Packet open = Le32Bytes(0);
        if (fd >= 0 && write(fd, open.data(), open.size()) == 4) {
            const Packet answer = ReadUpTo(fd, 4);
            if (answer.size() == 4) {
                id = Le32(answer.data());
            }
        }
    }
    ~Handle() { Close(); }
    // Closes the handle and waits until the server has let go of it.
    void Close() {
        if (fd >= 0) {
            shutdown(fd, SHUT_WR);
            ReadUpTo(fd, 1);
            close(fd);
            fd = -1;
        }
    }
    std::optional<uint32_t> Id() const { return id; }

  private:
    int fd;
    std::optional<uint32_t> id;
};

struct Answer {
    uint32_t status;
    Packet output;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "status " << answer.status << ", " << answer.output.size() << " bytes";
}

Answer Request(const std::string& path, uint32_t handle, uint32_t code, uint32_t capacity,
               const Packet& input) {
    const int fd = ConnectTo(path);
    Packet request;
    for (uint32_t word : {handle, code, capacity, static_cast<uint32_t>(input.size())}) {
        AppendLe32(&request, word);
    }
    request.insert(request.end(), input.begin(), input.end());
    Answer answer{0xFFFFFFFF, {}};
    if (fd >= 0 &&
        write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        const Packet header = ReadUpTo(fd, 8);
        if (header.size() == 8) {
            answer.status = Le32(header.data());
            answer.output = ReadUpTo(fd, Le32(header.data() + 4));
            // The server closes after its answer.
            EXPECT_TRUE(ReadUpTo(fd, 1).empty());
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    return answer;
}

const Packet kReset{0x01, 0x03, 0x0C, 0x00};
const Packet kResetComplete{0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00};

TEST(HcisimUsbEndpoint, HandlesExclusiveAccessAndRequests) {
    CHcisimRig rig({}, HcisimLink::Usb);
    const std::string path = rig.Endpoint();
    Handle first(path);
    Handle second(path);
    ASSERT_TRUE(first.Id() && second.Id());
    EXPECT_NE(*first.Id(), 0u);
    EXPECT_NE(*first.Id(), *second.Id());
    const uint32_t a = *first.Id();
    const uint32_t b = *second.Id();
    const Packet shortWait = Le32Bytes(50);

    EXPECT_EQ(Request(path, a ^ b ^ 0x7777, kSendPacket, 0, kReset), (Answer{6, {}}));
    EXPECT_EQ(Request(path, a, 0x00222284, 0, {}), (Answer{1, {}}));
    EXPECT_EQ(Request(path, a, kReadEvent, 800, {0x32, 0x00, 0x00}), (Answer{87, {}}));
    // Nothing has come: both reads end at their time-out with no bytes.
    EXPECT_EQ(Request(path, a, kReadEvent, 800, shortWait), (Answer{0, {}}));
    EXPECT_EQ(Request(path, a, kReadData, 1600, shortWait), (Answer{0, {}}));

    EXPECT_EQ(Request(path, a, kExclusiveAccess, 0, {}), (Answer{0, {}}));
    EXPECT_EQ(Request(path, b, kExclusiveAccess, 0, {}), (Answer{5, {}}));
    EXPECT_EQ(Request(path, b, kSendPacket, 0, kReset), (Answer{5, {}}));
    first.Close();
    EXPECT_EQ(Request(path, b, kExclusiveAccess, 0, {}), (Answer{0, {}}));

    // The event in UART layout; one cut short by the capacity leaves the rest for the next read.
    EXPECT_EQ(Request(path, b, kSendPacket, 0, kReset), (Answer{0, {}}));
    EXPECT_EQ(Request(path, b, kReadEvent, 800, Le32Bytes(5000)), (Answer{0, kResetComplete}));
    EXPECT_EQ(Request(path, b, kSendPacket, 0, kReset), (Answer{0, {}}));
    EXPECT_EQ(Request(path, b, kReadEvent, 3, Le32Bytes(5000)), (Answer{0, {0x04, 0x0E, 0x04}}));
    EXPECT_EQ(Request(path, b, kReadEvent, 800, Le32Bytes(5000)),
              (Answer{0, {0x01, 0x03, 0x0C, 0x00}}));
    second.Close();
    EXPECT_EQ(rig.StopAndReadLog(), "01 03 0C 00\n01 03 0C 00\n");
}

TEST(HcisimUsbEndpoint, RefusedAccessAndAGoneDevice) {
    {
        CHcisimRig rig({"--usb-fault", "access-refused"}, HcisimLink::Usb);
        Handle handle(rig.Endpoint());
        ASSERT_TRUE(handle.Id());
        EXPECT_EQ(Request(rig.Endpoint(), *handle.Id(), kExclusiveAccess, 0, {}), (Answer{5, {}}));
    }
    CHcisimRig rig({"--fault", "drop"}, HcisimLink::Usb);
    const std::string path = rig.Endpoint();
    Handle handle(path);
    ASSERT_TRUE(handle.Id());
    const uint32_t id = *handle.Id();
    EXPECT_EQ(Request(path, id, kExclusiveAccess, 0, {}), (Answer{0, {}}));
    // The command that makes the controller vanish is taken, but gets the gone status.
    EXPECT_EQ(Request(path, id, kSendPacket, 0, kReset), (Answer{1167, {}}));
    EXPECT_EQ(Request(path, id, kReadEvent, 800, Le32Bytes(5000)), (Answer{1167, {}}));
    EXPECT_EQ(Request(path, id, kSendPacket, 0, kReset), (Answer{1167, {}}));
    // A gone device opens no more handles.
    EXPECT_FALSE(Handle(path).Id());
    EXPECT_TRUE(rig.StoppedCleanly());
}

}  // namespace
