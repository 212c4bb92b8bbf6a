// The encodings every lighting page shares: the control mode bits, output
// in hundredths of a percent, the two time encodings, the device clock kept
// as an offset from the computer's clock, Celsius and Fahrenheit, and the
// lamp name (GBK in the record, whatever the local 8-bit encoding is).
//
// The lighting pages read "now" through now(), so tests can set the clock.
#pragma once

#include "tesralink/TesraDeviceRecords.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

#include <functional>

// Debug lines of the lighting pages ("vistrel.lighting"), off by default.
Q_DECLARE_LOGGING_CATEGORY(lcVistrelLighting)

namespace Lighting {

// Bits of a channel's control mode.
enum : int {
    ModeRemote = 1,
    ModeTime = 2,
    ModeTemp = 4,
    ModeIllum = 8,
    ModeFahrenheit = 16,
};

enum class Control { None, Temperature, Illumination };

// 0 and 255 mark an abnormal channel.
bool isAbnormalMode(int mode);
// Bit 0: remote control, else time control.
bool isRemoteMode(int mode);
// Temperature or illumination control: mode less 16 when above 16, then
// 8 or more is illumination, 4 or more temperature.
Control controlOf(int mode);

// Whole degrees, computed in double precision and cut toward zero.
int celsiusToFahrenheit(int celsius);
int fahrenheitToCelsius(int fahrenheit);

// Output in hundredths of a percent: "OFF" for 0 and 255, else "75 %".
bool isPowerOff(int power);
QString powerText(int power);

// "%02d:%02d" of an hour and minute, and of hour * 100 + minute.
QString timeText(int hour, int minute);
QString packedTimeText(int hhmm);

// "V%1.%2%3" of the three version characters.
QString versionText(const char version[3]);

// The clock the lighting pages read; the computer's unless a test set one.
QDateTime now();
void setClock(std::function<QDateTime()> clock);

// The device clock of a record (2000 + year, seconds 0) and the whole seconds
// from now to it.
QDateTime deviceClock(int year, int month, int day, int hour, int minute);
int clockOffset(const QDateTime &deviceTime, const QDateTime &from = now());
// Writes now + offset into the clock fields: the year modulo 100.
void fillClock(Tesra_EBM_CfgAll *cfg, int offset, const QDateTime &from = now());

// The lamp name: decoded as GBK up to its NUL; encoded as GBK after clearing
// all 32 bytes, cut at the last whole character within 31 bytes.
QString decodeName(const char (&name)[32]);
void encodeName(char (&name)[32], const QString &text);

} // namespace Lighting
