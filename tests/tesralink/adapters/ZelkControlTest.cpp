// PTZ, LAN searches, network changes, time sync and alarms through the
// maker's adapter.
#include "CZelkTestBase.h"

#include "Ravok.h"
#include "SimPtzJournal.h"
#include "core/CDataCenter.h"
#include "core/DeviceAlarmChan.h"
#include "stores/CDeviceInfoManager.h"
#include "util/Md5Hex.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Calls of the adapter's message, disconnect and state callbacks.
struct Calls
{
    // One recorded callback. The numbers depend on the kind: a message stores login, alarm type
    // and its own kind argument, a disconnect stores its reserved value, the login and 0.
    struct Call
    {
        int kind; // 0 message, 1 disconnect, 2 state
        int a;
        int b;
        int c;
        // A copy of the payload, so the test can read it after the callback has returned.
        std::vector<char> data;
    };
    // Guards `calls`, which the adapter's callbacks fill while the test waits or reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;

    void Add(Call call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
        changed.notify_all();
    }
    // Returns true as soon as at least `count` calls are recorded, also when they came before the
    // wait, and false when the time runs out first.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return calls.size() >= count; });
    }
    // Hands out a copy, so a callback arriving later cannot change the list while the test walks
    // through it.
    std::vector<Call> Taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // Static, so its address can be passed as a plain callback; `user` must be the Calls object
    // given to SetCallback, and must live until the callback is cleared or can no longer come.
    static void Message(int login, int alarmType, int kind, const char *data, int length, void *user)
    {
        static_cast<Calls *>(user)->Add({ 0, login, alarmType, kind, std::vector<char>(data, data + length) });
    }
    static void Disconnect(int reserved, int login, void *user)
    {
        // The login goes to the second number here, while Message puts it in the first.
        static_cast<Calls *>(user)->Add({ 1, reserved, login, 0, {} });
    }
};

// The device's local clock as its general time record reads it.
QDateTime DeviceClock(ISocketInterFace &adapter, int login)
{
    // 48 values of 4 bytes are the 192 bytes of the record that command 18 returns.
    int32_t record[48] = {};
    int length = 0;
    if (adapter.GetDevConfig(login, 0, 18, -1, reinterpret_cast<char *>(record), sizeof(record), &length, 0) != 1)
        return QDateTime();
    // Index 3 lies between the day and the hour and is not used. The device's local fields are
    // labelled UTC so that they compare with WallNow field by field, without a shift by the PC's
    // own zone.
    return QDateTime(QDate(record[0], record[1], record[2]), QTime(record[4], record[5], record[6]), Qt::UTC);
}

// The PC's zone in minutes west of UTC, as the adapter counts it.
int PcZone()
{
    // Qt counts seconds east of UTC, so the sign turns: UTC+8 is 28800 there and -480 here. The
    // standard offset leaves daylight saving out.
    return -QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTime()) / 60;
}

// Local wall time of now as UTC fields, for comparing with a device clock.
QDateTime WallNow(int zoneMinutesWest)
{
    // Minutes west are subtracted: with -480 at 00:30 UTC, 28800 seconds are added and the result
    // reads 08:30.
    return QDateTime::currentDateTimeUtc().addSecs(-60LL * zoneMinutesWest).toTimeSpec(Qt::UTC);
}

} // namespace

