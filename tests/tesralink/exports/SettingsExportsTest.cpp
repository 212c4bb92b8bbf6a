/*
 * Checks that schedules, alarm settings, paths and record settings set through the exported calls
 * are stored and come back unchanged. A typical test fills records with the fixture's builders,
 * writes them, calls Restart() and LogIn() again, and compares what the library then reads. The
 * restart matters because without it a value held only in memory would pass. Other tests look at
 * saving itself: disk names that are not UTF-8, a full disk, and files that interrupted saves left
 * behind. The full-disk test collects the library's warnings in a global list through a Qt message
 * handler.
 */
#include "CExportsFixture.h"
#include "CSmallDisk.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/PathBytes.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "util/CLibSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// Guards g_savedWarnings, because Qt runs the message handler on whichever thread logs.
QMutex g_savedWarningsMutex;
// Filled by CatchSaveWarnings and emptied by the test that reads it, so that a repeated run in the
// same process starts with no old warnings.
QStringList g_savedWarnings;

// Qt takes a plain function pointer as its handler, so the texts go to globals instead of a
// fixture member. While it is installed, other messages are dropped and not passed to the previous
// handler.
void CatchSaveWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("Cannot save")))
        return;
    QMutexLocker lock(&g_savedWarningsMutex);
    g_savedWarnings.append(text);
}

struct SettingsExports : CExportsFixture
{
    // The base fixture has to be set up before the login. This runs once per test, so a test that
    // restarts the library logs in again itself.
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }

    // Builds a schedule slot, zeroed first so that the fields not named here have a known value. A
    // device and channel of -1 make a free slot, which is how a test empties one.
    static Tesra_SkedraDeviceInfo Slot(int id, int device, int channel)
    {
        Tesra_SkedraDeviceInfo slot;
        std::memset(&slot, 0, sizeof(slot));
        slot.ID = id;
        slot.DeviceID = device;
        slot.RecordChannel = channel;
        std::strcpy(slot.Name, "Cam");
        std::strcpy(slot.UserName, "admin");
        slot.StreamType = 1;
        slot.RecordLen = 30;
        return slot;
    }

    // Builds one weekday's row with a single period; the other periods stay zero. Start and end
    // are seconds of the day, so 0 to 3600 is the first hour.
    static Tesra_SkedraTimeInfo Day(int device, int channel, int weekDay, int start, int end)
    {
        Tesra_SkedraTimeInfo day;
        std::memset(&day, 0, sizeof(day));
        day.DeviceID = device;
        day.Channel = channel;
        day.WeekDay = weekDay;
        day.PeriodNum = 1;
        // The order is record type, start, end; the schedule test reads the 4 back as RecordType.
        day.Period[0] = { 4, start, end };
        return day;
    }

    // A record whose every field differs from the defaults.
    static Tesra_AlarmSettingsInfo Settings(int deviceId, int channel)
    {
        Tesra_AlarmSettingsInfo info;
        std::memset(&info, 0, sizeof(info));
        info.DevID = deviceId;
        info.Channel = channel;
        for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t) {
            Tesra_AlarmTypeSetting &b = info.Setting[t];
            b.Type = t;
            b.Enable = 1;
            b.Sound = 0;
            b.MaxWnd = 1;
            b.WndAlarmTip = 1;
            b.CatchPicEnable = 1;
            b.RecordEnable = 1;
            b.ShowVideo = 1;
            // Values that grow with the type show up blocks stored under the wrong type: type 2
            // gets a ShowTime of 32, a RecordTime of 42, an end of 7202 and "/sounds/2.wav".
            b.ShowTime = 30 + t;
            b.RecordTime = 40 + t;
            b.CatchPicNum = 3;
            b.IgnoredSecond = 9;
            b._nBeginTime = 3600;
            b._nEndTime = 7200 + t;
            b.PTZType = 2;
            b.PTZParam = 5;
            std::snprintf(b.SoundFile, sizeof(b.SoundFile), "/sounds/%d.wav", t);
        }
        return info;
    }

    // Compares the blocks type by type and leaves out DevID and Channel, since a stored record may
    // carry another head than the one passed in. Callers check the head themselves.
    static void ExpectSameBlocks(const Tesra_AlarmSettingsInfo &a, const Tesra_AlarmSettingsInfo &b)
    {
        for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t) {
            const Tesra_AlarmTypeSetting &x = a.Setting[t];
            const Tesra_AlarmTypeSetting &y = b.Setting[t];
            EXPECT_EQ(x.Type, y.Type);
            EXPECT_EQ(x.Enable, y.Enable);
            EXPECT_EQ(x.Sound, y.Sound);
            EXPECT_EQ(x.MaxWnd, y.MaxWnd);
            EXPECT_EQ(x.CatchPicEnable, y.CatchPicEnable);
            EXPECT_EQ(x.RecordEnable, y.RecordEnable);
            EXPECT_EQ(x.ShowVideo, y.ShowVideo);
            EXPECT_EQ(x.ShowTime, y.ShowTime);
            EXPECT_EQ(x.RecordTime, y.RecordTime);
            EXPECT_EQ(x.CatchPicNum, y.CatchPicNum);
            EXPECT_EQ(x.IgnoredSecond, y.IgnoredSecond) << t;
            EXPECT_EQ(x._nBeginTime, y._nBeginTime);
            EXPECT_EQ(x._nEndTime, y._nEndTime);
            EXPECT_EQ(x.PTZType, y.PTZType);
            EXPECT_EQ(x.PTZParam, y.PTZParam);
            EXPECT_STREQ(x.SoundFile, y.SoundFile);
        }
    }
};

} // namespace

