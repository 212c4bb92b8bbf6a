/*
 * Runs jobs on a Qt thread, started on demand, by invoking them on a context object that lives
 * there. Post and Call both go through StartLocked, which creates thread and context together
 * under m_mutex; Post queues the job and returns, Call waits until it has run. Stop from another
 * thread takes both pointers away first, so a later Post would start a new thread.
 */
#include "CEventThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace playcore {

CEventThread::~CEventThread()
{
    Stop();
}

QObject *CEventThread::EnsureStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return StartLocked();
}

QObject *CEventThread::StartLocked()
{
    if (m_thread)
        return m_context;
    if (!QCoreApplication::instance())
        return nullptr;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("player-audio"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    return m_context;
}

bool CEventThread::Post(std::function<void()> job)
{
    // Held while posting, so Stop cannot take the context away meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    QObject *context = StartLocked();
    return context && QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
}

bool CEventThread::Call(const std::function<void()> &job)
{
    QObject *context = EnsureStarted();
    if (!context)
        return false;
    // A blocking queued call to the current thread would wait for itself forever, so the job runs
    // directly.
    if (IsCurrent()) {
        job();
        return true;
    }
    return QMetaObject::invokeMethod(context, job, Qt::BlockingQueuedConnection);
}

bool CEventThread::IsCurrent() const
{
    return m_thread && QThread::currentThread() == m_thread;
}

QObject *CEventThread::Context()
{
    return EnsureStarted();
}

void CEventThread::Stop(const std::function<void()> &cleanup)
{
    QThread *thread = nullptr;
    QObject *context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread)
            return;
        if (QThread::currentThread() == m_thread) {
            // Runs with m_mutex held, so cleanup must not call Post, Call or Context here.
            if (cleanup)
                cleanup();
            m_thread->quit();
            return;
        }
        thread = m_thread;
        context = m_context;
        m_thread = nullptr;
        m_context = nullptr;
    }
    // Queued behind the jobs already posted, which therefore still run; blocking, so the context
    // is gone before the loop is told to quit.
    QMetaObject::invokeMethod(
        context,
        [context, cleanup]() {
            if (cleanup)
                cleanup();
            delete context;
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace playcore
