// Tables and conversions of the maker's adapter that stand on their own: the
// device language numbers, the alarm event codes, the LAN search entry, the
// serial number a device without one gets from its MAC, and the dates of a
// daylight-saving rule.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

struct Ravok_LanDevice;

// The number a device knows a language by, for the client's language name
// ("English" 0, "SimpChinese" 1, ...); 0 for a name the table lacks.
int zelkLanguageNumber(const QString &name);

// The client alarm type of a device's alarm event code; 12 for codes the
// client has no type for.
int zelkAlarmType(int sdkEvent);

// The serial number of a device that reports none: the MAC read as a
// hexadecimal number (':' left out), plus 5, as 12 lower-case digits, then
// md5Hex form 0 of that text (16 characters). Empty for a MAC that is no
// hexadecimal number.
QByteArray zelkSerialFromMac(const char *mac, size_t size);

// Reads dotted decimal IPv4 text ("010" is ten) into four bytes, first part
// first; false, writing nothing, for anything else.
bool zelkParseIpv4(const char *text, size_t size, uint8_t out[4]);

// Fills a LAN search record from the SDK's entry (the record is cleared
// first). The search with a callback also fills the device kind and the
// extended texts (mode 1 the product texts as well); the plain search leaves
// them 0. A missing serial number is derived from the MAC.
void zelkLanRecord(const Ravok_LanDevice &entry, Tesra_LanDeviceInfo *record, bool callbackSearch, int mode);

// The client record type of a found file by the tag its name carries, looked
// for in the order "[R]", "[M]", "[H]", "[A]", then "[I]", "[G]", "[S]",
// "[U]": 3, 2, 4, 1, 6 for recordings and 10, 9, 11, 8, 14 for pictures;
// `fallback` (the search's own type) when it carries none.
int zelkRecordType(const char *name, size_t size, bool picture, int fallback);

// The date of a daylight-saving rule of the "n-th weekday of the month" kind
// in the reference date's year: weekday 0 is Sunday (above 6 counts as 6),
// week 5 the month's last such weekday; the time of day is hour:minute:00.
// A month outside 1-12 counts as 31 days long and gives an invalid date.
QDateTime nthWeekdayOfMonth(int month, int week, int weekday, int hour, int minute, const QDate &reference);
