// Whether a device alarm event starts an alarm or ends one. The device's
// status value reaches the host unchanged; external inputs (alarm type 1)
// report 0 at their end, every other alarm type reports 1 there.
//
// One rule for every host: Vistrel's alarm sounds, alarm preview and e-map,
// and Skedra's alarm recording. Header-only so Skedra can share it without
// linking Vistrel's facade.
#pragma once

inline bool isAlarmStart(int alarmType, int status)
{
    return alarmType == 1 ? status != 0 : status != 1;
}
