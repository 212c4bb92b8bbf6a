/*
 * Translates PTZ commands, record file names and alarms between the client's form and the SDK's,
 * keeping no state and calling no device. PTZ commands and alarm events go through fixed mappings,
 * each with a fallback for numbers it does not list. File names are written and read back through
 * one shared format string, so both directions change together. The alarm conversion relies on the
 * event mapping to decide which way round the status goes.
 */
#include "DahuaRecords.h"

#include "DhNetSdk.h"
#include "Ravok.h"
#include "TesraLink.h"

#include <QDate>

#include <cstdio>
#include <cstring>

DhPtzRequest dhPtzRequest(int command, const int32_t params[3])
{
    DhPtzRequest r;
    // The basic call gets the low byte only, so 300 would arrive as 44.
    const int first = static_cast<uint8_t>(params[0]);
    const int second = static_cast<uint8_t>(params[1]);
    if (command >= 0 && command <= 13) {
        // Indexed by the command itself, so the range test above must match the 14 entries;
        // command 5 gives code 34.
        static const int kBasic[14] = { 0, 1, 2, 3, 32, 34, 33, 35, 5, 4, 7, 6, 8, 9 };
        r.code = kBasic[command];
        if (command <= 3) {
            r.param2 = first;
        } else if (command <= 7) {
            // Codes 32 to 35 need the first value in both parameters, where commands 0 to 3 fill
            // only param2.
            r.param1 = first;
            r.param2 = first;
        } else {
            r.param2 = second;
        }
        return r;
    }
    // From here the values keep their full 32 bits, and parameters a case does not set stay 0.
    r.extended = true;
    switch (command) {
    case 17:
    case 18:
    case 19:
        r.code = command == 17 ? 11 : command == 18 ? 12 : 10;
        r.param2 = params[0];
        break;
    case 26:
    case 27:
        r.code = command == 26 ? 36 : 37;
        r.param1 = params[0];
        r.param2 = params[1];
        r.param3 = params[2];
        break;
    case 28:
    case 29:
        r.code = 13;
        r.param1 = params[0];
        r.param3 = command == 28 ? 76 : 96;
        break;
    case 30:
        r.code = 38;
        r.param1 = params[0];
        break;
    default:
        // Any other command, negative ones included, goes out under its own number without
        // parameters.
        r.code = command;
        break;
    }
    return r;
}

namespace {
// When reading, the widths are the most digits taken per field, so a value printed wider than its
// field stops the parse there.
const char kNameFormat[] = "/idea0/%04d-%02d-%02d/%03d/%02d.%02d.%02d-%02d.%02d.%02d[%x %x][%x %x][%x].h264";
}

QByteArray dhRecordFileName(const DHNET_RECORD_FILE &file)
{
    char name[160] = {};
    snprintf(name, sizeof(name), kNameFormat, file.Begin.Year, file.Begin.Month, file.Begin.Day, file.Channel,
        file.Begin.Hour, file.Begin.Minute, file.Begin.Second, file.End.Hour, file.End.Minute, file.End.Second,
        file.FileId, file.Part, unsigned(file.Stream), unsigned(file.Tag), unsigned(file.Disk));
    return QByteArray(name);
}

void dhParseRecordFileName(const char *name, DHNET_RECORD_FILE *file)
{
    memset(file, 0, sizeof(*file));
    if (!name)
        return;
    // Fields that sscanf does not reach keep these zeros, so a malformed name yields a partly
    // filled record.
    int year = 0, month = 0, day = 0, channel = 0;
    int h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    unsigned id = 0, part = 0, stream = 0, tag = 0, disk = 0;
    sscanf(name, kNameFormat, &year, &month, &day, &channel, &h1, &m1, &s1, &h2, &m2, &s2, &id, &part, &stream, &tag,
        &disk);
    file->Channel = channel;
    file->Begin
        = DHNET_TIME { uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(h1), uint32_t(m1), uint32_t(s1) };
    // A recording over midnight ends on the next day.
    QDate endDate(year, month, day);
    // The name holds no end date: 23.50.00-00.10.00 gives 600 < 85800 seconds, hence the next day,
    // while equal times stay on the same day.
    if (endDate.isValid() && h2 * 3600 + m2 * 60 + s2 < h1 * 3600 + m1 * 60 + s1)
        endDate = endDate.addDays(1);
    if (endDate.isValid())
        file->End = DHNET_TIME { uint32_t(endDate.year()), uint32_t(endDate.month()), uint32_t(endDate.day()),
            uint32_t(h2), uint32_t(m2), uint32_t(s2) };
    else
        file->End
            = DHNET_TIME { uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(h2), uint32_t(m2), uint32_t(s2) };
    file->FileId = id;
    file->Part = part;
    file->Stream = static_cast<uint8_t>(stream);
    file->Tag = static_cast<uint8_t>(tag);
    file->Disk = static_cast<uint8_t>(disk);
}

namespace {
// The maker's adapter's type for an event the client has no type for.
constexpr int kOtherAlarmType = 12;
} // namespace

int dhAlarmType(int event)
{
    switch (event) {
    case DHNET_EVENT_INPUT_1:
    case DHNET_EVENT_INPUT_2:
    case DHNET_EVENT_INPUT_3:
        return TESRA_ALARM_EXTERNAL_INPUT;
    case DHNET_EVENT_MOTION:
        return TESRA_ALARM_MOTION;
    case DHNET_EVENT_VIDEO_LOSS:
        return TESRA_ALARM_VIDEO_LOSS;
    case DHNET_EVENT_BLIND:
        return TESRA_ALARM_BLIND;
    case DHNET_EVENT_DISK_ERROR:
        return TESRA_ALARM_DISK_ERROR;
    case DHNET_EVENT_DISK_FULL:
        return TESRA_ALARM_DISK_FULL;
    case DHNET_EVENT_VIDEO_ANALYSIS:
        return TESRA_ALARM_VIDEO_ANALYSIS;
    case DHNET_EVENT_HUMAN:
        return TESRA_ALARM_HUMAN;
    case DHNET_EVENT_FACE:
        return TESRA_ALARM_FACE;
    default:
        return kOtherAlarmType;
    }
}

void dhAlarmRecord(const DHNET_ALARM &alarm, Ravok_AlarmInfo *record)
{
    memset(record, 0, sizeof(*record));
    const bool began = alarm.Status != 0;
    const bool input = dhAlarmType(alarm.Event) == TESRA_ALARM_EXTERNAL_INPUT;
    record->Channel = alarm.Channel;
    record->Event = alarm.Event;
    // An input's start gives 1 and its end 0; a motion start compares true with false and gives 0,
    // its end 1.
    record->Status = began == input ? 1 : 0;
    record->Year = int32_t(alarm.Time.Year);
    record->Month = int32_t(alarm.Time.Month);
    record->Day = int32_t(alarm.Time.Day);
    const QDate date(record->Year, record->Month, record->Day);
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday into 0; an invalid date also
    // gives 0.
    record->WeekDay = date.isValid() ? date.dayOfWeek() % 7 : 0;
    record->Hour = int32_t(alarm.Time.Hour);
    record->Minute = int32_t(alarm.Time.Minute);
    record->Second = int32_t(alarm.Time.Second);
    // The length is bounded by the source field alone, so the record's text must be at least as
    // large; its terminator comes from the memset above.
    memcpy(record->Text, alarm.Text, strnlen(alarm.Text, sizeof(alarm.Text)));
}
