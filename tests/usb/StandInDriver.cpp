/*
 * Plays a USB driver over a Unix socket, answering clients with packets and failures that a test
 * sets up. An acceptor thread starts one worker for each connection, and the first word picks its
 * use: 0 opens a handle that lasts as long as the connection, another value is the handle for a
 * single request. The state the workers share is kept under one recursive lock, and changed wakes
 * those waiting on it.
 */
#include "tests/usb/StandInDriver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kInvalidFunction = 1;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidHandle = 6;

uint32_t Le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void AppendLe32(Packet* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

bool ReadExactly(int fd, uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = read(fd, bytes, count);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

void WriteAll(int fd, const Packet& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, a client that has already left would end the whole test process
        // with SIGPIPE.
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0) {
            return;
        }
        done += static_cast<size_t>(put);
    }
}

// True once the client has closed its end of a request it is waiting on.
bool ClientLeft(int fd) {
    pollfd probe{fd, POLLIN, 0};
    if (poll(&probe, 1, 0) <= 0) {
        return false;
    }
    uint8_t byte = 0;
    // Peeking leaves the byte in place: a result of 0 means the client closed, while waiting data
    // means it is still there.
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

}  // namespace

CStandInDriver::CStandInDriver(const std::string& directory, const std::string& name)
    : socketPath(directory + "/VORNUSB-" + name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0) {
        throw std::runtime_error("cannot serve " + socketPath);
    }
    acceptor = std::thread([this] { AcceptLoop(); });
}

CStandInDriver::~CStandInDriver() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        stopping = true;
        // Workers blocked in a read return at once, so the joins below can finish. The lock is
        // released before joining, since the workers need it to end.
        for (int fd : liveConnections) {
            shutdown(fd, SHUT_RDWR);
        }
        changed.notify_all();
    }
    Vanish();
    acceptor.join();
    // No new workers can start now.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Closed after the joins, so the acceptor cannot call accept on a descriptor number that has
    // been reused.
    close(listener);
}

void CStandInDriver::Vanish() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Runs once, so that the destructor's call cannot unlink a file bound since at the same path.
    if (!vanished) {
        vanished = true;
        unlink(socketPath.c_str());
        shutdown(listener, SHUT_RDWR);  // wakes the acceptor
    }
    for (int fd : liveConnections) {
        shutdown(fd, SHUT_RDWR);
    }
    changed.notify_all();
}

void CStandInDriver::Change(const std::function<void()>& change) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    change();
    changed.notify_all();
}

uint32_t CStandInDriver::Read(const std::function<uint32_t()>& read) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return read();
}

void CStandInDriver::Queue(uint32_t readCode, const Packet& bytes) {
    Change([&] { queued[readCode].push_back(bytes); });
}

std::vector<Packet> CStandInDriver::Sent() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return sent;
}

uint32_t CStandInDriver::ReadRequests(uint32_t code) const {
    return Read([&] { return readRequests.count(code) ? readRequests.at(code) : 0u; });
}

uint32_t CStandInDriver::WaitingReads(uint32_t code) const {
    return Read([&] { return waitingReads.count(code) ? waitingReads.at(code) : 0u; });
}

// The condition runs with the lock held and may call Sent or WaitingReads, as the lock is
// recursive. Do not call this from within Change or Read: waiting gives up one level of the lock,
// so other threads would stay shut out.
bool CStandInDriver::WaitUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds limit) const {
    std::unique_lock<std::recursive_mutex> guard(lock);
    return changed.wait_for(guard, limit, condition);
}

