// Runs the deferred record and picture searches of the playback module one
// after the other on a thread of its own, so that the module never waits for
// a device. Each search calls the adapter's synchronous search, which reports
// through the result callback on this thread before it returns.
//
// The dispatcher starts the one instance and releases it at shut-down, before
// the modules go. Stopping drops the searches still queued, unrun.
#pragma once

#include "CRecordSearchSink.h"
#include "adapters/RecordQueryCondition.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <memory>

template <typename T> class CSingletonHolder;

class QueryThread : public QThread
{
public:
    // A search: the condition (device id at 12) and the result callback's
    // user value, which the queue owns from AddRequest on.
    struct Request
    {
        RecordQueryCondition condition;
        std::unique_ptr<CRecordSearchSink::User> user;
    };

    static std::shared_ptr<QueryThread> Instance();
    static std::shared_ptr<QueryThread> Peek();
    // Stops the thread (dropping what is queued) and forgets the instance.
    static void UnInstance();

    // Starts the thread; 7 (inherit) is what the library passes.
    void StartThread(int priority);
    // Sets the stop flag, wakes the thread and waits for it; searches still
    // queued are freed unrun.
    void StopThread();

    void AddRequest(Request request);
    size_t QueuedCount() const;

protected:
    void run() override;

private:
    friend class CSingletonHolder<QueryThread>;
    QueryThread() = default;
    ~QueryThread() override;

    // One search; false when its device is unknown, logged out or without adapter.
    static bool RunSearch(Request &request);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Request> m_queue;
    bool m_stop = false;
};
