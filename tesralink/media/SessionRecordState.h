// The state of one local recording kept by a live or playback session: the
// running flag, start and stop time, file name and root folder. The owning
// session's start and stop operations keep it; the modules read it to report
// finished files, and the live-view module keeps the active-alarm count.
#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>

struct SessionRecordState
{
    // Who started an alarm-kind recording; each stops only its own.
    enum Origin { ORIGIN_NONE = 0, ORIGIN_ALARM = 1, ORIGIN_DEVICE_ALARM = 2 };

    bool running = false;
    int64_t startTime = 0; // seconds since 1970
    int64_t stopTime = 0;
    // The steady clock at the start, which a change of the wall clock leaves alone.
    int64_t startSteadyMs = 0;
    QString fileName;
    QString rootPath;
    // The folder the file was made in, where it is not found from rootPath
    // by the window the session shows now (the manual recording's folder is
    // named by the window it started in, and a plan may move the session).
    QString folder;
    // The file a roll asked for, until the channel has gone on into it.
    QString nextFileName;
    // The log has said that the file is not made yet (no picture came).
    bool waitTold = false;
    // Motion and alarm kinds: alarms still active. It may go below 0 when an
    // alarm ends that was never started.
    int activeAlarms = 0;
    Origin origin = ORIGIN_NONE;

    static int64_t SteadyMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // A file starts at `now` (seconds since 1970).
    void Started(int64_t now)
    {
        startTime = now;
        startSteadyMs = SteadyMs();
        waitTold = false;
    }
    // Where the file ends when the wall clock reads `now`: never before its
    // start plus the time it has run, so a clock set back mid-recording
    // leaves no row that ends before it begins.
    int64_t EndAt(int64_t now) const { return std::max(now, startTime + (SteadyMs() - startSteadyMs) / 1000); }
};
