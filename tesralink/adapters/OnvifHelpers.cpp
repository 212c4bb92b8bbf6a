#include "OnvifHelpers.h"

#include "Pelvane.h"

#include <QDateTime>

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
    if (info.nType != PELVANE_FRAME_PROGRESS || info.nTotal == 0)
        return 0;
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
    record->BiasMinutes = -now.offsetFromUtc() / 60;
}
