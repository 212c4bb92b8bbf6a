// Device upgrade and the device's own log through the C interface against
// the simulator: progress events of an upgrade and of an unknown device, and
// the log's pages, its cache and its export.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"

#include <QFile>
#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Gives each test a running simulator with one device, a logged-in client and that device added
// and logged in, with its id in device. Tests call the C interface and then check two sides: the
// events the client raised and the requests the simulator recorded.
struct UpgradeAndLogRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;

    // The simulator starts first, since its address and port go into the call that adds the
    // device. A failed ASSERT returns from SetUp, which leaves the later steps undone.
    void SetUp() override
    {
        QJsonArray log;
        for (int i = 0; i < 300; ++i) {
            // The text is unique, but times repeat every 60 entries: entry 61 is "admin:Item61" at
            // 08:01:00, the same minute as entry 1. With 300 entries, two full pages of 128 fit
            // and 44 are left over.
            log.append(QJsonObject { { "type", "SaveConfig" }, { "text", QStringLiteral("admin:Item%1").arg(i) },
                { "time", QStringLiteral("2024-01-01 08:%1:00").arg(i % 60, 2, 10, QChar('0')) } });
        }
        // The long gap between applyMs and rebootAfterMs leaves the client time to close the
        // upgrade's log-in while the device is still up.
        const QJsonObject simDevice { { "log", log },
            { "upgrade", QJsonObject { { "version", "V9.9.9" }, { "applyMs", 100 }, { "rebootAfterMs", 1500 } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simDevice } } }, &error)) << error;
        CExportsFixture::SetUp();
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, "Sim0", 0, 0, 2, 2);
        ASSERT_GT(device, 0);
        // Adding the device only returns its id. The log-in finishes later, so the tests must not
        // start before this event shows a state of at least 1.
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                    && e.v[2] >= 1;
            },
            10s));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp failed. If the simulator never started, the
        // base SetUp did not run either, so its TearDown is skipped. Otherwise the client goes
        // down first, while its device can still answer.
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }
    // Picks the recorded events of one type and sub-type and keeps their order, so front() is the
    // first one raised.
    std::vector<TestEvent> Of(int type, int subType) const
    {
        std::vector<TestEvent> found;
        for (const TestEvent &e : events.Events()) {
            if (e.type == type && e.subType == subType)
                found.push_back(e);
        }
        return found;
    }
    // The local QFile closes when the method returns, so all 204800 bytes are written out before
    // an upgrade opens the path.
    std::string Image()
    {
        const QString path = home.Path() + QStringLiteral("/firmware.bin");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(200 * 1024, 'F'));
        return path.toStdString();
    }
};

} // namespace

