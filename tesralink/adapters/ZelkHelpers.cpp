/*
 * Holds the maker's code tables and the conversions that go with them: LAN search entries, serial
 * numbers, IPv4 text, daylight-saving dates and record types. The functions share only constant
 * tables, so calls don't affect each other. zelkLanRecord ties several together: it copies names
 * through peerCopyName, formats addresses, and calls zelkSerialFromMac when an entry has no serial
 * number. Other texts go through CopyText, which cuts them to fit and terminates them.
 */
#include "ZelkHelpers.h"

#include "adapters/PeerHelpers.h"

#include "Ravok.h"
#include "util/Md5Hex.h"

#include <cstdio>
#include <cstring>

namespace {

struct Language
{
    const char *name;
    int number;
};

// The numbers have gaps and 23 appears under two names, so a row's position can't stand in for its
// number.
const Language kLanguages[] = {
    { "English", 0 },
    { "SimpChinese", 1 },
    { "TradChinese", 2 },
    { "Italian", 3 },
    { "Spanish", 4 },
    { "Japanese", 5 },
    { "Russian", 6 },
    { "French", 7 },
    { "German", 8 },
    { "Portugal", 9 },
    { "Turkey", 10 },
    { "Poland", 11 },
    { "Romanian", 12 },
    { "Hungarian", 13 },
    { "Suomi", 14 },
    { "Korean", 16 },
    { "Farsi", 17 },
    { "Thai", 19 },
    { "Greek", 20 },
    { "Brazilian", 23 },
    { "Portugues(Br)", 23 },
    { "Hebrew", 24 },
    { "Arabic", 26 },
    { "Czech", 28 },
    { "Bulgarian", 29 },
};

// Copies a text field of at most `from` bytes into a field of `to` bytes,
// always terminated.
void CopyText(char *to, size_t toSize, const char *from, size_t fromSize)
{
    // The length stays within the source field and at most toSize - 1, so the terminator fits: 8
    // full bytes into an 8-byte field keep 7. toSize must be at least 1.
    const size_t length = strnlen(from, fromSize < toSize ? fromSize : toSize - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

void FormatIpv4(char *to, size_t size, const uint8_t ip[4])
{
    snprintf(to, size, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
}

int DeviceKind(int sdkKind)
{
    switch (sdkKind) {
    case 0:
    case 3:
    case 5:
        return 2;
    case 4:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

} // namespace

int zelkLanguageNumber(const QString &name)
{
    for (const Language &language : kLanguages) {
        // The match is exact, including upper and lower case.
        if (name == QLatin1String(language.name))
            return language.number;
    }
    return 0;
}

// Several device codes can share one client type, as 1 to 3 do. 0 is a real type here, the one for
// code 5, so unknown codes need a value of their own.
int zelkAlarmType(int sdkEvent)
{
    switch (sdkEvent) {
    case 1:
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 0;
    case 6:
        return 4;
    case 11:
        return 6;
    case 12:
        return 5;
    case 25:
        return 3;
    case 34:
        return 7;
    case 39:
        return 8;
    case 40:
        return 9;
    default:
        return 12;
    }
}

QByteArray zelkSerialFromMac(const char *mac, size_t size)
{
    // The field may lack a terminator, so at most size bytes, and never more than 32, are read.
    QByteArray digits(mac, static_cast<int>(strnlen(mac, size < 32 ? size : 32)));
    digits.replace(':', QByteArray());
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok)
        return QByteArray();
    char text[32];
    // The padding restores leading zeros lost in the number: 0x1a2b plus 5 becomes "000000001a30".
    // The hash is taken over this text, so its width and letter case are part of the result.
    snprintf(text, sizeof(text), "%012llx", value + 5);
    char serial[17] = {};
    md5Hex(serial, text, 0);
    return QByteArray(serial);
}

bool zelkParseIpv4(const char *text, size_t size, uint8_t out[4])
{
    const size_t length = strnlen(text, size);
    // The parts are gathered here and copied out only after the whole text has passed, which
    // leaves out untouched on failure.
    uint8_t parts[4] = {};
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= length || text[at] != '.')
                return false;
            ++at;
        }
        int value = 0;
        size_t digits = 0;
        // Stopping after three digits keeps value at 999 or less. A fourth digit is left unread
        // and then fails the check for a dot or for the end of the text.
        while (at < length && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        // A part without digits, as in "1..2.3", is refused here, and so is 256.
        if (digits == 0 || value > 255)
            return false;
        parts[part] = static_cast<uint8_t>(value);
    }
    if (at != length)
        return false;
    memcpy(out, parts, 4);
    return true;
}

void zelkLanRecord(const Ravok_LanDevice &entry, Tesra_LanDeviceInfo *record, bool callbackSearch, int mode)
{
    memset(record, 0, sizeof(*record));
    peerCopyName(record->HostName, sizeof(record->HostName), entry.HostName, sizeof(entry.HostName));
    FormatIpv4(record->IP, sizeof(record->IP), entry.HostIP);
    FormatIpv4(record->Submask, sizeof(record->Submask), entry.Submask);
    FormatIpv4(record->Gateway, sizeof(record->Gateway), entry.Gateway);
    CopyText(record->MAC, sizeof(record->MAC), entry.MAC, sizeof(entry.MAC));
    // The record's further values take the entry's in their own order.
    record->TcpPort = entry.TcpPort;
    record->Ext212[0] = entry.UdpPort; // 212
    record->Ext212[1] = entry.HttpPort; // 216
    record->Ext212[2] = entry.SslPort; // 220
    record->Ext212[3] = entry.MaxBps; // 224
    // Index 4, at offset 228, is skipped and keeps the 0 from the memset.
    record->Ext212[5] = entry.MonMode; // 232
    record->Ext212[6] = entry.MaxConn; // 236
    record->Ext240[0] = entry.UseHSDownLoad;
    if (entry.SerialNo[0] != '\0') {
        CopyText(record->SerialNo, sizeof(record->SerialNo), entry.SerialNo, sizeof(entry.SerialNo));
    } else {
        // For an unreadable MAC this is empty, and CopyText then writes an empty serial number.
        const QByteArray serial = zelkSerialFromMac(entry.MAC, sizeof(entry.MAC));
        CopyText(record->SerialNo, sizeof(record->SerialNo), serial.constData(), static_cast<size_t>(serial.size()));
    }
    record->Vendor = 0;
    if (!callbackSearch)
        return;
    record->DeviceKind = DeviceKind(entry.DeviceKind);
    if (entry.CloudDomain[0] != '\0') {
        CopyText(record->Text394, sizeof(record->Text394), entry.CloudDomain, sizeof(entry.CloudDomain));
        // Copied as raw bytes for the full size of Text524, with no terminator added, so CloudKey
        // must be at least that large.
        memcpy(record->Text524, entry.CloudKey, sizeof(record->Text524));
    }
    // The version text depends on the brand: without a brand, Text336 stays empty too.
    if (entry.Brand[0] != '\0') {
        CopyText(record->Text328, sizeof(record->Text328), entry.Brand, sizeof(entry.Brand));
        CopyText(record->Text336, sizeof(record->Text336), entry.ShortVersion, sizeof(entry.ShortVersion));
    }
    if (mode == 1) {
        CopyText(record->Text288, sizeof(record->Text288), entry.Pid, sizeof(entry.Pid));
        CopyText(record->Ext346, sizeof(record->Ext346), entry.ProductType, sizeof(entry.ProductType));
        CopyText(record->Text256, sizeof(record->Text256), entry.Model, sizeof(entry.Model));
    }
}

QDateTime nthWeekdayOfMonth(int month, int week, int weekday, int hour, int minute, const QDate &reference)
{
    const int year = reference.year();
    if (weekday > 6)
        weekday = 6;
    // Qt numbers Sunday 7, so 0 is moved there, and negative weekdays count as Sunday too.
    const int day = weekday <= 0 ? 7 : weekday; // Monday 1 ... Sunday 7
    const bool knownMonth = month >= 1 && month <= 12;
    const int length = knownMonth ? QDate(year, month, 1).daysInMonth() : 31;
    if (!knownMonth)
        return QDateTime();
    QDate date;
    if (week == 5) {
        const QDate last(year, month, length);
        // Days to step back from the month's last day. Adding 7 is needed because a C++ remainder
        // can be negative: from a Wednesday (3) to Sunday (7), -4 becomes 3.
        const int back = ((last.dayOfWeek() - day) % 7 + 7) % 7;
        date = last.addDays(-back);
    } else {
        const int first = QDate(year, month, 1).dayOfWeek();
        // Days after the 1st. If the weekday comes before that of the 1st, its first occurrence
        // falls in the next calendar week, hence the extra 7. In a month starting on Friday (5),
        // the second Sunday is 7 + 14 - 7 - 5 = 9, the 10th; the first Monday is 7 + 1 - 5 = 3,
        // the 4th.
        int offset = day < first ? 7 * week + day - first : day + 7 * week - 7 - first;
        // These limits matter only for week numbers outside 1 to 5: 0 or less ends on the 1st, 6
        // or more on the last day, whatever weekday that is.
        if (offset > length - 1)
            offset = length - 1;
        if (offset < 0)
            offset = 0;
        date = QDate(year, month, offset + 1);
    }
    return QDateTime(date, QTime(hour, minute, 0));
}

int zelkRecordType(const char *name, size_t size, bool picture, int fallback)
{
    const QByteArray text(name, static_cast<int>(strnlen(name, size)));
    struct Tag
    {
        const char *tag;
        int video;
        int picture;
    };
    static const Tag kTags[] = { { "[R]", 3, 10 }, { "[M]", 2, 9 }, { "[H]", 4, 11 }, { "[A]", 1, 8 }, { "[I]", 6, 14 },
        { "[G]", 6, 14 }, { "[S]", 6, 14 }, { "[U]", 6, 14 } };
    // The order of the table decides, not the position in the name: "[M]x[R]" counts as "[R]" and
    // gives 3 for a recording.
    for (const Tag &tag : kTags)
        if (text.contains(tag.tag))
            return picture ? tag.picture : tag.video;
    return fallback;
}
