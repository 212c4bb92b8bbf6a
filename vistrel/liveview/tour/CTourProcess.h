// The tour runner: one thread that cycles the tour projects of a group (or
// of all groups) through the 64 windows of one live page, each project for
// its stay time, the first again after the last. One tour runs at a time in
// the whole program; the facade starts, stops and queries it.
//
// start, stop and the singleton calls belong to the GUI thread. The loop
// re-reads the projects at every step (edits take effect when the cycle
// reaches them) and talks to the rest of the program only through its host.
// Its pauses are timed waits that stop() cuts short, so stop() returns
// within one host call.
#pragma once

#include "core/CVistrelThread.h"
#include "core/ITourRunner.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class CTourClock;
class ITourHost;
struct Tesra_ProjectInfo;

class CTourProcess : public QObject, public ITourRunner
{
    Q_OBJECT

public:
    // The program's runner over the facade, made on first use.
    static std::shared_ptr<CTourProcess> Instance();
    // Drops the program's reference; the runner stops when the last holder
    // lets it go.
    static void UnInstance();

    CTourProcess(std::shared_ptr<ITourHost> host, std::shared_ptr<CTourClock> clock);
    ~CTourProcess() override;

    // Stops a running tour and closes all 256 live windows, then runs the
    // projects of `group` (-1: all) on the page whose first window is
    // windowBase.
    void start(int windowBase, int group) override;
    // Ends the tour and waits for its thread; then, with closeAll or
    // GUI/CloseAllTourVideo, stops live windows 0-255 in order, 5 ms apart
    // (also when no tour ran).
    void stop(bool closeAll) override;
    bool isRunning() const override;

private:
    static int tourThreadEntry(void *user);
    void tourThreadRun();
    void runTourPass();
    void showProject(const Tesra_ProjectInfo &project, qint64 now);
    // Waits ms milliseconds; false (at once) when the tour is stopping.
    bool pause(int ms);
    void closeAllWindows();

    std::shared_ptr<ITourHost> m_host;
    std::shared_ptr<CTourClock> m_clock;
    std::atomic<bool> m_stop { true };
    CVistrelThread m_thread;
    // Written by start() before the thread runs, read by the thread only.
    int m_windowBase = 0;
    int m_group = -1;
    // Seconds since 1970 at which the next project is due; the thread's own.
    qint64 m_nextChange = 0;
    QMutex m_waitLock;
    QWaitCondition m_wake;
};
