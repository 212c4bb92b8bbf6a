/*
 * Blocking-style TCP and UDP helpers whose waits are bounded by poll time-outs. ConnectTcp and
 * SendDatagram check the target with IsLoopback before they touch the network. TCP input runs from
 * poll through one recv into a buffer or a CWireInbox, and ReadFrame repeats that until the inbox
 * yields a frame; output is encoded by CWireFrame and pushed out by SendAll. Addresses are in host
 * byte order everywhere except inside a sockaddr_in. No state is kept here, so the caller owns
 * each descriptor and its inbox.
 */
#include "CWireSocket.h"

#include "CWireFrame.h"
#include "CWireInbox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    // Value-initialised so that the padding bytes of the structure are zero; port and address
    // change to network order only here.
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

// Cuts off fractions of a millisecond, so 0.9 ms left gives 0, which the callers treat as expired.
// Never negative, because poll would take that as an endless wait.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits up to timeoutMs for data to read: 1 ready, 0 time-out, -1 error.
int WaitReadable(int fd, int timeoutMs)
{
    pollfd pfd { fd, POLLIN, 0 };
    int rc = 0;
    do {
        rc = poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// Waits up to timeoutMs for data and hands what one read brought to take;
// > 0 bytes read, 0 time-out, -1 closed or failed.
template <typename Take> int ReadChunk(int fd, int timeoutMs, Take take)
{
    // An error or hang-up also makes poll return 1; the recv below then tells which it was.
    const int rc = WaitReadable(fd, timeoutMs);
    if (rc <= 0) {
        return rc;
    }
    uint8_t chunk[65536];
    ssize_t n = 0;
    do {
        // The socket itself is blocking, so MSG_DONTWAIT keeps recv from hanging if the data poll
        // announced is no longer there.
        n = recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    // recv gives 0 when the peer has closed. It becomes -1 here, so that 0 can only mean that
    // nothing has arrived yet.
    if (n <= 0) {
        return -1;
    }
    take(chunk, static_cast<size_t>(n));
    return static_cast<int>(n);
}

} // namespace

bool CWireSocket::ParseIpv4(const std::string &text, uint32_t &address)
{
    uint32_t result = 0;
    int parts = 0;
    size_t pos = 0;
    while (parts < 4) {
        size_t digits = 0;
        uint32_t value = 0;
        // At most three digits are taken, so value cannot exceed 999. A fourth digit is left at
        // pos and fails the test for the dot or for the end of the text.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return false;
        }
        result = (result << 8) | value;
        ++parts;
        if (parts < 4) {
            if (pos >= text.size() || text[pos] != '.') {
                return false;
            }
            ++pos;
        }
    }
    if (pos != text.size()) {
        return false;
    }
    address = result;
    return true;
}

std::string CWireSocket::FormatIpv4(uint32_t address)
{
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "."
        + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool CWireSocket::ResolveLoopback(const std::string &host, uint32_t &address)
{
    // Dotted text is decided here and never reaches the resolver.
    if (ParseIpv4(host, address)) {
        return IsLoopback(address);
    }
    if (host.empty()) {
        return false;
    }
    addrinfo hints {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) {
        return false;
    }
    bool found = false;
    for (addrinfo *it = list; it; it = it->ai_next) {
        const auto *sa = reinterpret_cast<const sockaddr_in *>(it->ai_addr);
        const uint32_t candidate = ntohl(sa->sin_addr.s_addr);
        if (IsLoopback(candidate)) {
            address = candidate;
            found = true;
            break;
        }
    }
    freeaddrinfo(list);
    return found;
}

// Splits at the last colon and writes host and port only on success. The host part is not checked
// and may be empty: ":80" gives an empty host and port 80.
bool CWireSocket::SplitHostPort(const std::string &text, std::string &host, uint16_t &port)
{
    const size_t colon = text.rfind(':');
    // Five digits at most keep value at or below 99999, so it cannot overflow before the range
    // check.
    if (colon == std::string::npos || colon + 1 >= text.size() || text.size() - colon - 1 > 5) {
        return false;
    }
    uint32_t value = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    if (value == 0 || value > 65535) {
        return false;
    }
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

int CWireSocket::ConnectTcp(uint32_t address, uint16_t port, int timeoutMs)
{
    if (!IsLoopback(address)) {
        return -1;
    }
    // Non-blocking from the start, so that connect returns at once and the poll below sets the
    // time limit.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const sockaddr_in sa = MakeAddress(address, port);
    int rc = connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof(sa));
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd pfd { fd, POLLOUT, 0 };
        rc = poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs);
        int error = 0;
        socklen_t length = sizeof(error);
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded, for
        // example 0 or ECONNREFUSED.
        if (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            rc = 0;
        } else {
            rc = -1;
        }
    }
    if (rc != 0) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL, 0);
    // Back to blocking for the caller; the send and receive helpers here ask for MSG_DONTWAIT on
    // each call instead.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    // Turns off Nagle's algorithm, so small request frames leave without waiting for earlier data
    // to be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