class ZelkControlTest : public CZelkTestBase
{
protected:
    void SetZone(int login, int minutesWest)
    {
        const int32_t zone[2] = { minutesWest, 0 };
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_EQ(m_adapter->SetDevConfig(login, 0, 165, -1, reinterpret_cast<const char *>(zone), 8, 0), 1);
    }
    // The general time record with daylight saving on and a fixed-date window.
    void SetDaylightWindow(int login, const QDate &from, const QDate &to)
    {
        int32_t record[48] = {};
        // The indexes are byte offsets divided by 4: the switch at byte 136 is index 34, the start
        // at 144 is 36 and the end at 168 is 42. Six values each fill 36 to 41 and 42 to 47,
        // exactly to the record's end.
        record[136 / 4] = 1;
        const int32_t start[6] = { from.year(), from.month(), 0, from.day(), 0, 0 };
        // The window closes at 23:59, so the last day belongs to it in full, as the first does
        // from 00:00.
        const int32_t end[6] = { to.year(), to.month(), 0, to.day(), 23, 59 };
        memcpy(&record[144 / 4], start, sizeof(start));
        memcpy(&record[168 / 4], end, sizeof(end));
        // Sends the whole record, so every field not set above goes out as 0.
        ASSERT_EQ(m_adapter->SetDevConfig(login, 0, 18, -1, reinterpret_cast<const char *>(record), 192, 0), 1);
    }
};

TEST_F(ZelkControlTest, PtzInItsThreeForms)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    // Moves and lens commands: speed and the stop byte.
    int32_t block[4] = { 5, 0, 0, 1 };
    EXPECT_TRUE(m_adapter->PTZControl(login, 3, 1, block, nullptr, 0, 0));
    // 31: the whole block, the stop flag widened.
    int32_t extended[4] = { 10, 20, 30, 0x0101 };
    // The fourth value, 0x0101 or 257, must arrive as a stop flag of 1.
    EXPECT_TRUE(m_adapter->PTZControl(login, 31, 2, extended, nullptr, 0, 0));
    // Others: three values and the stop flag.
    int32_t values[4] = { 7, 8, 9, 0 };
    EXPECT_TRUE(m_adapter->PTZControl(login, 14, 3, values, nullptr, 0, 0));
    // A channel the device does not have.
    EXPECT_FALSE(m_adapter->PTZControl(login, 3, 9, block, nullptr, 0, 0));
    // Without a block there is nothing to send, so this fails before the device.
    EXPECT_FALSE(m_adapter->PTZControl(login, 3, 1, nullptr, nullptr, 0, 0));

    const QJsonArray ptz = m_sim.Received(0, "ptz");
    // Five calls but four entries: channel 9 was refused by the device and is in the journal, the
    // call without a block is not.
    ASSERT_EQ(ptz.size(), 4);
    // The channel stands before the command here, the reverse of PTZControl's arguments: command
    // 31 on channel 2 is listed as 2, 31.
    ExpectPtzJournal(ptz,
        {
            { "simple", 1, 3, { 5, 0, 0 }, 1 },
            { "extended", 2, 31, { 10, 20, 30 }, 1 },
            { "values", 3, 14, { 7, 8, 9 }, 0 },
        });
}

