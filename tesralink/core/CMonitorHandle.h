// The live-view handle: builds the live-view requests of the exports and turns
// their answers and the live-view notifications into window state and events.
#pragma once

#include "modules/LogicMsg.h"

#include <memory>

template <typename T> class CSingletonHolder;

class CMonitorHandle
{
public:
    static std::shared_ptr<CMonitorHandle> Instance();
    static void UnInstance();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

    // Before a logged-in device is removed: its windows are reset and the
    // close request (154) is posted, whose answer has the login module log it
    // out; then the device-control module drops its talk (353).
    void CloseDeviceVideo(int deviceId);

private:
    friend class CSingletonHolder<CMonitorHandle>;
    CMonitorHandle() = default;
    ~CMonitorHandle() = default;
};
