// A thread that runs one stored function with one stored argument, for hosts
// that keep their own polling loop (check a stop flag, do a step, sleep):
//
//     m_thread = new CVistrelThread(this);
//     m_thread->setCallback(&CHost::threadProc, this);
//     m_thread->start();
//     ...
//     m_stop = true;        // the host's own flag, seen by threadProc
//     m_thread->wait();     // before the thread object goes
//
// run() calls the function once and the thread ends when it returns; without
// a function the thread ends at once. The function's result is ignored.
//
// The object must not be destroyed while the function runs: the host stops
// its loop and waits first. Should it not, the destructor waits for the
// function to return rather than destroy a running thread.
#pragma once

#include <QThread>

#include <atomic>

class CVistrelThread : public QThread
{
    Q_OBJECT

public:
    typedef int (*ThreadFunc)(void *userData);

    explicit CVistrelThread(QObject *parent = nullptr);
    ~CVistrelThread() override;

    // Call before start().
    void setCallback(ThreadFunc func, void *userData);

    // QThread::msleep is public and static: usable from any thread, the GUI
    // thread included.
    using QThread::msleep;

protected:
    void run() override;

private:
    std::atomic<ThreadFunc> m_threadFunc { nullptr };
    std::atomic<void *> m_userData { nullptr };
};
