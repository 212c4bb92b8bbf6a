// The configuration road through the C interface against the simulator:
// configuration by command code and its events, the synchronous calls,
// presets and tours with their caches, the tour start's log-in, fisheye
// mode, and the device records that no export asks for (base record, digital
// channel tours, decoder state) with the configuration handle's signals.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"

#include "core/CAppThread.h"
#include "core/CConfigureHandle.h"
#include "core/CDataCenter.h"
#include "modules/CConfigureMdl.h"
#include "modules/LogicMsgViews.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::atomic<int> g_pauseMs { -1 };

void RecordPause(int ms)
{
    g_pauseMs = ms;
}

intptr_t Address(const void *p)
{
    return reinterpret_cast<intptr_t>(p);
}

struct ConfigureRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;

    virtual bool AutoConnect() const { return true; }
    // The simulated device's description.
    virtual QJsonObject SimDevice() const { return QJsonObject(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { SimDevice() } } }, &error)) << error;
        CExportsFixture::SetUp();
        WriteAppConfig(AutoConnect() ? QStringLiteral("autoConnectDevice=true\n") : QString());
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        // Add mode 2 queues a log-in whatever the settings say; mode 1 only
        // when they ask for one, so an offline device stays untouched.
        device = Tesra_Client_AddDeviceByIP(
            d.address.c_str(), d.port, "admin", "", 0, "Sim0", 0, 0, 2, AutoConnect() ? 2 : 1);
        ASSERT_GT(device, 0);
        if (AutoConnect()) {
            ASSERT_TRUE(events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                        && e.v[2] >= 1;
                },
                10s));
        }
    }
    void TearDown() override
    {
        CConfigureMdl::SetPauseFunction(nullptr);
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }

    // The first configuration event of this sub-type for the command code, or one with code -1.
    TestEvent Config(int subType, int code)
    {
        TestEvent found;
        found.v[2] = -1;
        events.WaitFor(
            [&](const TestEvent &e) { return e.type == TESRA_EVENT_CONFIG && e.subType == subType && e.v[2] == code; },
            10s, &found);
        return found;
    }
    int CountEvents(int type, int subType) const
    {
        int n = 0;
        for (const TestEvent &e : events.Events())
            n += e.type == type && e.subType == subType ? 1 : 0;
        return n;
    }
    // The simulator's fisheye record (command 224, whole device).
    QByteArray FishEye()
    {
        return QByteArray::fromHex(
            sim.Control(QJsonObject { { "cmd", "binary" }, { "device", 0 }, { "command", 224 }, { "channel", -1 } })
                .value("hex")
                .toString()
                .toLatin1());
    }
    int SecondWord(const QByteArray &record)
    {
        int32_t word = -100;
        if (record.size() >= 8)
            std::memcpy(&word, record.constData() + 4, 4);
        return word;
    }
    int FishEyeWrites()
    {
        int n = 0;
        for (const QJsonValue &entry : sim.Received(0, "setConfig"))
            n += entry.toObject().value("command").toInt() == 224 ? 1 : 0;
        return n;
    }
    static void PostPtz(LogicMsgId id, int deviceId, int channel, int command, int value, int point, int preset)
    {
        LogicMsg m;
        m.Id() = id;
        m.Kind() = LOGIC_MSG_REQUEST;
        PtzRequest request;
        request.device = deviceId;
        request.channel = channel;
        request.command = command;
        request.value = value;
        request.point = point;
        request.preset = preset;
        request.To(m);
        CAppThread::Post(m);
    }
};

} // namespace

