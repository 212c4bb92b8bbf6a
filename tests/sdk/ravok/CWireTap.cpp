/*
 * Relays TCP connections between a loopback port and one device, keeping a copy of what the
 * clients send. Start opens the listening socket and a wake descriptor, then hands both to a
 * single thread. That thread polls them together with the two sockets of every link and does all
 * accepting, forwarding and recording. The recorded bytes are shared with callers under a mutex,
 * and the destructor ends the thread through the wake descriptor.
 */
#include "CWireTap.h"

#include "CWireSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

CWireTap::CWireTap(const std::string &deviceAddress, uint16_t devicePort)
    : m_deviceAddress(deviceAddress)
    , m_devicePort(devicePort)
{ }

CWireTap::~CWireTap()
{
    if (m_thread.joinable()) {
        // An eventfd takes writes of eight bytes. The write ends the poll in Run, which otherwise
        // waits without a timeout; the join must come before the closes so that the thread never
        // polls a closed descriptor.
        const uint64_t one = 1;
        const ssize_t written = write(m_wake, &one, sizeof(one));
        (void)written;
        m_thread.join();
    }
    CWireSocket::Close(m_listen);
    CWireSocket::Close(m_wake);
}

bool CWireTap::Start()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_wake = eventfd(0, EFD_CLOEXEC);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The port in the address is still 0, so bind picks a free one and getsockname reads it back.
    // Descriptors opened before a failure stay in the members for the destructor to close.
    if (m_listen < 0 || m_wake < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&address), size) != 0
        || listen(m_listen, 8) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
    return true;
}

std::string CWireTap::Sent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
}

void CWireTap::Run()
{
    uint32_t device = 0;
    CWireSocket::ParseIpv4(m_deviceAddress, device);
    // Pairs of (client, device) sockets; -1 once closed.
    std::vector<std::pair<int, int>> links;
    for (;;) {
        // The order matters below: link i has its client at 2 + 2i and its device at 3 + 2i, so
        // the device of link 1 is entry 5.
        std::vector<pollfd> fds { { m_wake, POLLIN, 0 }, { m_listen, POLLIN, 0 } };
        for (const auto &link : links) {
            fds.push_back({ link.first, POLLIN, 0 });
            fds.push_back({ link.second, POLLIN, 0 });
        }
        if (poll(fds.data(), fds.size(), -1) < 0 || (fds[0].revents & POLLIN)) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int upstream = client < 0 ? -1 : CWireSocket::ConnectTcp(device, m_devicePort, 3000);
            if (upstream < 0) {
                CWireSocket::Close(client);
            } else {
                links.emplace_back(client, upstream);
            }
            // The new link has no entry in fds, so the list is rebuilt first. Data waiting on
            // other links is not lost, since poll reports it again.
            continue;
        }
        std::vector<std::pair<int, int>> open;
        for (size_t i = 0; i < links.size(); ++i) {
            bool closed = false;
            for (int side = 0; side < 2 && !closed; ++side) {
                const pollfd &ready = fds[2 + 2 * i + size_t(side)];
                // Hang-ups and errors are also read, so that recv returns zero or less and the
                // link ends.
                if (!(ready.revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                char chunk[65536];
                const ssize_t n = recv(ready.fd, chunk, sizeof(chunk), 0);
                const int to = side == 0 ? links[i].second : links[i].first;
                // The test of n comes first, which keeps a negative count from being turned into a
                // huge size.
                if (n <= 0 || !CWireSocket::SendAll(to, chunk, size_t(n), 3000)) {
                    closed = true;
                } else if (side == 0) {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // The same thread relays the device's reply later, so once a client has an
                    // answer, Sent already holds the request behind it.
                    m_sent.append(chunk, size_t(n));
                }
            }
            // When either direction ends, both sockets are closed and the link is left out of the
            // next round.
            if (closed) {
                CWireSocket::Close(links[i].first);
                CWireSocket::Close(links[i].second);
            } else {
                open.push_back(links[i]);
            }
        }
        links = open;
    }
    for (const auto &link : links) {
        CWireSocket::Close(link.first);
        CWireSocket::Close(link.second);
    }
}
