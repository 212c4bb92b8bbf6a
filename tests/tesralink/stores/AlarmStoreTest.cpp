/*
 * Writes alarm settings through CAlarmManager, loads them back and compares them with the
 * originals or with rows read straight from the user's database. One Tesra_AlarmSettingsInfo
 * covers one channel of one device and is stored as one row per alarm type. readAllAlarms turns
 * those rows into holders kept by CAlarmSettings, which the tests look at through Holder and
 * HolderCount. The holders live in memory apart from the database, so a test that must prove a
 * value was stored drops them with CAlarmSettings::UnInstance before it reads again.
 */
#include "StoreFixture.h"
#include "stores/CAlarmManager.h"
#include "stores/CAlarmSettings.h"

#include <QDir>
#include <QMutexLocker>

namespace {

// Logs alice in before each test, because the database file lies in that user's folder.
struct AlarmStore : StoreTest
{
    QString DbFile() const { return home.FilePath("data/users/alice/alarmSetting.db"); }
    void SetUp() override
    {
        StoreTest::SetUp();
        LogIn("alice");
    }
    static std::shared_ptr<CAlarmManager> Alarms() { return CAlarmManager::Instance(); }
    // The defaults go in first and the identifiers after them, so that initialising cannot
    // overwrite the identifiers.
    static Tesra_AlarmSettingsInfo Settings(int deviceId, int channel)
    {
        Tesra_AlarmSettingsInfo s;
        CAlarmSettings::InitAlarmSettings(&s);
        s.DevID = deviceId;
        s.Channel = channel;
        return s;
    }
    // A copy of the holder's settings, or false when there is none.
    static bool Holder(int deviceId, int channel, Tesra_AlarmSettingsInfo *out)
    {
        // Takes the collection's mutex for the search and then the holder's own for the copy,
        // holding both while the fields are read. Without a holder *out is left as it was, so
        // callers assert the result before they use it.
        const auto settings = CAlarmSettings::Instance();
        QMutexLocker lock(&settings->Mutex());
        const AlarmSettingsHolderPtr holder = settings->Find(deviceId, channel);
        if (holder) {
            QMutexLocker fields(&holder->mutex);
            *out = holder->info;
        }
        return holder != nullptr;
    }
    static int HolderCount()
    {
        const auto settings = CAlarmSettings::Instance();
        QMutexLocker lock(&settings->Mutex());
        return settings->Count();
    }
};

} // namespace

TEST_F(AlarmStore, NewSettingsHaveTheirDefaults)
{
    const Tesra_AlarmSettingsInfo s = Settings(0, 0);
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        const Tesra_AlarmTypeSetting &b = s.Setting[i];
        // The array index is the alarm type; the other tests rely on this when they pick a setting
        // by its type.
        EXPECT_EQ(b.Type, i);
        EXPECT_EQ(b.Enable, 0);
        EXPECT_EQ(b.Sound, 1);
        EXPECT_EQ(b.ShowTime, 20);
        EXPECT_EQ(b.RecordTime, 20);
        EXPECT_EQ(b.IgnoredSecond, 5);
        EXPECT_EQ(b._nBeginTime, 0);
        // 86399 is 24 × 3600 − 1, so with a begin of 0 the default range covers the whole day in
        // seconds.
        EXPECT_EQ(b._nEndTime, 86399);
        EXPECT_EQ(b.PTZType, 0);
        EXPECT_STREQ(b.SoundFile, "");
    }
}

