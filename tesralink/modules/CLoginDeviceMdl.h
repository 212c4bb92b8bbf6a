// The login module: the only part of the library that logs devices in and
// out through the vendor adapters and keeps each device's connection state.
// A module thread under the router (requests MSG_LOGIN_DEVICE, notifications
// MSG_LOGIN_LOGOUT and the address changes), with three workers of its own:
// - the relogin worker logs in every device queued for it: the devices of
//   the log-in list first, then those of the retry list, one a second;
// - the alarm worker turns the adapters' device messages into alarm
//   notifications (MSG_NOTE_DEVICE_ALARM) for the dispatcher;
// - the link-status worker makes one pass over the device table on request,
//   pings each device and queues it, reachable ones in the log-in list.
//
// The adapters' callbacks (device message, connection lost, notice, alarm
// state) run on the device libraries' threads and only look a device up and
// queue or post (the alarm state raises its event there).
// Log-ins and log-outs of one device never overlap: each holds the device's
// own lock across the adapter call, so a log-out asked for meanwhile waits
// for the log-in to end. A log-in writes back only what the adapter filled
// in, so an edit of the device made meanwhile stays, and one that fails
// while an edit changes the log-in fields asks again with them.
//
// Destruction clears the callbacks, stops the workers and logs every device
// it finds logged in out.
#pragma once

#include "CProcessBase.h"
#include "util/CMyThread.h"

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ISocketInterFace;
struct Tesra_DeviceInfo;

class CLoginDeviceMdl : public CProcessBase
{
public:
    // The part of an alarm record the alarm worker reads: eleven 32-bit
    // values (channel, event, status, year, month, day, weekday, hour,
    // minute, second, serial). Shorter records are dropped.
    static constexpr int kAlarmRecordSize = 44;
    // At most this much of a device message is kept.
    static constexpr int kMaxAlarmData = 256;

    explicit CLoginDeviceMdl(CProcessBase *parent);
    ~CLoginDeviceMdl() override;

    // Logs the device in: 100 for a new log-in, 1 (100 for the schedule
    // program) when it was logged in already, -1 without a data centre, -2
    // for an unknown device, 0 without an adapter, else the adapter's status
    // code. Sets channelsChanged when the log-in changed the channel counts.
    // Raises event (1, 3) after an attempt. Blocks for the adapter's log-in.
    // One asked for before another attempt of the device ended (it waited
    // for it, or was queued for the relogin worker: queuedAt, the count of
    // ended attempts then), which the device refused (-7, -8, ...) with the
    // same log-in fields, returns that refusal without asking the device
    // again and without the event. A failure while an edit changed the
    // device's log-in fields is not told: the device is asked again at once
    // with the new ones.
    // With loggedOut (the relogin worker), a device the user logged out
    // meanwhile is left out: loggedOut is set and 0 returned.
    int ConnectDevice(
        int deviceId, bool *channelsChanged, bool *loggedOut = nullptr, const unsigned *queuedAt = nullptr);
    // loginHandle 0: a plain log-out (state 0); -1: a log-out on request
    // (state 4); any other: the connection of that handle was lost (state 3,
    // queued again), or, when the adapter said the device refuses the
    // log-in's credentials, ended as a log-in refused so (state 1, the
    // code as status and in event (1, 3), not queued). 1 done, 0 nothing to
    // do, -1 no device, no adapter or the adapter refused. keepCurrentSession:
    // a session logged in with the log-in fields stored now stays (0).
    int LogoutDevice(int deviceId, int loginHandle, bool keepCurrentSession = false);

    // The relogin worker's two lists: a device is on one of them at most.
    // The log-in list holds devices to log in next, the retry list devices
    // that did not answer or failed; it is tried when the log-in list is empty.
    void AddReloginDevice(int deviceId);
    void AddUnreachableDevice(int deviceId);
    // Queues the device in the log-in list to be logged out and in again
    // (its log-in fields changed); returns at once.
    void ReloginDevice(int deviceId);
    std::list<int> ReloginDevices() const;
    std::list<int> UnreachableDevices() const;

    // One pass of the link-status worker; a start while a pass runs does nothing.
    void StartCheckAllDevLinkStatus();
    // Ends a pass under way and waits for it.
    void StopCheckAllDevLinkStatus();

    void SetAutoModifyDeviceIP(bool on) { m_bAutoModifyDeviceIP = on; }
    bool AutoModifyDeviceIP() const { return m_bAutoModifyDeviceIP.load(); }

    // The notices below come from one adapter, whose vendor type (`family`:
    // 0 for the maker's devices, 1 ONVIF, 2 Hikvision, 3 Dahua) names the
    // library that numbered the log-in handle: each library counts its own
    // log-ins from 1, so the handle finds the device only together with it.
    //
    // A device message of an adapter (callback type 0): kind 0 from the
    // maker's devices, 1 from ONVIF devices, 3 from Dahua's, 7 from vendor
    // type 7, each with the maker's alarm record; queued for the alarm worker.
    void QueueDeviceMessage(int family, int loginHandle, int alarmType, int kind, const char *data, int length);
    // A log-in's connection was lost (callback type 1, MSG_ROUTER_CONNECTION_LOST);
    // refusal: 0, or the log-in's code of a device that refuses the log-in's
    // credentials (-7), which the log-out handshake then reports.
    void OnConnectionLost(int family, int loginHandle, int refusal = 0);
    // The alarms of an ONVIF log-in cannot be had while the device answers
    // (lost, with the HTTP status its event service answered and the cause),
    // or come again (callback type 3): event TESRA_DEVICE_ALARMS_LOST or
    // TESRA_DEVICE_ALARMS_BACK.
    void OnAlarmsState(int family, int loginHandle, bool lost, int httpStatus, const char *cause);
    // A notice of a log-in's connection (callback type 2): a live stream of
    // the channel `value` was lost. The live-view module hears of it
    // (MSG_LIVE_STREAM_LOST) and tells the host of the window it was shown in.
    void OnConnectionNotice(int family, int loginHandle, int value);

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;

private:
    struct AlarmEntry
    {
        int deviceId = 0;
        int loginHandle = 0;
        int alarmType = 0;
        int length = 0;
        char data[kMaxAlarmData] = {};
    };

