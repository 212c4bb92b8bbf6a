// Hikvision, Dahua and ONVIF devices through the C interface against the
// simulator's personalities: a live preview of each paints its window; a LAN
// search in mode 0 merges what the three searches found; a Dahua recording is
// found and played by file in a playback window; Dahua and ONVIF alarms
// reach the host.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "core/CMessageCenter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "peer-road";

QJsonObject Personality(const char *vendor, int index)
{
    const QJsonObject small { { "width", 320 }, { "height", 180 }, { "frameRate", 10 }, { "keyFrameInterval", 10 } };
    const QJsonObject recordings { { "daysBack", 1 }, { "until", "2024-03-01 12:00:00" }, { "fileSeconds", 4 },
        { "types", "R" }, { "pictures", false } };
    return QJsonObject { { "vendor", vendor }, { "serial", QStringLiteral("PR-%1").arg(index) },
        { "mac", QStringLiteral("02:00:00:00:0e:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 2 },
        { "channelDefaults",
            QJsonObject { { "main", small }, { "sub", small }, { "audio", false }, { "recordings", recordings } } } };
}

int64_t Seconds(const char *local)
{
    return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}

// The four personalities: maker 0, hikvision 1, dahua 2, onvif 3.
struct PeerRoad : CExportsFixture
{
    CDevsimFixture sim;
    std::mutex foundMutex;
    std::vector<Tesra_RecordInfo> found;
    int searchEnd = 0;

    static void Callback(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
        intptr_t v6, intptr_t user)
    {
        auto *self = reinterpret_cast<PeerRoad *>(user);
        if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_RECORD_FOUND) {
            std::lock_guard<std::mutex> lock(self->foundMutex);
            if (v4 != 0 && v3 >= 0) {
                Tesra_RecordInfo record;
                std::memcpy(&record, reinterpret_cast<const void *>(v4), sizeof(record));
                self->found.push_back(record);
            } else if (v3 < 0) {
                self->searchEnd = int(v3);
            }
        }
        CEventRecorder::Callback(type, subType, v1, v2, v3, v4, v5, v6, self->events.UserValue());
    }

    void SetUp() override
    {
        QJsonObject maker = Personality("maker", 0);
        maker.remove("vendor");
        const QJsonArray devices { maker, Personality("hikvision", 1), Personality("dahua", 2),
            Personality("onvif", 3) };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        // Every adapter's LAN search asks this simulator only.
        setupConfig
            = QStringLiteral("\n[LanSearch]\nDiscoveryAddresses=%1\n").arg(QString::fromStdString(sim.DiscoveryList()));
        CExportsFixture::SetUp();
        CMessageCenter::Instance()->SetCallback(&PeerRoad::Callback, reinterpret_cast<intptr_t>(this));
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }

    int AddAndLogIn(int index, int vendor)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
        // Names are unique in the device table.
        const int id
            = CExportsFixture::AddAndLogIn(d.address, d.port, kPassword, vendor, "Peer" + std::to_string(index));
        events.Clear();
        return id;
    }
    // Whether the device's record names its session within 10 s.
    bool WaitLoginHandle(int device)
    {
        return PumpEvents(
            [&] {
                Tesra_DeviceInfo record;
                std::memset(&record, 0, sizeof(record));
                return Tesra_Client_GetDeviceInfo(device, &record) == 1 && record.LoginHandle > 0;
            },
            10s);
    }
};

} // namespace

TEST_F(PeerRoad, LivePreviewOfEachFamilyPaintsItsWindow)
{
    const std::pair<int, int> families[] = { { 1, 2 }, { 2, 3 }, { 3, 1 } };
    int wnd = 5;
    for (const auto &family : families) {
        const int device = AddAndLogIn(family.first, family.second);
        QWidget *window = Window(wnd, 0);
        ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, 1, 1, 0), 1) << family.second;
        // The GUI thread serves the window's question about the display meanwhile.
        EXPECT_TRUE(PumpEvents([&] {
            return events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[2] == wnd;
                },
                0ms);
        })) << family.second;
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window); }, 20s)) << "vendor " << family.second;
        ASSERT_EQ(Tesra_Client_StopPreview(device, 1), 1);
        ++wnd;
    }
}

TEST_F(PeerRoad, LanSearchInModeZeroMergesThePersonalities)
{
    std::vector<Tesra_LanDeviceInfo> records(60);
    int count = int(records.size());
    Tesra_Client_SearchDevice(records.data(), &count, true, 3000, 0);
    std::map<std::string, int> byAddress;
    for (int i = 0; i < count; ++i)
        byAddress[records[size_t(i)].IP] = records[size_t(i)].Vendor;
    // The maker's device, the second vendor's (which answers its own probe),
    // the Dahua device and the ONVIF device. One record per address.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(byAddress[sim.Devices().at(0).address], 0);
    EXPECT_EQ(byAddress[sim.Devices().at(1).address], 2);
    EXPECT_EQ(byAddress[sim.Devices().at(2).address], 3);
    EXPECT_EQ(byAddress[sim.Devices().at(3).address], 1);
    for (int i = 0; i < count; ++i) {
        const Tesra_LanDeviceInfo &r = records[size_t(i)];
        if (r.Vendor == 3) {
            EXPECT_STREQ(r.SerialNo, r.MAC);
        }
        if (r.Vendor == 1) {
            EXPECT_STRNE(r.SerialNo, "");
        }
    }
}