TEST_F(ConfigureRoad, GetCarriesTheDevicesRecordAndCopiesNoMoreThanAskedFor)
{
    std::vector<char> general(8812, 0);
    ASSERT_EQ(Tesra_Client_GetDeviceConfig(device, 0, 39, general.data(), 8812, 0), 1);
    const TestEvent read = Config(TESRA_CONFIG_READ, 39);
    ASSERT_EQ(read.v[2], 39);
    EXPECT_EQ(read.v[0], device);
    EXPECT_EQ(read.v[1], 0);
    EXPECT_EQ(read.v[3], Address(general.data()));
    EXPECT_EQ(read.v[4], 8812);
    EXPECT_GE(read.v[5], 0);
    // The simulator's general settings, their part at 4: machine name at 16,
    // auto log-out at 84.
    EXPECT_EQ(std::string(general.data() + 16), "LocalHost");
    int32_t autoLogout = 0;
    std::memcpy(&autoLogout, general.data() + 84, 4);
    EXPECT_EQ(autoLogout, 10);

    // A short buffer gets its length and not a byte more.
    events.Clear();
    std::vector<char> shortBuffer(64, 'Z');
    ASSERT_EQ(Tesra_Client_GetDeviceConfig(device, 0, 39, shortBuffer.data(), 20, 0), 1);
    ASSERT_EQ(Config(TESRA_CONFIG_READ, 39).v[4], 20);
    EXPECT_EQ(std::string(shortBuffer.data() + 16, 4), "Loca");
    EXPECT_EQ(std::string(shortBuffer.data() + 20, 44), std::string(44, 'Z'));
}

TEST_F(ConfigureRoad, CodesWithoutWorkBufferOrEntryAnswerAsTheyShould)
{
    char buffer[600];
    std::memset(buffer, 'Z', sizeof(buffer));
    char alarmIn[64];
    std::memset(alarmIn, 'A', sizeof(alarmIn));
    // In queue order: the module answers one request after the other.
    Tesra_Client_GetDeviceConfig(device, 0, 3, nullptr, 264, 0); // no buffer: -1, no event
    Tesra_Client_GetDeviceConfig(device, 0, 363, nullptr, 0, 0); // needs none, reports none
    Tesra_Client_GetDeviceConfig(device, 0, 999, buffer, 600, 0);
    Tesra_Client_SetDeviceConfig(device, 0, 999, buffer, 600);
    Tesra_Client_GetDeviceConfig(device, 0, 50, alarmIn, sizeof(alarmIn), -1);
    Tesra_Client_SetDeviceConfig(device, 0, 51, buffer, 100); // shorter than its 528-byte record

    const TestEvent shortSet = Config(TESRA_CONFIG_SAVED, 51);
    ASSERT_EQ(shortSet.v[2], 51);
    EXPECT_EQ(shortSet.v[3], -1);
    const TestEvent unknownGet = Config(TESRA_CONFIG_READ, 999);
    EXPECT_EQ(unknownGet.v[5], 0);
    const TestEvent unknownSet = Config(TESRA_CONFIG_SAVED, 999);
    EXPECT_EQ(unknownSet.v[3], -25);
    const TestEvent noInput = Config(TESRA_CONFIG_READ, 50);
    EXPECT_EQ(noInput.v[5], 0);
    EXPECT_EQ(std::string(alarmIn, sizeof(alarmIn)), std::string(64, 'A'));
    EXPECT_EQ(CountEvents(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ), 2) << "codes 3 and 363 raised an event";
    EXPECT_EQ(CountEvents(TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED), 2);
}

// The encode record's read is reported like any other, so the encode page
// gets its record, and then the rates of both streams follow.
TEST_F(ConfigureRoad, EncodeReadRaisesTheBitRateRecordOfBothStreams)
{
    std::vector<char> encode(3917164, 0);
    ASSERT_EQ(Tesra_Client_GetDeviceConfig(device, 0, 41, encode.data(), static_cast<int>(encode.size()), 0), 1);
    ASSERT_TRUE(Eventually([&] { return CountEvents(TESRA_EVENT_CONFIG, TESRA_CONFIG_STREAM_RATE) >= 2; }, 15s));
    std::vector<TestEvent> rates;
    bool readFirst = false;
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_READ && e.v[2] == 41)
            readFirst = rates.empty();
        if (e.type == TESRA_EVENT_CONFIG && e.subType == TESRA_CONFIG_STREAM_RATE)
            rates.push_back(e);
    }
    ASSERT_EQ(rates.size(), 2u);
    for (int stream = 0; stream < 2; ++stream) {
        const TestEvent &rate = rates[static_cast<size_t>(stream)];
        EXPECT_EQ(rate.v[0], device);
        EXPECT_EQ(rate.v[2], 41);
        EXPECT_NE(rate.v[3], 0);
        EXPECT_EQ(rate.v[5], stream);
    }
    EXPECT_EQ(CountEvents(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ), 1);
    EXPECT_TRUE(readFirst);
    const TestEvent read = Config(TESRA_CONFIG_READ, 41);
    EXPECT_EQ(read.v[0], device);
    EXPECT_GT(read.v[5], 0) << "the read's result";
}

