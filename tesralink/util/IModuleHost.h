// What the module threads need of the library above them: the connection
// states and open channels of the data centre, the removal handshake, the
// client type, the schedule's devices and the host's event callback. The
// dispatcher installs its host when the library starts; until then (and in
// tests that build a router on its own) a default host answers: no states
// kept, client type 0, no events.
//
// Calls come from the module threads, their workers and the device
// libraries' threads; an implementation raises events with no lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IPlanRecorder;
struct Tesra_DeviceInfo;
struct Tesra_LanDeviceInfo;

class IModuleHost
{
public:
    virtual ~IModuleHost() = default;

    // 0 the main program, 1 the schedule program.
    virtual int GetClientType() = 0;
    // 0 not logged in, 1 log-in under way or failed, 2 logged in, 3 lost and
    // queued, 4 logged out on request.
    virtual int GetDeviceLoginState(int deviceId) = 0;
    virtual void SetDeviceLoginState(int deviceId, int state) = 0;
    // Marks every open live channel of the device as closed.
    virtual void ResetOpenChannels(int deviceId) = 0;
    // The open-channel entry of a live session, keyed by device, channel and
    // window class: open flag and stream type.
    virtual void SetOpenChannel(int deviceId, int channel, int windowClass, int openFlag, int value) = 0;
    // The log-out of a device removal is over: stores the result and wakes
    // the removing caller.
    virtual void EndRemovalHandshake(int result) = 0;
    // Whether the schedule program records the device.
    virtual bool IsSkedraDevice(int deviceId) = 0;
    // Playback windows: the stream handle of a remote playback kept as the
    // window's session id; the play kind and playback handle of a window
    // (false without a slot); a window's slot back to idle.
    virtual void SetPlaybackSessionID(int wnd, int sessionId) { }
    virtual bool GetPlaybackWnd(int wnd, int *playKind, int *playHandle) { return false; }
    virtual void ResetPlaybackWnd(int wnd) { }
    // Raises a host event on the calling thread.
    virtual void NotifyUser(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
        = 0;

    // ---- local recording; the defaults keep nothing and start nothing.
    // The data centre's record-state table ("device:channel:class" keys).
    virtual void SetChannelRecordFlag(const std::string &key, int flag)
    {
        (void)key;
        (void)flag;
    }
    // Path/AlarmRecordPath, its bytes as they are (a name need not be UTF-8).
    virtual std::string GetAlarmRecordPath() { return std::string(); }
    // Stops every plan, motion and alarm recording (request 161).
    virtual void StopAllRecord() { }
    // The live-view handle's plan requests for the schedule checks; null when none.
    virtual IPlanRecorder *PlanRecorder() { return nullptr; }

    // ---- the data centre's PTZ caches of the configuration module, keyed
    // "device:channel"; records are 68 bytes. The defaults keep nothing.
    virtual bool FindPtzPreset(const std::string &, int, void *) { return false; }
    virtual void SetPtzPreset(const std::string &, const void *) { }
    virtual void RemovePtzPreset(const std::string &, int) { }
    virtual void RemovePresetFromTours(const std::string &, int) { }
    virtual void AddTourPoint(const std::string &, int, const void *) { }
    virtual void RemoveTourPoint(const std::string &, int, int, int) { }
    virtual void ClearTour(const std::string &, int) { }
    // 0 and the four values, or -1 when the key is unknown.
    virtual int GetChannelPtzState(const std::string &, int[4]) { return -1; }
    virtual void SetChannelPtzState(const std::string &, const int[4]) { }
    // Keeps a LAN search result under its ID text; no stored device moves.
    virtual void StoreLanDevice(const std::string &, const Tesra_LanDeviceInfo &) { }
    // Keeps the device's command-0 record of its last successful read.
    virtual void StoreDeviceBaseRecord(int, const void *, int) { }
    // ---- the address changes without log-in; the defaults know no LAN device.
    // The LAN search result of an ID text: 1 found, 0 not, -1 null out.
    virtual int FindLanDevice(const std::string &, Tesra_LanDeviceInfo *) { return 0; }
    // Number of LAN search results at the record's IP.
    virtual int CountLanDevicesAtAddress(const Tesra_LanDeviceInfo &) { return 0; }
    // Keeps the result under its ID text and moves the stored device of that
    // ID text to the result's address and port.
    virtual void UpdateLanDevice(const std::string &, const Tesra_LanDeviceInfo &) { }
    // The device id of an ID text (serial number and MAC), 0 when none.
    virtual int DeviceIdOf(const std::string &) { return 0; }
    // The data centre's edit of a device: 0, or a negative code.
    virtual int EditDevice(int, const Tesra_DeviceInfo &) { return -1; }

    // The installed host; never null.
    static std::shared_ptr<IModuleHost> Current();
    // Null puts the default host back.
    static void Install(std::shared_ptr<IModuleHost> host);
};