    int HandleLoginDevice(const LogicQueueMsg &request);
    // MSG_LOGIN_FREE_ADDRESS: a free address of the local network into the
    // caller's LAN record; event TESRA_DEVICE_ADDRESS_FOUND.
    void HandleAutoGetAddress(const LogicQueueMsg &message);
    // MSG_LOGIN_CHANGE_ADDRESS: the caller's change sent to the device, which
    // is then moved, logged out and queued; event TESRA_DEVICE_ADDRESS_CHANGED.
    void HandleModifyDeviceIP(const LogicQueueMsg &message);
    // What the relogin worker does after the automatic address step.
    enum AutoStepResult { AUTO_GO_ON, AUTO_DROP, AUTO_RETRY };
    // Moves a maker's device that the LAN search finds but that does not
    // answer at its address to the first free address of the local network.
    AutoStepResult AutoModifyAddress(const Tesra_DeviceInfo &record);
    void ReloginProcess();
    // The next device of the lists, the log-in list first; a device of the
    // retry list after a pause of 1000 ms. False when the worker is to stop.
    bool TakeNextDevice(int *deviceId);
    // Takes the device off both lists; the caller holds m_listMutex.
    void TakeOffListsLocked(int deviceId);
    void AlarmProcess();
    void CheckAllDevLinkStatus();
    // Waits up to ms on the link-status worker's condition; false when it is to stop.
    bool LinkStatusPause(int ms);
    // Logs out every device found logged in (destruction).
    void LogoutAll();

    // A notification for the dispatcher.
    void PostNotify(int id, int deviceId, int value = 0, int extra = 0);
    // Notification 1 after a log-in attempt; failure < 0 names a failed one.
    void PostLoginResult(int deviceId, int failure);
    std::shared_ptr<QMutex> DeviceLock(int deviceId);
    // The log-in attempts of a device that ended, the last one's result and
    // what it logged in with (a digest of the record's log-in fields): an
    // attempt that waited for another one takes its refusal.
    static QByteArray LoginKey(const Tesra_DeviceInfo &record);
    unsigned EndedAttempts(int deviceId);
    void NoteAttempt(int deviceId, const Tesra_DeviceInfo &sent, int result);
    // The refusal (-7, -8, ...) of an attempt with the same log-in fields that
    // ended since `seen`; 0 when none did.
    int RefusedMeanwhile(int deviceId, unsigned seen, const Tesra_DeviceInfo &record);
    // The result of the device's last attempt when it asked with the log-in
    // fields the record has now (a refusal -7, -8, ... or 100 logged in); 0
    // when it asked with others.
    int LastResultAsItIs(const Tesra_DeviceInfo &record);

    static void ReloginEntry(void *user);
    static void AlarmEntryPoint(void *user);
    static void LinkStatusEntry(void *user);
    static void OnDeviceMessage(int loginHandle, int alarmType, int kind, const char *data, int length, void *user);
    static void OnDisconnect(int reason, int loginHandle, void *user);
    static void OnConnectState(int loginHandle, int kind, int value, void *user);
    static void OnAlarmState(int loginHandle, int lost, int httpStatus, const char *cause, void *user);

    CMyThread m_linkStatusThread;
    std::atomic<bool> m_linkStatusStop { true };
    QMutex m_linkStatusMutex;
    QWaitCondition m_linkStatusWake;

    CMyThread m_reloginThread;
    mutable QMutex m_listMutex;
    QWaitCondition m_listChanged;
    std::list<int> m_loginList;
    std::list<int> m_retryList;
    bool m_reloginStop = false; // guarded by m_listMutex
    // The retry the worker pauses before, 0 when none; guarded by m_listMutex.
    int m_pausedId = 0;
    // Devices the worker logs out before it logs them in; guarded by m_listMutex.
    std::set<int> m_logoutFirst;
    // Devices lost because they refuse the log-in's credentials, with the
    // log-in's code, until their log-out handshake; guarded by m_listMutex.
    std::map<int, int> m_refusedLogins;
    // The log-in attempts of each queued device that had ended when it was
    // queued (EndedAttempts); guarded by m_listMutex.
    std::map<int, unsigned> m_queuedAt;
    std::atomic<bool> m_stopping { false };

    CMyThread m_alarmThread;
    QMutex m_alarmMutex;
    QWaitCondition m_alarmQueued;
    std::deque<AlarmEntry> m_alarmQueue;
    bool m_alarmStop = false; // guarded by m_alarmMutex

    QMutex m_deviceLocksMutex;
    std::map<int, std::shared_ptr<QMutex>> m_deviceLocks;
    struct LoginAttempt
    {
        unsigned ended = 0;
        int result = 0;
        QByteArray key;
    };
    std::map<int, LoginAttempt> m_loginAttempts; // guarded by m_deviceLocksMutex

    // The adapters this module registered its callbacks with, and for each
    // the user value its callbacks get: this module and the adapter's family.
    struct FamilyHook
    {
        CLoginDeviceMdl *module = nullptr;
        int family = 0;
    };
    std::vector<std::shared_ptr<ISocketInterFace>> m_adapters;
    std::vector<std::unique_ptr<FamilyHook>> m_hooks;

    std::atomic<bool> m_bAutoModifyDeviceIP { false };
};
