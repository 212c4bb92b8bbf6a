// Addresses of a test's own where nothing answers, held while the object
// lives: a loopback TCP port bound but never listening (a connection to it is
// refused at once) and a loopback UDP port whose datagrams are left unread.
// A test that must not meet a peer points its devices, its cloud service and
// its LAN search here, so a simulator another program runs on the default
// addresses (scripts/run, a developer's devsim) never answers it.
#pragma once

#include "CSilentDiscovery.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class CSilentTcpPort
{
public:
    // On a loopback address of the caller's choice: a device address of a
    // test (127.0.0.2 ...) can be made silent as well.
    explicit CSilentTcpPort(const char *loopback = "127.0.0.1")
        : m_address(loopback)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    ~CSilentTcpPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CSilentTcpPort(const CSilentTcpPort &) = delete;
    CSilentTcpPort &operator=(const CSilentTcpPort &) = delete;

    // 0 when no port could be had.
    uint16_t Port() const { return m_port; }
    const char *Address() const { return m_address; }

private:
    const char *m_address;
    int m_fd = -1;
    uint16_t m_port = 0;
};

class CSilentPeers
{
public:
    // A device address nothing answers at.
    const char *DeviceAddress() const { return m_tcp.Address(); }
    int DevicePort() const { return m_tcp.Port(); }
    // "127.0.0.1:port" for LanSearch/DiscoveryAddresses and TESRA_DISCOVERY.
    QString DiscoveryList() const { return m_udp.List(); }
    // "127.0.0.1:port" for Cloud/Url.
    QString CloudUrl() const { return QStringLiteral("127.0.0.1:%1").arg(m_tcp.Port()); }
    bool Valid() const { return m_tcp.Port() != 0 && m_udp.Port() != 0; }
    // The config.ini sections that send the library's LAN search and cloud
    // service here.
    QString ConfigText() const
    {
        return QStringLiteral("[LanSearch]\nDiscoveryAddresses=%1\n[Cloud]\nUrl=%2\n").arg(DiscoveryList(), CloudUrl());
    }

private:
    CSilentTcpPort m_tcp;
    CSilentDiscovery m_udp;
};