// Three slots and the rows of two device and channel pairs are saved, read after a restart, then
// removed one pair at a time.
TEST_F(SettingsExports, ScheduleSlotsAndDaysRoundTripAndPersist)
{
    // Slot id 3 becomes device 13 with channel 2, the values looked for after the restart.
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(Tesra_Client_AddSkedraDevice(Slot(id, 10 + id, id - 1)));
    {
        const Tesra_SkedraTimeInfo day = Day(11, 0, 1, 0, 3600);
        ASSERT_TRUE(Tesra_Client_AddSkedraTime(&day));
    }
    {
        // An end of 86400, the full length of a day in seconds, is accepted.
        const Tesra_SkedraTimeInfo day = Day(11, 0, 3, 600, 86400);
        ASSERT_TRUE(Tesra_Client_AddSkedraTime(&day));
    }
    // The same day again replaces its row.
    {
        // Device 11 channel 0 now has two rows, day 1 and day 3, and day 3 holds 700 to 800
        // instead of 600 to 86400.
        const Tesra_SkedraTimeInfo day = Day(11, 0, 3, 700, 800);
        ASSERT_TRUE(Tesra_Client_AddSkedraTime(&day));
    }
    {
        // A row of another device and channel, which has to survive the removal of device 11's
        // rows. It also shows that weekday 0 is valid.
        const Tesra_SkedraTimeInfo day = Day(12, 1, 0, 1, 2);
        ASSERT_TRUE(Tesra_Client_AddSkedraTime(&day));
    }
    // Weekdays run from 0 to 6, so 7 is the first value past the end and is refused.
    Tesra_SkedraTimeInfo wrongDay = Day(11, 0, 7, 0, 1);
    EXPECT_FALSE(Tesra_Client_AddSkedraTime(&wrongDay));

    Restart();
    LogIn("admin", "quast");
    Tesra_SkedraDeviceInfo slots[TESRA_MAX_SKEDRA_DEVICES];
    ASSERT_EQ(Tesra_Client_GetAllSkedraDevices(slots, 0), 3);
    EXPECT_EQ(slots[2].DeviceID, 13);
    EXPECT_EQ(slots[2].RecordChannel, 2);
    EXPECT_EQ(Name(slots[2].Name), "Cam");
    // A free slot in place of slot 2: it leaves the list.
    ASSERT_TRUE(Tesra_Client_AddSkedraDevice(Slot(2, -1, -1)));
    // The list is packed: with slot 2 free, slot 3 moves from index 2 to index 1.
    ASSERT_EQ(Tesra_Client_GetAllSkedraDevices(slots, 0), 2);
    EXPECT_EQ(slots[1].DeviceID, 13);

    // Only the device and channel select rows. The weekday 0 in this key does not narrow the
    // result, as days 1 and 3 both come back.
    Tesra_SkedraTimeInfo key = Day(11, 0, 0, 0, 0);
    Tesra_SkedraTimeInfo week[7];
    // A recognisable fill: an int that the call leaves alone still reads 0x5A5A5A5A.
    std::memset(week, 0x5A, sizeof(week));
    // Goes in as the room in the array and comes back as the number of days found, so it is set to
    // 7 again before the next calls.
    int count = 7;
    ASSERT_EQ(Tesra_Client_GetSkedraTimeByIDandChannel(&key, week, &count), 1);
    EXPECT_EQ(count, 2);
    // Each row lands at the index of its weekday and is not packed: the count is 2, yet the filled
    // entries are 1 and 3.
    EXPECT_EQ(week[1].WeekDay, 1);
    EXPECT_EQ(week[1].Period[0].EndTime, 3600);
    EXPECT_EQ(week[3].Period[0].StartTime, 700);
    EXPECT_EQ(week[3].Period[0].RecordType, 4);
    // Days without a row keep what the caller put there.
    EXPECT_EQ(week[0].DeviceID, 0x5A5A5A5A);
    EXPECT_EQ(week[6].DeviceID, 0x5A5A5A5A);

    ASSERT_TRUE(Tesra_Client_RemoveSkedraTime(11, 0));
    count = 7;
    // With no rows left the call answers 0 and sets the count to 0; it is not an error code.
    EXPECT_EQ(Tesra_Client_GetSkedraTimeByIDandChannel(&key, week, &count), 0);
    EXPECT_EQ(count, 0);
    key.DeviceID = 12;
    key.Channel = 1;
    count = 7;
    EXPECT_EQ(Tesra_Client_GetSkedraTimeByIDandChannel(&key, week, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Tesra_Client_GetSkedraTimeByIDandChannel(&key, nullptr, &count), TESRA_CLIENT_ERROR_INVALID_PARAM);
}

// Covers the defaults of a channel that was never set, then two channels written and read back
// after a restart.
TEST_F(SettingsExports, ChannelAlarmSettingsAreKeptWholeByDeviceAndChannel)
{
    // Never set: the defaults, with each type's default sound.
    Tesra_AlarmSettingsInfo read;
    // A channel without stored settings still answers 1, with the asked device and channel in the
    // head.
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(3, 1, &read), 1);
    EXPECT_EQ(read.DevID, 3);
    EXPECT_EQ(read.Channel, 1);
    EXPECT_EQ(read.Setting[2].Enable, 1);
    EXPECT_EQ(read.Setting[2].IgnoredSecond, 0);
    EXPECT_EQ(read.Setting[2].PTZParam, 1);
    // 86399 is 23:59:59, the last second of the day.
    EXPECT_EQ(read.Setting[2]._nEndTime, 86399);
    const std::string motion = read.Setting[2].SoundFile;
    EXPECT_EQ(motion.substr(motion.size() - 11), "/motion.wav");
    // A language without sounds of its own (none here) takes the English ones.
    EXPECT_EQ(motion, (CAppFolder::Path() + QStringLiteral("/sound/English/motion.wav")).toStdString());
    // Type 10 has no sound name of its own, so its default path ends in a bare ".wav" right after
    // the slash.
    const std::string tenth = read.Setting[10].SoundFile;
    EXPECT_EQ(tenth.substr(tenth.size() - 5), "/.wav");
    EXPECT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(3, 1, nullptr), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);

    // Device 1 channel 100 and device 2 channel 0 are two channels.
    Tesra_AlarmSettingsInfo first = Settings(1, 100);
    // A key made as device * 100 + channel would be 200 for both, 1 * 100 + 100 and 2 * 100 + 0,
    // and one record would overwrite the other.
    Tesra_AlarmSettingsInfo second = Settings(2, 0);
    // The builder gives type 4 a ShowTime of 34, so 99 tells this record from the first.
    second.Setting[4].ShowTime = 99;
    // The default sound of a type is kept as the default, whatever the language.
    std::strcpy(second.Setting[2].SoundFile, motion.c_str());
    ASSERT_EQ(Tesra_Client_SetDeviceAlarmSettingConfig(1, 100, &first), 1);
    // The head names another channel: the arguments decide.
    Tesra_AlarmSettingsInfo misnamed = second;
    misnamed.DevID = 77;
    misnamed.Channel = 7;
    ASSERT_EQ(Tesra_Client_SetDeviceAlarmSettingConfig(2, 0, &misnamed), 1);

    Restart();
    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(1, 100, &read), 1);
    ExpectSameBlocks(read, first);
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(2, 0, &read), 1);
    // The stored head carries the device from the arguments, not the 77 in the record that was
    // passed.
    EXPECT_EQ(read.DevID, 2);
    EXPECT_EQ(read.Setting[4].ShowTime, 99);
    EXPECT_EQ(read.Setting[2].SoundFile, motion);
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(77, 7, &read), 1);
    EXPECT_EQ(read.Setting[4].ShowTime, 20); // never set
}

