// The device-control handle: talk, PTZ, reboot, clock and log-clearing requests
// of the exports and the results the device-control module reports.
#pragma once

#include "modules/LogicMsg.h"

#include <memory>

template <typename T> class CSingletonHolder;

class CDevCtrlHandle
{
public:
    static std::shared_ptr<CDevCtrlHandle> Instance();
    static void UnInstance();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

private:
    friend class CSingletonHolder<CDevCtrlHandle>;
    CDevCtrlHandle() = default;
    ~CDevCtrlHandle() = default;
};
