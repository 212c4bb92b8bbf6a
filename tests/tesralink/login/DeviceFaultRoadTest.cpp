// One device of many drops off the network: a maker's recorder, an ONVIF
// camera with an event service and one without, a Hikvision and a Dahua
// device in one host, each with a live window. Each vendor library numbers
// its log-ins from 1, so all of them hold the same log-in handle; each case
// runs in a process of its own (a suite each), so the handles meet in every
// case, with the devices added in either order. Only the dropped device is
// reported offline and closes its window; the others' windows play on, and
// the dropped one logs in again once back and plays again when its window
// is opened anew, as a host does for a device that returns.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "one-of-many";

struct Family
{
    const char *name;
    const char *vendorText; // devsim's; null for the maker's
    int vendor;
    bool events; // an ONVIF camera's event service
};

// The devsim device index is the place in this list.
const Family kFamilies[] = {
    { "maker", nullptr, 0, true },
    { "onvif", "onvif", 1, true },
    { "onvif without events", "onvif", 1, false },
    { "hikvision", "hikvision", 2, true },
    { "dahua", "dahua", 3, true },
};
constexpr int kFamilyCount = int(sizeof(kFamilies) / sizeof(kFamilies[0]));

QJsonObject Personality(const Family &family, int index)
{
    const QJsonObject small { { "width", 320 }, { "height", 180 }, { "frameRate", 5 }, { "keyFrameInterval", 5 } };
    QJsonObject device { { "serial", QStringLiteral("OM-%1").arg(index) },
        { "mac", QStringLiteral("02:00:00:00:1e:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 1 }, { "channelDefaults", QJsonObject { { "main", small }, { "sub", small } } } };
    if (family.vendorText)
        device.insert("vendor", family.vendorText);
    if (!family.events)
        device.insert("onvifEvents", false);
    return device;
}

class OneDeviceOfMany : public CExportsFixture
{
protected:
    CDevsimFixture sim;
    int ids[kFamilyCount] = {};

    void SetUp() override
    {
        QJsonArray devices;
        for (int i = 0; i < kFamilyCount; ++i)
            devices.append(Personality(kFamilies[i], i));
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }

    static int WindowOf(int index) { return 10 + index; }
    // The simulator's device of this index.
    const CDevsimFixture::Device &SimDevice(int index) const { return sim.Devices().at(size_t(index)); }

    bool WaitDeviceEvent(int subType, int id, std::chrono::milliseconds timeout, bool online = false)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == subType && e.v[0] == id && (!online || e.v[2] >= 1);
            },
            timeout);
    }
    bool WaitWindowEvent(int type, int subType, int wnd, std::chrono::milliseconds timeout)
    {
        return PumpEvents(
            [&] {
                return events.WaitFor(
                    [&](const TestEvent &e) { return e.type == type && e.subType == subType && e.v[2] == wnd; }, 0ms);
            },
            timeout);
    }
    // Events of the device that a device going away or a window closing raises.
    std::vector<std::string> LossEventsOf(int id) const
    {
        std::vector<std::string> found;
        for (const TestEvent &e : events.Events()) {
            if (e.v[0] != id)
                continue;
            const bool loss = (e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_OFFLINE)
                || (e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE)
                || (e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_DEVICE_LOST)
                || (e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_SUB_LOST)
                || (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CLOSED);
            if (loss)
                found.push_back("(" + std::to_string(e.type) + "," + std::to_string(e.subType) + ")");
        }
        return found;
    }

    void DropOne(bool backward, int dropped)
    {
        SCOPED_TRACE(
            std::string(kFamilies[dropped].name) + (backward ? " dropped, the devices added in reverse" : " dropped"));
        for (int n = 0; n < kFamilyCount; ++n) {
            const int i = backward ? kFamilyCount - 1 - n : n;
            const CDevsimFixture::Device &d = SimDevice(i);
            ids[i] = AddAndLogIn(d.address, d.port, kPassword, kFamilies[i].vendor, std::string("Dev") + char('A' + i));
            ASSERT_GT(ids[i], 0) << kFamilies[i].name;
        }
        for (int i = 0; i < kFamilyCount; ++i) {
            Window(WindowOf(i));
            ASSERT_EQ(Tesra_Client_StartPreview(ids[i], WindowOf(i), 0, 1, 0), 1) << kFamilies[i].name;
        }
        for (int i = 0; i < kFamilyCount; ++i) {
            ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, WindowOf(i), 30s))
                << kFamilies[i].name;
            ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(windows[WindowOf(i)].get()); }, 20s)) << kFamilies[i].name;
        }
        std::map<int, QImage> before;
        for (int i = 0; i < kFamilyCount; ++i)
            before[i] = windows[WindowOf(i)]->grab().toImage();
        events.Clear();

        ASSERT_TRUE(sim.Drop(dropped));
        const int id = ids[dropped];
        ASSERT_TRUE(WaitDeviceEvent(TESRA_DEVICE_OFFLINE, id, 30s)) << "the dropped device is reported offline";
        EXPECT_TRUE(WaitWindowEvent(TESRA_EVENT_STREAM, TESRA_STREAM_DEVICE_LOST, WindowOf(dropped), 5s));
        EXPECT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, WindowOf(dropped), 5s));

        // A neighbour's window closes and opens again while the device is away.
        const int neighbour = (dropped + 1) % kFamilyCount;
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(WindowOf(neighbour), 0), 1);
        EXPECT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, WindowOf(neighbour), 5s));
        ASSERT_EQ(Tesra_Client_StartPreview(ids[neighbour], WindowOf(neighbour), 0, 1, 0), 1);
        EXPECT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, WindowOf(neighbour), 15s));

        ASSERT_TRUE(sim.Restore(dropped));
        ASSERT_TRUE(WaitDeviceEvent(TESRA_DEVICE_LOGIN_STATE, id, 30s, true)) << "it logs in again once back";
        // The host opens the window of a device that returns again.
        ASSERT_EQ(Tesra_Client_StartPreview(id, WindowOf(dropped), 0, 1, 0), 1);
        TestEvent shown;
        ASSERT_TRUE(PumpEvents(
            [&] {
                return events.WaitFor(
                    [&](const TestEvent &e) {
                        return e.type == TESRA_EVENT_WINDOW
                            && (e.subType == TESRA_WINDOW_LIVE_SHOWN || e.subType == TESRA_WINDOW_LIVE_FAILED)
                            && e.v[0] == id;
                    },
                    0ms, &shown);
            },
            30s));
        EXPECT_EQ(shown.subType, TESRA_WINDOW_LIVE_SHOWN);
        EXPECT_EQ(shown.v[5], 0);
        QWidget *back = windows[WindowOf(dropped)].get();
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(back) && back->grab().toImage() != before[dropped]; }, 20s));

        // The others were never lost and play on.
        for (int i = 0; i < kFamilyCount; ++i) {
            if (i == dropped)
                continue;
            SCOPED_TRACE(kFamilies[i].name);
            std::vector<std::string> lost = LossEventsOf(ids[i]);
            if (i == neighbour) // its own close
                lost.erase(std::remove(lost.begin(), lost.end(), "(3,1)"), lost.end());
            EXPECT_TRUE(lost.empty()) << lost.front();
            EXPECT_TRUE(Tesra_Client_IsWindowPlaying(WindowOf(i)));
            QWidget *window = windows[WindowOf(i)].get();
            EXPECT_TRUE(PumpEvents([&] { return window->grab().toImage() != before[i]; }, 10s));
        }
    }
};

} // namespace

