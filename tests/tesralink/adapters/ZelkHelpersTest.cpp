// The maker adapter's tables and conversions.
#include "adapters/ZelkHelpers.h"
#include "Ravok.h"
#include "util/Md5Hex.h"

#include <gtest/gtest.h>

#include <cstring>

// Calls the adapter's helper functions directly with literal inputs, without a fixture, simulator
// or log-in. Tables drive the language, alarm and record-type mappings, and a failing row prints
// its input. The serial, IPv4, LAN record and calendar tests compare computed values, with edge
// cases such as fields that lack a terminator and dates past the month's end. Expected serials
// come from md5Hex, given the text that the helper has to arrive at by itself. No state is shared
// between the tests.
TEST(ZelkHelpers, LanguageNumbers)
{
    const struct
    {
        const char *name;
        // The numbers have gaps (15, 18, 21, 22, 25 and 27 do not occur) and 23 occurs twice, so a
        // language's number cannot be derived from its position in the list.
        int number;
    } rows[] = {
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
        // Anything else, the empty name and other spellings included.
        { "", 0 },
        { "Klingon", 0 },
        { "german", 0 },
        { "de_DE", 0 },
    };
    for (const auto &row : rows)
        EXPECT_EQ(zelkLanguageNumber(QString::fromLatin1(row.name)), row.number) << row.name;
}

TEST(ZelkHelpers, AlarmEventsToClientTypes)
{
    const struct
    {
        int event;
        // Type 0 is a real result, given for event 5. Unknown events get 12, whether they lie
        // below the known ones (-1, 0), between them (7) or above them (41).
        int type;
    } rows[] = {
        { 1, 1 },
        { 2, 1 },
        { 3, 1 },
        { 4, 2 },
        { 5, 0 },
        { 6, 4 },
        { 11, 6 },
        { 12, 5 },
        { 25, 3 },
        { 34, 7 },
        { 39, 8 },
        { 40, 9 },
        { 0, 12 },
        { 7, 12 },
        { 41, 12 },
        { -1, 12 },
    };
    for (const auto &row : rows)
        EXPECT_EQ(zelkAlarmType(row.event), row.type) << row.event;
}

TEST(ZelkHelpers, SerialFromMac)
{
    // Room for the 16 characters of the serial and a terminator.
    char expected[17] = {};
    // The hashed text is the MAC without colons, read as one hexadecimal number, plus 5:
    // 00123456789a becomes 00123456789f.
    md5Hex(expected, "00123456789f", 0);
    const char mac[32] = "00:12:34:56:78:9a";
    EXPECT_EQ(zelkSerialFromMac(mac, sizeof(mac)), QByteArray(expected));
    EXPECT_EQ(zelkSerialFromMac(mac, sizeof(mac)).size(), 16);
    // The sum carries across digits and keeps 12 of them.
    md5Hex(expected, "000000000104", 0);
    // ff + 5 = 104, padded with zeros to 12 digits. The literal is shorter than the 32 passed, so
    // reading has to end at its terminator.
    EXPECT_EQ(zelkSerialFromMac("00:00:00:00:00:ff", 32), QByteArray(expected));
    // No hexadecimal number, no serial.
    EXPECT_TRUE(zelkSerialFromMac("", 32).isEmpty());
    // The valid digits after the colon do not rescue the text: one bad character rejects the whole
    // of it.
    EXPECT_TRUE(zelkSerialFromMac("zz:12", 32).isEmpty());
}

