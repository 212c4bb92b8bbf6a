/*
 * Runs one stored routine on its own thread; storing the argument first means a loaded routine
 * finds its argument.
 */
#include "CMyThread.h"

CMyThread::CMyThread(QObject *parent)
    : QThread(parent)
{ }

CMyThread::~CMyThread()
{
    if (isRunning())
        wait();
}

void CMyThread::setCallback(ThreadFunc func, void *userData)
{
    m_userData = userData;
    m_threadFunc = func;
}

void CMyThread::run()
{
    const ThreadFunc func = m_threadFunc.load();
    if (func)
        func(m_userData.load());
}
