// Conversions of vendor 3's adapter that stand on their own: the PTZ command
// map and the record file name in the maker's path format, which carries the
// values that identify the file on the device from the search to the download.
#pragma once

#include <QByteArray>

#include <cstdint>

struct DHNET_RECORD_FILE;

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
