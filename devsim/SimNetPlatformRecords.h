// Factory records of the platform network services a simulated device
// answers before anything is stored: the Pemra slots (free slots named
// "None" and one "NanRui"), the SPVMN registration with an identifier for
// each of the device's channels and alarm inputs, the alarm-centre protocols
// "A", "NONE" and "B", the network keyboard's two transfer protocols and
// three keyboard protocols, and the cellular link (WCDMA, or 4G on a device
// with that ability).
#pragma once

#include "setvane_records.h"

#include <QByteArray>

namespace simnet {

struct PlatformFacts
{
    int channels = 0; // analog and digital
    int alarmInputs = 0;
    bool has4G = false;
};

// The device command of each service (the service base plus its number).
constexpr int PemraCommand()
{
    return SETVANE_CMD_NET_SERVICE_BASE + 8;
}
constexpr int WirelessCommand()
{
    return SETVANE_CMD_NET_SERVICE_BASE + 9;
}
constexpr int AlarmCenterCommand()
{
    return SETVANE_CMD_NET_SERVICE_BASE + 14;
}
constexpr int SpvmnCommand()
{
    return SETVANE_CMD_NET_SERVICE_BASE + 28;
}
constexpr int KeyboardCommand()
{
    return SETVANE_CMD_NET_SERVICE_BASE - 1004;
}

// The factory record of one of these commands; empty for another command.
QByteArray PlatformServiceDefault(int command, const PlatformFacts &facts);

// The cellular record of a network type (1 TD-SCDMA ... 5 EVDO, 6 4G).
QByteArray WirelessRecord(int type);

} // namespace simnet
