// The configuration handle: device configuration, LAN search, device logs and
// upgrades requested by the exports, and the results the configuration module reports.
#pragma once

#include "modules/LogicMsg.h"

#include <QMutex>
#include <QWaitCondition>

#include <memory>

template <typename T> class CSingletonHolder;

class CConfigureHandle
{
public:
    static std::shared_ptr<CConfigureHandle> Instance();
    static void UnInstance();
    // The instance when one exists; never creates it.
    static std::shared_ptr<CConfigureHandle> Peek();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

    // Notification 35 for a device.
    void OnDeviceNotify(int deviceId);
    // The next device of a running batch upgrade.
    void NextBatchUpgrade();
    // False while a LAN device search runs; the library's shut-down waits for it.
    bool IsSearchIdle() const;
    void SetSearchIdle(bool idle);
    // Waits up to `ms` for a running search to end; true when none runs.
    bool WaitSearchIdle(int ms);

private:
    friend class CSingletonHolder<CConfigureHandle>;
    CConfigureHandle() = default;
    ~CConfigureHandle() = default;

    mutable QMutex m_searchMutex;
    QWaitCondition m_searchEnded;
    bool m_searchIdle = true; // guarded by m_searchMutex
};