TEST_F(ConfigureRoad, NetworkWriteWaitsLongerUnlessTheDeviceAsksForLess)
{
    CConfigureMdl::SetPauseFunction(&RecordPause);
    std::vector<char> network(2048, 0);
    ASSERT_TRUE(sim.SetNextError(0, 601, "setConfig"));
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 0, 10, network.data(), 2048), 1);
    EXPECT_EQ(Config(TESRA_CONFIG_SAVED, 10).v[3], 601);
    EXPECT_EQ(g_pauseMs, 3000);

    events.Clear();
    g_pauseMs = -1;
    ASSERT_TRUE(sim.SetNextError(0, -1, "setConfig"));
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 0, 10, network.data(), 2048), 1);
    EXPECT_EQ(Config(TESRA_CONFIG_SAVED, 10).v[3], -1);
    EXPECT_EQ(g_pauseMs, 8000);
    // The 1680 bytes at 324 go to the device as command 229; an enabled
    // entry without a domain is the service's 901.
    events.Clear();
    network[324] = 'N';
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 0, 10, network.data(), 2048), 1);
    EXPECT_EQ(Config(TESRA_CONFIG_SAVED, 10).v[3], 901);
    const QJsonObject set = sim.Received(0, "setConfig").last().toObject();
    EXPECT_EQ(set.value("command").toInt(), 229);
    EXPECT_EQ(set.value("size").toInt(), 1680);
    EXPECT_TRUE(set.value("hex").toString().startsWith(QStringLiteral("4e")));
}

// The simulated DDNS service answers a registration with its codes; the
// state read (code 9) tells the domain held.
TEST_F(ConfigureRoad, DdnsRegistrationAnswersTheServicesCodes)
{
    CConfigureMdl::SetPauseFunction(&RecordPause);
    std::vector<char> record(2048, 0);
    const auto entry = [&](bool on, const char *domain) {
        std::fill(record.begin() + 324, record.begin() + 324 + 336, 0);
        record[324] = on ? 1 : 0;
        std::strncpy(record.data() + 324 + 66, domain, 64);
    };
    const struct
    {
        bool on;
        const char *domain;
        int forced; // 0: none
        int result;
    } cases[] = {
        { false, "", 0, 701 },
        { true, "ab", 0, 901 },
        { true, "Abc", 0, 901 },
        { true, "abc123", 0, 910 },
        { true, "abc123", 0, 908 },
        { true, "cam7", 0, 909 },
        { true, "cam8", 912, 912 },
        { false, "cam7", 0, 601 },
    };
    for (const auto &c : cases) {
        events.Clear();
        if (c.forced)
            sim.Control(QJsonObject { { "cmd", "ddns" }, { "device", 0 }, { "result", c.forced } });
        entry(c.on, c.domain);
        ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 0, 10, record.data(), 2048), 1);
        EXPECT_EQ(Config(TESRA_CONFIG_SAVED, 10).v[3], c.result) << c.domain;
        if (c.result == 909) {
            char state[44] = {};
            ASSERT_EQ(Tesra_Client_GetDeviceConfig(device, 0, 9, state, sizeof state, -1), 1);
            EXPECT_EQ(Config(TESRA_CONFIG_READ, 9).v[5], 1);
            EXPECT_STREQ(state, "cam7");
            int32_t connected = 0;
            std::memcpy(&connected, state + 32, 4);
            EXPECT_EQ(connected, 1);
        }
    }
}

