// WS-Discovery: a Probe datagram to each discovery address (broadcast does
// not cross the loopback interface), and the ProbeMatches that answer it
// turned into discovery entries, one per device endpoint.
#pragma once

#include "Pelvane.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPelvaneDiscovery
{
public:
    using Target = std::pair<uint32_t, uint16_t>;
    static constexpr uint16_t kDefaultPort = 34569;

    // "host:port,host:port"; a host without port takes the default port.
    // Entries that are not loopback IPv4 addresses are dropped.
    static std::vector<Target> ParseList(const std::string &list);

    // Probes the targets and collects distinct devices for waitMs. False
    // when no socket could be opened or no target is known.
    static bool Search(
        const std::vector<Target> &targets, int waitMs, int capacity, std::vector<Pelvane_LanDevice> &found);

    // The probe datagram with this message id.
    static std::string Probe(const std::string &messageId);
    // Reads the ProbeMatch entries of an answer to messageId; false when it is none.
    static bool ReadMatches(
        const std::string &datagram, const std::string &messageId, std::vector<Pelvane_LanDevice> &entries);
};
