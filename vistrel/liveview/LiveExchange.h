// The pure steps of the live page's device exchanges, kept apart from the
// page so they can be checked on their own: the PTZ command mapping with a
// camera's flip and mirror settings, the detection-region rectangle of a
// device's region record, the two-lens zoom steps and JSON texts, and the
// window-count fitting of the layout list.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

namespace liveexchange {

// The window counts a live page offers, in order.
extern const int kLayouts[9];
// The first layout of at least `count` windows, 64 when none.
int layoutFor(int count);

struct PtzMapping
{
    bool send = false; // false: the command sends nothing
    int command = 0; // the library's PTZ command
    int value = 0;
};
// The panel's (command, value) as the library's command: 0-13 invert the
// value (1 on press becomes 0), up/down swap with flip, left/right with
// mirror; presets, cruises and the auxiliary switch take their library
// numbers. Speed (24), 22 and commands above 24 send nothing.
PtzMapping mapPtzCommand(int command, int value, bool flip, bool mirror);

// The detection-region record (commands 500-503).
constexpr int kRegionRecordSize = 122140;
enum class RegionResult { Hide, Nothing, Draw };
// Reads a region record of `length` bytes for `channel`: Hide when the
// record says no region, the channel does not use it or the record is too
// short; Nothing for a grid outside 1-32 rows or columns or without cells;
// Draw with the rectangle in 0-8192 picture coordinates.
RegionResult detectRegion(const char *record, int length, int channel, QRect *rect);

// One tick of the two-lens zoom: direction 8 zooms out, 9 in, by speed x
// 0.1 within 0 and maximum. False when the times stay as they are.
bool zoomStep(int direction, int speed, float maximum, float *times);
// "[{"StreamType": s,"TimesOri": p,"Times": t}]" with one decimal.
QByteArray zoomRequestText(int stream, float previous, float times);

// The values of an "OPSensorGet" answer.
struct SensorAnswer
{
    int streamType = 0;
    float times = 0;
    float timesOri = 0;
};
// Parses the answer: "Ret" must be the number 100; the member named by
// "Name" (device types other than 2) or "OPSensorGet" must be an array whose
// first element is an object with numeric "StreamType", "Times" and
// "TimesOri". A negative Times reads as 0. False when any of that fails.
bool parseSensorAnswer(const QByteArray &json, int deviceType, SensorAnswer *answer);

} // namespace liveexchange