TEST_F(ZelkControlTest, PresetsAndToursComeBackInTheReplyBuffer)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    // As the configuration module sends them: set preset 4 on channel 1.
    int32_t block[4] = { 4, 2, 3, 0 };
    // Only the first byte is set. The reply leaves it at 1, puts the preset's number in byte 1 and
    // its name at byte 8.
    char preset[68] = { 1 };
    ASSERT_TRUE(m_adapter->PTZControl(login, 17, 1, block, preset, sizeof(preset), 1));
    EXPECT_EQ(preset[0], 1);
    EXPECT_EQ(preset[1], 4);
    EXPECT_STREQ(preset + 8, "Preset 4");

    // Preset 4 into tour 1 for 5 seconds.
    int32_t tourBlock[4] = { 1, 4, 5, 0 };
    // One leading byte and the 68 bytes of a preset record. The preset's number, byte 1 of its own
    // record, is therefore byte 2 here.
    char point[69] = { 1 };
    memcpy(point + 1, preset, sizeof(preset));
    ASSERT_TRUE(m_adapter->PTZControl(login, 26, 1, tourBlock, point, sizeof(point), 1));
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(point[2], 4);

    // Go to it; an unknown preset fails.
    ASSERT_TRUE(m_adapter->PTZControl(login, 19, 1, block, preset, sizeof(preset), 1));
    int32_t unknown[4] = { 9, 2, 3, 0 };
    EXPECT_FALSE(m_adapter->PTZControl(login, 19, 1, unknown, preset, sizeof(preset), 1));

    // Asks the simulated device for its own state, so the test does not rest on the reply buffers
    // alone.
    QJsonObject state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 1 } });
    EXPECT_EQ(
        state.value("presets").toArray(), (QJsonArray { QJsonObject { { "preset", 4 }, { "name", "Preset 4" } } }));
    EXPECT_EQ(state.value("tours").toArray(),
        (QJsonArray { QJsonObject {
            { "tour", 1 }, { "points", QJsonArray { QJsonObject { { "preset", 4 }, { "stay", 5 } } } } } }));
    // Still 4: the failed move to preset 9 did not change the current preset.
    EXPECT_EQ(state.value("preset").toInt(), 4);

    // Start the tour (no buffer), then clear it (4 bytes) and the preset.
    int32_t run[4] = { 1, 1, 3, 0 };
    EXPECT_TRUE(m_adapter->PTZControl(login, 28, 1, run, nullptr, 0, 0));
    EXPECT_EQ(
        m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 1 } }).value("tour").toInt(), 1);
    int32_t clearTour[4] = { 1, 2, 3, 0 };
    char tour[4] = {};
    EXPECT_TRUE(m_adapter->PTZControl(login, 30, 1, clearTour, tour, sizeof(tour), 1));
    EXPECT_EQ(tour[0], 1);
    // Wiped so that the 4 expected in byte 1 must come from this reply and not from the one that
    // set the preset.
    memset(preset, 0, sizeof(preset));
    preset[0] = 1;
    EXPECT_TRUE(m_adapter->PTZControl(login, 18, 1, block, preset, sizeof(preset), 1));
    EXPECT_EQ(preset[1], 4);
    state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 1 } });
    EXPECT_TRUE(state.value("presets").toArray().isEmpty());
    EXPECT_TRUE(state.value("tours").toArray().isEmpty());
    // Clearing the running tour also stopped it; the state showed tour 1 before and shows -1 now.
    EXPECT_EQ(state.value("tour").toInt(), -1);
}