TEST_F(UpgradeAndLogRoad, AnUpgradeReportsItsStatesAndLetsItsLogInGo)
{
    const std::string image = Image();
    ASSERT_EQ(Tesra_Client_StartDeviceUpgrade(device, image.c_str(), 0, 0), 1);
    TestEvent done;
    // v[3] carries the state. Waiting for 1 or 0 lets a failed upgrade end the wait at once, with
    // its error in v[4], instead of running into the 20 s limit.
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && (e.v[3] == 1 || e.v[3] == 0);
        },
        20s, &done));
    EXPECT_EQ(done.v[3], 1) << "error " << done.v[4];
    EXPECT_EQ(done.v[2], 100);
    const std::vector<TestEvent> progress = Of(4, 10);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().v[3], 2);
    EXPECT_EQ(progress.front().v[5], -1);
    // Starting at -1 lets a first report of 0 percent pass. After that the value may repeat but
    // not fall: 0, 40, 40, 100 passes, while 40, 30 fails.
    intptr_t percent = -1;
    for (const TestEvent &e : progress) {
        EXPECT_EQ(e.v[0], device);
        EXPECT_EQ(e.v[1], 0);
        if (e.v[3] == 4) {
            EXPECT_GE(e.v[2], percent);
            percent = e.v[2];
        }
    }
    // Also proves that at least one state 4 event came, as percent would still be -1 without one.
    EXPECT_GT(percent, 0);
    // The upgrade's own log-in is let go.
    Tesra_DeviceInfo info {};
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(device, &info), 1);
    EXPECT_EQ(info.UpgradeHandle, 0);
    const QJsonArray applied = sim.Received(0, "upgrade");
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].toObject().value("version").toString(), "V9.9.9");
    // The device saw the upgrade's log-in closed before it rebooted, and
    // comes back with its new version.
    EXPECT_TRUE(Eventually([&] { return sim.Received(0, "logout").size() == 1; }, 5s));
    // Asks the simulator anew on each call, so the polls below see the current state and not a
    // stored one.
    const auto simDevice = [&] {
        const QJsonArray devices = sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
        return devices.isEmpty() ? QJsonObject() : devices[0].toObject();
    };
    // The defaults keep a missing value from passing as an answer: here it counts as still online,
    // and in the next wait as still offline.
    EXPECT_TRUE(Eventually([&] { return !simDevice().value("online").toBool(true); }, 5s)) << "it reboots";
    EXPECT_TRUE(Eventually([&] { return simDevice().value("online").toBool(false); }, 10s));
    EXPECT_EQ(simDevice().value("version").toString(), "V9.9.9");

    // An unknown device reports the request's type, so a batch goes on.
    events.Clear();
    // The call returns 1 even for an id that does not exist; the failure arrives only as an event.
    // The last argument, 2, comes back in v[1].
    ASSERT_EQ(Tesra_Client_StartDeviceUpgrade(99999, image.c_str(), 0, 2), 1);
    TestEvent unknown;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_CONFIG, TESRA_CONFIG_UPGRADE, 5s, &unknown));
    EXPECT_EQ(unknown.v[0], 99999);
    EXPECT_EQ(unknown.v[1], 2);
    EXPECT_EQ(unknown.v[3], 0);
    EXPECT_EQ(unknown.v[5], -1);
}

TEST_F(UpgradeAndLogRoad, AnUpgradeTheDeviceRefusesEndsInStateZeroWithItsError)
{
    const std::string image = Image();
    // The refusal has to be armed before the upgrade starts. The reply is checked because an
    // upgrade that was not refused would make the rest of the test meaningless.
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "failupgrade" }, { "device", 0 }, { "error", -11300 } })
                    .value("ok")
                    .toBool());
    ASSERT_EQ(Tesra_Client_StartDeviceUpgrade(device, image.c_str(), 0, 0), 1);
    TestEvent end;
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && (e.v[3] == 1 || e.v[3] == 0);
        },
        20s, &end));
    EXPECT_EQ(end.v[0], device);
    EXPECT_EQ(end.v[2], 0);
    EXPECT_EQ(end.v[3], 0);
    EXPECT_EQ(end.v[4], -11300);
    EXPECT_EQ(Of(4, 10).front().v[3], 2) << "the upgrade had started";
    Tesra_DeviceInfo info {};
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(device, &info), 1);
    EXPECT_EQ(info.UpgradeHandle, 0);
    EXPECT_TRUE(Eventually([&] { return sim.Received(0, "logout").size() == 1; }, 5s))
        << "a failed upgrade closes its log-in too";
}