void CStandInDriver::AcceptLoop() {
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (fd < 0) {
            if (vanished || stopping) {
                return;
            }
            continue;
        }
        // A connection accepted just before the shutdown is missing from liveConnections, so
        // nothing would wake its worker; it is closed here instead.
        if (vanished || stopping) {
            close(fd);
            return;
        }
        liveConnections.insert(fd);
        workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void CStandInDriver::Serve(int fd) {
    uint8_t word[4];
    if (ReadExactly(fd, word, sizeof word)) {
        if (Le32(word) == 0) {
            ServeHandle(fd);
        } else {
            ServeRequest(fd, Le32(word));
        }
    }
    // Erasing and closing under one lock keeps Vanish from shutting down a descriptor number
    // already given to another connection.
    std::lock_guard<std::recursive_mutex> guard(lock);
    liveConnections.erase(fd);
    close(fd);
    changed.notify_all();
}

// The handle lives as long as its connection.
void CStandInDriver::ServeHandle(int fd) {
    uint32_t handle = 0;
    {
        // The handle is registered before its number is sent, so a request made right after the
        // answer finds it open.
        std::lock_guard<std::recursive_mutex> guard(lock);
        handle = nextHandle++;
        ++handlesOpened;
        openHandles.insert(handle);
        changed.notify_all();
    }
    Packet answer;
    AppendLe32(&answer, handle);
    WriteAll(fd, answer);
    uint8_t sink[64];
    while (read(fd, sink, sizeof sink) > 0) {
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    openHandles.erase(handle);
    if (exclusiveHolder == handle) {
        exclusiveHolder.reset();
    }
    changed.notify_all();
}

void CStandInDriver::ServeRequest(int fd, uint32_t handle) {
    uint8_t header[12];
    if (!ReadExactly(fd, header, sizeof header)) {
        return;
    }
    Packet input(Le32(header + 8));
    if (!ReadExactly(fd, input.data(), input.size())) {
        return;
    }
    const uint32_t capacity = Le32(header + 4);
    Packet output;
    const uint32_t status = Answer(fd, handle, Le32(header), capacity, input, &output);
    // Bytes over the capacity are lost: a 7-byte packet read with capacity 3 gives 3, and the next
    // read starts with the next packet.
    if (output.size() > capacity) {
        output.resize(capacity);
    }
    Packet answer;
    AppendLe32(&answer, status);
    AppendLe32(&answer, static_cast<uint32_t>(output.size()));
    answer.insert(answer.end(), output.begin(), output.end());
    WriteAll(fd, answer);
}

uint32_t CStandInDriver::Answer(int fd, uint32_t handle, uint32_t code, uint32_t capacity,
                                const Packet& input, Packet* output) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    if (openHandles.count(handle) == 0) {
        return kInvalidHandle;
    }
    switch (code) {
        case kExclusiveAccess:
            if (refuseExclusive || (exclusiveHolder && *exclusiveHolder != handle)) {
                return kAccessDenied;
            }
            exclusiveHolder = handle;
            return kSuccess;
        case kSendPacket:
            // Recorded even when sendFailure makes the answer a failure; exclusive access is not
            // checked here.
            sent.push_back(input);
            changed.notify_all();
            return sendFailure;
        case kReadEvent:
        case kReadData:
            // AnswerRead locks again, and its wait gives up one level only. Keeping this one would
            // block Queue, and the read could not get a packet queued later.
            guard.unlock();
            return input.size() == 4 && capacity > 0
                       ? AnswerRead(fd, code, Le32(input.data()), output)
                       : 87;
        default:
            return kInvalidFunction;
    }
}

uint32_t CStandInDriver::AnswerRead(int fd, uint32_t code, uint32_t timeoutMs, Packet* output) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::recursive_mutex> guard(lock);
    ++readRequests[code];
    ++waitingReads[code];
    changed.notify_all();
    uint32_t status = kSuccess;
    for (;;) {
        // The order matters: a failure wins over queued packets, and a packet wins over the
        // time-out, so a time-out of 0 still fetches one that is ready.
        if (readFailure != 0) {
            status = readFailure;
            break;
        }
        if (!queued[code].empty()) {
            *output = queued[code].front();
            queued[code].pop_front();
            break;
        }
        // A read that runs out of time ends with success and no bytes.
        if (stopping || vanished ||
            (!ignoreTimeouts && std::chrono::steady_clock::now() >= deadline)) {
            break;
        }
        if (ClientLeft(fd)) {
            ++abandonedReads;
            break;
        }
        // Nothing notifies changed when the deadline passes or a waiting client leaves, so the
        // loop looks again at least about every 5 ms.
        changed.wait_for(guard, std::chrono::milliseconds(5));
    }
    --waitingReads[code];
    changed.notify_all();
    return status;
}
