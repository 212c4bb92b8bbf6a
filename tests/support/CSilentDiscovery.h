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

class CSilentDiscovery
{
public:
    CSilentDiscovery()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CSilentDiscovery()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CSilentDiscovery(const CSilentDiscovery &) = delete;
    CSilentDiscovery &operator=(const CSilentDiscovery &) = delete;

    // 0 when no port could be had.
    uint16_t Port() const { return m_port; }
    // "127.0.0.1:port", the form of LanSearch/DiscoveryAddresses and TESRA_DISCOVERY.
    QString List() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};
