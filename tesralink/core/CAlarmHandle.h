// The last stage of a device alarm inside the library. The dispatcher appends
// each alarm notification (2) to this handle's queue; the handle's own thread
// turns it into message 5 for the dispatcher, which raises the host's alarm
// event. Alarm handling thus never holds up the dispatcher.
#pragma once

#include "modules/LogicMsg.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <deque>

template <typename T> class CSingletonHolder;

class CAlarmHandle : public QThread
{
public:
    // Created, with its thread started, on first use.
    static CAlarmHandle *Instance();
    static void UnInstance();

    void PushEvent(const LogicMsg &message);
    virtual void StartThread(int priority);
    // Drops what is queued, stops the thread and waits up to `ms` (-1 without
    // a limit); true when the thread ended.
    virtual bool StopThread(int ms);

protected:
    void run() override;

private:
    friend class CSingletonHolder<CAlarmHandle>;
    CAlarmHandle() = default;
    ~CAlarmHandle() override;

    QMutex m_queueMutex;
    std::deque<LogicMsg> m_queue;
    std::atomic<bool> m_stop { false };
};