TEST_F(AlarmStore, InsertedSettingsLoadBackInEveryType)
{
    ASSERT_TRUE(Alarms()->readAllAlarms());
    EXPECT_EQ(HolderCount(), 0); // an empty table

    Tesra_AlarmSettingsInfo s = Settings(7, 3);
    // Most values differ from the defaults, and several grow with the type, so rows loaded into
    // the wrong slot show up. Type 4, for example, has a ShowTime of 34, a RecordTime of 44 and a
    // PTZParam of 204.
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        Tesra_AlarmTypeSetting &b = s.Setting[i];
        b.Enable = i % 2;
        b.Sound = 0;
        b.MaxWnd = 1;
        b.WndAlarmTip = 1;
        b.CatchPicEnable = 1;
        b.RecordEnable = 1;
        b.ShowVideo = 1;
        b.ShowTime = 30 + i;
        b.RecordTime = 40 + i;
        b.CatchPicNum = 3;
        b.IgnoredSecond = 9;
        b._nBeginTime = 3600;
        b._nEndTime = 7200 + i;
        b.Ext36 = 99; // travels in memory only
        b.PTZType = 2;
        b.PTZParam = 200 + i;
        // The apostrophe would end an SQL text literal early if the name were put into the
        // statement unescaped.
        copyTextField(b.SoundFile, sizeof(b.SoundFile), QByteArray("/sounds/O'Neil ") + QByteArray::number(i) + ".wav");
    }
    ASSERT_TRUE(Alarms()->insertAlarm(&s));
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Alarm")[0][0], "11");

    // Drops the holders in memory, so what is found next can only have come from the database.
    CAlarmSettings::UnInstance();
    ASSERT_TRUE(Alarms()->readAllAlarms());
    Tesra_AlarmSettingsInfo back;
    ASSERT_TRUE(Holder(7, 3, &back));
    EXPECT_EQ(back.DevID, 7);
    EXPECT_EQ(back.Channel, 3);
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        SCOPED_TRACE(i);
        Tesra_AlarmTypeSetting expected = s.Setting[i];
        // Ext36 was set to 99 but has no stored value, so it must come back as 0.
        expected.Ext36 = 0;
        // Compares every byte, including those behind the end of SoundFile, so loading must leave
        // the unused part of the field zeroed as copyTextField does.
        EXPECT_EQ(std::memcmp(&back.Setting[i], &expected, sizeof(expected)), 0);
    }

    // The same through the one-channel read.
    Tesra_AlarmSettingsInfo one = Settings(0, 0);
    // The target starts with device 0 and channel 0, so the read has to fill in the identifiers
    // too. Type 10 was given 200 + 10, hence 210.
    EXPECT_TRUE(Alarms()->readAlarmsOfChannel(7, 3, &one));
    EXPECT_EQ(one.DevID, 7);
    EXPECT_EQ(one.Setting[10].PTZParam, 210);
    EXPECT_STREQ(one.Setting[4].SoundFile, "/sounds/O'Neil 4.wav");
}

TEST_F(AlarmStore, UpdatesRewriteTheRowsOfTheirChannelOnly)
{
    // Two channels of one device: an update or delete that matched on the device alone would
    // change both.
    Tesra_AlarmSettingsInfo a = Settings(1, 0);
    Tesra_AlarmSettingsInfo b = Settings(1, 1);
    ASSERT_TRUE(Alarms()->insertAlarm(&a));
    ASSERT_TRUE(Alarms()->insertAlarm(&b));
    a.Setting[2].Enable = 1;
    a.Setting[2].RecordTime = 77;
    ASSERT_TRUE(Alarms()->updateAlarm(&a));
    // Channel 0 shows the new values while channel 1 keeps the defaults 0 and 20.
    EXPECT_EQ(Rows(DbFile(), "SELECT Channel, Enable, RecordTime FROM Alarm WHERE Type=2 ORDER BY Channel"),
        (QList<QStringList> { { "0", "1", "77" }, { "1", "0", "20" } }));

    // A channel without rows: true, and nothing is inserted.
    Tesra_AlarmSettingsInfo none = Settings(9, 9);
    EXPECT_TRUE(Alarms()->updateAlarm(&none));
    // Two channels of 11 types each make 22 rows; an update that inserted missing rows would make
    // 33.
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Alarm")[0][0], "22");

    EXPECT_TRUE(Alarms()->deleteAlarmsOfChannel(1, 1));
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Alarm")[0][0], "11");
    // Removes whatever channels the device has left, here the 11 rows of channel 0.
    EXPECT_TRUE(Alarms()->deleteAlarmsOfDevice(1));
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Alarm")[0][0], "0");
}

// Channels from 100 up keep holders of their own: the key is the pair.
TEST_F(AlarmStore, HighChannelsDoNotShareAnotherDevicesHolder)
{
    // The numbers are chosen to collide: under a single key of device × 100 + channel, both 1/100
    // and 2/0 would be 200. Each side sets one value of its own, and the checks below also look
    // for the other side's value leaking in.
    Tesra_AlarmSettingsInfo high = Settings(1, 100);
    high.Setting[0].Enable = 1;
    Tesra_AlarmSettingsInfo other = Settings(2, 0);
    other.Setting[0].PTZParam = 5;
    ASSERT_TRUE(Alarms()->insertAlarm(&high));
    ASSERT_TRUE(Alarms()->insertAlarm(&other));
    ASSERT_TRUE(Alarms()->readAllAlarms());
    EXPECT_EQ(HolderCount(), 2);
    Tesra_AlarmSettingsInfo back;
    ASSERT_TRUE(Holder(1, 100, &back));
    EXPECT_EQ(back.Setting[0].Enable, 1);
    EXPECT_EQ(back.Setting[0].PTZParam, 0);
    ASSERT_TRUE(Holder(2, 0, &back));
    EXPECT_EQ(back.Setting[0].Enable, 0);
    EXPECT_EQ(back.Setting[0].PTZParam, 5);
}