TEST_F(ZelkControlTest, LanSearchInBothForms)
{
    // Device 1 reports no serial number, so the adapter has to derive one from its hardware
    // address. It also gets the texts that the second form of search reads.
    QJsonObject noSerial = DeviceConfig(1);
    noSerial.insert("serial", "");
    noSerial.insert("deviceKind", 4);
    noSerial.insert("lan", QJsonObject { { "pid", "PID-1" }, { "brand", "Zelk" }, { "shortVersion", "V5" } });
    Start(QJsonArray { DeviceConfig(0), noSerial, DeviceConfig(2) });
    const std::vector<CDevsimFixture::Device> &devices = m_sim.Devices();
    // Room for 16 characters and the terminating zero.
    char derived[17] = {};
    md5Hex(derived, "02bb00000007", 0); // 02:bb:00:00:00:02 + 5

    // The plain search.
    std::vector<Tesra_LanDeviceInfo> records(5);
    int count = 5;
    ASSERT_TRUE(m_adapter->SearchDevice(records.data(), 5, &count, 3000));
    // An ASSERT, because the loop below indexes the records by this count.
    ASSERT_EQ(count, 3);
    // Devices may answer in any order, so records are matched by address. The counter exposes a
    // record that belongs to no device, which the loop would otherwise skip in silence.
    int matched = 0;
    for (int i = 0; i < count; ++i) {
        const Tesra_LanDeviceInfo &r = records[static_cast<size_t>(i)];
        for (size_t d = 0; d < devices.size(); ++d) {
            if (devices[d].address != r.IP)
                continue;
            ++matched;
            EXPECT_EQ(r.TcpPort, devices[d].port);
            EXPECT_EQ(r.Vendor, 0);
            // The plain search leaves the kind at 0 even for device 1, which is set up with 4; the
            // second form reports that device as 1.
            EXPECT_EQ(r.DeviceKind, 0);
            EXPECT_STREQ(r.SerialNo, d == 1 ? derived : devices[d].serial.c_str());
            EXPECT_STREQ(r.HostName, QStringLiteral("Zelk%1").arg(d).toUtf8().constData());
        }
    }
    EXPECT_EQ(matched, 3);
    // Never more than the capacity.
    count = 2;
    // Three devices answer but only two records may be written, and the count has to say 2, not 3.
    ASSERT_TRUE(m_adapter->SearchDevice(records.data(), 2, &count, 3000));
    EXPECT_EQ(count, 2);

    // With a callback: kind and extended texts; mode 1 skips devices without a product id.
    int found = -1;
    ASSERT_TRUE(m_adapter->SearchDevice_V2(records.data(), 5, &found, 3000, 0));
    EXPECT_EQ(found, 3);
    // The result points into `records`, which the next search overwrites, so a record is looked up
    // anew after each search.
    const auto byAddress = [&](int n, const std::string &address) -> const Tesra_LanDeviceInfo * {
        for (int i = 0; i < n; ++i) {
            if (address == records[static_cast<size_t>(i)].IP)
                return &records[static_cast<size_t>(i)];
        }
        return nullptr;
    };
    const Tesra_LanDeviceInfo *second = byAddress(found, devices[1].address);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->SerialNo, derived);
    EXPECT_EQ(second->DeviceKind, 1);
    EXPECT_STREQ(second->Text328, "Zelk");
    EXPECT_STREQ(second->Text336, "V5");
    EXPECT_STREQ(second->Text288, ""); // mode 0

    // Reset so that a search which does not set the count cannot pass with the earlier value.
    found = -1;
    ASSERT_TRUE(m_adapter->SearchDevice_V2(records.data(), 5, &found, 3000, 1));
    EXPECT_EQ(found, 2);
    EXPECT_EQ(byAddress(found, devices[2].address), nullptr);
    // Stops the test here, as the next line reads through the pointer.
    ASSERT_NE(byAddress(found, devices[1].address), nullptr);
    EXPECT_STREQ(byAddress(found, devices[1].address)->Text288, "PID-1");

    found = -1;
    ASSERT_TRUE(m_adapter->SearchDevice_V2(records.data(), 2, &found, 3000, 0));
    EXPECT_EQ(found, 2);
}

TEST_F(ZelkControlTest, NetworkChangeWithoutLogIn)
{
    Start();
    std::vector<Tesra_LanDeviceInfo> records(5);
    int count = 5;
    ASSERT_TRUE(m_adapter->SearchDevice(records.data(), 5, &count, 3000));
    // A copy, so the old address and port stay at hand while the request is changed.
    const CDevsimFixture::Device target = m_sim.Devices()[2];
    // Zeroed, so the password's last byte stays 0 when strncpy below fills at most the bytes
    // before it.
    Tesra_ModifyIPInfo change {};
    // The change starts from the record the search returned, so the fields not altered below keep
    // what the device announced.
    for (int i = 0; i < count; ++i) {
        if (target.address == records[static_cast<size_t>(i)].IP)
            change.lanDevInfo = records[static_cast<size_t>(i)];
    }
    // Without this, a search that missed the device would leave an empty record and the later
    // refusals would prove nothing.
    ASSERT_STREQ(change.lanDevInfo.IP, target.address.c_str());
    strcpy(change.lanDevInfo.IP, "127.0.0.29");
    strcpy(change.userName, "admin");
    strcpy(change.password, "wrong-password");
    strcpy(change.localMac, "02:cc:00:00:00:01");
    change.flag = 1;
    // Created before the first attempt, so the debug lines of every attempt are checked at the
    // end.
    CDebugCapture capture;

    // A wrong password is refused.
    EXPECT_EQ(m_adapter->ModifyIPWithoutLogin(&change), -7);
    // The device cannot take an address and port another device listens on:
    // its refusal reads as a password error as well.
    strncpy(change.password, Password(2).c_str(), sizeof(change.password) - 1);
    strcpy(change.lanDevInfo.IP, m_sim.Devices()[0].address.c_str());
    change.lanDevInfo.TcpPort = m_sim.Devices()[0].port;
    EXPECT_EQ(m_adapter->ModifyIPWithoutLogin(&change), -7);
    // An address that is no address is not sent.
    strcpy(change.lanDevInfo.IP, "127.0.0");
    EXPECT_EQ(m_adapter->ModifyIPWithoutLogin(&change), -1);

    strcpy(change.lanDevInfo.IP, "127.0.0.29");
    // The port was replaced by device 0's for the refusal above, so it has to be restored as well
    // as the address.
    change.lanDevInfo.TcpPort = target.port;
    EXPECT_EQ(m_adapter->ModifyIPWithoutLogin(&change), 1);
    Tesra_DeviceInfo device = Record(2);
    strcpy(device.Address, "127.0.0.29");
    // Logging in at the new address shows that the device really moved, not just that it answered
    // with success.
    EXPECT_GT(m_adapter->ConnectDevice(device, &device), 0);

    const QJsonArray changes = m_sim.Received(2, "netConfig");
    // Four attempts but three requests: the malformed address never left the adapter. Index 2 is
    // therefore the successful change.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[2].toObject().value("localMac").toString(), "02:cc:00:00:00:01");
    EXPECT_EQ(changes[2].toObject().value("value").toInt(), 1);
    const QByteArray logs = capture.Lines().join('\n').toUtf8() + AdapterLog();
    // Shows that the password line was written at all; otherwise the two checks below would also
    // pass on an empty log. The spelling is the one the log uses.
    EXPECT_TRUE(logs.contains("passward = ***"));
    EXPECT_FALSE(logs.contains("wrong-password"));
    EXPECT_FALSE(logs.contains(QByteArray::fromStdString(Password(2))));
}