// A window's settings are those of the device and channel it shows. The test therefore first gets
// a device into window 0, then sets, reads and finally removes.
TEST_F(SettingsExports, WindowAlarmSettingsAreCopiedWholeAndGoWithTheirDevice)
{
    // The first idle live window is kept for a new device's first channel
    // (a device known by its UUID has no address to ping first).
    WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
    const int device = Tesra_Client_AddDeviceByUUID("uuid-cam-1", "admin", "", 0, "Cam", 0);
    ASSERT_GT(device, 0);
    // Start values that cannot pass for an answer: the device id is above 0, so a call that wrote
    // nothing would fail the check below.
    int slotDevice = 0;
    int slotChannel = -1;
    Tesra_Client_GetWndChannelInfo(0, &slotDevice, &slotChannel);
    ASSERT_EQ(slotDevice, device);

    Tesra_AlarmSettingsInfo read;
    // Unlike the read by device and channel, the read by window gives no defaults: until something
    // is set it answers with an error.
    EXPECT_EQ(Tesra_Client_GetAlarmSettings(0, &read), TESRA_CLIENT_ERROR_INVALID_PARAM);
    Tesra_AlarmSettingsInfo settings = Settings(0, 0);
    settings.DevID = 55;
    ASSERT_EQ(Tesra_Client_SetAlarmSettings(0, &settings), 1);
    // The call writes the window's own device and channel into the caller's record, replacing the
    // 55.
    EXPECT_EQ(settings.DevID, device);
    EXPECT_EQ(settings.Channel, 0);
    // Cleared so that the comparison cannot pass on values left from an earlier read.
    std::memset(&read, 0, sizeof(read));
    ASSERT_EQ(Tesra_Client_GetAlarmSettings(0, &read), 1);
    EXPECT_EQ(read.DevID, device);
    ExpectSameBlocks(read, settings);
    // A window that shows nothing has no settings to read or write.
    EXPECT_EQ(Tesra_Client_SetAlarmSettings(5, &settings), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // For a window showing nothing the read has another error code than the write above, and a
    // null record gets that same code.
    EXPECT_EQ(Tesra_Client_GetAlarmSettings(5, &read), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_GetAlarmSettings(0, nullptr), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);

    // The device's settings go with it, from memory and from the file.
    ASSERT_EQ(Tesra_Client_RemoveDevice(device), 0);
    // A removed device reads like one never set: the answer is 1 and ShowTime is the default 20,
    // not the 30 stored for type 0.
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(device, 0, &read), 1);
    EXPECT_EQ(read.Setting[0].ShowTime, 20);
    // Settings still in the file would come back here with 30.
    Restart();
    LogIn("admin", "quast");
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(device, 0, &read), 1);
    EXPECT_EQ(read.Setting[0].ShowTime, 20);
}

