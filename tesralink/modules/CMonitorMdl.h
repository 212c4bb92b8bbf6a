// The live-view module: owns every live session of the library. It opens a
// device channel in a window (logging the device in first when needed),
// closes by window, by channel and by device, and passes sound, colour,
// volume, display-region, fisheye and fluency settings to the sessions.
//
// One session per device channel and window class ("%1:%2:%3": device,
// channel, class), so every live window 0 to 255 of a channel shares one: a
// second window takes the session over, and the first window's decoder is
// closed. Results go to the dispatcher as notifications 3 (open result), 13
// (volume), 31 (sound) and 32 (colour); closing a device raises (2, 1) and
// (3, 1) itself.
//
// Threads: the handlers run on the module thread, and the session table and
// the sessions are that thread's alone (created, driven and deleted there),
// so no lock guards them and no event is raised under one. The destructor
// runs after the thread has stopped.
#pragma once

#include "CProcessBase.h"

#include <map>
#include <memory>
#include <string>

class CRealPlaySession;

class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase *parent);
    ~CMonitorMdl() override;

    // 1 for windows 320 to 383, 2 for 384 to 447, 0 for every other.
    static int WindowClass(int window);
    static std::string SessionKey(int deviceId, int channel, int windowClass);

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request) override;

private:
    // An opening kept while its device logs in.
    struct WaitingOpen
    {
        int keepId = 0;
        int deviceId = 0;
        int channel = 0;
    };

    // afterLogin: the device's log-in just answered, so a device still not
    // logged in fails the opening instead of being asked for again.
    void HandleOpenVideo(const LogicQueueMsg &message, bool afterLogin);
    void OpenOnDevice(const LogicQueueMsg &message);
    int HandleCloseVideoByWndNo(const LogicQueueMsg &message);
    int HandleCloseVideoByCamera(const LogicQueueMsg &message);
    int HandleCloseVideoByDevID(const LogicQueueMsg &message);
    void HandleDeviceLost(int deviceId);
    void OnLoginAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &kept);
    void HandleRenderStatus(int first, int end, bool enable);
    void HandleFluency(int level);
    void HandleOpenGLTest(int window, uintptr_t hwnd);
    void HandleSettings(const LogicQueueMsg &message);

    // Notification 3 for the opening message with this result.
    void PostOpenResult(const LogicQueueMsg &open, int result);
    // A notification for the dispatcher with +44 device and +16 channel.
    void PostChannelNote(int id, int deviceId, int channel, int value20, int value24);
    // Posts the answer now; the handler then returns 0 so that no second one follows.
    int AnswerNow(const LogicQueueMsg &request, int result);
    // The class-0 session of the message's device and channel, or null.
    CRealPlaySession *ChannelSession(const LogicQueueMsg &message);
    // Forgets openings that wait for a log-in and match (window -1, channel -1: any).
    void DropWaitingOpens(int deviceId, int channel, int window);

    std::map<std::string, std::unique_ptr<CRealPlaySession>> m_sessions;
    // Openings waiting for a log-in, by window: only the latest request of a
    // window counts, and a close of it cancels it.
    std::map<int, WaitingOpen> m_waitingOpens;
    // Channels closed by closing whole devices, for the debug line.
    int m_closeCount = 0;
};