// One deadline covers all partial sends, but it is looked at only when the socket buffer is full.
// After false, part of the data may already be sent, so a new frame on the same connection would
// start in the middle of the old one.
bool CWireSocket::SendAll(int fd, const void *data, size_t size, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto *bytes = static_cast<const uint8_t *>(data);
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd { fd, POLLOUT, 0 };
            const int left = RemainingMs(deadline);
            if (left <= 0 || poll(&pfd, 1, left) <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

bool CWireSocket::SendFrame(int fd, const wire::WireHeader &header, const std::vector<uint8_t> &payload, int timeoutMs)
{
    const std::vector<uint8_t> frame = CWireFrame::Encode(header, payload);
    return SendAll(fd, frame.data(), frame.size(), timeoutMs);
}

int CWireSocket::ReadSome(int fd, std::vector<uint8_t> &buffer, int timeoutMs)
{
    return ReadChunk(
        fd, timeoutMs, [&](const uint8_t *data, size_t size) { buffer.insert(buffer.end(), data, data + size); });
}

int CWireSocket::ReadSome(int fd, CWireInbox &inbox, int timeoutMs)
{
    return ReadChunk(fd, timeoutMs, [&](const uint8_t *data, size_t size) { inbox.Append(data, size); });
}

bool CWireSocket::ReadFrame(
    int fd, CWireInbox &inbox, wire::WireHeader &header, std::vector<uint8_t> &payload, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The inbox is asked before the socket, since an earlier read may have brought this frame
        // along; it is then returned even with a time-out of 0.
        switch (inbox.Next(header, payload)) {
        case CWireFrame::ParseFrame:
            return true;
        case CWireFrame::ParseBad:
            return false;
        case CWireFrame::ParseNeedMore:
            break;
        }
        // Each pass waits only for what is left, so a peer that trickles bytes cannot stretch the
        // total time.
        const int left = RemainingMs(deadline);
        if (left <= 0 || ReadSome(fd, inbox, left) <= 0) {
            return false;
        }
    }
}

int CWireSocket::OpenUdp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Port 0 lets the system pick a free port.
    const sockaddr_in sa = MakeAddress(INADDR_LOOPBACK, 0);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool CWireSocket::SendDatagram(int fd, uint32_t address, uint16_t port, const std::vector<uint8_t> &data)
{
    if (!IsLoopback(address)) {
        return false;
    }
    const sockaddr_in sa = MakeAddress(address, port);
    const ssize_t n
        = sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&sa), sizeof(sa));
    return n == static_cast<ssize_t>(data.size());
}

int CWireSocket::ReadDatagram(int fd, std::vector<uint8_t> &data, int timeoutMs)
{
    const int rc = WaitReadable(fd, timeoutMs);
    if (rc <= 0) {
        return rc;
    }
    // Larger than any UDP payload over IPv4 (65507 bytes), so a datagram is never cut short. data
    // stays untouched when the wait above times out or fails.
    data.resize(65536);
    const ssize_t n = recv(fd, data.data(), data.size(), MSG_DONTWAIT);
    if (n < 0) {
        data.clear();
        return errno == EAGAIN ? 0 : -1;
    }
    data.resize(static_cast<size_t>(n));
    return static_cast<int>(n);
}

void CWireSocket::Close(int fd)
{
    if (fd >= 0) {
        close(fd);
    }
}