TEST_F(SettingsExports, PathsAndRecordSettings)
{
    ASSERT_EQ(Tesra_Client_SetCapturePath("/tmp/shots-123"), 1);
    char four[4] = { 'x', 'x', 'x', 'x' };
    // "/tmp" fills all four bytes and leaves no room for a terminating zero, so the check below
    // builds its string with an explicit length.
    ASSERT_EQ(Tesra_Client_GetCapturePath(four, 4), 1);
    EXPECT_EQ(std::string(four, 4), "/tmp");
    EXPECT_EQ(Tesra_Client_GetCapturePath(four, 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    char path[TESRA_PATH_SIZE] = "";
    // A second argument of 1 sets the path and 0 reads it into the buffer. An empty path is
    // refused with 0.
    EXPECT_EQ(Tesra_Client_AlarmRecordPath(path, 1), 0);
    std::strcpy(path, "/tmp/alarms");
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(path, 1), 1);
    std::memset(path, 0, sizeof(path));
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(path, 0), 1);
    EXPECT_STREQ(path, "/tmp/alarms");
    EXPECT_EQ(Tesra_Client_RecordPath(nullptr, 0), 0);

    // This struct holds a std::list, so it is filled field by field and must not be cleared with
    // memset as the plain structs are.
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 2048;
    settings.PackTime = 15;
    settings.Cover = 1;
    settings.Disks = { "/mnt/a", "/mnt/b" };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);

    Tesra_WndRecordSchedule plan;
    std::memset(&plan, 0, sizeof(plan));
    plan.Wnd = 3;
    plan.Enable = 1;
    plan.Begin = 100;
    plan.End = 200;
    plan.bSun = 1;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    // Only the days change: a change all the same.
    plan.bMon = 1;
    // Begin, End and bSun equal those of the first call. If only the times were compared, this
    // write would be dropped and bMon would be missing after the restart.
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);

    Restart();
    LogIn("admin", "quast");
    char capture[64] = "";
    ASSERT_EQ(Tesra_Client_GetCapturePath(capture, sizeof(capture)), 1);
    EXPECT_STREQ(capture, "/tmp/shots-123");
    Tesra_RecordSettingsInfo read;
    ASSERT_EQ(Tesra_Client_GetRecordSettings(&read), 1);
    EXPECT_EQ(read.ReservedSpace, 2048);
    EXPECT_EQ(read.PackTime, 15);
    EXPECT_EQ(read.Cover, 1);
    EXPECT_EQ(read.Disks, (std::list<std::string> { "/mnt/a", "/mnt/b" }));
    Tesra_WndRecordSchedule readPlan;
    ASSERT_EQ(Tesra_Client_GetSkedra(3, &readPlan), 1);
    EXPECT_EQ(readPlan.Begin, 100);
    EXPECT_EQ(readPlan.bSun, 1);
    EXPECT_EQ(readPlan.bMon, 1);
    // A window that never had a plan answers with an error, not with an empty plan.
    EXPECT_EQ(Tesra_Client_GetSkedra(4, &readPlan), TESRA_CLIENT_ERROR_INVALID_PARAM);
}

