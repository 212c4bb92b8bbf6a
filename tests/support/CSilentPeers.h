// Addresses of a test's own where nothing answers, held while the object
// lives: a loopback TCP port bound but never listening (a connection to it is
// refused at once) and a loopback UDP port whose datagrams are left unread.
// A test that must not meet a peer points its devices, its cloud service and
// its LAN search here, so a simulator another program runs on the default
// addresses (scripts/run, a developer's devsim) never answers it.
#pragma once

#include "CSilentDiscovery.h"

#include <QString>

class CSilentTcpPort : public CHeldLoopbackPort
{
public:
    // On a loopback address of the caller's choice: a device address of a
    // test (127.0.0.2 ...) can be made silent as well.
    explicit CSilentTcpPort(const char *loopback = "127.0.0.1")
        : CHeldLoopbackPort(SOCK_STREAM, loopback)
        , m_address(loopback)
    { }

    const char *Address() const { return m_address; }

private:
    const char *m_address;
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
