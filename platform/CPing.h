// ICMP echo ("ping") of one address with a time limit.
//
// Sends one echo request through an ICMP datagram socket when the kernel
// allows it (net.ipv4.ping_group_range); otherwise runs the system's ping
// program with an argument list (never through a shell). Either way the
// address must first pass IsValidTarget: an IP literal or a host name, so
// nothing that looks like an option ever reaches the ping program.
#pragma once

#include <QString>

class CPing
{
public:
    // An IPv4 literal (four decimal parts), an IPv6 literal or a host name.
    static bool IsValidTarget(const QString &address);
    // True when the address answered within timeoutMs. Blocks the caller.
    static bool Ping(const QString &address, int timeoutMs);

private:
    // 1 answered, 0 no answer, -1 the kernel refused an ICMP datagram socket.
    static int PingDatagram(const QString &address, int timeoutMs);
    static bool PingProgram(const QString &address, int timeoutMs);
};
