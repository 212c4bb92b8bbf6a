#include "CMyThread.h"

CMyThread::CMyThread(QObject *parent)
    : QThread(parent)
{ }

CMyThread::~CMyThread()
{
    m_callback = nullptr;
    // The callback's owner has set its stop flag; never destroy a running thread.
    wait();
}

void CMyThread::SetCallback(MyThreadCallback callback, void *user)
{
    m_callback = callback;
    m_user = user;
}

void CMyThread::sleepMs(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

void CMyThread::run()
{
    if (MyThreadCallback cb = m_callback)
        cb(m_user);
}