// Disk names are bytes: one that is no UTF-8 comes back as it was set, after
// the library reads config.ini again, and the schedule program's disks read
// from it the same way.
TEST_F(SettingsExports, RecordDisksKeepTheirBytes)
{
    // The byte 0xff never occurs in UTF-8, and the second name ends in a lead byte with nothing
    // after it. The third name is valid UTF-8, so both kinds must survive in one list.
    const std::list<std::string> disks { "/mnt/disk\xff", "/mnt/\xe9t\xe9 \xc3", "/mnt/\xc3\xbc" };
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 100;
    settings.PackTime = 30;
    settings.Cover = 0;
    settings.Disks = disks;
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    Restart();
    LogIn("admin", "quast");
    Tesra_RecordSettingsInfo read;
    ASSERT_EQ(Tesra_Client_GetRecordSettings(&read), 1);
    EXPECT_EQ(read.Disks, disks);

    // The schedule program's library.
    Tesra_Client_UnInit();
    // The last argument selects the schedule program's mode; the full-disk test passes 0 there.
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 1), 0);
    LogIn("admin", "quast");
    CIniFile ini(CLibSettings::ConfigPathIn(CDataCenter::UserFolder()));
    // Both disks go into one value separated by a comma and come back as a list of two.
    // pathFromBytes is needed because a plain conversion to QString would lose the bytes that are
    // not UTF-8.
    ASSERT_TRUE(ini.SetString("Skedra/DiskNo", pathFromBytes("/mnt/disk\xff,/mnt/\xe9t\xe9 \xc3")));
    const auto store = CRecordSettingsStore::Instance();
    // Held over both the load and the read, so no other holder of the mutex can change the
    // settings in between. Declared after the store, the lock is released first.
    QMutexLocker lock(&store->SettingsMutex());
    // The value was written straight into the file, so the store has to read it again.
    store->LoadConfig();
    EXPECT_EQ(store->ScheduleDisks(), (std::list<std::string> { "/mnt/disk\xff", "/mnt/\xe9t\xe9 \xc3" }));
}

