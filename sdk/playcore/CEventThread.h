// A thread with a Qt event loop, for the objects that need one (audio
// devices). Jobs run on it in the order they were posted. Needs a
// QCoreApplication: without one it never starts and Post/Call report false.
// Stop() belongs to shutdown: no Call may race with it.
#pragma once

#include <functional>
#include <mutex>

class QObject;
class QThread;

namespace playcore {

class CEventThread
{
public:
    CEventThread() = default;
    ~CEventThread(); // Stop()
    CEventThread(const CEventThread &) = delete;
    CEventThread &operator=(const CEventThread &) = delete;

    // Runs the job on the thread later; starts the thread on first use.
    bool Post(std::function<void()> job);
    // Runs the job on the thread and waits for it (at once when called on it).
    bool Call(const std::function<void()> &job);
    bool IsCurrent() const;
    // An object of the thread, for timers and connections.
    QObject *Context();

    // Runs `cleanup` on the thread, then ends it and waits. Safe to call twice;
    // from the thread itself it only asks the loop to end.
    void Stop(const std::function<void()> &cleanup = nullptr);

private:
    QObject *EnsureStarted(); // the context object; null without an application
    QObject *StartLocked();

    std::mutex m_mutex;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};

} // namespace playcore