// One suite a case: a process of its own, so the log-in handles meet anew.
#define ONE_DEVICE_DROPPED(Suite, backward, dropped)                                                                   \
    class Suite : public OneDeviceOfMany                                                                               \
    {                                                                                                                  \
    };                                                                                                                 \
    TEST_F(Suite, OnlyItGoesOfflineAndItPlaysAgainOnceBack)                                                            \
    {                                                                                                                  \
        DropOne(backward, dropped);                                                                                    \
    }

ONE_DEVICE_DROPPED(MakerRecorderDropped, false, 0)
ONE_DEVICE_DROPPED(OnvifCameraDropped, false, 1)
ONE_DEVICE_DROPPED(OnvifCameraWithoutEventsDropped, false, 2)
ONE_DEVICE_DROPPED(HikvisionDeviceDropped, false, 3)
ONE_DEVICE_DROPPED(DahuaDeviceDropped, false, 4)
ONE_DEVICE_DROPPED(MakerRecorderDroppedAddedInReverse, true, 0)
ONE_DEVICE_DROPPED(OnvifCameraDroppedAddedInReverse, true, 1)
ONE_DEVICE_DROPPED(OnvifCameraWithoutEventsDroppedAddedInReverse, true, 2)
ONE_DEVICE_DROPPED(HikvisionDeviceDroppedAddedInReverse, true, 3)
ONE_DEVICE_DROPPED(DahuaDeviceDroppedAddedInReverse, true, 4)

// A Hikvision device rebooted from the host, as routine maintenance: it is
// reported offline, logs in again once back, and its channel opens again.
class HikvisionRebootedFromTheHost : public OneDeviceOfMany
{
};

TEST_F(HikvisionRebootedFromTheHost, ItsChannelsOpenAgainOnceItIsBack)
{
    const int hik = 3;
    const CDevsimFixture::Device &d = SimDevice(hik);
    const int id = AddAndLogIn(d.address, d.port, kPassword, kFamilies[hik].vendor, "Hik");
    Window(WindowOf(hik));
    ASSERT_EQ(Tesra_Client_StartPreview(id, WindowOf(hik), 0, 1, 0), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, WindowOf(hik), 30s));
    events.Clear();

    Tesra_Client_RebootDevice(id);
    ASSERT_TRUE(WaitDeviceEvent(TESRA_DEVICE_REBOOTED, id, 10s));
    ASSERT_TRUE(WaitDeviceEvent(TESRA_DEVICE_OFFLINE, id, 30s));
    ASSERT_TRUE(WaitDeviceEvent(TESRA_DEVICE_LOGIN_STATE, id, 30s, true));
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(id, WindowOf(hik), 0, 1, 0), 1);
    TestEvent shown;
    ASSERT_TRUE(PumpEvents(
        [&] {
            return events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_WINDOW
                        && (e.subType == TESRA_WINDOW_LIVE_SHOWN || e.subType == TESRA_WINDOW_LIVE_FAILED
                            || e.subType == TESRA_WINDOW_CLOSED)
                        && e.v[0] == id;
                },
                0ms, &shown);
        },
        30s));
    EXPECT_EQ(shown.subType, TESRA_WINDOW_LIVE_SHOWN);
    EXPECT_EQ(shown.v[5], 0);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(windows[WindowOf(hik)].get()); }, 20s));
}
