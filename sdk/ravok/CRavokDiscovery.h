// The SDK's datagram side: LAN search, the serial/UUID directory and the
// network change without log-in. Probes go to a list of discovery addresses,
// since broadcast does not cross the loopback interface.
#pragma once

#include "CWireDiscovery.h"
#include "Ravok.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CRavokDiscovery
{
public:
    using Target = CWireDiscovery::Target;

    // Probes every target and calls back once per distinct device until every
    // target said it is done or the wait ran out. False when no socket could
    // be opened or no target is known.
    static bool Search(
        const std::vector<Target> &targets, int waitMs, const std::function<void(const Ravok_LanDevice &)> &found);

    // Asks the targets for the address of a serial (kind 0) or UUID (kind 1).
    // 0 with address and port, or an SDK error.
    static int Lookup(const std::vector<Target> &targets, const std::string &id, int kind, int waitMs,
        uint32_t &address, uint16_t &port);

    // Network change: challenge, then the record with the proof (the
    // password bytes of the record are zeroed before it leaves).
    static int NetConfig(const std::vector<Target> &targets, const Ravok_NetConfig &record, int waitMs);
};
