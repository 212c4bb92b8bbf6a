// A thread that runs one stored routine with one stored argument once: the
// status poll's thread. The routine keeps its own loop and stop flag; the
// owner stops the routine and waits before it destroys the object. Should it
// not, the destructor waits for the routine rather than destroy a running
// thread.
#pragma once

#include <QThread>

#include <atomic>

class CMyThread : public QThread
{
    Q_OBJECT

public:
    typedef int (*ThreadFunc)(void *userData);

    explicit CMyThread(QObject *parent = nullptr);
    ~CMyThread() override;

    // Call before start().
    void setCallback(ThreadFunc func, void *userData);

protected:
    void run() override;

private:
    std::atomic<ThreadFunc> m_threadFunc { nullptr };
    std::atomic<void *> m_userData { nullptr };
};
