// Alarm settings whose database write fails: the call reports the failure,
// and what the library holds in memory stays what the file holds.
#include "CExportsFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct AlarmSettingsWrite : CExportsFixture
{
    int device = 0;

    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        // The first idle live window is kept for a new device's first
        // channel: the window exports address device and channel 0 by it.
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        device = Tesra_Client_AddDeviceByUUID("uuid-alarm-1", "admin", "", 0, "Cam", 0);
        ASSERT_GT(device, 0);
    }

    static Tesra_AlarmSettingsInfo Settings(int showTime)
    {
        Tesra_AlarmSettingsInfo info;
        std::memset(&info, 0, sizeof(info));
        for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t) {
            info.Setting[t].Type = t;
            info.Setting[t].Enable = 1;
            info.Setting[t].ShowTime = showTime + t;
            info.Setting[t]._nEndTime = 86399;
        }
        return info;
    }

    // Runs `body` on a connection of the test's own to the user's alarm database.
    void WithDatabase(const std::function<void(QSqlDatabase &)> &body)
    {
        const QString name = QStringLiteral("alarm-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(home.FilePath(QStringLiteral("data/users/admin/alarmSetting.db")));
            ASSERT_TRUE(db.open());
            body(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The file refuses every change of the rows of one alarm type, as a
    // failing write would: the other rows could still be written.
    void RefuseWritesOfType(int type)
    {
        WithDatabase([&](QSqlDatabase &db) {
            for (const char *when : { "UPDATE", "INSERT" }) {
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Alarm WHEN NEW.Type = %2 "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(QLatin1String(when))
                                       .arg(type)))
                    << q.lastError().text().toStdString();
            }
        });
    }
    // ShowTime of every stored row of the channel, by type; -1 where none.
    std::vector<int> StoredShowTimes(int channel)
    {
        std::vector<int> times(TESRA_ALARM_TYPE_COUNT, -1);
        WithDatabase([&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Type, ShowTime FROM Alarm WHERE DevID=? AND Channel=?"));
            q.addBindValue(device);
            q.addBindValue(channel);
            ASSERT_TRUE(q.exec());
            while (q.next())
                times.at(static_cast<size_t>(q.value(0).toInt())) = q.value(1).toInt();
        });
        return times;
    }
    static std::vector<int> ShowTimes(const Tesra_AlarmSettingsInfo &info)
    {
        std::vector<int> times;
        for (const Tesra_AlarmTypeSetting &b : info.Setting)
            times.push_back(b.ShowTime);
        return times;
    }
};

} // namespace

TEST_F(AlarmSettingsWrite, AFailedWriteIsReportedAndChangesNothing)
{
    // Through the window (device, channel 0) and by device and channel.
    Tesra_AlarmSettingsInfo first = Settings(100);
    ASSERT_EQ(Tesra_Client_SetAlarmSettings(0, &first), 1);
    ASSERT_EQ(Tesra_Client_SetDeviceAlarmSettingConfig(device, 1, &first), 1);
    const std::vector<int> stored = ShowTimes(first);
    ASSERT_EQ(StoredShowTimes(0), stored);
    ASSERT_EQ(StoredShowTimes(1), stored);

    RefuseWritesOfType(5);
    Tesra_AlarmSettingsInfo second = Settings(200);
    EXPECT_EQ(Tesra_Client_SetAlarmSettings(0, &second), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_SetDeviceAlarmSettingConfig(device, 1, &second), 0);

    Tesra_AlarmSettingsInfo read;
    ASSERT_EQ(Tesra_Client_GetAlarmSettings(0, &read), 1);
    EXPECT_EQ(ShowTimes(read), stored);
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(device, 1, &read), 1);
    EXPECT_EQ(ShowTimes(read), stored);
    // No row changed, not even those the file took.
    EXPECT_EQ(StoredShowTimes(0), stored);
    EXPECT_EQ(StoredShowTimes(1), stored);

    // A channel never stored that cannot get its rows stays new.
    EXPECT_EQ(Tesra_Client_SetDeviceAlarmSettingConfig(device, 2, &second), 0);
    ASSERT_EQ(Tesra_Client_GetDeviceAlarmSettingConfig(device, 2, &read), 1);
    EXPECT_EQ(read.Setting[0].ShowTime, 20);
    EXPECT_EQ(StoredShowTimes(2), std::vector<int>(TESRA_ALARM_TYPE_COUNT, -1));

    // Once the file takes writes again, both agree on the new settings.
    WithDatabase([](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER refuse_UPDATE"));
        QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER refuse_INSERT"));
    });
    EXPECT_EQ(Tesra_Client_SetAlarmSettings(0, &second), 1);
    ASSERT_EQ(Tesra_Client_GetAlarmSettings(0, &read), 1);
    EXPECT_EQ(ShowTimes(read), ShowTimes(second));
    EXPECT_EQ(StoredShowTimes(0), ShowTimes(second));
}
