// The tour scheduler: shows the tour projects one after the other in 64
// consecutive live windows, each for its stay time, and starts again from
// the first project after the last. Every window change goes through the
// live-view handle's own close and open, so it travels the normal live-view
// road.
//
// Owned by the live-view handle, which sets the window base and the group
// while the thread is stopped and stops it before it goes. The thread waits
// on a condition: a stop ends it at its next wait, and a switch under way
// finishes without its pauses so its windows are left whole.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>

class CMonitorHandle;
struct Tesra_ProjectInfo;

class CMonitorProcess : public QThread
{
public:
    // The owner outlives the thread: its destructor stops it.
    explicit CMonitorProcess(CMonitorHandle &owner);
    ~CMonitorProcess() override;

    void Start();
    // Ends the thread and waits for it; from the thread itself (an event
    // callback of the tour) it only asks it to end.
    void Stop();

    void SetWindowBase(int base) { m_windowBase = base; }
    int WindowBase() const { return m_windowBase.load(); }
    // -1: the projects of every group.
    void SetGroup(int group) { m_group = group; }
    int Group() const { return m_group.load(); }

protected:
    void run() override;

private:
    // One walk over the projects; false when it showed none.
    bool Pass();
    void Switch(const Tesra_ProjectInfo &project);
    bool Running();
    // Waits up to ms or until a stop; false when stopping.
    bool Pause(int64_t ms);

    CMonitorHandle &m_owner;
    std::atomic<int> m_windowBase { 0 };
    std::atomic<int> m_group { -1 };
    // When the project shown now has had its stay, in seconds since 1970.
    int64_t m_nextSwitch = 0;

    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_running = false; // guarded by m_mutex
};
