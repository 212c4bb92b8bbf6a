// The router's alarm module slot. Alarms travel through the login module's
// alarm worker and the alarm handle; this module holds no state of its own.
#pragma once

class CAlarmMdl
{
public:
    CAlarmMdl() = default;
};
