// With the simulator: a switched-off alarm type never reaches the alarm list,
// and a cloud account keeps its log database in its own folder.
#include "CDevsimFixture.h"
#include "alarms/pages/CAlarmConfigWidget.h"
#include "alarms/pages/CAlarmGlobalConfigWidget.h"
#include "core/FacadeTestSupport.h"
#include "ui/CModelManager.h"
#include "logs/CSqlLogManager.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "alarm-pw";

class AlarmDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject simulated {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "channelDefaults", QJsonObject { { "audio", false } } }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        models = CModelManager::Instance();
        logInAdmin();
    }
    void TearDown() override
    {
        CModelManager::UnInstance();
        FacadeTest::TearDown();
        sim.Stop();
    }

    bool online(int device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
};

} // namespace

TEST_F(AlarmDevsimTest, MotionSwitchedOffKeepsMotionAlarmsOutOfTheList)
{
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    const int device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
        QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
    ASSERT_GT(device, 0);
    if (!online(device))
        facade->deviceLogin(device);
    ASSERT_TRUE(PumpEvents([&] { return online(device); }, 15s)) << "the device did not log in";

    CAlarmConfigWidget page;
    page.show();
    CAlarmGlobalConfigWidget *switches = page.globalConfig();
    switches->enableBox(0)->setChecked(true); // motion
    switches->enableBox(2)->setChecked(true); // video loss
    switches->applyButton()->click();

    QStandardItemModel *alarms = models->model(8);
    int delivered = 0;
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 4, 1, &delivered)); // motion
    ASSERT_TRUE(PumpEvents([&] { return alarms->rowCount() == 1; }, 10s)) << "the motion alarm did not arrive";
    EXPECT_EQ(alarms->index(0, 1).data(37).toInt(), 2);

    // Off, applied: motion stays out, without a restart; video loss comes in.
    switches->enableBox(0)->setChecked(false);
    switches->applyButton()->click();
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 4, 1, &delivered));
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 5, 1, &delivered)); // video loss, after the motion alarm
    ASSERT_TRUE(PumpEvents([&] { return alarms->rowCount() >= 2; }, 10s)) << "the video loss alarm did not arrive";
    PumpEvents([] { return false; }, 300ms);
    ASSERT_EQ(alarms->rowCount(), 2);
    EXPECT_EQ(alarms->index(1, 1).data(37).toInt(), 0);
}

namespace {

// A cloud account on the simulator's cloud role.
class CloudLogTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" }, { "devices", QJsonArray() } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray() },
                                  { "cloud", QJsonObject { { "accounts", QJsonArray { alice } } } } },
            &error))
            << error;
        port = sim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
        ASSERT_GT(port, 0);
        FacadeTest::SetUp();
    }
    void TearDown() override
    {
        CSqlLogManager::UnInstance();
        QSqlDatabase::removeDatabase(QStringLiteral("test-cloud"));
        FacadeTest::TearDown();
        sim.Stop();
    }

    CDevsimFixture sim;
    int port = 0;
};

} // namespace

TEST_F(CloudLogTest, ACloudAccountsLogsLiveInItsCloudFolder)
{
    const QByteArray server = "127.0.0.1:" + QByteArray::number(port);
    ASSERT_EQ(facade->userLogin(QStringLiteral("alice"), QStringLiteral("wonder"), 1, server.constData()), 1);
    std::shared_ptr<CSqlLogManager> logs = CSqlLogManager::Instance();
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    const QString path = home.FilePath(QStringLiteral("data/cloudusers/alice/logs.db"));
    EXPECT_EQ(logs->databasePath(), path);
    ASSERT_TRUE(QFile::exists(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-cloud"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name like "
                                              "'%LogInfo' order by name")));
        QStringList tables;
        while (query.next())
            tables << query.value(0).toString();
        EXPECT_EQ(tables, QStringList({ "alarmLogInfo", "operateLogInfo" }));
    }
    logs.reset();
}
