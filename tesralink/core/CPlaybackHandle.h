// The playback handle: playback, download and local-file requests of the
// exports, their answers and progress notifications.
#pragma once

#include "modules/LogicMsg.h"

#include <memory>

template <typename T> class CSingletonHolder;

class CPlaybackHandle
{
public:
    static std::shared_ptr<CPlaybackHandle> Instance();
    static void UnInstance();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

    // Notification 40: a local recording of a playback window stopped.
    void OnLocalRecordStop(const LogicMsg &message);

private:
    friend class CSingletonHolder<CPlaybackHandle>;
    CPlaybackHandle() = default;
    ~CPlaybackHandle() = default;
};