// The application folder's disk full: the record path and the record
// settings answer that they were not saved, each with a warning naming the
// user's config.ini; the next start has what was saved before.
TEST_F(SettingsExports, SettingsAFullDiskRefusesAnswerThatTheyWereNotSaved)
{
    char path[TESRA_PATH_SIZE] = "/tmp/records-a";
    ASSERT_EQ(Tesra_Client_RecordPath(path, 1), 1);
    Tesra_RecordSettingsInfo saved;
    saved.ReservedSpace = 2048;
    saved.PackTime = 15;
    saved.Cover = 1;
    saved.Disks = { "/mnt/a" };
    // The baseline has to be saved while there is still room; these are the values expected at the
    // end.
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&saved), 1);
    const QString config = CLibSettings::ConfigPathIn(CDataCenter::UserFolder());

    CSmallDisk disk(home.Path(), "1m");
    // Mounting needs a right that the user running the tests may lack, so the test is skipped
    // instead of failing.
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_TRUE(disk.Fill());
    // Installed before the first refused save; the old handler is kept so it can be put back.
    const QtMessageHandler previous = qInstallMessageHandler(&CatchSaveWarnings);
    std::strcpy(path, "/tmp/records-b");
    EXPECT_EQ(Tesra_Client_RecordPath(path, 1), TESRA_CLIENT_ERROR_NOT_SAVED);
    Tesra_RecordSettingsInfo refused = saved;
    refused.PackTime = 45;
    refused.Disks = { "/mnt/b" };
    EXPECT_EQ(Tesra_Client_SetRecordSettings(&refused), TESRA_CLIENT_ERROR_NOT_SAVED);
    EXPECT_EQ(Tesra_Client_SetCapturePath("/tmp/shots-b"), TESRA_CLIENT_ERROR_NOT_SAVED);
    // In force for this run all the same.
    std::memset(path, 0, sizeof(path));
    // The refused path is what the running library uses, although the file still holds
    // "/tmp/records-a".
    ASSERT_EQ(Tesra_Client_RecordPath(path, 0), 1);
    EXPECT_STREQ(path, "/tmp/records-b");
    // Shut down while the handler is still installed, so that save warnings from the shutdown are
    // caught too.
    Tesra_Client_UnInit();
    qInstallMessageHandler(previous);
    {
        QMutexLocker lock(&g_savedWarningsMutex);
        // One warning for each of the three refused calls is the least; there may be more, but
        // each must name the user's config.ini and its lock file.
        EXPECT_GE(g_savedWarnings.size(), 3) << g_savedWarnings.join('\n').toStdString();
        for (const QString &warning : g_savedWarnings)
            EXPECT_TRUE(
                warning.contains(config) && warning.contains(QLatin1String("config.ini.lock cannot be written")))
                << warning.toStdString();
        g_savedWarnings.clear();
    }

    // Space has to be back before the library starts again, so that this start is an ordinary one.
    ASSERT_TRUE(disk.Free());
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
    LogIn("admin", "quast");
    Tesra_RecordSettingsInfo read;
    ASSERT_EQ(Tesra_Client_GetRecordSettings(&read), 1);
    // 15 is the saved baseline; 45 would mean that the refused settings had reached the file.
    EXPECT_EQ(read.PackTime, 15);
    EXPECT_EQ(read.Disks, saved.Disks);
    // Read directly from the file, so the answer does not depend on what the library holds in
    // memory.
    EXPECT_EQ(CIniFile(config).String(QStringLiteral("Path/RecordPath")), QStringLiteral("/tmp/records-a"));
}

