// Factory records of a simulated device's IPv6, PPPoE, IP filter, NTP and
// VPN services: a link-local and a global IPv6 address, a PPPoE account, a
// black list with an empty slot between addresses and a white list, a time
// server, and a VPN client by server name (VpnRecord gives either mode).
#pragma once

#include <QByteArray>

namespace simnet {

// The record of one of these services (command = base + service); empty for
// another command or size.
QByteArray AddressServiceDefault(int command, int size);

// The VPN client by server name and port, or by server address.
QByteArray VpnRecord(bool byName);

} // namespace simnet
