// The router: owns the module threads and routes every message between them.
// Messages from the dispatcher get their destination from their id range;
// messages for the dispatcher (destination 6) leave through the outgoing
// callback. Deleting the router stops and deletes every module.
#pragma once

#include "CProcessBase.h"

#include <QMutex>

class CMonitorMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevControlMdl;
class CPlayBackMdl;
class CRecordMdl;
class CAlarmMdl;

// Called on the router thread for every message addressed to the dispatcher.
typedef int (*LogicOutCallback)(const LogicQueueMsg *message, intptr_t user);

class CLogicMdl : public CProcessBase
{
public:
    CLogicMdl();
    ~CLogicMdl() override;

    // Destination module of a message the dispatcher posts, by its id.
    static int DestinationOf(int msgId);

    // Takes a message from the dispatcher: source 6, destination by id.
    void Post(const LogicMsg &message);
    void SetOutCallback(LogicOutCallback callback, intptr_t user);

    void StopAllThread();

    // The login module's device lists: the devices to log in (again) next,
    // and those that did not answer a ping. A device is on one list at most.
    void AddReloginDevice(int deviceId);
    void AddUnreachableDevice(int deviceId);
    // The device is logged out and queued for a new log-in.
    void ReloginDevice(int deviceId);
    // Whether the login module corrects the address of an unreachable device.
    void SetAutoModifyDeviceIP(bool on);
    // One pass of the login module's link-status worker: every device is
    // pinged and queued for log-in.
    void StartCheckLinkStatusThread();
    CLoginDeviceMdl *LoginModule() const { return m_logDevMdl; }

    // The module of a module number (1, 2, 3, 4, 7), or null.
    CProcessBase *Module(int number) const;
    CRecordMdl *RecordModule() const { return m_recordMdl; }
    CConfigureMdl *ConfigureModule() const { return m_cfgMdl; }
    // Starts the record module's disk worker (after each log-in's load).
    void StartRecordThread();
    // Ends the record module's disk and schedule workers until the next
    // StartRecordThread (a stop of all recording); waits for them.
    void StopRecordThread();
    // Whether the channel's class-0 live session records; any thread.
    bool IsLiveRecording(int deviceId, int channel) const;
    // Whether the playback session of that kind (0 file, 1 time span) records locally; any thread.
    bool IsPlaybackRecording(int deviceId, int channel, int kind) const;

protected:
    int OnRoute(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;

private:
    CMonitorMdl *m_monitorMdl = nullptr;
    CLoginDeviceMdl *m_logDevMdl = nullptr;
    CConfigureMdl *m_cfgMdl = nullptr;
    CDevControlMdl *m_devCtrlMdl = nullptr;
    CPlayBackMdl *m_playbackMdl = nullptr;
    CRecordMdl *m_recordMdl = nullptr;
    CAlarmMdl *m_alarmMdl = nullptr;

    QMutex m_callbackMutex;
    LogicOutCallback m_outCallback = nullptr;
    intptr_t m_outUser = 0;
};