// Code 347 sends the FTP record to the device's FTP test (service 1007); the
// device's refusal comes back as the result.
TEST_F(ConfigureRoad, FtpTestTravelsAsItsService)
{
    std::vector<char> ftp(472, 0);
    std::memcpy(ftp.data() + 4, "127.0.0.1", 9);
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 0, 347, ftp.data(), 472), 1);
    EXPECT_LT(Config(TESRA_CONFIG_SAVED, 347).v[3], 0) << "port 0 takes no connection";
    const QJsonObject set = sim.Received(0, "setConfig").last().toObject();
    EXPECT_EQ(set.value("command").toInt(), 20000 + 1007);
    EXPECT_EQ(set.value("size").toInt(), 472);
}

TEST_F(ConfigureRoad, SynchronousCallsAnswerForPositionAndLogIn)
{
    char buffer[64] = {};
    EXPECT_EQ(Tesra_Client_GetDeviceConfig_V2(device, 0, 62, buffer, 0, 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_DevGetConfig(0, 224, nullptr, 64), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_DevGetConfig(5, 224, buffer, 64), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_GT(Tesra_Client_DevGetConfig(0, 224, buffer, 64), 0);
    // A device nobody answers for stays offline.
    const int offline = Tesra_Client_AddDeviceByIP(
        home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Nowhere", 0, 0, 2, 2);
    ASSERT_GT(offline, 0);
    EXPECT_EQ(Tesra_Client_DevGetConfig(1, 224, buffer, 64), TESRA_CLIENT_ERROR_DEVICE_OFFLINE);
    EXPECT_EQ(Tesra_Client_DevSetConfig(1, 224, buffer, 64), TESRA_CLIENT_ERROR_DEVICE_OFFLINE);
}

TEST_F(ConfigureRoad, PresetsAndToursKeepTheirCachesInStep)
{
    const QString key = QStringLiteral("%1:0").arg(device);
    const auto center = CDataCenter::Instance();
    const auto ptzEvents = [&] { return CountEvents(TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT); };

    // A stopped move reports nothing; setting preset 4 twice reports twice.
    Tesra_Client_SendPTZCtrl(device, 0, 3, 5, 1);
    PostPtz(MSG_CFG_SET_PRESET, device, 0, 17, 0, 0, 4);
    PostPtz(MSG_CFG_SET_PRESET, device, 0, 17, 0, 0, 4);
    ASSERT_TRUE(Eventually([&] { return ptzEvents() >= 2; }));
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PTZ_RESULT) {
            EXPECT_EQ(e.v[2], 17);
            EXPECT_EQ(e.v[3], 1);
        }
    }
    // Tour 1 gets preset 4 with a stay of 5; the cached record travels.
    PostPtz(MSG_CFG_TOUR_ADD_POINT, device, 0, 26, 1, 4, 5);
    ASSERT_TRUE(Eventually([&] { return center->GetTourPointCount(key, 1) == 1; }));

    PostPtz(MSG_CFG_REMOVE_PRESET, device, 0, 18, 0, 0, 4);
    ASSERT_TRUE(Eventually([&] { return ptzEvents() >= 3; }));
    EXPECT_FALSE(center->FindPtzPreset(key, 4, nullptr)) << "a second cached record of preset 4 was left";
    EXPECT_EQ(center->GetTourPointCount(key, 1), 0);
    int clears = 0;
    for (const QJsonValue &entry : sim.Received(0, "ptz"))
        clears += entry.toObject().value("command").toInt() == 18 ? 1 : 0;
    EXPECT_EQ(clears, 1);
    // Grace for a fourth (3, 18), which would come right behind the third.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ptzEvents(), 3);
}

TEST_F(ConfigureRoad, FishEyeModesWriteTheirSecondWordOnlyAfterARead)
{
    struct Mode
    {
        int mode;
        int second;
    } modes[] = { { 1, 10 }, { 2, 6 }, { 3, 0 }, { 4, 3 }, { 0, 9 }, { 7, 9 } };
    int writes = 0;
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_EQ(Tesra_Client_SetFishEyeMode(device, 0, m.mode), 1);
        ++writes;
        ASSERT_TRUE(Eventually([&] { return FishEyeWrites() == writes; }));
        EXPECT_EQ(SecondWord(FishEye()), m.second);
    }
    // A failed read writes nothing back.
    ASSERT_TRUE(sim.SetNextError(0, -11, "getConfig"));
    ASSERT_EQ(Tesra_Client_SetFishEyeMode(device, 0, 1), 1);
    std::vector<char> general(8812, 0);
    Tesra_Client_GetDeviceConfig(device, 0, 39, general.data(), 8812, 0);
    ASSERT_EQ(Config(TESRA_CONFIG_READ, 39).v[2], 39);
    EXPECT_EQ(FishEyeWrites(), writes);
    EXPECT_EQ(SecondWord(FishEye()), 9);
}

