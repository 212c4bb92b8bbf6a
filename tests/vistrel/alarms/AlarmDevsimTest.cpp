// With the simulator: alarms start and end the right way round for every
// alarm type, are stored in the alarm log, a switched-off alarm type never
// reaches the alarm list, and a cloud account keeps its log database in its
// own folder.
#include "CDevsimFixture.h"
#include "alarms/pages/CAlarmConfigWidget.h"
#include "alarms/pages/CAlarmGlobalConfigWidget.h"
#include "core/AlarmStart.h"
#include "core/FacadeTestSupport.h"
#include "logs/CSqlLogManager.h"
#include "logs/CSqlLogStore.h"
#include "ui/CModelManager.h"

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
        TearDownWithModels();
        sim.Stop();
    }

    bool online(int device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }
    // The simulator's first device, added as "Hall" and logged in: its id, or
    // 0 when it did not come online.
    int addOnlineDevice()
    {
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        const int device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
            QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
        if (device <= 0)
            return 0;
        if (!online(device))
            facade->deviceLogin(device);
        return PumpEvents([&] { return online(device); }, 15s) ? device : 0;
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
};

} // namespace

// The simulator's "status=1" is an alarm's start and "status=0" its end, for
// every alarm type. The alarm list, the sounds and the alarm log must read
// them so, and the log keeps the device's own status value.
TEST_F(AlarmDevsimTest, EveryAlarmTypeStartsAndEndsTheRightWayRound)
{
    const int device = addOnlineDevice();
    ASSERT_GT(device, 0) << "the device did not log in";

    // Every switch on, and the real log database of the logged-in user.
    CMainIni::setVideoLoss(true);
    CMainIni::setSoundVL(true);
    CMainIni::setIOAlarm(true);
    CMainIni::setSoundIOAlarm(true);
    CMainIni::setMotionDetect(true);
    CMainIni::setSoundMD(true);
    CMainIni::setVAalarm(true);
    CMainIni::setSoundVA(true);
    CMainIni::setBlindDetect(true);
    CMainIni::setSoundBD(true);
    CMainIni::setDiskFull(true);
    CMainIni::setSoundDF(true);
    CMainIni::setDiskError(true);
    CMainIni::setSoundDE(true);
    CMainIni::setHumanDetect(true);
    CMainIni::setSoundHumanDetect(true);
    CMainIni::setFaceDetect(true);
    CMainIni::setSoundFD(true);
    facade->setLogStore(std::make_shared<CSqlLogStore>());

    const struct
    {
        int event;
        int type;
        const char *sound;
    } cases[] = {
        { 1, 1, "outAlarm.wav" },
        { 4, 2, "motion.wav" },
        { 5, 0, "lost.wav" },
        { 6, 4, "cover.wav" },
        { 25, 3, "analyze.wav" },
        { 12, 5, "diskfull.wav" },
        { 11, 6, "diskerror.wav" },
        { 39, 8, "humanDetect.wav" },
        { 40, 9, "facedetect.wav" },
    };
    QStandardItemModel *alarms = models->model(8);
    for (const auto &c : cases) {
        for (const int start : { 1, 0 }) {
            const int rows = alarms->rowCount();
            int delivered = 0;
            ASSERT_TRUE(sim.InjectAlarm(0, 1, c.event, start, &delivered));
            ASSERT_EQ(delivered, 1);
            ASSERT_TRUE(PumpEvents([&] { return alarms->rowCount() == rows + 1; }, 10s))
                << "event " << c.event << " status " << start << " did not arrive";
            const QString text = alarms->index(rows, 2).data().toString().trimmed();
            EXPECT_TRUE(text.endsWith(start ? QStringLiteral("Happen") : QStringLiteral("Stop")))
                << "event " << c.event << " status " << start << ": " << text.toStdString();
            // A start sounds once; its end adds nothing.
            const std::shared_ptr<CFakeSoundBoard::Sound> sound = sounds.byFile(QLatin1String(c.sound));
            ASSERT_NE(sound, nullptr) << c.sound;
            EXPECT_EQ(sound->plays, 1) << "event " << c.event << " status " << start;
        }
    }

    // Every type but motion is in the alarm log, start and end, with the
    // status the device sent.
    std::shared_ptr<CSqlLogManager> logs = CSqlLogManager::Instance();
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    QList<Tesra_LogInfo> stored;
    QObject::connect(
        logs.get(), &CSqlLogManager::queryLogInfoResult, [&](const Tesra_LogInfo &row) { stored.append(row); });
    const QDate today = QDate::currentDate();
    logs->queryLogInfo(
        128, QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0)), 1, 0, -1, 0);
    ASSERT_EQ(stored.size(), 2 * (int(std::size(cases)) - 1));
    for (int i = 0; i < stored.size(); ++i) {
        const Tesra_LogInfo &row = stored.at(i);
        EXPECT_NE(row.SubType, 2);
        EXPECT_EQ(row.DeviceID, device);
        EXPECT_EQ(row.Channel, 1);
        EXPECT_EQ(isAlarmStart(row.SubType, row.Extra), i % 2 == 0) << "type " << row.SubType << " row " << i;
    }
    logs.reset();
    facade->setLogStore(store);
    CSqlLogManager::UnInstance();
}

TEST_F(AlarmDevsimTest, MotionSwitchedOffKeepsMotionAlarmsOutOfTheList)
{
    const int device = addOnlineDevice();
    ASSERT_GT(device, 0) << "the device did not log in";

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
