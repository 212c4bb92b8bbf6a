#include "CSearchDeviceThread.h"

#include "core/CGlobalLogic.h"
#include "ui/CModelManager.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
CSearchDeviceThread::SearchFunction g_search;

} // namespace

CSearchDeviceThread::CSearchDeviceThread(QObject *parent)
    : QThread(parent)
{
    connect(this, &CSearchDeviceThread::searchStarted, CModelManager::Instance(), &CModelManager::onStartSearchDevice);
}

CSearchDeviceThread::~CSearchDeviceThread()
{
    // The search blocks in the library for its time-out and then returns;
    // ending the thread by force could leave the library's locks held.
    wait();
}

void CSearchDeviceThread::setSearchFunction(SearchFunction function)
{
    QMutexLocker locker(&g_lock);
    g_search = std::move(function);
}

void CSearchDeviceThread::run()
{
    // The values are set on the GUI thread before start(); start() orders them.
    const int waitTime = m_waitTime;
    const bool includeAdded = m_includeAdded;
    const int mode = m_mode;
    Q_EMIT searchStateChanged(true);
    Q_EMIT searchStarted();
    SearchFunction search;
    {
        QMutexLocker locker(&g_lock);
        search = g_search;
    }
    if (search)
        search(waitTime, includeAdded, mode);
    else
        CGlobalLogic::Instance()->searchDevice(waitTime, includeAdded, mode);
    Q_EMIT searchStateChanged(false);
    Q_EMIT searchEnded();
}
