/*
 * Checks the load that follows a log-in, which brings a user's settings from his folder into the
 * managers' memory. FillAlice writes one recognizable entry to each store and drops the data
 * center; LoadAs logs in, starts the load and waits for the event that ends it. The tests then ask
 * the managers' memory, not the files, what arrived, what a change of user clears and what
 * removing a device takes away. The small Has functions take the lock of the settings they look
 * at.
 */
#include "StoreFixture.h"
#include "platform/CIniFile.h"
#include "stores/CAlarmManager.h"
#include "stores/CAlarmSettings.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/CTourInfoManager.h"
#include "stores/CViewProjectInfoManager.h"
#include "stores/CXmlAlarmLinkManager.h"
#include "stores/CXmlBackUpManager.h"
#include "util/CLibSettings.h"

#include <QFile>
#include <QMutexLocker>

namespace {

struct UserDataLoad : StoreTest
{
    // Fills every store of the user's folder, then starts afresh as the next
    // run of the program would.
    void FillAlice()
    {
        LogIn("alice");
        Tesra_AlarmSettingsInfo alarm;
        CAlarmSettings::InitAlarmSettings(&alarm);
        // Device 5, channel 1 is used for the alarm, the schedule and the alarm link alike, so the
        // tests can look for the same pair everywhere.
        alarm.DevID = 5;
        alarm.Channel = 1;
        alarm.Setting[2].Enable = 1;
        ASSERT_TRUE(CAlarmManager::Instance()->insertAlarm(&alarm));
        Tesra_SkedraDeviceInfo slot {};
        slot.DeviceID = 5;
        slot.RecordChannel = 1;
        ASSERT_EQ(CSkedraManager::Instance()->addSkedraDevice(&slot), 1);
        SkedraWeekInfo week {};
        week.DeviceID = 5;
        week.Channel = 1;
        week.Day[3].PeriodNum = 1;
        ASSERT_EQ(CSkedraManager::Instance()->addSkedraTime(&week), 1);
        Tesra_ViewProjectInfo view {};
        copyTextField(view.Name, sizeof(view.Name), QByteArray("view"));
        ASSERT_EQ(CViewProjectInfoManager::Instance()->insertViewProject(&view), 1);
        Tesra_ProjectInfo tour {};
        ASSERT_TRUE(CTourInfoManager::Instance()->insertTourProject(&tour));
        Tesra_TourGroupInfo group {};
        ASSERT_TRUE(CTourInfoManager::Instance()->insertTourGroup(&group));
        Tesra_WndRecordSchedule plan;
        CRecordSettingsStore::InitPlan(&plan, 9);
        // A plan starts out disabled, so an enabled one can only come from the stored row.
        plan.Enable = 1;
        ASSERT_TRUE(CStorageManager::Instance()->insertPlan(&plan));
        CIniFile ini(CLibSettings::ConfigPathIn(home.FilePath("data/users/alice")));
        ASSERT_TRUE(ini.SetStringList("Record/Disks", { "/mnt/d", "/mnt/e" }));
        ASSERT_TRUE(ini.SetBool("Record/IsCover", true));
        // Written as a plain file instead of through the manager, so the load has to parse it.
        // ChannelType 0 is the value HasAlarmLink asks for.
        QFile xml(home.FilePath("data/users/alice/alarmlink.xml"));
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write("<AlarmLink><AlarmDevice DevID=\"5\" Channel=\"1\" ChannelType=\"0\"/></AlarmLink>");
        xml.close();
        QFile backup(home.FilePath("data/users/alice/backup.xml"));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        // 33 differs from the 15 that a user without this file gets, which lets the tests tell a
        // loaded value from the initial one.
        backup.write("<BackupManager><Maininfo PacketTime=\"33\"/></BackupManager>");
        backup.close();
        // Drops what the inserts left in memory; what a test finds later must have come from the
        // files.
        CDataCenter::UnInstance();
    }
    void LoadAs(const QByteArray &name)
    {
        LogIn(name);
        // Must come before StartLoad. A test that loads two users would otherwise find the first
        // load's event and go on before the second load has ended.
        events.Clear();
        CDataCenter::Instance()->StartLoad();
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, std::chrono::seconds(10)));
    }
    // The lock is held while Find runs, and only the yes or no leaves the function, so no caller
    // keeps a pointer without the lock.
    static bool HasHolder(int deviceId, int channel)
    {
        const auto settings = CAlarmSettings::Instance();
        QMutexLocker lock(&settings->Mutex());
        return settings->Find(deviceId, channel) != nullptr;
    }
    // Writes to enabled only when the plan exists. Callers therefore start it with the opposite of
    // what they expect, so an untouched value fails the test.
    static bool HasPlan(int wnd, bool *enabled)
    {
        const auto settings = CRecordSettingsStore::Instance();
        QMutexLocker lock(&settings->SettingsMutex());
        const auto entry = settings->FindPlan(wnd);
        if (entry)
            *enabled = entry->plan.Enable;
        return entry != nullptr;
    }
    static bool HasAlarmLink(int deviceId, int channel)
    {
        const auto center = CDataCenter::Instance();
        QMutexLocker lock(&center->AlarmLinkMutex());
        return center->AlarmLinks()->HasAlarmLink(deviceId, channel, 0);
    }
};

} // namespace

