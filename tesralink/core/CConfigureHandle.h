// The configuration handle: device configuration, LAN search, device logs and
// upgrades requested by the exports, and the results the configuration module reports.
#pragma once

#include "modules/LogicMsg.h"

template <typename T> class CSingletonHolder;

#include <atomic>

class CConfigureHandle
{
public:
    static CConfigureHandle *Instance();
    static void UnInstance();
    // The instance when one exists; never creates it.
    static CConfigureHandle *Peek();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

    // Notification 35 for a device.
    void OnDeviceNotify(int deviceId);
    // The next device of a running batch upgrade.
    void NextBatchUpgrade();
    // False while a LAN device search runs; the library's shut-down waits for it.
    bool IsSearchIdle() const { return m_searchIdle.load(); }
    void SetSearchIdle(bool idle) { m_searchIdle = idle; }

private:
    friend class CSingletonHolder<CConfigureHandle>;
    CConfigureHandle() = default;
    ~CConfigureHandle() = default;
    std::atomic<bool> m_searchIdle { true };
};
