// The state of one local recording kept by a live or playback session: the
// running flag, start and stop time, file name and root folder. The owning
// session's start and stop operations keep it; the modules read it to report
// finished files, and the live-view module keeps the active-alarm count.
#pragma once

#include <QString>

#include <cstdint>

struct SessionRecordState
{
    // Who started an alarm-kind recording; each stops only its own.
    enum Origin { ORIGIN_NONE = 0, ORIGIN_ALARM = 1, ORIGIN_DEVICE_ALARM = 2 };

    bool running = false;
    int64_t startTime = 0; // seconds since 1970
    int64_t stopTime = 0;
    QString fileName;
    QString rootPath;
    // The folder the file was made in, where it is not found from rootPath
    // by the window the session shows now (the manual recording's folder is
    // named by the window it started in, and a plan may move the session).
    QString folder;
    // Motion and alarm kinds: alarms still active. It may go below 0 when an
    // alarm ends that was never started.
    int activeAlarms = 0;
    Origin origin = ORIGIN_NONE;
};