TEST_F(UserDataLoad, TheStartUpLoadFillsMemoryFromTheUsersStores)
{
    FillAlice();
    LoadAs("alice");
    EXPECT_TRUE(HasHolder(5, 1));
    SkedraWeekInfo week;
    // MemoryMode asks for what the load put in memory; an answer from the database would say
    // nothing about the load.
    EXPECT_EQ(CSkedraManager::Instance()->getSkedraTime(&week, 5, 1, CSkedraManager::MemoryMode), 1);
    EXPECT_EQ(CSkedraManager::Instance()->getDeviceChannel(5, 1, CSkedraManager::MemoryMode), 1);
    EXPECT_EQ(CViewProjectInfoManager::Instance()->getViewProjectCount(), 1);
    EXPECT_EQ(CTourInfoManager::Instance()->getTourProjectCount(), 1);
    EXPECT_EQ(CTourInfoManager::Instance()->getTourGroupCount(), 1);
    bool enabled = false;
    EXPECT_TRUE(HasPlan(9, &enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(HasAlarmLink(5, 1));
    EXPECT_EQ(CDataCenter::Instance()->BackupSettings()->PacketTime, 33);
    EXPECT_EQ(CRecordSettingsStore::Instance()->Disks(), (std::list<std::string> { "/mnt/d", "/mnt/e" }));
    EXPECT_TRUE(CRecordSettingsStore::Instance()->Cover());
}

// Another user starts with his own data: nothing of the former user's stays in memory.
TEST_F(UserDataLoad, AnotherUserSeesNothingOfTheFormer)
{
    FillAlice();
    LoadAs("alice");
    ASSERT_TRUE(HasHolder(5, 1));
    // The data center is not dropped between the two users, so the managers themselves have to
    // clear what the first one left.
    LoadAs("bob");
    EXPECT_FALSE(HasHolder(5, 1));
    bool enabled = true;
    ASSERT_TRUE(HasPlan(9, &enabled)); // the entry stays, put back to its initial values
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(HasAlarmLink(5, 1));
    // The second user has no backup.xml, so the initial value must be back in place of 33.
    EXPECT_EQ(CDataCenter::Instance()->BackupSettings()->PacketTime, 15);
    EXPECT_EQ(CViewProjectInfoManager::Instance()->getViewProjectCount(), 0);
    SkedraWeekInfo week;
    EXPECT_EQ(CSkedraManager::Instance()->getSkedraTime(&week, 5, 1, CSkedraManager::MemoryMode), 0);
    EXPECT_TRUE(CRecordSettingsStore::Instance()->Disks().empty());
}

TEST_F(UserDataLoad, RemovingADeviceDropsItsScheduleAndAlarmSettings)
{
    FillAlice();
    LoadAs("alice");
    // 5 is the device of the alarm, the schedule slot and the weekly times in FillAlice. Both the
    // files and the memory are checked after it.
    CDataCenter::Instance()->RemoveDeviceState(5);
    const QString folder = home.FilePath("data/users/alice/");
    EXPECT_EQ(Rows(folder + "alarmSetting.db", "SELECT count(*) FROM Alarm")[0][0], "0");
    // The slot's row is not deleted: it stays with both numbers at -1, while the alarm row and the
    // weekly times go entirely.
    EXPECT_EQ(Rows(folder + "skedra.db", "SELECT DeviceID, RecordChannel FROM Devices"),
        (QList<QStringList> { { "-1", "-1" } }));
    EXPECT_EQ(Rows(folder + "skedra.db", "SELECT count(*) FROM Time")[0][0], "0");
    EXPECT_FALSE(HasHolder(5, 1));
    SkedraWeekInfo week;
    EXPECT_EQ(CSkedraManager::Instance()->getSkedraTime(&week, 5, 1, CSkedraManager::MemoryMode), 0);
}