// Four queries with last arguments 0, 2, 1 and 2 show 4 * 128 = 512 entries, yet only the first
// two may reach the device.
TEST_F(UpgradeAndLogRoad, LogPagesComeFromTheDeviceOnceAndThenFromTheCache)
{
    std::mutex mutex;
    std::vector<int> logTypes;
    // Reads the entry while its event is being raised, so the test need not rely on the pointer in
    // v[3] staying valid. The mutex guards the list because events may be raised on another
    // thread.
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOG_ENTRY && e.v[3]) {
            std::lock_guard<std::mutex> lock(mutex);
            logTypes.push_back(reinterpret_cast<const Tesra_LogInfo *>(e.v[3])->LogType);
        }
    });
    // The count is cumulative: each query adds one such event, so the nth query waits for n of
    // them.
    const auto pageShown = [&](size_t entries) { return Eventually([&] { return Of(1, 11).size() >= entries; }, 20s); };
    ASSERT_EQ(Tesra_Client_QueryDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, 0), 0);
    ASSERT_TRUE(pageShown(1));
    EXPECT_EQ(Of(1, 10).size(), 128u);
    const TestEvent paging = Of(1, 11).front();
    EXPECT_EQ(paging.v[0], device);
    EXPECT_EQ(paging.v[1], 0);
    EXPECT_EQ(paging.v[2], 1);
    EXPECT_EQ(Of(1, 10).front().v[2], 128);

    ASSERT_EQ(Tesra_Client_QueryDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, 2), 0);
    ASSERT_TRUE(pageShown(2));
    // Taken after the second page as the mark to compare with: the two queries that follow must
    // leave it unchanged.
    const int queries = sim.Received(0, "logQuery").size();
    EXPECT_EQ(queries, 2);
    ASSERT_EQ(Tesra_Client_QueryDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, 1), 0);
    ASSERT_TRUE(pageShown(3));
    ASSERT_EQ(Tesra_Client_QueryDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, 2), 0);
    ASSERT_TRUE(pageShown(4));
    EXPECT_EQ(sim.Received(0, "logQuery").size(), queries) << "a page shown before was asked for again";
    EXPECT_EQ(Of(1, 10).size(), 4 * 128u);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(logTypes.size(), 4 * 128u);
    // Entries sit in query order, 128 for each query, so index 256 starts the third answer and 384
    // the fourth. Both of those came from the cache and carry LogType 1, while the first entry
    // from the device carries 0.
    EXPECT_EQ(logTypes[0], 0);
    EXPECT_EQ(logTypes[2 * 128], 1);
    EXPECT_EQ(logTypes[3 * 128], 1);
}

namespace {

// The export takes a plain function pointer, which can't capture anything, so its results go into
// globals under a mutex.
std::mutex g_exportMutex;
std::vector<int> g_exportMarks;

void OnExport(const Tesra_LogInfo *, int countOrMark, intptr_t user)
{
    // 7 is the user value passed with the export below; calls with another value are not counted.
    if (user != 7)
        return;
    std::lock_guard<std::mutex> lock(g_exportMutex);
    g_exportMarks.push_back(countOrMark);
}

} // namespace

TEST_F(UpgradeAndLogRoad, AnEmptyLogShowsOneEmptyEntryAndExportsItsTwoMarks)
{
    ASSERT_TRUE(sim.SetNextEmpty(0, "logQuery"));
    ASSERT_EQ(Tesra_Client_QueryDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, 0), 0);
    TestEvent empty;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOG_ENTRY, 5s, &empty));
    EXPECT_EQ(empty.v[2], 0);

    {
        // The lock ends with this block, before the export starts, because OnExport takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(g_exportMutex);
        g_exportMarks.clear();
    }
    // Armed a second time because the export makes a log query of its own.
    ASSERT_TRUE(sim.SetNextEmpty(0, "logQuery"));
    ASSERT_EQ(Tesra_Client_ExportDeviceLogInfo("Sim0", 0, 0, 0, 2000000000, &OnExport, 7), 0);
    ASSERT_TRUE(Eventually([] {
        std::lock_guard<std::mutex> lock(g_exportMutex);
        return g_exportMarks.size() >= 2;
    }));
    std::lock_guard<std::mutex> lock(g_exportMutex);
    // Comparing the whole list checks the order as well, and that no entry came between the marks.
    EXPECT_EQ(g_exportMarks, (std::vector<int> { -100, -200 }));
}

