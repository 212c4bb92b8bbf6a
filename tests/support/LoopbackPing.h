// The library pings a device before it logs in, with the system's ping
// program. ThreadSanitizer cannot follow a fork of a threaded program, so
// under it the test programs answer those pings themselves: every loopback
// address (where the simulator's devices are) answers, any other does not,
// as the ping program would answer on a test machine.
#pragma once

#include "util/HostPing.h"

#include <QHostAddress>
#include <QString>

class CLoopbackPingUnderTsan
{
public:
    CLoopbackPingUnderTsan()
    {
#if defined(__SANITIZE_THREAD__)
        setPingHostProbe(
            [](const char *address, int) { return QHostAddress(QString::fromUtf8(address)).isLoopback(); });
#endif
    }
    ~CLoopbackPingUnderTsan()
    {
#if defined(__SANITIZE_THREAD__)
        setPingHostProbe(nullptr);
#endif
    }
    CLoopbackPingUnderTsan(const CLoopbackPingUnderTsan &) = delete;
    CLoopbackPingUnderTsan &operator=(const CLoopbackPingUnderTsan &) = delete;
};
