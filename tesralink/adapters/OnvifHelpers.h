// Conversions of the ONVIF adapter that stand on their own: the PTZ command
// map, the data type a frame reaches the session with, and the time record.
#pragma once

#include <cstdint>

class QDateTime;
struct Pelvane_FrameInfo;
struct Pelvane_Time;

// The library's PTZ code of a client command (8 and 9 cross, the preset and
// tour commands shift down by one).
int onvifPtzCode(int command);

// 0 for a live frame; a recording's progress in ten-thousandths for a
// progress frame with a total.
int onvifDataType(const Pelvane_FrameInfo &info);

// The set-time record of a moment: its UTC fields and its zone as minutes
// west of UTC (UTC+8 gives -480).
void onvifTimeRecord(const QDateTime &now, Pelvane_Time *record);
