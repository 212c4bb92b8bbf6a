// Base of every module thread and of the router: a thread with a first-in
// first-out queue of messages in queue form, each handed to one of four
// virtual handlers by its kind. The thread sleeps on the queue until a
// message or the stop request arrives. It also keeps the requests the module
// posted, so their answers can be matched, and a second table for messages
// the module keeps while it waits for something else.
#pragma once

#include "LogicMsg.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <map>

class CProcessBase : public QThread
{
public:
    CProcessBase(CProcessBase *parent, bool router);
    ~CProcessBase() override;

    // Starts the thread; 7 (QThread::InheritPriority) is what the library passes.
    virtual void StartThread(int priority);
    // Sets the stop flag, wakes the thread and waits up to `ms` (-1: 5000 ms)
    // for it to end. A handler that overruns the time keeps the thread alive;
    // the owner's destructor waits for it.
    virtual void StopThread(int ms);

    // Sends a message to `target` (default: the parent). A request first gets
    // this module's next request id and a kept copy. -1 without target and parent.
    int PostMessage(const LogicQueueMsg &message, CProcessBase *target = nullptr);
    // Appends a copy of the message to the target's queue.
    static int PushMessage(CProcessBase *target, const LogicQueueMsg &message);
    // The answer to a request: body copied, source and destination swapped,
    // kind answer, result in +12.
    static void MakeAnswer(const LogicQueueMsg &request, LogicQueueMsg *answer, int result);

    int KeepRequest(const LogicQueueMsg &message);
    int TakeRequest(int requestId, LogicQueueMsg *out);
    int KeepRequest2(const LogicQueueMsg &message);
    int TakeRequest2(int keepId, LogicQueueMsg *out);
    int NextRequestID();

    // Takes one message from the queue and handles it; 1 when the queue was
    // empty. Never waits.
    int ProcessOne();
    // Takes the front message out of the queue without handling it; -1 when empty.
    int TakeQueued(LogicQueueMsg *out);
    // Takes the front message out of the queue when `wanted` accepts it
    // (called under the queue's lock: it must not touch the queue).
    bool TakeQueuedIf(const std::function<bool(const LogicQueueMsg &)> &wanted, LogicQueueMsg *out);
    // Number of messages waiting in the queue.
    size_t QueuedCount() const;
    // Number of requests kept in the first and second maps.
    size_t KeptRequestCount() const;
    size_t KeptRequest2Count() const;

    CProcessBase *Parent() const { return m_parent; }
    bool IsStopping() const { return m_stop.load(); }

protected:
    void run() override;

    // Hands a message to the handler of its kind; a request with a non-zero
    // result is answered to the parent at once.
    void HandleByKind(const LogicQueueMsg &message);

    virtual int OnRoute(const LogicQueueMsg &message);
    virtual int OnRequest(const LogicQueueMsg &message);
    virtual int OnNotify(const LogicQueueMsg &message);
    virtual int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request);

    std::atomic<bool> m_stop { false };

private:
    void Enqueue(const LogicQueueMsg &message);
    // Hands a message taken from the queue to its handler.
    void Handle(const LogicQueueMsg &message);

    CProcessBase *m_parent;
    bool m_router;

    mutable QMutex m_queueMutex;
    QWaitCondition m_queueChanged;
    std::deque<LogicQueueMsg> m_queue;

    mutable QMutex m_keptMutex;
    std::map<int32_t, LogicQueueMsg> m_kept;
    std::atomic<int32_t> m_requestCounter { 0 };

    mutable QMutex m_kept2Mutex;
    std::map<int32_t, LogicQueueMsg> m_kept2;
    std::atomic<int32_t> m_keepCounter { 0 };
};
