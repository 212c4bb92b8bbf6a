// The device-control handle: talk, PTZ by device, reboot, clock and
// log-clearing requests of the exports, and the results the device-control
// module reports back.
//
// The requests are posted and never waited for: their outcome reaches the
// host as events (reboot (1, 7), clock (1, 9), log (1, 17), talk (1, 5) and
// (1, 6), PTZ the configuration module's (3, 18)).
#pragma once

#include "modules/LogicMsg.h"

#include <memory>

template <typename T> class CSingletonHolder;

class CDevCtrlHandle
{
public:
    static std::shared_ptr<CDevCtrlHandle> Instance();
    static void UnInstance();

    // Each posts its request and returns 1.
    int StartTalk(int deviceId, int channel);
    int StopTalk(int deviceId, int channel);
    int RebootDevice(int deviceId);
    int SyncDeviceTime(int deviceId);
    int ClearDevLog(int deviceId);
    // Go to preset (19) and tour start and stop (28, 29) carry their value as
    // those requests read it; every other command goes as a move or lens
    // command with its command, speed (`value`) and stop flag.
    int SendPTZCtrl(int deviceId, int channel, int command, int value, int stop);

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications 27, 28, 29, 37 and 39, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

private:
    friend class CSingletonHolder<CDevCtrlHandle>;
    CDevCtrlHandle() = default;
    ~CDevCtrlHandle() = default;
};
