// The PC's local network interface, as the address changes without log-in
// use it: the first running interface that is not loopback and has an IPv4
// address, else the loopback interface. Its hardware address is taken as
// text; of its IPv4 entries the last one gives the address and the mask.
//
// Tests put a chosen interface in place of the system's (SetOverride), so
// the address searches stay inside the loopback network.
#pragma once

#include <QString>

#include <functional>

struct LocalInterfaceInfo
{
    QString mac;
    QString address; // dotted decimal
    QString mask; // dotted decimal
};

class CLocalInterface
{
public:
    using Provider = std::function<bool(LocalInterfaceInfo *)>;

    // False when no interface is up; an interface without IPv4 gives an
    // empty address and mask.
    static bool Get(LocalInterfaceInfo *out);
    // The four parts of the interface's IPv4 address; false when it has none.
    static bool AddressParts(const LocalInterfaceInfo &info, int parts[4]);
    // Null puts the system's interface back.
    static void SetOverride(Provider provider);
};