TEST_F(AlarmStore, RowsOfUnknownTypesAndDuplicates)
{
    // The manager is fetched first because the inserts below need the Alarm table to exist
    // already.
    Alarms();
    {
        // A second connection writes rows that insertAlarm would not produce. The query and the
        // connection object stay in this block, since Qt wants them gone before removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "alarm-writer");
        db.setDatabaseName(DbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The placeholders are device, channel, type, Enable and PTZType; the other columns carry
        // the default values.
        const char *insert = "INSERT INTO Alarm (DevID, Channel, Type,Enable,Sound,SoundFile,MaxWnd,WndAlarmTip,"
                             "CatchPicEnable,CatchPicNum,IgnoredSecond,_nBeginTime,_nEndTime,RecordEnable,RecordTime,"
                             "ShowVideo,ShowTime,PTZType,PTZParam) VALUES(%1,%2,%3,%4,1,'',0,0,0,0,5,0,86399,0,20,0,"
                             "20,%5,0)";
        // Types 11 and -1 lie just outside 0 to 10 on either side. Both rows have Enable set, so
        // one that landed in a slot would differ from the defaults.
        ASSERT_TRUE(q.exec(QString(insert).arg(4).arg(1).arg(11).arg(1).arg(0)));
        ASSERT_TRUE(q.exec(QString(insert).arg(4).arg(1).arg(-1).arg(1).arg(0)));
        // Two rows for the same device, channel and type, told apart by Enable and PTZType. The
        // long sound file is then set on both, so it is present whichever row wins.
        ASSERT_TRUE(q.exec(QString(insert).arg(5).arg(2).arg(3).arg(1).arg(1)));
        ASSERT_TRUE(q.exec(QString(insert).arg(5).arg(2).arg(3).arg(0).arg(2)));
        // A sound file longer than its field.
        ASSERT_TRUE(q.exec(QString("UPDATE Alarm SET SoundFile='%1' WHERE DevID=5").arg(QString(300, QChar(0x00E9)))));
    }
    QSqlDatabase::removeDatabase("alarm-writer");
    ASSERT_TRUE(Alarms()->readAllAlarms());
    Tesra_AlarmSettingsInfo back;
    // Unknown types make the holder of their channel, with the defaults.
    ASSERT_TRUE(Holder(4, 1, &back));
    const Tesra_AlarmSettingsInfo defaults = Settings(4, 1);
    EXPECT_EQ(std::memcmp(&back, &defaults, sizeof(back)), 0);
    // The later row wins; the long text is cut at a character boundary.
    ASSERT_TRUE(Holder(5, 2, &back));
    EXPECT_EQ(back.Setting[3].Enable, 0);
    EXPECT_EQ(back.Setting[3].PTZType, 2);
    // Each of the 300 characters takes two bytes, 600 in all. The 254 bytes kept are 127 whole
    // characters; a 255th would be half of the next.
    EXPECT_EQ(std::strlen(back.Setting[3].SoundFile), 254u);
    // Half a character would decode to the replacement character and encode to different bytes, so
    // an unchanged round trip proves a whole cut.
    EXPECT_TRUE(QString::fromUtf8(back.Setting[3].SoundFile).toUtf8() == QByteArray(back.Setting[3].SoundFile));
}

TEST_F(AlarmStore, AMissingDatabaseFailsWritesButNotDeletes)
{
    // SQLite cannot open a folder as a database, so every access below runs without one.
    ASSERT_TRUE(QDir().mkpath(DbFile())); // a folder in the file's place
    Tesra_AlarmSettingsInfo s = Settings(1, 0);
    EXPECT_FALSE(Alarms()->insertAlarm(&s));
    EXPECT_FALSE(Alarms()->updateAlarm(&s));
    EXPECT_FALSE(Alarms()->readAllAlarms());
    // Deleting reports success even so, unlike the inserts, updates and reads above.
    EXPECT_TRUE(Alarms()->deleteAlarmsOfDevice(1));
    // A wait of zero means the error event must already have been recorded by the calls above.
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR, std::chrono::milliseconds(0)));
}
