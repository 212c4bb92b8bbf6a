// An adapter of the test's own in place of the maker's (replaceSocketInterface):
// log-ins answer as the test says and can be held at a gate, log-outs are
// counted, and the callbacks the library registers can be fired by hand.
#pragma once

#include "adapters/ISocketInterFace.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CFakeAdapter : public ISocketInterFace
{
public:
    // What the next log-ins answer: a handle (above 0) with these counts, or
    // a failure with this status code.
    void SucceedWith(int analogChannels);
    void FailWith(int status);
    // Log-ins with another password than this one (when not empty) are
    // refused with -7, whatever else is set.
    void AcceptOnly(const std::string &password);
    // Log-ins wait at the gate until it opens.
    void CloseGate();
    void OpenGate();
    // Log-outs wait at their own gate, after they are counted.
    void CloseLogoutGate();
    void OpenLogoutGate();
    bool WaitForLogouts(size_t count, std::chrono::milliseconds timeout);
    // Waits until this many log-ins have begun.
    bool WaitForLogins(int count, std::chrono::milliseconds timeout);
    int Logins() const;
    // The most log-ins that ran at one time.
    int MostAtOnce() const;
    std::vector<int> Logouts() const;
    int LastHandle() const;
    // The password of the last log-in.
    std::string LastPassword() const;

    // The library's callbacks of SetCallback type 0 (device message) and 1
    // (connection lost; reason as the adapter gives it first: 0, or the
    // log-in's code of a device that refuses the credentials).
    void FireMessage(int loginHandle, int alarmType, const char *data, int length);
    void FireLost(int loginHandle, int reason = 0);

    int ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) override;
    int DisconnectDevice(int loginHandle) override;
    int SetCallback(int type, void *callback, void *user) override;
    bool SyncTime(int) override { return true; }
    bool SetupAlarmChan(int, bool) override { return true; }

    int ConnectDeviceEx(Tesra_DeviceInfo, Tesra_DeviceInfo *) override { return 0; }
    int ConnectChanel(int, int, int, uintptr_t, int *, StreamDataCallback, void *) override { return 0; }
    int DisconnectChanel(int, int, int, int) override { return 0; }
    int Reserved1(int, int, int, int, int, int, int, int, int) override { return 0; }
    int GetDevConfig(int, int, int, int, char *, int, int *, int) override { return -25; }
    int SetDevConfig(int, int, int, int, const char *, int, int) override { return -25; }
    bool Reserved2(int, int, int, int, int, int, int) override { return false; }
    int MakeKeyFrame(int, int, int) override { return 0; }
    bool PTZControl(int, int, int, const int32_t *, char *, int, int) override { return false; }
    int StartTalk(int, const void *, TalkDataCallback, void *) override { return -25; }
    int StartChannelTalk(int, int, const void *, TalkDataCallback, void *) override { return -25; }
    int StopTalk(int, int) override { return 0; }
    int SendTalkData(int, const char *, int) override { return -25; }
    int FindFile(const RecordQueryCondition &, RecordQueryCallback, void *) override { return -25; }
    int PlaybackByRecordFile(
        int, int, const RecordFileEntry *, PlayPositionCallback, StreamDataCallback, void *, int) override
    {
        return -25;
    }
    int DownLoadByRecordFile(int, int, const RecordFileEntry *, const char *, PlayPositionCallback, void *) override
    {
        return -25;
    }
    int PlaybackByTime(int, int, int64_t, int64_t, PlayPositionCallback, StreamDataCallback, void *, int, int) override
    {
        return -25;
    }
    bool PausePlayback(int, int, int, bool) override { return false; }
    bool StopPlayback(int, int, int) override { return false; }
    bool StopDownload(int, int, int) override { return false; }
    int64_t Reserved3(int) override { return 0; }
    bool SeekPlayback(int, int, int, int, int) override { return false; }
    bool SearchDevice(Tesra_LanDeviceInfo *, int, int *count, int) override
    {
        if (count)
            *count = 0;
        return false;
    }
    // Address changes are kept and answered with
    // the set result.
    int ModifyIPWithoutLogin(void *request) override;
    void SetModifyIPResult(int result);
    std::vector<Tesra_ModifyIPInfo> AddressChanges() const;
    int SendDevCommand(int, const void *, char *, int, int) override { return -25; }
    int RebootDevice(int) override { return -25; }
    int ClearDevLog(int) override { return -25; }
    void SetRecordQueryCallback(RecordQueryCallback) override { }
    int GetNetPicture(const RecordQueryCondition &, void *) override { return 0; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_gateOpen = true;
    bool m_logoutGateOpen = true;
    bool m_succeed = true;
    int m_analog = 4;
    int m_failStatus = -3;
    int m_nextHandle = 100;
    int m_lastHandle = 0;
    std::string m_lastPassword;
    std::string m_acceptOnly;
    int m_logins = 0;
    int m_running = 0;
    int m_mostAtOnce = 0;
    std::vector<int> m_logouts;
    int m_modifyIPResult = -25;
    std::vector<Tesra_ModifyIPInfo> m_addressChanges;
    void *m_callback[3] = {};
    void *m_user[3] = {};
};
