/*
 * Converts commands, frame states, times and alarms between the client's values and those of the
 * Pelvane library. Nothing is kept between calls, so they need no order. Both record functions
 * clear the whole target before filling it, so whatever they don't set stays 0. onvifAlarmRecord
 * relies on onvifAlarmType to tell input alarms from the rest.
 */
#include "OnvifHelpers.h"

#include "ISocketInterFace.h"
#include "Pelvane.h"
#include "Ravok.h"
#include "TesraLink.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

int onvifPtzCode(int command)
{
    switch (command) {
    case 8:
        return 9;
    case 9:
        return 8;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 26:
    case 27:
    case 35:
        return command - 1;
    case 30:
        return 27;
    default:
        return command;
    }
}

int onvifDataType(const Pelvane_FrameInfo &info)
{
    if (info.nType == PELVANE_FRAME_END)
        return ISocketInterFace::kStreamEndedData;
    if (info.nType != PELVANE_FRAME_PROGRESS || info.nTotal == 0)
        return 0;
    // Widened to 64 bits first, since nDone * 10000 leaves 32 bits once nDone passes 429,496. 250
    // of 1000 gives 2500.
    return static_cast<int>(static_cast<int64_t>(info.nDone) * 10000 / info.nTotal);
}

void onvifTimeRecord(const QDateTime &now, Pelvane_Time *record)
{
    memset(record, 0, sizeof(*record));
    const QDateTime utc = now.toUTC();
    record->Year = utc.date().year();
    record->Month = utc.date().month();
    record->Day = utc.date().day();
    record->Hour = utc.time().hour();
    record->Minute = utc.time().minute();
    record->Second = utc.time().second();
    // The offset must come from now, because utc's own offset is 0.
    record->BiasMinutes = -now.offsetFromUtc() / 60;
}

namespace {
// The maker's adapter's type for an event the client has no type for.
constexpr int kOtherAlarmType = 12;
} // namespace

int onvifAlarmType(int event)
{
    switch (event) {
    case 1:
        return TESRA_ALARM_MOTION;
    case 2:
        return TESRA_ALARM_EXTERNAL_INPUT;
    case 3:
        return TESRA_ALARM_BLIND;
    default:
        return kOtherAlarmType;
    }
}

void onvifAlarmRecord(const Pelvane_AlarmInfo &alarm, Ravok_AlarmInfo *record)
{
    memset(record, 0, sizeof(*record));
    const bool began = alarm.Status != 0;
    const bool input = onvifAlarmType(alarm.Event) == TESRA_ALARM_EXTERNAL_INPUT;
    record->Channel = alarm.Channel >= 0 ? alarm.Channel : 0;
    record->Event = alarm.Event;
    // The comparison keeps the status for inputs and inverts it for the rest: an input's start
    // gives 1, a motion start gives 0 and a motion end gives 1.
    record->Status = began == input ? 1 : 0;
    const QDateTime utc(
        QDate(alarm.Year, alarm.Month, alarm.Day), QTime(alarm.Hour, alarm.Minute, alarm.Second), QTimeZone::utc());
    const QDateTime local = utc.isValid() ? utc.toLocalTime() : QDateTime::currentDateTime();
    record->Year = local.date().year();
    record->Month = local.date().month();
    record->Day = local.date().day();
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0.
    record->WeekDay = local.date().dayOfWeek() % 7;
    record->Hour = local.time().hour();
    record->Minute = local.time().minute();
    record->Second = local.time().second();
    // Stopping one byte short keeps the last zero of the memset as terminator.
    memcpy(record->Text, alarm.Topic, std::min(strnlen(alarm.Topic, sizeof(alarm.Topic)), sizeof(record->Text) - 1));
}
