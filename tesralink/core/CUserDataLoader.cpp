/*
 * Keeps two ends of a load apart: the flag under the mutex, which WaitUntilLoaded watches, and the
 * end of the thread, which Wait and the destructor watch. Start sets the flag and Finished clears
 * it, so table readers can go on while the thread still runs its last steps.
 */
#include "CUserDataLoader.h"

#include "util/CMyThread.h"

#include <QMutexLocker>
#include <QThread>

CUserDataLoader::CUserDataLoader(std::function<void()> load)
    : m_load(std::move(load))
    , m_thread(std::make_unique<CMyThread>())
{
    m_thread->SetCallback(&CUserDataLoader::Entry, this);
}

CUserDataLoader::~CUserDataLoader()
{
    m_thread->wait();
}

void CUserDataLoader::Entry(void *user)
{
    auto *self = static_cast<CUserDataLoader *>(user);
    self->m_load();
    // Releases waiters even when the load did not call Finished itself; a second call does no
    // harm.
    self->Finished();
}

void CUserDataLoader::Start()
{
    QMutexLocker lock(&m_mutex);
    // A load that still runs is not started a second time.
    if (m_thread->isRunning())
        return;
    // Set before the thread starts, so a WaitUntilLoaded right after Start already blocks.
    m_loading = true;
    m_thread->start(QThread::InheritPriority);
}

bool CUserDataLoader::Wait(int ms)
{
    if (IsLoaderThread())
        return false;
    return m_thread->wait(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
}

bool CUserDataLoader::IsRunning() const
{
    return m_thread->isRunning();
}

bool CUserDataLoader::IsLoaderThread() const
{
    return QThread::currentThread() == m_thread.get();
}

void CUserDataLoader::Finished()
{
    QMutexLocker lock(&m_mutex);
    m_loading = false;
    m_loaded.wakeAll();
}

void CUserDataLoader::WaitUntilLoaded()
{
    if (IsLoaderThread())
        return;
    QMutexLocker lock(&m_mutex);
    while (m_loading)
        m_loaded.wait(&m_mutex);
}
