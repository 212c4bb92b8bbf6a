/*
 * Runs a thread that walks the tour projects by index and swaps what 64 consecutive windows show,
 * sleeping until the project on screen has had its stay. The sleeps go through Pause, which a stop
 * cuts short, and the walk asks Running again before it goes on. One mutex guards the run flag;
 * the next switch time is touched by the thread alone.
 */
#include "CMonitorProcess.h"

#include "CMessageCenter.h"
#include "CMonitorHandle.h"
#include "stores/CTourInfoManager.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

namespace {

constexpr int kWindows = 64;
constexpr int kStepMs = 10; // between two window steps of a switch
constexpr int kProjectPauseMs = 100;
// With nothing to show the thread looks at the projects again after this.
constexpr int kIdleMs = 1000;

int64_t NowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

CMonitorProcess::CMonitorProcess(CMonitorHandle &owner)
    : m_owner(owner)
{ }

CMonitorProcess::~CMonitorProcess()
{
    Stop();
}

void CMonitorProcess::Start()
{
    // A run told to stop may still be finishing, and start() does nothing on a running thread, so
    // it is waited for first. A run not told to stop would hold the caller here. On the thread
    // itself the raised flag alone lets the loop go on.
    if (QThread::currentThread() != this && isRunning())
        wait();
    {
        QMutexLocker lock(&m_mutex);
        m_running = true;
    }
    start(QThread::InheritPriority);
}

void CMonitorProcess::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        // Cleared and signalled under the mutex Pause tests the flag with, so a wake-up cannot
        // fall between its test and its wait.
        m_wake.wakeAll();
    }
    if (QThread::currentThread() != this)
        wait();
}

bool CMonitorProcess::Running()
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

bool CMonitorProcess::Pause(int64_t ms)
{
    QMutexLocker lock(&m_mutex);
    if (m_running && ms > 0)
        m_wake.wait(&m_mutex, QDeadlineTimer(ms));
    return m_running;
}

void CMonitorProcess::run()
{
    m_nextSwitch = NowSeconds();
    while (Running()) {
        const bool shown = Pass();
        Pause(shown ? kProjectPauseMs : kIdleMs);
    }
}

bool CMonitorProcess::Pass()
{
    qCDebug(lcCore) << "$$$$$$$$$changeTime" << m_nextSwitch << "currentDateTime" << NowSeconds();
    bool shown = false;
    int last = -1;
    while (Running()) {
        TourProjectPtr project;
        if (const auto store = CTourInfoManager::Peek())
            project = store->getTourProjectAfter(last);
        if (!project)
            break;
        // Moved on before the group test, so a project of another group is passed over and not
        // fetched again.
        last = project->TourIndex;
        const int group = m_group.load();
        if (group != -1 && project->GroupID != group)
            continue;
        // The project before has its stay once the clock shows a later second.
        int64_t now = NowSeconds();
        while (now <= m_nextSwitch) {
            // With a switch at second 100 and a stay of 10, m_nextSwitch is 110 and the wait lasts
            // until second 111: at 105.250 due is 5750 ms.
            const int64_t due = (m_nextSwitch + 1) * 1000 - QDateTime::currentMSecsSinceEpoch();
            if (!Pause(due > 0 ? due : 1))
                break;
            now = NowSeconds();
        }
        if (!Running())
            break;
        Switch(*project);
        shown = true;
        // now was read before the switch, so its 128 steps of 10 ms, about 1.3 s, count towards
        // the stay.
        m_nextSwitch = now + project->StayTime;
        qCDebug(lcCore) << "$$$$$$CMonitorProcess next switch" << m_nextSwitch << "switched at" << now;
        if (!Pause(kProjectPauseMs))
            break;
    }
    qCDebug(lcCore) << "$$$$$$$$$$$$$$$$$$$$$$$$$$CMonitorProcess Thread Exit$$$$$$$$$$$$$$$$$$$$$$$$";
    return shown;
}

void CMonitorProcess::Switch(const Tesra_ProjectInfo &project)
{
    const int base = m_windowBase.load();
    for (int i = 0; i < kWindows; ++i) {
        m_owner.CloseVideobyWnd(base + i, 0, 0);
        Pause(kStepMs);
    }
    if (const auto center = CMessageCenter::Peek())
        center->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_LAYOUT, 0, 0, project.WindowMode, 0, 0, 0);
    qCDebug(lcCore) << "$$$$$$CMonitorProcess Project ID = " << project.TourIndex;
    // A host that stopped the tour in the event above has closed its
    // windows already: opening the project now would leave it playing.
    if (!Running())
        return;
    for (int i = 0; i < kWindows; ++i) {
        const Tesra_ProjectWndInfo &entry = project.Wnd[i];
        if (entry.Valid) {
            qCDebug(lcCore) << "$$$$$$CMonitorProcess OpenVideo DevID" << entry.DeviceID << "channel" << entry.Channel;
            m_owner.OpenVideo(entry.DeviceID, entry.Channel, base + i, entry.Stream, 1, 1, true, 0);
        }
        Pause(kStepMs);
    }
}