namespace {

// Sets up three simulated devices with the same upgrade settings, all logged in before a test
// starts. Their client ids are kept in the order they were added, which is also the order the
// batch must follow.
struct BatchUpgradeRoad : CExportsFixture
{
    CDevsimFixture sim;
    std::vector<int> devices;

    void SetUp() override
    {
        const QJsonObject simDevice { { "upgrade",
            QJsonObject { { "version", "V2.0.0" }, { "applyMs", 100 }, { "rebootAfterMs", 100 } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simDevice, simDevice, simDevice } } }, &error))
            << error;
        CExportsFixture::SetUp();
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
        for (const CDevsimFixture::Device &d : sim.Devices()) {
            const std::string name = "Batch" + std::to_string(d.index);
            const int id
                = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, name.c_str(), 0, 0, 2, 2);
            ASSERT_GT(id, 0);
            devices.push_back(id);
        }
        // Waits in a second loop, after all devices are added, so that their log-ins can overlap.
        for (const int id : devices) {
            ASSERT_TRUE(events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                        && e.v[2] >= 1;
                },
                15s));
        }
    }
    void TearDown() override
    {
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }
};

} // namespace

TEST_F(BatchUpgradeRoad, EachDeviceWaitsForTheEndOfTheOneBefore)
{
    const QString path = home.Path() + QStringLiteral("/batch.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 1024, 'B'));
    // The file object lives until the test ends, so it is closed here to write out its data before
    // the batch reads it.
    file.close();
    // Device 1 is the simulator's index, the second of three. Failing the middle one shows that
    // the batch goes on after a refusal.
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "failupgrade" }, { "device", 1 }, { "error", -11300 } })
                    .value("ok")
                    .toBool());
    ASSERT_EQ(Tesra_Client_StartDeviceBatchUpgrade(path.toUtf8().constData(), 5, devices.data(), 3), 1);
    TestEvent end;
    // The batch's own end has -1 in v[0], which can't be mistaken for a device, as the ids are
    // above 0.
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE && e.v[0] == -1;
        },
        60s, &end));
    EXPECT_EQ(end.v[1], 2);
    EXPECT_EQ(end.v[2], 0);
    // In this event v[3] and v[4] are string pointers, not a state and an error, so it must not be
    // read like a device's progress.
    EXPECT_STREQ(reinterpret_cast<const char *>(end.v[3]), "");
    EXPECT_STREQ(reinterpret_cast<const char *>(end.v[4]), "");
    EXPECT_EQ(end.v[5], -1);

    // Events in the order raised: every event of a device comes after the
    // last device's end (state 1 done, 0 failed), and the batch's end last.
    std::vector<TestEvent> progress;
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_UPGRADE)
            progress.push_back(e);
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().v[0], -1);
    std::vector<std::pair<intptr_t, intptr_t>> ends; // device, state
    // Never reset between devices: each one takes the events up to and including its own end, and
    // the next starts right after.
    size_t position = 0;
    for (size_t k = 0; k < devices.size(); ++k) {
        bool ended = false;
        for (; position < progress.size() && !ended; ++position) {
            const TestEvent &e = progress[position];
            ASSERT_EQ(e.v[0], devices[k]) << "an event of another device before device " << k << " ended";
            EXPECT_EQ(e.v[1], 2);
            if (e.v[3] == 0 || e.v[3] == 1) {
                ends.emplace_back(e.v[0], e.v[3]);
                ended = true;
                if (k == 1) {
                    EXPECT_EQ(e.v[4], -11300);
                }
            }
        }
        ASSERT_TRUE(ended) << "device " << k;
    }
    // Only the batch's end may be left. If the devices raised 3, 2 and 3 events, progress holds 9
    // and position stops at 8.
    EXPECT_EQ(position, progress.size() - 1);
    EXPECT_EQ(
        ends, (std::vector<std::pair<intptr_t, intptr_t>> { { devices[0], 1 }, { devices[1], 0 }, { devices[2], 1 } }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sim.Received(i, "upgrade").size(), 1) << i;
}
