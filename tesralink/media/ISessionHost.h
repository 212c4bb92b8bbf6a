// What the live and playback sessions need of the library above them: copies
// of device records, the stream log-ins kept in them, the client type, the
// record format and fluency settings, the host's windows and its event
// callback. The dispatcher installs its host when the library starts; until
// then (and in tests that install none) a default host answers: no devices,
// client type 0, format and fluency 0, no windows, no events.
//
// Calls come from the module threads and the adapters' stream threads; an
// implementation raises events with no lock held.
#pragma once

#include "TesraLink.h"

#include <cstdint>
#include <memory>

class ISessionHost
{
public:
    virtual ~ISessionHost() = default;

    // A copy of the device's record; false when the identifier is unknown.
    virtual bool GetDevice(int deviceId, Tesra_DeviceInfo *device) = 0;
    // The handle of the device's status block in the device status table,
    // made zeroed and stored in the device record when it has none; 0 when the
    // device is unknown or the host keeps no blocks.
    virtual int32_t EnsureStatusBlock(int deviceId)
    {
        (void)deviceId;
        return 0;
    }
    // One byte of the device record's per-channel tables (channels 0-63).
    enum ChannelTable { TwoLensTable, FlipTable, MirrorTable };
    virtual void SetChannelByte(int deviceId, ChannelTable table, int channel, uint8_t value)
    {
        (void)deviceId;
        (void)table;
        (void)channel;
        (void)value;
    }
    // Stores the device's second (which 2) or third (which 3) stream log-in.
    virtual void SetStreamLogin(int deviceId, int which, int loginHandle) = 0;
    // 0 the main program, 1 the schedule program.
    virtual int GetClientType() = 0;
    // 0 AVI files, else stream files.
    virtual int GetRecordFormat() = 0;
    virtual int GetFluencyLevel() = 0;
    // The host window of window number `wnd` and its play state (1 live
    // video); false when the window has no slot.
    virtual bool GetWindow(int wnd, uintptr_t *hwnd, int *playState) = 0;
    // Closes the live video shown in the window.
    virtual void CloseVideoByWnd(int wnd) = 0;
    // Raises a host event on the calling thread.
    virtual void NotifyUser(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
        = 0;

    // The installed host; never null.
    static std::shared_ptr<ISessionHost> Current();
    // Null puts the default host back.
    static void Install(std::shared_ptr<ISessionHost> host);
};
