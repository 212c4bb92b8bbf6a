// A discovery address of a test's own where nobody answers: a loopback UDP
// port held while the object lives. A test that runs a LAN search without a
// simulator of its own points the search here, so a simulator another
// program runs at the default discovery port (scripts/run, a developer's
// devsim) never answers it. The probes that arrive are left unread.
#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// A loopback port of the given socket type (SOCK_STREAM, SOCK_DGRAM) bound
// while the object lives and never read: a TCP connection to it is refused at
// once, a datagram sent to it is left unread.
class CHeldLoopbackPort
{
public:
    CHeldLoopbackPort(int type, const char *loopback)
    {
        m_fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        if (::inet_pton(AF_INET, loopback, &address.sin_addr) != 1)
            return;
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CHeldLoopbackPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CHeldLoopbackPort(const CHeldLoopbackPort &) = delete;
    CHeldLoopbackPort &operator=(const CHeldLoopbackPort &) = delete;

    // 0 when no port could be had.
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

class CSilentDiscovery : public CHeldLoopbackPort
{
public:
    CSilentDiscovery()
        : CHeldLoopbackPort(SOCK_DGRAM, "127.0.0.1")
    { }

    // "127.0.0.1:port", the form of LanSearch/DiscoveryAddresses and TESRA_DISCOVERY.
    QString List() const { return QStringLiteral("127.0.0.1:%1").arg(Port()); }
};
