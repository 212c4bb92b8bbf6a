// Live view through the facade against the real library and the simulator:
// a preview plays in its window, and the windows of a rebooted device reopen
// where they were when it comes back.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char kAdminPassword[] = "quast";
const char kDevicePassword[] = "live-pw";

// Runs the GUI thread's events until `done` holds; whether it did in time.
class FacadeLiveViewTest : public FacadeTest
{
protected:
    // The simulator starts first because the device added at the end takes its address and port
    // from it. A failed ASSERT here leaves SetUp at once, and the test body is then not run.
    void SetUp() override
    {
        // Two channels let each test fill two windows. The short reboot time keeps the wait for
        // the device's return small.
        const QJsonObject simulated {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "rebootMs", 300 }, { "channelDefaults", QJsonObject { { "audio", false } } }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QString::fromLatin1(kAdminPassword), 0, nullptr), 1);
        // A log row of type 0 and subtype 1 is taken as the sign that the user's data has loaded.
        // The device is added only after it, and without the row the set-up fails after ten
        // seconds.
        ASSERT_TRUE(PumpEvents(
            [&] {
                for (const Tesra_LogInfo &row : store->rows()) {
                    if (row.LogType == 0 && row.SubType == 1)
                        return true;
                }
                return false;
            },
            10s))
            << "the user's data did not load";
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
    }
    void TearDown() override
    {
        // The base class shuts down while the widgets still exist, since their native handles were
        // given to the facade in openWindow. The simulator stops last.
        FacadeTest::TearDown();
        windows.clear();
        sim.Stop();
    }

    // Asks the facade afresh on each call, so it can serve as a PumpEvents condition. A lookup
    // that finds nothing counts as offline, like a status below 1.
    bool online()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }

    void openWindow(int window)
    {
        // The map owns the widget, so it lives until TearDown or until the same window number is
        // opened again, which destroys the earlier one.
        auto &widget = windows[window];
        widget = MakeTestWindow(320, 180);
        widget->show();
        EXPECT_EQ(facade->createPlayWindow(window, WindowHandle(widget.get()), 0), 0);
    }

    CDevsimFixture sim;
    int device = 0;
    std::map<int, std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(FacadeLiveViewTest, ARebootedDevicesWindowsReopenWhenItReturns)
{
    // Adding the device may already have logged it in; a log-in is asked for only if it is not
    // online yet.
    if (!online())
        facade->deviceLogin(device);
    ASSERT_TRUE(PumpEvents([&] { return online(); }, 15s)) << "the device did not log in";

    openWindow(3);
    openWindow(7);
    // Window numbers differ from channel numbers, so a mix-up of the two would show: channel 0
    // goes to window 3 and channel 1 to window 7, both on stream 1.
    EXPECT_EQ(facade->startPreview(device, 0, 3, 1), 1);
    EXPECT_EQ(facade->startPreview(device, 1, 7, 1), 1);
    ASSERT_TRUE(PumpEvents([&] { return facade->isWindowPlaying(3) && facade->isWindowPlaying(7); }, 15s))
        << "the preview did not start";
    EXPECT_EQ(CGlobalData::Instance()->getPlayWindows().size(), 2);

    EXPECT_GT(facade->rebootDevice(device), 0);
    // No events run between the reboot call and these checks, so the call itself must have closed
    // both windows and emptied the play window table before it returned.
    EXPECT_FALSE(facade->isWindowPlaying(3));
    EXPECT_FALSE(facade->isWindowPlaying(7));
    EXPECT_TRUE(CGlobalData::Instance()->getPlayWindows().isEmpty());

    // Back online, both windows play their channels again and nothing waits
    // to reconnect. The library may log in once more before the device has
    // gone down; its disconnect then queues the windows again, so wait for
    // the state after the device has really returned.
    int window = -1;
    int stream = -1;
    // Tells whether a channel is still queued to reconnect. The window and stream it fills in are
    // not looked at.
    const auto waiting
        = [&](int channel) { return CGlobalData::Instance()->findReconnectWindow(device, channel, &window, &stream); };
    ASSERT_TRUE(PumpEvents(
        [&] { return facade->isWindowPlaying(3) && facade->isWindowPlaying(7) && !waiting(0) && !waiting(1); }, 60s))
        << "the windows did not reopen";
    PlayWindowInfo entry;
    // Playing again is not enough: window 7 must have come back with the channel and stream it had
    // before the reboot.
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(7, &entry));
    EXPECT_EQ(entry.channel, 1);
    EXPECT_EQ(entry.stream, 1);
}

TEST_F(FacadeLiveViewTest, AStartedPreviewReportsItsChannelStreamAndWindow)
{
    if (!online())
        facade->deviceLogin(device);
    ASSERT_TRUE(PumpEvents([&] { return online(); }, 15s)) << "the device did not log in";

    struct Started
    {
        long device;
        int channel;
        int stream;
    };
    QList<Started> started;
    QList<QPair<int, long>> shown;
    // Both signals are connected before the first preview starts, so that no report can be missed.
    QObject::connect(facade, &CGlobalLogic::realPlayStarted, facade, [&](long d, int channel, int stream) {
        started.append({ d, channel, stream });
    });
    QObject::connect(facade, &CGlobalLogic::showVideoRsp, facade, [&](int window, long key) {
        shown.append({ window, key });
    });

    // Channel 1 on its sub stream in window 5, channel 0 on its main stream in window 9.
    openWindow(5);
    openWindow(9);
    EXPECT_EQ(facade->startPreview(device, 1, 5, 1), 1);
    // The two reports come through separate signals, so the wait needs both lists filled and
    // assumes no order between them.
    ASSERT_TRUE(PumpEvents([&] { return !started.isEmpty() && !shown.isEmpty(); }, 15s))
        << "no start was reported for the sub stream";
    EXPECT_EQ(started.first().device, device);
    EXPECT_EQ(started.first().channel, 1);
    EXPECT_EQ(started.first().stream, 1);
    EXPECT_EQ(shown.first().first, 5);
    // The key for channel 1 on stream 1 is the device number with bit 24 set: device 5 would give
    // 16777216 + 5 = 16777221. Channel 0 on stream 0, checked below, gives the plain device
    // number.
    EXPECT_EQ(shown.first().second, (long(1) << 24) | device);

    // The second preview starts only after the first was reported, so entry 1 of each list belongs
    // to window 9.
    EXPECT_EQ(facade->startPreview(device, 0, 9, 0), 1);
    ASSERT_TRUE(PumpEvents([&] { return started.size() >= 2 && shown.size() >= 2; }, 15s))
        << "no start was reported for the main stream";
    EXPECT_EQ(started.at(1).device, device);
    EXPECT_EQ(started.at(1).channel, 0);
    EXPECT_EQ(started.at(1).stream, 0);
    EXPECT_EQ(shown.at(1).first, 9);
    EXPECT_EQ(shown.at(1).second, long(device));
    // Starting the second preview must leave the first one playing.
    EXPECT_TRUE(facade->isWindowPlaying(5));
    EXPECT_TRUE(facade->isWindowPlaying(9));
}
