// The datagram side of the device protocol as the SDK stand-ins use it: the
// list of discovery addresses that LAN searches probe (broadcast does not
// cross the loopback interface), and a probe that collects the answers of
// every responder on that list.
#pragma once

#include "WireProtocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CWireDiscovery
{
public:
    using Target = std::pair<uint32_t, uint16_t>;
    using Clock = std::chrono::steady_clock;

    // "host:port,host:port"; a host without port takes the default discovery
    // port. Entries that are not loopback addresses are dropped.
    static std::vector<Target> ParseList(const std::string &list);
    // The list of the environment variable TESRA_DISCOVERY, else
    // 127.0.0.1 at the default discovery port.
    static std::vector<Target> DefaultTargets();

    // One request datagram.
    static std::vector<uint8_t> Datagram(uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs);
    // Waits for the next answer datagram with a whole frame; false when the
    // wait ran out or the socket failed. Datagrams that are no answers are skipped.
    static bool NextAnswer(int fd, Clock::time_point deadline, wire::WireHeader &header, std::vector<uint8_t> &payload);

    // Sends the probe to every target (request number = target index + 1) and
    // hands each answer of the probe's type to `entry` until every target has
    // answered `doneType` or the wait ran out. False when no socket could be
    // opened or no target is known.
    static bool Probe(const std::vector<Target> &targets, uint16_t type, uint16_t doneType,
        const std::vector<uint8_t> &payload, int waitMs,
        const std::function<void(const std::vector<uint8_t> &)> &entry);
};
