// The loader of a log-in: runs the start-up load on its own thread, once per
// start, and tells waiters when the load is over. Exports that walk the
// device or group table wait for a running load here instead of sharing a
// lock with it, so the load calls the stores and raises its events with no
// lock held.
#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>

class CMyThread;

class CUserDataLoader
{
public:
    explicit CUserDataLoader(std::function<void()> load);
    // Waits for a load under way.
    ~CUserDataLoader();

    // Starts the load unless one runs already.
    void Start();
    // Waits up to `ms` (-1 without a limit) for the thread; true when it ended.
    bool Wait(int ms);
    bool IsRunning() const;
    bool IsLoaderThread() const;
    // The tables are filled: waiters go on, before the load's last event.
    void Finished();
    // Returns once no load is under way; at once on the loader's own thread,
    // where a host answers an event of the load.
    void WaitUntilLoaded();

private:
    static void Entry(void *user);

    std::function<void()> m_load;
    std::unique_ptr<CMyThread> m_thread;
    QMutex m_mutex;
    QWaitCondition m_loaded;
    bool m_loading = false; // guarded by m_mutex
};
