// The conversions of the Dahua and ONVIF adapters that need no device: the
// PTZ command maps, the record name that carries a Dahua file's identity
// from the search to the download, and the ONVIF data type and time record.
#include "DhNetSdk.h"
#include "Pelvane.h"
#include "adapters/DahuaRecords.h"
#include "adapters/OnvifHelpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstring>

TEST(DahuaPtz, CommandsMapToTheSdksCallsAndValues)
{
    const int32_t params[3] = { 0x105, 0x207, 9 }; // values are cut to their first byte for the basic call
    struct Case
    {
        int command;
        bool extended;
        int code, p1, p2, p3;
    };
    const Case cases[] = {
        { 0, false, 0, 0, 5, 0 },
        { 3, false, 3, 0, 5, 0 },
        { 4, false, 32, 5, 5, 0 },
        { 5, false, 34, 5, 5, 0 },
        { 6, false, 33, 5, 5, 0 },
        { 7, false, 35, 5, 5, 0 },
        { 8, false, 5, 0, 7, 0 },
        { 9, false, 4, 0, 7, 0 },
        { 10, false, 7, 0, 7, 0 },
        { 13, false, 9, 0, 7, 0 },
        { 17, true, 11, 0, 0x105, 0 },
        { 18, true, 12, 0, 0x105, 0 },
        { 19, true, 10, 0, 0x105, 0 },
        { 26, true, 36, 0x105, 0x207, 9 },
        { 27, true, 37, 0x105, 0x207, 9 },
        { 28, true, 13, 0x105, 0, 76 },
        { 29, true, 13, 0x105, 0, 96 },
        { 30, true, 38, 0x105, 0, 0 },
        { 21, true, 21, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        const DhPtzRequest r = dhPtzRequest(c.command, params);
        EXPECT_EQ(r.extended, c.extended) << c.command;
        EXPECT_EQ(r.code, c.code) << c.command;
        EXPECT_EQ(r.param1, c.p1) << c.command;
        EXPECT_EQ(r.param2, c.p2) << c.command;
        EXPECT_EQ(r.param3, c.p3) << c.command;
    }
}

TEST(DahuaRecordName, CarriesTheFilesIdentityThereAndBack)
{
    DHNET_RECORD_FILE file;
    memset(&file, 0, sizeof(file));
    file.Channel = 2;
    file.Begin = DHNET_TIME { 2024, 3, 1, 10, 0, 0 };
    file.End = DHNET_TIME { 2024, 3, 1, 10, 30, 0 };
    file.FileId = 0x65e1a7a0;
    file.Part = 7;
    file.Stream = 1;
    file.Tag = 'M';
    file.Disk = 2;
    const QByteArray name = dhRecordFileName(file);
    EXPECT_EQ(name, QByteArray("/idea0/2024-03-01/002/10.00.00-10.30.00[65e1a7a0 7][1 4d][2].h264"));
    EXPECT_LT(name.size(), 108);

    DHNET_RECORD_FILE back;
    dhParseRecordFileName(name.constData(), &back);
    EXPECT_EQ(back.Channel, 2);
    EXPECT_EQ(back.FileId, file.FileId);
    EXPECT_EQ(back.Part, 7u);
    EXPECT_EQ(back.Stream, 1);
    EXPECT_EQ(back.Tag, 'M');
    EXPECT_EQ(back.Disk, 2);
    EXPECT_EQ(memcmp(&back.Begin, &file.Begin, sizeof(file.Begin)), 0);
    EXPECT_EQ(memcmp(&back.End, &file.End, sizeof(file.End)), 0);

    // A recording over midnight ends on the next day, also over a month's end.
    dhParseRecordFileName("/idea0/2024-02-29/000/23.50.00-00.10.00[1 0][0 52][0].h264", &back);
    EXPECT_EQ(back.End.Year, 2024u);
    EXPECT_EQ(back.End.Month, 3u);
    EXPECT_EQ(back.End.Day, 1u);
    EXPECT_EQ(back.End.Minute, 10u);

    // A name of another format fills only what could be read.
    dhParseRecordFileName("/idea0/2024-03-01/005/garbage", &back);
    EXPECT_EQ(back.Channel, 5);
    EXPECT_EQ(back.Begin.Day, 1u);
    EXPECT_EQ(back.Begin.Hour, 0u);
    EXPECT_EQ(back.FileId, 0u);
    EXPECT_EQ(back.Tag, 0);
}

TEST(OnvifTables, PtzCodesDataTypeAndTimeRecord)
{
    const int map[][2] = { { 8, 9 }, { 9, 8 }, { 15, 14 }, { 16, 15 }, { 17, 16 }, { 18, 17 }, { 19, 18 }, { 26, 25 },
        { 27, 26 }, { 28, 28 }, { 29, 29 }, { 30, 27 }, { 35, 34 }, { 0, 0 }, { 7, 7 }, { 10, 10 }, { 31, 31 } };
    for (const auto &m : map)
        EXPECT_EQ(onvifPtzCode(m[0]), m[1]) << m[0];

    Pelvane_FrameInfo info;
    memset(&info, 0, sizeof(info));
    info.nType = PELVANE_FRAME_PROGRESS;
    info.nDone = 50;
    info.nTotal = 200;
    EXPECT_EQ(onvifDataType(info), 2500);
    info.nTotal = 0; // no total: no progress
    EXPECT_EQ(onvifDataType(info), 0);
    info.nType = PELVANE_FRAME_LIVE;
    info.nTotal = 200;
    EXPECT_EQ(onvifDataType(info), 0);

    // 2024-03-01 08:30:15 at UTC+8 is 00:30:15 UTC, minutes west -480.
    const QDateTime east(QDate(2024, 3, 1), QTime(8, 30, 15), Qt::OffsetFromUTC, 8 * 3600);
    Pelvane_Time record;
    onvifTimeRecord(east, &record);
    EXPECT_EQ(record.Year, 2024);
    EXPECT_EQ(record.Month, 3);
    EXPECT_EQ(record.Day, 1);
    EXPECT_EQ(record.Reserved1, 0);
    EXPECT_EQ(record.Hour, 0);
    EXPECT_EQ(record.Minute, 30);
    EXPECT_EQ(record.Second, 15);
    EXPECT_EQ(record.BiasMinutes, -480);
    const QDateTime west(QDate(2024, 3, 1), QTime(1, 0, 0), Qt::OffsetFromUTC, -5 * 3600);
    onvifTimeRecord(west, &record);
    EXPECT_EQ(record.Hour, 6);
    EXPECT_EQ(record.BiasMinutes, 300);
}