TEST_F(ZelkControlTest, TimeSyncInTheDevicesZoneOrInUtc)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    const int pc = PcZone();

    // The same zone, and within 3 minutes of it: the PC's local time.
    for (int difference : { 0, 3, -3 }) {
        SetZone(login, pc + difference);
        // SetZone itself sends a setConfig, so the journal is cleared after it; otherwise the
        // check for no setConfig would fail.
        ASSERT_TRUE(m_sim.ClearReceived(0));
        EXPECT_TRUE(m_adapter->SyncTime(login)) << difference;
        EXPECT_EQ(m_sim.Received(0, "setTime").size(), 1) << difference;
        EXPECT_TRUE(m_sim.Received(0, "setConfig").isEmpty()) << difference;
        const QDateTime expected = QDateTime::currentDateTime();
        // The text carries no zone and is read as the PC's local time, which is what the device
        // should have been sent.
        const QDateTime sent = QDateTime::fromString(
            m_sim.Received(0, "setTime")[0].toObject().value("time").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Five seconds allow for the time between sending and comparing.
        EXPECT_LE(std::abs(sent.secsTo(expected)), 5) << difference;
    }

    // Four minutes apart: UTC through command 244, and the device clock reads its own zone's time.
    const int zone = pc + 4;
    SetZone(login, zone);
    ASSERT_TRUE(m_sim.ClearReceived(0));
    EXPECT_TRUE(m_adapter->SyncTime(login));
    EXPECT_TRUE(m_sim.Received(0, "setTime").isEmpty());
    const QJsonArray sets = m_sim.Received(0, "setConfig");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].toObject().value("command").toInt(), 244);
    EXPECT_EQ(sets[0].toObject().value("channel").toInt(), -1);
    // The request carried UTC, so this reads the clock back to see that the device turned it into
    // its own zone's time.
    EXPECT_LE(std::abs(DeviceClock(*m_adapter, login).secsTo(WallNow(zone))), 5);

    // Inside the device's daylight-saving window the hour is added.
    const QDate today = WallNow(zone).date();
    // A day on either side of today keeps the present inside the window even if midnight passes
    // during the test.
    SetDaylightWindow(login, today.addDays(-1), today.addDays(1));
    EXPECT_TRUE(m_adapter->SyncTime(login));
    EXPECT_LE(std::abs(DeviceClock(*m_adapter, login).secsTo(WallNow(zone).addSecs(3600))), 5);
    // Outside it, not.
    SetDaylightWindow(login, today.addDays(2), today.addDays(3));
    // The window opens in two days, so passing midnight cannot bring the present into it.
    EXPECT_TRUE(m_adapter->SyncTime(login));
    EXPECT_LE(std::abs(DeviceClock(*m_adapter, login).secsTo(WallNow(zone))), 5);
}