namespace {

// A device nothing logs in by itself: neither the settings nor the add.
struct ConfigureRoadOffline : ConfigureRoad
{
    bool AutoConnect() const override { return false; }
};

} // namespace

TEST_F(ConfigureRoadOffline, TourStartLogsTheDeviceInFirst)
{
    ASSERT_EQ(CDataCenter::Instance()->GetDeviceLoginState(device), 0);
    ASSERT_TRUE(sim.ClearReceived(0));
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 0, 28, 1, 0), 1);
    QJsonArray tours;
    ASSERT_TRUE(Eventually(
        [&] {
            tours = sim.Received(0, "ptz");
            return !tours.isEmpty();
        },
        10s));
    EXPECT_EQ(tours.first().toObject().value("command").toInt(), 28);
    EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(device), 2);
    EXPECT_FALSE(sim.Received(0, "login").isEmpty());
}

namespace {

// The configuration handle's signals as they come, on whichever thread
// emits them: name and value. The entries live as long as the last slot that
// may still be running on the emitting thread: a disconnection does not wait
// for a call already under way.
class CSignalLog
{
public:
    explicit CSignalLog(CConfigureHandle *handle)
    {
        const auto direct = [&](auto signal, auto slot) {
            m_connections.push_back(QObject::connect(handle, signal, handle, slot, Qt::DirectConnection));
        };
        const std::shared_ptr<Entries> entries = m_entries;
        direct(&CConfigureHandle::sig_deviceLogined, [entries](long id) { entries->Add("deviceLogined", id); });
        direct(&CConfigureHandle::updateDigiChTourCfg, [entries](bool ok) { entries->Add("updateDigiChTourCfg", ok); });
        direct(&CConfigureHandle::digiChTourSeted, [entries](bool ok) { entries->Add("digiChTourSeted", ok); });
        direct(&CConfigureHandle::refreshDecodeScreenDiv,
            [entries](unsigned long id) { entries->Add("refreshDecodeScreenDiv", static_cast<long>(id)); });
        direct(
            &CConfigureHandle::sig_RefreshChannelName, [entries](long id) { entries->Add("refreshChannelName", id); });
    }
    ~CSignalLog()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
        // A call that ran before the disconnection has let go of the lock.
        std::lock_guard<std::mutex> lock(m_entries->mutex);
    }

    bool WaitFor(const std::string &name, long value)
    {
        std::unique_lock<std::mutex> lock(m_entries->mutex);
        return m_entries->changed.wait_for(lock, 10s, [&] {
            for (const auto &entry : m_entries->list) {
                if (entry.first == name && entry.second == value)
                    return true;
            }
            return false;
        });
    }
    std::vector<long> Values(const std::string &name) const
    {
        std::lock_guard<std::mutex> lock(m_entries->mutex);
        std::vector<long> values;
        for (const auto &entry : m_entries->list) {
            if (entry.first == name)
                values.push_back(entry.second);
        }
        return values;
    }

private:
    struct Entries
    {
        void Add(const char *name, long value)
        {
            std::lock_guard<std::mutex> lock(mutex);
            list.emplace_back(name, value);
            changed.notify_all();
        }
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::pair<std::string, long>> list;
    };
    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    std::vector<QMetaObject::Connection> m_connections;
};

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xff);
    return bytes;
}

