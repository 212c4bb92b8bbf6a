/*
 * Carries messages between module threads: PostMessage and PushMessage append a copy to the
 * target's queue, and run() takes it off on the target's own thread and hands it to the router's
 * handler or to the one for its kind. A posted request leaves a numbered copy behind, which
 * HandleByKind takes back when the answer with that number arrives. Each container has its own
 * mutex, and run() and ProcessOne() release the queue's before a handler starts, so handlers may
 * post to any module, their own included.
 */
#include "CProcessBase.h"

#include <QMutexLocker>

CProcessBase::CProcessBase(CProcessBase *parent, bool router)
    : m_parent(parent)
    , m_router(router)
{ }

CProcessBase::~CProcessBase()
{
    // A thread object must never be destroyed while its thread runs; owners
    // stop modules first, so this only waits for a handler that overran the
    // stop time-out.
    if (isRunning()) {
        // Setting the flag before taking the lock is enough: run() tests it under the lock and
        // gives the lock up only by sleeping or handling, so the wake cannot fall between its test
        // and its sleep.
        m_stop = true;
        {
            QMutexLocker lock(&m_queueMutex);
            m_queueChanged.wakeAll();
        }
        wait();
    }
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.clear();
    }
    {
        QMutexLocker lock(&m_keptMutex);
        m_kept.clear();
    }
    {
        QMutexLocker lock(&m_kept2Mutex);
        m_kept2.clear();
    }
}

void CProcessBase::StartThread(int priority)
{
    // Cleared before start(), or run() would leave at once after an earlier stop. Messages left in
    // the queue by that stop are still there and come first.
    m_stop = false;
    start(static_cast<QThread::Priority>(priority));
}

void CProcessBase::StopThread(int ms)
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stop = true;
        m_queueChanged.wakeAll();
    }
    // run() ends after the message in hand, not after the whole queue.
    wait(ms == -1 ? 5000 : static_cast<unsigned long>(ms));
}

int CProcessBase::PostMessage(const LogicQueueMsg &message, CProcessBase *target)
{
    if (!target)
        target = m_parent;
    if (!target)
        return -1;
    LogicQueueMsg copy = message;
    if (copy.msg.Kind() == LOGIC_MSG_REQUEST) {
        // The number goes into the copy; the caller's message stays unchanged. The copy is kept
        // before it is queued, since the target may answer before this function returns.
        copy.msg.RequestId() = NextRequestID();
        KeepRequest(copy);
    }
    target->Enqueue(copy);
    return 0;
}

int CProcessBase::PushMessage(CProcessBase *target, const LogicQueueMsg &message)
{
    if (!target)
        return -1;
    target->Enqueue(message);
    return 0;
}

void CProcessBase::MakeAnswer(const LogicQueueMsg &request, LogicQueueMsg *answer, int result)
{
    *answer = request;
    // The request id comes along with the copied body, which is what matches the answer later.
    // `answer` must be another object than `request`, or the source would be overwritten before it
    // is read.
    answer->source = request.dest;
    answer->dest = request.source;
    answer->msg.Kind() = LOGIC_MSG_ANSWER;
    answer->msg.Result() = result;
}

int CProcessBase::KeepRequest(const LogicQueueMsg &message)
{
    QMutexLocker lock(&m_keptMutex);
    m_kept[message.msg.RequestId()] = message;
    return 0;
}

int CProcessBase::TakeRequest(int requestId, LogicQueueMsg *out)
{
    QMutexLocker lock(&m_keptMutex);
    auto it = m_kept.find(requestId);
    if (it == m_kept.end())
        return -1;
    if (out)
        *out = it->second;
    // Taken once: a second answer with the same id finds nothing and HandleByKind drops it.
    m_kept.erase(it);
    return 0;
}

int CProcessBase::KeepRequest2(const LogicQueueMsg &message)
{
    const int32_t id = ++m_keepCounter;
    QMutexLocker lock(&m_kept2Mutex);
    m_kept2[id] = message;
    return id;
}

