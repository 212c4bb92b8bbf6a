/*
 * Queues searches and runs them one at a time on a single worker thread. AddRequest appends under
 * m_mutex and wakes run, which takes the front request and passes it to RunSearch, then pauses if
 * the search reached an adapter. StopThread sets m_stop, waits for that loop and empties the
 * queue; StartThread clears the flag first, or the loop would end at once.
 */
#include "QueryThread.h"

#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "stores/CDeviceInfoManager.h"
#include "util/CSingletonHolder.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

CSingletonHolder<QueryThread> g_holder;

// The pause after each search.
constexpr unsigned long kSearchPauseMs = 10;

} // namespace

std::shared_ptr<QueryThread> QueryThread::Instance()
{
    return g_holder.Get([] { return new QueryThread; });
}

std::shared_ptr<QueryThread> QueryThread::Peek()
{
    return g_holder.Peek();
}

void QueryThread::UnInstance()
{
    if (const auto thread = g_holder.Take())
        thread->StopThread();
}

QueryThread::~QueryThread()
{
    StopThread();
    // Whichever thread lets go last waits too: an ended thread returns at once.
    wait();
}

void QueryThread::StartThread(int priority)
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = false;
    }
    start(static_cast<QThread::Priority>(priority));
}

void QueryThread::StopThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    if (isRunning() && QThread::currentThread() != this)
        wait();
    // Declared outside the locked block, so the dropped requests and their user values are freed
    // after the mutex is released.
    std::deque<Request> dropped;
    {
        QMutexLocker lock(&m_mutex);
        dropped.swap(m_queue);
    }
}

void QueryThread::AddRequest(Request request)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(request));
    m_wake.wakeOne();
}

size_t QueryThread::QueuedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

bool QueryThread::RunSearch(Request &request)
{
    const auto store = CDeviceInfoManager::Peek();
    // The log-in handle is looked up now, not when queued; a device logged out meanwhile (handle
    // below 1) has its search dropped.
    const DeviceInfoPtr device = store ? store->getDeviceById(request.condition.requestId) : nullptr;
    if (!device || device->LoginHandle < 1)
        return false;
    request.condition.loginHandle = device->LoginHandle;
    const auto adapter = getSocketInterface(device->DeviceType, device->Vendor);
    if (!adapter)
        return false;
    adapter->GetNetPicture(request.condition, request.user.get());
    return true;
}

void QueryThread::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        if (m_queue.empty()) {
            m_wake.wait(&m_mutex);
            continue;
        }
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked for the search, so AddRequest and StopThread need not wait on a device to get
        // the mutex.
        lock.unlock();
        const bool searched = RunSearch(request);
        request = Request(); // the user value goes with the search
        lock.relock();
        // A dropped search is followed by the next one at once.
        if (searched) {
            const QDeadlineTimer pause(kSearchPauseMs);
            // AddRequest wakes this wait too, so the deadline is checked again; only a stop cuts
            // the pause short.
            while (!m_stop && !pause.hasExpired())
                m_wake.wait(&m_mutex, pause);
        }
    }
    std::deque<Request> dropped;
    dropped.swap(m_queue);
}
