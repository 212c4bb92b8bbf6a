// Conversions of the ONVIF adapter that stand on their own: the PTZ command
// map, the data type a frame reaches the session with, the time record, and
// the device's alarms in the maker's alarm record.
#pragma once

#include <cstdint>

class QDateTime;
struct Pelvane_AlarmInfo;
struct Pelvane_FrameInfo;
struct Pelvane_Time;
struct Ravok_AlarmInfo;

// The library's PTZ code of a client command (8 and 9 cross, the preset and
// tour commands shift down by one).
int onvifPtzCode(int command);

// 0 for a live frame; a recording's progress in ten-thousandths for a
// progress frame with a total; the end of a stream as the adapters give it
// (ISocketInterFace::kStreamEndedData).
int onvifDataType(const Pelvane_FrameInfo &info);

// The set-time record of a moment: its UTC fields and its zone as minutes
// west of UTC (UTC+8 gives -480).
void onvifTimeRecord(const QDateTime &now, Pelvane_Time *record);

// The client alarm type (TESRA_ALARM_*) of an alarm of the library
// (Pelvane_AlarmInfo.Event): motion, digital input, tampering (as the blind
// alarm); 12 for anything else, as the maker's adapter reports it.
int onvifAlarmType(int event);

// The alarm in the maker's alarm record, which the library's alarm path reads
// as it reads the maker's devices': the video source's channel or the
// input's index from 0, as the maker's devices number their inputs (0 when
// the message names none), the event, the status, the
// message's time in the PC's local time (the PC's clock when the message has
// none) and the topic as text. The library says 1 for a start and 0 for an
// end; the maker's devices report an input alarm's start as 1 and every other
// alarm's start as 0 (its end the other way round), and hosts read it so.
void onvifAlarmRecord(const Pelvane_AlarmInfo &alarm, Ravok_AlarmInfo *record);
