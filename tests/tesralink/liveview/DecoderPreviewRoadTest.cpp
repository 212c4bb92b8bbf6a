// A decoder's own channel previewed in a window of its screen (window numbers
// 320 to 383) through the C interface, against the simulator's decoder, after
// the decoder was logged out and in again.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs one simulated decoder with its channels' audio off, and the library against it. The test
// does the decoder's log-ins and log-outs itself, as their order is what it checks.
struct DecoderPreviewRoad : CExportsFixture
{
    CDevsimFixture sim;
    // The id the library gave the decoder, above 0 once SetUp has passed; WaitLoginState matches
    // events by it.
    int decoder = 0;

    void SetUp() override
    {
        // The simulator has to be up first, since the decoder is added by the address and port it
        // reports.
        const QJsonObject device { { "role", "decoder" }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        // The decoder's second account.
        decoder = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "wall", "", 0, "Wall", 0, 0, 2, 1);
        ASSERT_GT(decoder, 0);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the library goes down while its device still answers.
        CExportsFixture::TearDown();
        sim.Stop();
    }

    // Takes v[2] of 1 or more as online and anything below as offline. Events already collected
    // match too, so clear them before waiting for a new change.
    bool WaitLoginState(bool online)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == decoder
                    && (online ? e.v[2] >= 1 : e.v[2] < 1);
            },
            10s);
    }
    // Gives -1 when the query fails, so that a failure is not read as 0, the logged-out handle.
    int LoginHandle()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return Tesra_Client_GetDeviceInfo(decoder, &info) == 1 ? info.LoginHandle : -1;
    }
};

} // namespace

TEST_F(DecoderPreviewRoad, ChannelTenPlaysInItsScreenWindowOnASecondLogin)
{
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(decoder, true), 1);
    ASSERT_TRUE(WaitLoginState(true));
    // Otherwise the first log-in's event would satisfy the wait after the second.
    events.Clear();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(decoder, false), 1);
    ASSERT_TRUE(PumpEvents([&] { return LoginHandle() == 0; }, 10s));
    events.Clear();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(decoder, true), 1);
    ASSERT_TRUE(WaitLoginState(true));
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(decoder, &info), 1);
    EXPECT_EQ(info.AnalogChan, 2);
    EXPECT_EQ(info.DigitalChan, 14);

    // Window 330 pairs with channel 10, counted from the range's start at 320.
    constexpr int kWindow = 320 + 10;
    std::unique_ptr<QWidget> window = MakeTestWindow(320, 180);
    window->show();
    ASSERT_EQ(Tesra_Client_CreatePlayWindow(kWindow, WindowHandle(window.get()), 0), 0);
    // Empties the journal, so that the single liveOpen expected below is this preview's.
    sim.ClearReceived(0);
    ASSERT_EQ(Tesra_Client_StartPreview(decoder, kWindow, 10, 0, 0), 1);
    // The screen's windows raise no window events: the box asks for the play state.
    int state = 0;
    ASSERT_TRUE(PumpEvents(
        [&] { return Tesra_Client_GetPlayStatus(kWindow, &state) == 1 && state == 1 && ShowsPicture(window.get()); },
        15s));
    int device = 0;
    // Channel 0 is valid, so -1 shows a value that was never filled in.
    int channel = -1;
    EXPECT_EQ(Tesra_Client_GetWndChannelInfo(kWindow, &device, &channel), 1);
    EXPECT_EQ(device, decoder);
    EXPECT_EQ(channel, 10);
    const QJsonArray opened = sim.Received(0, "liveOpen");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toObject().value("channel").toInt(), 10);

    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(kWindow, 0), 1);
    // The simulator may see the stream end a little after the stop has answered.
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 5s));
    EXPECT_NE(Tesra_Client_GetPlayStatus(kWindow, &state), 1);
}