// What saves killed mid-way left beside config.ini, the key, a layout and a
// recording's tag is gone after the next start; files that only look alike
// stay, and so do the user's own copies beside them ("config.ini.backup",
// "secret.key.backup", a dated "config.ini.201224") and what earlier
// versions' saves left under such names.
TEST_F(SettingsExports, WhatKilledSavesLeftGoesAtTheNextStart)
{
    const QString records = home.FilePath("records");
    ASSERT_TRUE(QDir().mkpath(records));
    char path[TESRA_PATH_SIZE] = "";
    std::strcpy(path, QFile::encodeName(records).constData());
    // The left-over tag file lies in the record folder, so the library must know this folder
    // before it restarts.
    ASSERT_EQ(Tesra_Client_RecordPath(path, 1), 1);
    const QString user = CDataCenter::UserFolder();
    // Each name is a file the library saves, followed by ".tesra-saving-" and six characters. The
    // tag's name also starts with a dot.
    const QStringList left { home.FilePath("config.ini.tesra-saving-Ab12Cd"),
        home.FilePath("secret.key.tesra-saving-Zz99Yy"), user + "/config.ini.tesra-saving-Qq11Ww",
        user + "/preview.xml.tesra-saving-Ee22Rr", records + "/.20240301101500000.avi.tag.tesra-saving-Tt33Yy" };
    // Each of these misses one part of the pattern: notes.txt and users.db carry the marker but
    // are not among the cleaned files, the recording lacks the leading dot and ".tag", and the
    // rest have no marker.
    const QStringList alike { home.FilePath("notes.txt.tesra-saving-Ab12Cd"), user + "/users.db.tesra-saving-Ab12Cd",
        records + "/20240301101500000.avi.tesra-saving-Tt33Yy", home.FilePath("config.ini.backup"),
        home.FilePath("secret.key.backup"), home.FilePath("config.ini.201224"), user + "/config.ini.backup",
        user + "/config.ini.201224", home.FilePath("config.ini.Ab12Cd"), user + "/preview.xml.Ee22Rr",
        records + "/.20240301101500000.avi.tag.Tt33Yy" };
    // The files must really exist first, or the later check that they are gone would pass without
    // proving anything.
    for (const QString &file : left + alike) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly) && made.write("x") == 1) << file.toStdString();
    }

    Restart();
    LogIn("admin", "quast");
    CStorageManager::Instance();
    // The files are checked only after a filing event whose v[2] is 0 has come; the test stops if
    // none arrives within 30 seconds.
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_RECORDS_FILING && e.v[2] == 0;
        },
        30s));
    for (const QString &file : left)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString &file : alike)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}
