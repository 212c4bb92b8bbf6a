/*
 * Runs one stored function on its own thread, with function and argument held in atomics that the
 * owner sets and run() reads.
 */
#include "CVistrelThread.h"
#include "core/VistrelLog.h"

#include <QDebug>

CVistrelThread::CVistrelThread(QObject *parent)
    : QThread(parent)
{ }

CVistrelThread::~CVistrelThread()
{
    // Cleared before waiting, so a thread that has started but not yet fetched the function ends
    // without calling it.
    m_threadFunc = nullptr;
    if (isRunning()) {
        qCWarning(lcVistrelCore) << "CVistrelThread destroyed while its function runs; waiting for it";
        wait();
    }
    qCDebug(lcVistrelCore) << "~CVistrelThread()";
}

void CVistrelThread::setCallback(ThreadFunc func, void *userData)
{
    m_userData = userData;
    m_threadFunc = func;
}

void CVistrelThread::run()
{
    // A local copy, because the destructor may clear the member between the test and the call.
    const ThreadFunc func = m_threadFunc.load();
    if (func)
        func(m_userData.load());
}
