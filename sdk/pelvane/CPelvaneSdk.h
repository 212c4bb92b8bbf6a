// The library's state: settings, callbacks, and the tables of log-ins and
// live streams behind the handles. Calls take a copy of what they need under
// the lock and work outside it; callbacks are never called under it.
#pragma once

#include "CPelvaneSoap.h"
#include "Pelvane.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class CPelvaneSession;
class CPelvaneStream;

class CPelvaneSdk
{
public:
    static CPelvaneSdk &Instance();

    void Init();
    void Cleanup();
    void SetDisconnectCallback(Pelvane_DisconnectCallBack callback, intptr_t user);
    void SetAlarmCallback(Pelvane_AlarmCallBack callback, intptr_t user);
    void SetAlarmStateCallback(Pelvane_AlarmStateCallBack callback, intptr_t user);
    void SetConnectTime(int waitMs, int tries);
    void SetDiscoveryAddresses(const char *list);

    int Login(const char *address, int port, const char *user, const char *password);
    int Logout(int handle);
    std::shared_ptr<CPelvaneSession> Session(int handle);
    int RealPlay(int handle, const Pelvane_ClientInfo &request, Pelvane_DataCallBack callback, intptr_t user);
    int StopRealPlay(int stream);
    int Search(Pelvane_LanDevice *entries, int capacity, int *found, int waitMs);
    int Reboot(int handle);
    int Subscribe(int handle);
    int Unsubscribe(int handle);

private:
    CPelvaneSdk() = default;
    // A callback and its user value as they are now, read under the lock.
    template <typename Callback> std::pair<Callback, intptr_t> Held(const Callback &callback, const intptr_t &user)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return { callback, user };
    }
    // Marks the log-in lost and tells the host once, with why (PELVANE_ERR_*).
    void Lost(int handle, int reason);

    // A device that took a reboot goes on answering for a while before it
    // goes down: a log-in meanwhile would find it up, and lose it again a
    // moment later. From the reboot on, its clock is asked at a short pace
    // (on a thread of the watch's own) until it no longer answers; until
    // then a log-in to it is refused as to a device that is away. One that
    // has not gone down after kRestartLongestMs is taken as it is.
    struct Restart
    {
        uint32_t address = 0;
        uint16_t port = 0;
        std::string path; // of its device service
        std::string where;
        std::chrono::steady_clock::time_point since;
        std::atomic<bool> over { false }; // seen down, or waited for long enough
        std::mutex lock;
        std::condition_variable wake;
        bool stop = false; // guarded by lock
        CPelvaneCancel cancel; // ends a question under way
        std::thread thread;
    };
    static constexpr int kRestartPaceMs = 200;
    static constexpr int kRestartAskMs = 1000;
    static constexpr int kRestartLongestMs = 60000;
    void WatchRestart(const std::shared_ptr<CPelvaneSession> &session);
    static void RunRestart(Restart &restart);
    static void EndRestart(const std::shared_ptr<Restart> &restart);
    // Whether a log-in to the device must wait for its restart; a watch
    // that is over is ended and forgotten.
    bool Restarting(const std::string &where);
    // The log line of a log-in's result, if one is due: a failure once with
    // its cause, again when the cause changes or a minute later; the first
    // success after failures. Called without the lock. failure, when given,
    // says why in place of what rc means.
    void TellLogin(
        const std::string &where, const char *user, int rc, const std::string &refusal, const char *failure = nullptr);

    std::mutex m_lock;
    int m_waitMs = 5000;
    int m_tries = 1;
    std::string m_discovery;
    Pelvane_DisconnectCallBack m_disconnect = nullptr;
    intptr_t m_disconnectUser = 0;
    Pelvane_AlarmCallBack m_alarm = nullptr;
    intptr_t m_alarmUser = 0;
    Pelvane_AlarmStateCallBack m_alarmState = nullptr;
    intptr_t m_alarmStateUser = 0;
    int m_nextHandle = 1;
    int m_nextStream = 1;
    std::map<int, std::shared_ptr<CPelvaneSession>> m_sessions;
    // Devices whose last log-in failed, by "address:port".
    struct LoginFailure
    {
        std::string cause;
        std::chrono::steady_clock::time_point told;
        int attempts = 0; // since the line told
    };
    std::map<std::string, LoginFailure> m_loginFailures;
    // What was learnt of a device, by "address:port", for its later log-ins:
    // whether its input tokens count from 0.
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> m_inputsFromZero;
    struct Stream
    {
        int login = 0;
        std::shared_ptr<CPelvaneStream> stream;
    };
    std::map<int, Stream> m_streams;
    // Devices restarting, by "address:port".
    std::map<std::string, std::shared_ptr<Restart>> m_restarts;
};