int CProcessBase::TakeRequest2(int keepId, LogicQueueMsg *out)
{
    QMutexLocker lock(&m_kept2Mutex);
    auto it = m_kept2.find(keepId);
    if (it == m_kept2.end())
        return -1;
    if (out)
        *out = it->second;
    m_kept2.erase(it);
    return 0;
}

int CProcessBase::NextRequestID()
{
    return ++m_requestCounter;
}

void CProcessBase::Enqueue(const LogicQueueMsg &message)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.push_back(message);
    // One wake is enough, as only run() sleeps on this condition.
    m_queueChanged.wakeOne();
}

int CProcessBase::TakeQueued(LogicQueueMsg *out)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_queue.empty())
        return -1;
    *out = m_queue.front();
    m_queue.pop_front();
    return 0;
}

bool CProcessBase::TakeQueuedIf(const std::function<bool(const LogicQueueMsg &)> &wanted, LogicQueueMsg *out)
{
    QMutexLocker lock(&m_queueMutex);
    // Only the front is offered, so a wanted message behind another stays where it is and the
    // order holds.
    if (m_queue.empty() || !wanted(m_queue.front()))
        return false;
    *out = m_queue.front();
    m_queue.pop_front();
    return true;
}

size_t CProcessBase::QueuedCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.size();
}

size_t CProcessBase::KeptRequestCount() const
{
    QMutexLocker lock(&m_keptMutex);
    return m_kept.size();
}

size_t CProcessBase::KeptRequest2Count() const
{
    QMutexLocker lock(&m_kept2Mutex);
    return m_kept2.size();
}

int CProcessBase::ProcessOne()
{
    LogicQueueMsg message;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_queue.empty())
            return 1;
        message = m_queue.front();
        m_queue.pop_front();
    }
    Handle(message);
    return 0;
}

void CProcessBase::Handle(const LogicQueueMsg &message)
{
    if (m_router)
        OnRoute(message);
    else
        HandleByKind(message);
}

void CProcessBase::HandleByKind(const LogicQueueMsg &message)
{
    switch (message.msg.Kind()) {
    case LOGIC_MSG_REQUEST: {
        const int result = OnRequest(message);
        // The answer goes to the parent, whatever the request's source. A handler that has
        // answered itself, or will later, must return 0, or a second answer follows.
        if (result != 0 && m_parent) {
            LogicQueueMsg answer;
            MakeAnswer(message, &answer, result);
            PushMessage(m_parent, answer);
        }
        break;
    }
    case LOGIC_MSG_ANSWER: {
        LogicQueueMsg request;
        if (TakeRequest(message.msg.RequestId(), &request) == 0)
            OnAnswer(message, request);
        break;
    }
    case LOGIC_MSG_NOTIFY:
        OnNotify(message);
        break;
    default:
        break;
    }
}

void CProcessBase::run()
{
    QMutexLocker lock(&m_queueMutex);
    while (!m_stop) {
        if (m_queue.empty()) {
            // The wait gives the mutex up while asleep; after a wake both the stop flag and the
            // queue are tested again.
            m_queueChanged.wait(&m_queueMutex);
            continue;
        }
        const LogicQueueMsg message = m_queue.front();
        m_queue.pop_front();
        // Unlocked for the handler's time, so others can queue meanwhile; locked again before the
        // loop looks at the flag and the queue.
        lock.unlock();
        Handle(message);
        lock.relock();
    }
}

int CProcessBase::OnRoute(const LogicQueueMsg &)
{
    return 0;
}

int CProcessBase::OnRequest(const LogicQueueMsg &)
{
    return 0;
}

int CProcessBase::OnNotify(const LogicQueueMsg &)
{
    return 0;
}

int CProcessBase::OnAnswer(const LogicQueueMsg &, const LogicQueueMsg &)
{
    return 0;
}
