// Plain POSIX socket helpers for the client side of the device protocol (the
// SDK stand-ins and test tools). Usable from any thread without an event loop.
// Only loopback IPv4 addresses are accepted as targets: simulated devices live
// on 127.0.0.0/8 and nothing here may reach another network.
#pragma once

#include "WireProtocol.h"

class CWireInbox;

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWireSocket
{
public:
    // Strict dotted-decimal IPv4 (four parts 0-255, digits only, no octal);
    // the address in host byte order.
    static bool ParseIpv4(const std::string &text, uint32_t &address);
    static std::string FormatIpv4(uint32_t address);
    static bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

    // Resolves a dotted address or a host name to a loopback IPv4 address;
    // false when it cannot be resolved or lies outside 127.0.0.0/8.
    static bool ResolveLoopback(const std::string &host, uint32_t &address);

    // "host:port" -> host and port; false when there is no valid port.
    static bool SplitHostPort(const std::string &text, std::string &host, uint16_t &port);

    // TCP connect with a time-out; the socket (blocking, close-on-exec, no
    // SIGPIPE on send) or -1.
    static int ConnectTcp(uint32_t address, uint16_t port, int timeoutMs);

    // Sends everything; false on error or when the peer is gone.
    static bool SendAll(int fd, const void *data, size_t size, int timeoutMs);
    static bool SendFrame(int fd, const wire::WireHeader &header, const std::vector<uint8_t> &payload, int timeoutMs);

    // Waits up to timeoutMs for data and appends what arrived; > 0 bytes read,
    // 0 time-out, -1 closed or failed.
    static int ReadSome(int fd, std::vector<uint8_t> &buffer, int timeoutMs);
    static int ReadSome(int fd, CWireInbox &inbox, int timeoutMs);

    // Reads one whole frame within timeoutMs, keeping surplus bytes in the
    // inbox; false on time-out, a closed socket or a bad frame.
    static bool ReadFrame(
        int fd, CWireInbox &inbox, wire::WireHeader &header, std::vector<uint8_t> &payload, int timeoutMs);

    // UDP socket bound to 127.0.0.1 on a free port, or -1.
    static int OpenUdp();
    static bool SendDatagram(int fd, uint32_t address, uint16_t port, const std::vector<uint8_t> &data);
    // Waits up to timeoutMs for one datagram; its size, 0 on time-out, -1 on error.
    static int ReadDatagram(int fd, std::vector<uint8_t> &data, int timeoutMs);

    static void Close(int fd);
};