// Covers both ways of setting the time: with equal zones the refusal meets setTime, with an hour
// between them it meets setConfig.
TEST_F(ZelkControlTest, TimeSyncReportsTheDevicesRefusal)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    const int pc = PcZone();
    SetZone(login, pc);
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "setTime"));
    EXPECT_FALSE(m_adapter->SyncTime(login));
    SetZone(login, pc + 60);
    // Set after SetZone, which sends a setConfig too and would otherwise use up the refusal
    // itself.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "setConfig"));
    EXPECT_FALSE(m_adapter->SyncTime(login));
    // The refusal held for one request only, so the same call now succeeds.
    EXPECT_TRUE(m_adapter->SyncTime(login));
    EXPECT_FALSE(m_adapter->SyncTime(9999));
}

TEST_F(ZelkControlTest, AlarmsArriveMappedToClientTypes)
{
    Start();
    Calls calls;
    // Registered before the log-in, so no early message can be missed.
    ASSERT_EQ(m_adapter->SetCallback(0, reinterpret_cast<void *>(&Calls::Message), &calls), 1);
    const int login = Login(1);
    ASSERT_GT(login, 0);
    EXPECT_TRUE(m_adapter->SetupAlarmChan(login, true));
    EXPECT_EQ(m_sim.Received(1, "alarmListen").size(), 1);

    // Each starts; the record is the device's own, with its start status (1
    // for an alarm input, 0 for every other event).
    const struct
    {
        int event;
        int type;
        int status;
    } alarms[] = { { 4, 2, 0 }, { 1, 1, 1 }, { 5, 0, 0 }, { 40, 9, 0 }, { 7, 12, 0 } };
    for (const auto &alarm : alarms) {
        // Counts the listeners the simulated device pushed the alarm to: 1 with the channel open,
        // 0 once it is closed.
        int delivered = 0;
        ASSERT_TRUE(m_sim.InjectAlarm(1, 3, alarm.event, 1, &delivered));
        EXPECT_EQ(delivered, 1);
    }
    // Delivery runs apart from the injection, so the test waits for all five before it reads them.
    ASSERT_TRUE(calls.WaitFor(std::size(alarms), 5s));
    const auto taken = calls.Taken();
    // Compared index by index, so the alarms must also arrive in the order they were injected.
    for (size_t i = 0; i < std::size(alarms); ++i) {
        EXPECT_EQ(taken[i].kind, 0);
        EXPECT_EQ(taken[i].a, login);
        EXPECT_EQ(taken[i].b, alarms[i].type) << alarms[i].event;
        EXPECT_EQ(taken[i].c, 0);
        // The copy below reads a full record, so a shorter payload has to stop the test first.
        ASSERT_EQ(taken[i].data.size(), sizeof(Ravok_AlarmInfo));
        Ravok_AlarmInfo record;
        memcpy(&record, taken[i].data.data(), sizeof(record));
        EXPECT_EQ(record.Channel, 3);
        EXPECT_EQ(record.Event, alarms[i].event);
        EXPECT_EQ(record.Status, alarms[i].status) << alarms[i].event;
    }

    // Closed, the device pushes nothing more; a cleared callback is not called.
    EXPECT_TRUE(m_adapter->SetupAlarmChan(login, false));
    // Starts at -1, so the 0 expected below must have been reported by the simulator.
    int delivered = -1;
    ASSERT_TRUE(m_sim.InjectAlarm(1, 0, 4, 1, &delivered));
    EXPECT_EQ(delivered, 0);
    // Opened again on purpose: the device must deliver this alarm, so that only the cleared
    // callback can explain why none is recorded.
    EXPECT_TRUE(m_adapter->SetupAlarmChan(login, true));
    EXPECT_EQ(m_adapter->SetCallback(0, nullptr, nullptr), 1);
    ASSERT_TRUE(m_sim.InjectAlarm(1, 0, 4, 1, &delivered));
    EXPECT_EQ(delivered, 1);
    // Grace for the delivered alarm to reach a callback that was not cleared.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls.Taken().size(), std::size(alarms));
}

