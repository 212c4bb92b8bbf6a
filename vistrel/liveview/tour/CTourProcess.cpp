/*
 * Cycles tour projects through a page of live windows on a thread of its own. start() ends the
 * previous run, stores the page and group and launches the thread; tourThreadRun() then repeats
 * runTourPass(), which walks the projects in ascending TourIndex and hands each one that is due to
 * showProject(). The atomic m_stop ends these loops, and pause() lets them wait without delaying a
 * stop. The due time m_nextChange outlives a pass, so the last project gets its full stay before
 * the first returns.
 */
#include "CTourProcess.h"

#include "CTourClock.h"
#include "CTourFacadeHost.h"
#include "ITourHost.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraLink.h"

#include <QDebug>
#include <QMutexLocker>

#include <climits>
#include <cstring>

namespace {

const int kLiveWindows = 256;
const int kPageWindows = 64;
const int kWindowStepMs = 10;
const int kCheckMs = 100;
const int kCloseStepMs = 5;

std::shared_ptr<CTourProcess> &instanceSlot()
{
    static std::shared_ptr<CTourProcess> runner;
    return runner;
}

} // namespace

std::shared_ptr<CTourProcess> CTourProcess::Instance()
{
    std::shared_ptr<CTourProcess> &runner = instanceSlot();
    if (!runner)
        runner = std::make_shared<CTourProcess>(std::make_shared<CTourFacadeHost>(), std::make_shared<CTourClock>());
    return runner;
}

void CTourProcess::UnInstance()
{
    instanceSlot().reset();
}

CTourProcess::CTourProcess(std::shared_ptr<ITourHost> host, std::shared_ptr<CTourClock> clock)
    : m_host(std::move(host))
    , m_clock(std::move(clock))
{
    m_thread.setCallback(&CTourProcess::tourThreadEntry, this);
}

CTourProcess::~CTourProcess()
{
    // The thread works on this object's members, so it has to end before they are destroyed.
    stop(false);
}

void CTourProcess::start(int windowBase, int group)
{
    stop(true);
    m_windowBase = windowBase;
    m_group = group;
    m_host->tourStarting();
    m_stop = false;
    m_thread.start(QThread::InheritPriority);
}

void CTourProcess::stop(bool closeAll)
{
    if (!m_stop) {
        {
            // pause() holds this lock from its test of m_stop until it waits. Setting the flag
            // under the same lock keeps the wake-up from falling between the two and being lost.
            QMutexLocker locker(&m_waitLock);
            m_stop = true;
            m_wake.wakeAll();
        }
        m_thread.wait();
    }
    if (closeAll || m_host->closeAllTourVideo())
        closeAllWindows();
}

bool CTourProcess::isRunning() const
{
    return !m_stop;
}

// Waits through the clock and not through pause(), which would return at once because m_stop is
// already set here. 256 steps of 5 ms hold the calling thread for about 1.3 seconds.
void CTourProcess::closeAllWindows()
{
    for (int window = 0; window < kLiveWindows; ++window) {
        m_host->stopPreviewByWnd(window);
        m_clock->pause(kCloseStepMs);
    }
}

int CTourProcess::tourThreadEntry(void *user)
{
    if (user)
        static_cast<CTourProcess *>(user)->tourThreadRun();
    return 1;
}

bool CTourProcess::pause(int ms)
{
    QMutexLocker locker(&m_waitLock);
    if (m_stop)
        return false;
    m_clock->wait(m_wake, m_waitLock, ms);
    return !m_stop;
}

void CTourProcess::tourThreadRun()
{
    qCDebug(lcVistrelLive) << "TourProcess Start";
    m_nextChange = m_clock->currentSecs();
    while (!m_stop) {
        runTourPass();
        pause(kCheckMs);
    }
    qCDebug(lcVistrelLive) << "TourProcess Exit";
}

void CTourProcess::runTourPass()
{
    // Each step looks the project after the last one shown up afresh, in one
    // walk of the project list: the list may change between steps.
    int shown = INT_MIN;
    Tesra_ProjectInfo project;
    while (!m_stop) {
        std::memset(&project, 0, sizeof project);
        if (m_host->findProjectAfter(shown, m_group, &project) <= 0)
            return;
        const qint64 now = m_clock->currentSecs();
        // Until the due time has passed, `shown` stays as it is and the same project is looked up
        // again on the next round. The comparison is strict on whole seconds: a project shown at
        // 1000 with StayTime 20 is replaced at 1021.
        if (now > m_nextChange) {
            showProject(project, now);
            shown = project.TourIndex;
        }
        if (!pause(kCheckMs))
            return;
    }
}

void CTourProcess::showProject(const Tesra_ProjectInfo &project, qint64 now)
{
    qCDebug(lcVistrelLive) << "$$$$$$$$$changeTime" << m_nextChange << "currentDateTime" << now;
    for (int i = 0; i < kPageWindows; ++i) {
        const int window = m_windowBase + i;
        if (m_host->isWindowOpen(window))
            m_host->stopPreviewByWnd(window);
        if (!pause(kWindowStepMs))
            return;
    }
    m_host->changeWindowMode(project.WindowMode);
    qCDebug(lcVistrelLive) << "$$$$$$CTourProcess Project ID = " << project.GroupID << "$$$$$$$$$$$$$";

    // Windows past the layout are hidden: opening them would pull streams
    // nobody sees. A record without a usable layout opens all 64.
    const int shownWindows
        = project.WindowMode >= 1 && project.WindowMode <= kPageWindows ? project.WindowMode : kPageWindows;
    for (int i = 0; i < shownWindows; ++i) {
        const Tesra_ProjectWndInfo &entry = project.Wnd[i];
        if (!entry.Valid) {
            if (!pause(kWindowStepMs))
                return;
            continue;
        }
        // The entry's index fixes its window, so a skipped channel leaves a gap and does not shift
        // the others.
        if (m_host->isChannelAvailable(entry.DeviceID, entry.Channel) == 0)
            continue;
        qCDebug(lcVistrelLive) << "$$$$$$CTourProcess OpenVideo DevID" << entry.DeviceID << "channel" << entry.Channel
                               << "$$$$$$$$$$$$$$$$$$$$$$$$";
        m_host->startPreview(entry.DeviceID, entry.Channel, m_windowBase + i, entry.Stream);
        if (!pause(kWindowStepMs))
            return;
    }
    // Counted from `now`, which was read before the page was cleared, so the time spent switching
    // is part of the stay.
    m_nextChange = now + static_cast<qint64>(project.StayTime);
    qCDebug(lcVistrelLive) << "$$$$$$$$$changeTime" << m_nextChange << "currentDateTime" << now;
}