TEST(ZelkHelpers, Ipv4TextIsDecimal)
{
    uint8_t ip[4] = { 9, 9, 9, 9 };
    ASSERT_TRUE(zelkParseIpv4("127.0.0.19", 16, ip));
    EXPECT_EQ(ip[0], 127);
    EXPECT_EQ(ip[3], 19);
    // Leading zeros do not switch to octal: 010 gives 10, not 8.
    ASSERT_TRUE(zelkParseIpv4("010.001.000.255", 16, ip));
    EXPECT_EQ(ip[0], 10);
    EXPECT_EQ(ip[3], 255);
    // In order: empty, too few parts, too many parts, a part above 255, a trailing blank, letters,
    // an empty part, a part of four digits.
    for (const char *bad : { "", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1234.1.1.1" }) {
        // The 7s would show a partial write: "1.2.3.4.5" has four good numbers before the text
        // turns out to be wrong, yet the first byte must stay 7.
        uint8_t out[4] = { 7, 7, 7, 7 };
        EXPECT_FALSE(zelkParseIpv4(bad, 16, out)) << bad;
        EXPECT_EQ(out[0], 7) << bad;
    }
    // A full field without a terminator ends at its size.
    const char field[16] = { '1', '.', '2', '.', '3', '.', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3' };
    // The sixteen characters read 1.2.3.4567890123, whose last part is far above 255.
    EXPECT_FALSE(zelkParseIpv4(field, sizeof(field), ip));
}

TEST(ZelkHelpers, LanEntryToRecord)
{
    // Zeroed, so SerialNo is empty until it is set further down. The first conversion depends on
    // that to take the serial from the MAC.
    Ravok_LanDevice entry {};
    strcpy(entry.HostName, "Gate");
    const uint8_t ip[4] = { 127, 0, 0, 7 };
    const uint8_t mask[4] = { 255, 0, 0, 0 };
    const uint8_t gateway[4] = { 127, 0, 0, 1 };
    memcpy(entry.HostIP, ip, 4);
    memcpy(entry.Submask, mask, 4);
    memcpy(entry.Gateway, gateway, 4);
    strcpy(entry.Model, "M-1");
    strcpy(entry.Pid, "PID-9");
    memcpy(entry.Brand, "Brandnam", 8); // fills the field, no terminator
    strcpy(entry.ShortVersion, "V1.2");
    strcpy(entry.ProductType, "NVR");
    entry.HttpPort = 80;
    entry.TcpPort = 34567;
    entry.SslPort = 8443;
    entry.UdpPort = 34568;
    entry.MaxBps = 9;
    entry.MonMode = 3;
    entry.MaxConn = 10;
    entry.UseHSDownLoad = 1;
    strcpy(entry.MAC, "00:12:34:56:78:9a");
    entry.DeviceKind = 4;
    strcpy(entry.CloudDomain, "cloud.example");
    // Fills the whole field and leaves no terminator, which is why the copy is compared by bytes
    // below.
    memset(entry.CloudKey, 'k', sizeof(entry.CloudKey));

    Tesra_LanDeviceInfo plain;
    // With every byte preset to 0x5a, a zero or an empty text found below must have been written
    // by the conversion.
    memset(&plain, 0x5a, sizeof(plain));
    zelkLanRecord(entry, &plain, false, 0);
    EXPECT_STREQ(plain.HostName, "Gate");
    EXPECT_STREQ(plain.IP, "127.0.0.7");
    EXPECT_STREQ(plain.Submask, "255.0.0.0");
    EXPECT_STREQ(plain.Gateway, "127.0.0.1");
    EXPECT_STREQ(plain.MAC, "00:12:34:56:78:9a");
    EXPECT_EQ(plain.TcpPort, 34567);
    // The four port values all differ, so two swapped ports would fail here.
    EXPECT_EQ(plain.Ext212[0], 34568); // 212 <- the entry's 220
    EXPECT_EQ(plain.Ext212[1], 80); // 216 <- 208
    EXPECT_EQ(plain.Ext212[2], 8443); // 220 <- 216
    EXPECT_EQ(plain.Ext212[3], 9);
    EXPECT_EQ(plain.Ext212[5], 3);
    EXPECT_EQ(plain.Ext212[6], 10);
    EXPECT_EQ(plain.Ext240[0], 1);
    EXPECT_EQ(plain.Vendor, 0);
    // No serial: derived from the MAC. The plain search leaves kind and texts out.
    char derived[17] = {};
    md5Hex(derived, "00123456789f", 0);
    EXPECT_STREQ(plain.SerialNo, derived);
    EXPECT_EQ(plain.DeviceKind, 0);
    EXPECT_STREQ(plain.Text394, "");
    EXPECT_STREQ(plain.Text328, "");

    strcpy(entry.SerialNo, "SN-7");
    Tesra_LanDeviceInfo extended;
    zelkLanRecord(entry, &extended, true, 0);
    EXPECT_STREQ(extended.SerialNo, "SN-7");
    EXPECT_EQ(extended.DeviceKind, 1);
    EXPECT_STREQ(extended.Text394, "cloud.example");
    EXPECT_EQ(memcmp(extended.Text524, entry.CloudKey, 32), 0);
    // Seven characters and the terminator are kept of the eight in Brand, so the last letter is
    // lost.
    EXPECT_STREQ(extended.Text328, "Brandna");
    EXPECT_STREQ(extended.Text336, "V1.2");
    EXPECT_STREQ(extended.Text288, ""); // mode 0 leaves the product texts out
    zelkLanRecord(entry, &extended, true, 1);
    EXPECT_STREQ(extended.Text288, "PID-9");
    EXPECT_STREQ(extended.Ext346, "NVR");
    EXPECT_STREQ(extended.Text256, "M-1");

    const struct
    {
        // Kinds 0, 3 and 5 share one result, and 1 and 6 fall to 0.
        int sdk;
        int kind;
    } kinds[] = { { 0, 2 }, { 3, 2 }, { 5, 2 }, { 4, 1 }, { 2, 3 }, { 1, 0 }, { 6, 0 } };
    for (const auto &k : kinds) {
        entry.DeviceKind = k.sdk;
        zelkLanRecord(entry, &extended, true, 0);
        EXPECT_EQ(extended.DeviceKind, k.kind) << k.sdk;
    }
}

TEST(ZelkHelpers, NthWeekdayOfMonth)
{
    const QDate in2024(2024, 6, 1);
    // Week 5: the last such weekday (Sunday is 0).
    EXPECT_EQ(nthWeekdayOfMonth(3, 5, 0, 2, 0, in2024), QDateTime(QDate(2024, 3, 31), QTime(2, 0)));
    EXPECT_EQ(nthWeekdayOfMonth(10, 5, 0, 3, 0, in2024), QDateTime(QDate(2024, 10, 27), QTime(3, 0)));
    // The year comes from the reference date, while its month and day play no part: 1 January
    // still leads to March.
    EXPECT_EQ(nthWeekdayOfMonth(3, 5, 0, 2, 0, QDate(2025, 1, 1)).date(), QDate(2025, 3, 30));
    // The n-th weekday, before and after the weekday of the 1st (March 2024 starts on a Friday).
    EXPECT_EQ(nthWeekdayOfMonth(3, 2, 0, 2, 30, in2024), QDateTime(QDate(2024, 3, 10), QTime(2, 30)));
    // The count starts at the 1st and not at a calendar week: the first Monday after Friday the
    // 1st is the 4th.
    EXPECT_EQ(nthWeekdayOfMonth(3, 1, 1, 0, 0, in2024).date(), QDate(2024, 3, 4));
    EXPECT_EQ(nthWeekdayOfMonth(3, 1, 5, 0, 0, in2024).date(), QDate(2024, 3, 1));
    // A weekday above 6 counts as Saturday.
    EXPECT_EQ(nthWeekdayOfMonth(3, 1, 9, 0, 0, in2024).date(), QDate(2024, 3, 2));
    // Past the month's end the last day is taken; February knows leap years.
    EXPECT_EQ(nthWeekdayOfMonth(2, 4, 4, 0, 0, in2024).date(), QDate(2024, 2, 22));
    // 1 February 2024 is a Thursday, so the sixth one would be 1 + 35 = 36, which is cut to 29.
    EXPECT_EQ(nthWeekdayOfMonth(2, 6, 4, 0, 0, in2024).date(), QDate(2024, 2, 29));
    // The day taken at the cut need not have the requested weekday: 28 February 2023 is a Tuesday,
    // though Thursday was asked for.
    EXPECT_EQ(nthWeekdayOfMonth(2, 6, 4, 0, 0, QDate(2023, 1, 1)).date(), QDate(2023, 2, 28));
    // No such month, no date.
    EXPECT_FALSE(nthWeekdayOfMonth(13, 1, 0, 0, 0, in2024).isValid());
    EXPECT_FALSE(nthWeekdayOfMonth(0, 1, 0, 0, 0, in2024).isValid());
}

// Tags are looked for in a fixed order: a regular tag wins over a motion tag
// in the same name; pictures have types of their own.
TEST(ZelkHelpers, RecordTypeByTheTagOfTheName)
{
    struct Row
    {
        const char *name;
        bool picture;
        // In the pairs shown, a picture's type is the recording's plus 7: M gives 2 and 9, H 4 and
        // 11, A 1 and 8. Names without a known tag return the fallback, passed as 5 below.
        int type;
    } rows[] = {
        { "/rec/ch01/main/2024-03-05/10.00.00-10.01.00[R].h264", false, 3 },
        { "/rec/ch01/main/x[M]-[R].h264", false, 3 },
        { "/rec/ch01/main/x[M].h264", false, 2 },
        { "/pic/ch01/x[M].jpg", true, 9 },
        { "x[H]", false, 4 },
        { "x[H]", true, 11 },
        { "x[A]", false, 1 },
        { "x[A]", true, 8 },
        { "x[G]", false, 6 },
        { "x[U]", true, 14 },
        { "x[Q]", false, 5 },
        { "", true, 5 },
    };
    for (const Row &row : rows)
        EXPECT_EQ(zelkRecordType(row.name, strlen(row.name), row.picture, 5), row.type) << row.name;
    // Only the field's bytes count.
    const char field[4] = { 'x', '[', 'R', ']' };
    // Three bytes end before the closing bracket, so no tag is found and the fallback, here 7,
    // comes back.
    EXPECT_EQ(zelkRecordType(field, 3, false, 7), 7);
}