TEST_F(ZelkControlTest, LostConnectionsReachTheDisconnectCallback)
{
    Start();
    Calls calls;
    ASSERT_EQ(m_adapter->SetCallback(1, reinterpret_cast<void *>(&Calls::Disconnect), &calls), 1);
    const int login = Login(2);
    ASSERT_GT(login, 0);
    // The reboot makes the device drop the connection, which is the loss the callback should
    // report.
    EXPECT_EQ(m_adapter->RebootDevice(login), 1);
    ASSERT_TRUE(calls.WaitFor(1, 5s));
    const auto taken = calls.Taken();
    EXPECT_EQ(taken[0].kind, 1);
    EXPECT_EQ(taken[0].a, 0);
    EXPECT_EQ(taken[0].b, login);
    const QJsonArray controls = m_sim.Received(2, "control");
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls[0].toObject().value("control").toInt(), RAVOK_CTRL_REBOOT);
    EXPECT_EQ(controls[0].toObject().value("wait").toInt(), 4000);
}

TEST_F(ZelkControlTest, AlarmChannelOfADeviceByItsIdentifier)
{
    Start();
    Tesra_UserInfo user {};
    copyTextField(user.Name, sizeof(user.Name), QByteArray("operator"));
    user.Type = 1;
    ASSERT_TRUE(CDataCenter::Instance()->SetLoginedUser(user));
    Tesra_DeviceInfo device = Record(1);
    Tesra_InitDeviceInfo(&device);
    // Read a second time because the record above has been initialised anew; only the address and
    // port are carried over.
    const Tesra_DeviceInfo address = Record(1);
    memcpy(device.Address, address.Address, sizeof(device.Address));
    device.Port = address.Port;
    ASSERT_TRUE(CDeviceInfoManager::Instance()->insertDevice(&device, true));
    const int login = Login(1);
    ASSERT_GT(login, 0);
    // setupDeviceAlarmChan gets nothing but the identifier, so the log-in handle it needs has to
    // be in the data centre's record beforehand.
    ASSERT_TRUE(
        CDataCenter::Instance()->ModifyDevice(device.DeviceID, [&](Tesra_DeviceInfo &d) { d.LoginHandle = login; }));

    EXPECT_TRUE(setupDeviceAlarmChan(device.DeviceID, true));
    EXPECT_TRUE(setupDeviceAlarmChan(device.DeviceID, false));
    const QJsonArray listen = m_sim.Received(1, "alarmListen");
    ASSERT_EQ(listen.size(), 2);
    EXPECT_TRUE(listen[0].toObject().value("on").toBool());
    EXPECT_FALSE(listen[1].toObject().value("on").toBool());
    // Unknown devices, and vendor types without an adapter, are skipped.
    EXPECT_FALSE(setupDeviceAlarmChan(device.DeviceID + 100, true));
    // The factory has no adapter for vendor 7, so the call must fail although the device is known
    // and logged in.
    ASSERT_TRUE(CDataCenter::Instance()->ModifyDevice(device.DeviceID, [](Tesra_DeviceInfo &d) { d.Vendor = 7; }));
    EXPECT_FALSE(setupDeviceAlarmChan(device.DeviceID, true));
    // Still the two requests from above: neither skipped call reached the device.
    EXPECT_EQ(m_sim.Received(1, "alarmListen").size(), 2);
    // Ends the shared data centre, which this test filled with a user and a device.
    CDataCenter::UnInstance();
}
