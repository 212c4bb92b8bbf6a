// Conversions of vendor 3's adapter that stand on their own: the PTZ command
// map, the record file name in the maker's path format, which carries the
// values that identify the file on the device from the search to the download,
// and the device's alarms in the maker's alarm record.
#pragma once

#include <QByteArray>

#include <cstdint>

struct DHNET_ALARM;
struct DHNET_RECORD_FILE;
struct Ravok_AlarmInfo;

// One PTZ call of the SDK: the basic call (single-byte values) or the
// extended one (presets and tours).
struct DhPtzRequest
{
    bool extended = false;
    int code = 0;
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
};

// The SDK call for a client PTZ command and its three parameter values.
DhPtzRequest dhPtzRequest(int command, const int32_t params[3]);

// "/idea0/yyyy-MM-dd/ccc/hh.mm.ss-hh.mm.ss[id part][stream tag][disk].h264",
// the identifying values in hexadecimal.
QByteArray dhRecordFileName(const DHNET_RECORD_FILE &file);

// Reads a name of dhRecordFileName back into a record (cleared first): the
// channel, begin, end and the identifying values; only what the name holds
// where it is not in that format. The end takes the begin's date, the next
// day when its time is earlier.
void dhParseRecordFileName(const char *name, DHNET_RECORD_FILE *file);

// The client alarm type (TESRA_ALARM_*) of an alarm event of the SDK
// (DHNET_EVENT_*); 12 for events the client has no type for, as the maker's
// adapter reports them.
int dhAlarmType(int event);

// The alarm in the maker's alarm record, which the library's alarm path reads
// as it reads the maker's devices': channel, event, status, the device's date
// and time, text. The SDK says 1 for a start and 0 for an end; the maker's
// devices report an input alarm's start as 1 and every other alarm's start as
// 0 (its end the other way round), and hosts read the status that way.
void dhAlarmRecord(const DHNET_ALARM &alarm, Ravok_AlarmInfo *record);
