// Binds one device to the configuration library for as long as the configure
// module keeps it: building the session registers the three callbacks under
// the device identifier, destroying it unregisters them. The library calls
// them during its own configuration calls, on the caller's thread; each
// looks the device, its log-in and its adapter up afresh, so a device that
// logged in again is served without touching the session.
//
// Callback results: -1 no session (or no answer buffer), -2 the device is
// gone, -3 not logged in or no adapter, 0 a general record that cannot be
// written; anything else is the adapter's or the SDK's own result.
#pragma once

#include "media/CSessionBase.h"

#include <cstdint>

class CDeviceConfigSession : public CSessionBase
{
public:
    CDeviceConfigSession(const QString &key, int deviceId, int value1, int value2);
    ~CDeviceConfigSession();
    CDeviceConfigSession(const CDeviceConfigSession &) = delete;
    CDeviceConfigSession &operator=(const CDeviceConfigSession &) = delete;

    // The library's callbacks; `user` is the session.
    static int onSetvaneGetConfig(int command, int channel, char *buffer, int size, intptr_t user, int *returned);
    static int onSetvaneSetConfig(
        int command, int channel, const char *buffer, int size, intptr_t user, intptr_t reserved);
    static int onSetvaneGetConfigByName(
        int nameIndex, int channel, void *record, intptr_t reserved, intptr_t user, intptr_t reserved2);
};
