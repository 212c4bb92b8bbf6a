// What the schedule checks of CRecordSettingsStore ask of live view: start or
// stop the planned recording of a window or of a device channel. The library
// answers through the live-view handle; tests record the calls.
#pragma once

#include <QString>

class IPlanRecorder
{
public:
    virtual ~IPlanRecorder() = default;
    virtual void StartPlanRecordByWnd(int window, const QString &path) = 0;
    virtual void StopPlanRecordByWnd(int window) = 0;
    virtual void StartPlanRecordByChannel(int deviceId, int channel, const QString &path) = 0;
    virtual void StopPlanRecordByChannel(int deviceId, int channel) = 0;
};