TEST_F(PeerRoad, DahuaAlarmsReachTheHostWithTheirKindAndEnd)
{
    const int device = AddAndLogIn(2, 3);
    // The device listens for the session's alarms and the record names the session.
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(2, "alarmListen").isEmpty(); }, 10s));
    EXPECT_TRUE(WaitLoginHandle(device));

    // The device says 1 for a start and 0 for an end; hosts get the status as
    // the maker's devices report it: an input alarm starts at 1, every other
    // alarm at 0, and ends the other way round.
    struct Case
    {
        int event;
        int status;
        int type;
        int reported;
    } cases[] = {
        { 1, 1, TESRA_ALARM_EXTERNAL_INPUT, 1 },
        { 3, 0, TESRA_ALARM_EXTERNAL_INPUT, 0 },
        { 4, 1, TESRA_ALARM_MOTION, 0 },
        { 4, 0, TESRA_ALARM_MOTION, 1 },
        { 5, 1, TESRA_ALARM_VIDEO_LOSS, 0 },
        { 5, 0, TESRA_ALARM_VIDEO_LOSS, 1 },
        { 6, 1, TESRA_ALARM_BLIND, 0 },
        { 6, 0, TESRA_ALARM_BLIND, 1 },
        { 12, 1, TESRA_ALARM_DISK_FULL, 0 },
        { 40, 1, TESRA_ALARM_FACE, 0 },
    };
    for (const Case &c : cases) {
        events.Clear();
        int delivered = 0;
        ASSERT_TRUE(sim.InjectAlarm(2, 1, c.event, c.status, &delivered));
        EXPECT_EQ(delivered, 1) << c.event;
        TestEvent alarm;
        ASSERT_TRUE(events.WaitFor([](const TestEvent &e) { return e.type == TESRA_EVENT_ALARM; }, 10s, &alarm))
            << "event " << c.event << " status " << c.status;
        EXPECT_EQ(alarm.subType, c.type) << c.event;
        EXPECT_EQ(alarm.v[0], device) << c.event;
        EXPECT_EQ(alarm.v[1], 1) << c.event;
        EXPECT_LE(std::abs(alarm.v[2] - QDateTime::currentSecsSinceEpoch()), 60) << c.event;
        EXPECT_EQ(alarm.v[3], c.reported) << "event " << c.event << " status " << c.status;
    }
}

TEST_F(PeerRoad, OnvifAlarmsReachTheHostWithTheirKindChannelAndEnd)
{
    const int device = AddAndLogIn(3, 1);
    // The device holds the session's pull-point subscription and the record names the session.
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(3, "CreatePullPointSubscription").isEmpty(); }, 10s));
    EXPECT_TRUE(WaitLoginHandle(device));

    // The simulator's events: 1 motion of the channel's video source, 2 the
    // digital input of the same number (the host gets the input's index, as
    // the maker's devices number their inputs), anything else the global
    // scene change of tampering. Status as the maker's devices report it: an
    // input starts at 1, the others at 0.
    struct Case
    {
        int event;
        int status;
        int type;
        int channel;
        int reported;
    } cases[] = {
        { 1, 1, TESRA_ALARM_MOTION, 1, 0 },
        { 1, 0, TESRA_ALARM_MOTION, 1, 1 },
        { 2, 1, TESRA_ALARM_EXTERNAL_INPUT, 1, 1 },
        { 2, 0, TESRA_ALARM_EXTERNAL_INPUT, 1, 0 },
        { 3, 1, TESRA_ALARM_BLIND, 1, 0 },
        { 3, 0, TESRA_ALARM_BLIND, 1, 1 },
    };
    for (const Case &c : cases) {
        events.Clear();
        int delivered = 0;
        ASSERT_TRUE(sim.InjectAlarm(3, 1, c.event, c.status, &delivered));
        EXPECT_EQ(delivered, 1) << c.event;
        TestEvent alarm;
        ASSERT_TRUE(events.WaitFor([](const TestEvent &e) { return e.type == TESRA_EVENT_ALARM; }, 10s, &alarm))
            << "event " << c.event << " status " << c.status;
        EXPECT_EQ(alarm.subType, c.type) << c.event;
        EXPECT_EQ(alarm.v[0], device) << c.event;
        EXPECT_EQ(alarm.v[1], c.channel) << c.event;
        EXPECT_LE(std::abs(alarm.v[2] - QDateTime::currentSecsSinceEpoch()), 60) << c.event;
        EXPECT_EQ(alarm.v[3], c.reported) << "event " << c.event << " status " << c.status;
    }

    // A log-out while alarms are on their way ends the subscription on the
    // device; whatever was under way is delivered or dropped, and no later
    // alarm finds a subscription.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(sim.InjectAlarm(3, i % 2, 1, i % 2));
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(device, false), 1);
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(3, "Unsubscribe").isEmpty(); }, 10s));
    int delivered = -1;
    ASSERT_TRUE(sim.InjectAlarm(3, 1, 1, 1, &delivered));
    EXPECT_EQ(delivered, 0);
}

TEST_F(PeerRoad, DahuaRecordingIsFoundAndPlayedByFile)
{
    const int device = AddAndLogIn(2, 3);
    EXPECT_EQ(Tesra_Client_QueryDeviceRecord(
                  device, 1, Seconds("2024-03-01 11:00:00"), Seconds("2024-03-01 11:00:10"), 0, 1, 0),
        0);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_RECORD_FOUND && e.v[2] < 0;
        },
        30s));
    std::vector<Tesra_RecordInfo> files;
    {
        std::lock_guard<std::mutex> lock(foundMutex);
        files = found;
        EXPECT_EQ(searchEnd, -2);
    }
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(std::strncmp(files[0].FileName, "/idea0/2024-03-01/001/", 22), 0) << files[0].FileName;
    events.Clear();
    QWidget *window = Window(256, 1);
    ASSERT_EQ(Tesra_Client_PlaybackByFile(256, files.data(), 1, 0, nullptr, 0), 1);
    EXPECT_TRUE(events.WaitFor(
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_STATE; },
        10s));
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window); }, 20s));
}
