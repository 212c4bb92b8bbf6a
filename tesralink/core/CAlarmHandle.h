// The last stage of a device alarm inside the library. The dispatcher appends
// each alarm notification (2) to this handle's queue; the handle's own thread
// waits for them and turns each into message 5 for the dispatcher, which
// raises the host's alarm event. Alarm handling thus never holds up the
// dispatcher.
#pragma once

#include "modules/LogicMsg.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <memory>

template <typename T> class CSingletonHolder;

class CAlarmHandle : public QThread
{
public:
    // Created, with its thread started, on first use.
    static std::shared_ptr<CAlarmHandle> Instance();
    static std::shared_ptr<CAlarmHandle> Peek();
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
    QWaitCondition m_queued;
    std::deque<LogicMsg> m_queue;
    bool m_stop = false; // guarded by m_queueMutex
};
