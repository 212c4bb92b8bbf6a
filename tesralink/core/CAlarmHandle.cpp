/*
 * Turns device alarms into host alarms on a thread of its own: PushEvent appends to a queue, and
 * run takes one message at a time and sends its translated form to the message centre. Queue and
 * stop flag share one mutex, so no wake-up is lost between run's check and its wait.
 */
#include "CAlarmHandle.h"

#include "CMessageCenter.h"
#include "modules/LogicMsgViews.h"
#include "util/CSingletonHolder.h"

#include <QMutexLocker>

namespace {
CSingletonHolder<CAlarmHandle> g_holder;
}

std::shared_ptr<CAlarmHandle> CAlarmHandle::Instance()
{
    return g_holder.Get([] {
        auto *handle = new CAlarmHandle;
        handle->StartThread(QThread::InheritPriority);
        return handle;
    });
}

std::shared_ptr<CAlarmHandle> CAlarmHandle::Peek()
{
    return g_holder.Peek();
}

void CAlarmHandle::UnInstance()
{
    g_holder.Release();
}

CAlarmHandle::~CAlarmHandle()
{
    // The thread has to end here, while the queue, mutex and condition that run uses still exist.
    StopThread(-1);
}

void CAlarmHandle::PushEvent(const LogicMsg &message)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.push_back(message);
    m_queued.wakeAll();
}

void CAlarmHandle::StartThread(int priority)
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stop = false;
    }
    start(static_cast<QThread::Priority>(priority));
}

bool CAlarmHandle::StopThread(int ms)
{
    {
        QMutexLocker lock(&m_queueMutex);
        // Alarms still queued are lost; one that run has already taken is still delivered before
        // the thread ends.
        m_queue.clear();
        m_stop = true;
        m_queued.wakeAll();
    }
    return wait(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
}

void CAlarmHandle::run()
{
    QMutexLocker lock(&m_queueMutex);
    while (!m_stop) {
        if (m_queue.empty()) {
            m_queued.wait(&m_queueMutex);
            continue;
        }
        const LogicMsg alarm = m_queue.front();
        m_queue.pop_front();
        if (alarm.Id() != MSG_NOTE_DEVICE_ALARM)
            continue;
        // Unlocked during conversion and delivery so that PushEvent never waits for them; m_stop
        // is read again only after the relock.
        lock.unlock();
        const DeviceAlarmNote reported = DeviceAlarmNote::From(alarm);
        LogicMsg note;
        note.Id() = MSG_NOTE_HOST_ALARM;
        note.Kind() = LOGIC_MSG_NOTIFY;
        HostAlarmNote { reported.device, reported.channel, reported.alarmType, reported.time, reported.state }.To(note);
        CMessageCenter::Instance()->PushIncoming(note);
        lock.relock();
    }
}