// A device whose base record (command 0) and decoder state (command 98,
// second word 5: busy) are its own.
struct ConfigureRoadRecords : ConfigureRoad
{
    static QByteArray BaseRecord() { return Pattern(2304, 3); }
    static QByteArray DecoderRecord()
    {
        QByteArray record(2624, '\0');
        record[4] = 5;
        return record;
    }
    QJsonObject SimDevice() const override
    {
        const auto config = [](int command, const QByteArray &data) {
            return QJsonObject { { "command", command }, { "channel", -1 },
                { "hex", QString::fromLatin1(data.toHex()) } };
        };
        return QJsonObject { { "configs", QJsonArray { config(0, BaseRecord()), config(98, DecoderRecord()) } } };
    }
    int AddOffline()
    {
        return Tesra_Client_AddDeviceByIP(
            home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Nowhere", 0, 0, 2, 2);
    }
};

} // namespace

TEST_F(ConfigureRoadRecords, BaseRecordIsKeptOnlyAfterASuccessfulRead)
{
    const auto handle = CConfigureHandle::Instance();
    const auto center = CDataCenter::Instance();
    CSignalLog log(handle.get());
    const int offline = AddOffline();
    ASSERT_GT(offline, 0);
    // In queue order: the offline device's read fails before the other ends.
    handle->RequestBaseRecord(offline);
    handle->RequestBaseRecord(device);
    ASSERT_TRUE(log.WaitFor("refreshChannelName", device));
    QByteArray kept;
    ASSERT_TRUE(center->GetDeviceBaseRecord(device, &kept));
    EXPECT_EQ(kept, BaseRecord());
    EXPECT_FALSE(center->GetDeviceBaseRecord(offline, nullptr));
    EXPECT_EQ(log.Values("refreshChannelName"), std::vector<long> { device });
}

TEST_F(ConfigureRoadRecords, DigitalChannelToursTravelInTheCallersBuffer)
{
    const auto handle = CConfigureHandle::Instance();
    CSignalLog log(handle.get());
    QByteArray written = Pattern(214660, 1);
    handle->SaveDigiChTour(device, 2, written.data());
    ASSERT_TRUE(log.WaitFor("digiChTourSeted", 1));
    const QJsonObject stored
        = sim.Control(QJsonObject { { "cmd", "binary" }, { "device", 0 }, { "command", 97 }, { "channel", 2 } });
    EXPECT_TRUE(QByteArray::fromHex(stored.value("hex").toString().toLatin1()) == written);

    QByteArray read(214660, '\0');
    handle->RequestDigiChTour(device, 2, read.data());
    ASSERT_TRUE(log.WaitFor("updateDigiChTourCfg", 1));
    EXPECT_TRUE(read == written);

    // A device that is not logged in, or no buffer, is no success.
    const int offline = AddOffline();
    ASSERT_GT(offline, 0);
    handle->RequestDigiChTour(offline, 2, read.data());
    handle->SaveDigiChTour(device, 2, nullptr);
    ASSERT_TRUE(log.WaitFor("digiChTourSeted", 0));
    EXPECT_EQ(log.Values("updateDigiChTourCfg"), (std::vector<long> { 1, 0 }));
    EXPECT_EQ(log.Values("digiChTourSeted"), (std::vector<long> { 1, 0 }));
}

TEST_F(ConfigureRoadRecords, DecoderStateFollowsTheDevicesAnswer)
{
    const auto handle = CConfigureHandle::Instance();
    const auto center = CDataCenter::Instance();
    CSignalLog log(handle.get());
    handle->RequestDecoderState(device);
    // Said at once, on the asking thread.
    EXPECT_EQ(log.Values("deviceLogined"), std::vector<long> { device });
    ASSERT_TRUE(log.WaitFor("refreshDecodeScreenDiv", device));
    EXPECT_EQ(center->GetDecoderState(device), 4);

    // 285 changes nothing; 283 is carried out by nobody, and its answer
    // leaves the device idle.
    handle->Request285(device, 1, 2);
    handle->RequestDecodeScreen(7, 8, device, 9);
    ASSERT_TRUE(Eventually([&] { return log.Values("refreshDecodeScreenDiv").size() == 2; }));
    EXPECT_EQ(center->GetDecoderState(device), 1);
    // Grace for a third signal, were either request answered twice.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log.Values("refreshDecodeScreenDiv"), (std::vector<long> { device, device }));
}
