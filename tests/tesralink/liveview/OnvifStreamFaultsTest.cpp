// ONVIF cameras whose streams fail beside a healthy recorder's window: an
// RTSP server that takes the connection and answers nothing costs each
// opening one wait on one transport and one log line; streams silenced in
// many windows are each told within about six seconds; a channel beyond the
// video sources a camera has now says so in the log at each opening.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "CQtLogCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kFaultyCameraPassword = "faulty-camera";
constexpr int kFaultyCameraChannels = 8;

QJsonObject FaultyCameraPersonality(const char *vendor, int index, int channels)
{
    return CDevsimFixture::SmallDevice(vendor, "FC", 0x2c, index, kFaultyCameraPassword, channels);
}

double SecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Device 0 an ONVIF camera of eight channels, device 1 one of two, device 2
// a healthy recorder of the maker's.
struct OnvifStreamFaults : CExportsFixture
{
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonArray devices { FaultyCameraPersonality("onvif", 0, kFaultyCameraChannels),
            FaultyCameraPersonality("onvif", 1, 2), FaultyCameraPersonality(nullptr, 2, 1) };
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

    const CDevsimFixture::Device &SimDevice(int index) const { return sim.Devices().at(size_t(index)); }
    int AddAndLogIn(int index, int vendor)
    {
        const CDevsimFixture::Device &d = SimDevice(index);
        return CExportsFixture::AddAndLogIn(
            d.address, d.port, kFaultyCameraPassword, vendor, "Fc" + std::to_string(index));
    }
    bool Control(QJsonObject request)
    {
        const QJsonObject answer = sim.Control(request);
        EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
        return answer.value("ok").toBool();
    }
    void Open(int device, int wnd, int channel)
    {
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, channel, 0, 0), 1);
    }
    // Seconds until the opening of the device's channel is told failed; the
    // timeout's when it is not.
    double SecondsToFailure(int device, int channel, std::chrono::seconds timeout)
    {
        const auto begun = std::chrono::steady_clock::now();
        const bool told = PumpEvents(
            [&] {
                return events.WaitFor(
                    [&](const TestEvent &e) {
                        return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_FAILED && e.v[0] == device
                            && e.v[1] == channel;
                    },
                    0ms);
            },
            timeout);
        return told ? SecondsSince(begun) : double(timeout.count());
    }
    // The healthy recorder's window plays on.
    void ExpectPlaying(int wnd)
    {
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd));
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd), 0);
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd), 0);
    }
};

} // namespace

// A camera whose RTSP server takes the connection and never answers (not
// even OPTIONS), or answers 503: a window's first opening fails after one
// wait of about 5 s over one transport, or at the answer, and leaves one log
// line, debug lines included; a lost window's try at the silent server does
// the same; the recorder's window beside it plays on.
TEST_F(OnvifStreamFaults, AnRtspServerThatAnswersNothingCostsOneWaitOnOneTransportAndOneLine)
{
    const int camera = AddAndLogIn(0, 1);
    const int recorder = AddAndLogIn(2, 0);
    Open(camera, 10, 0);
    Open(recorder, 11, 0);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10, 11 }, 30s));

    const struct
    {
        const char *fault;
        int channel;
        const char *said;
        double soonest;
        double latest;
        int silentConnections; // the silent server's: one for one transport
    } faults[] = {
        { "mute", 1, "not opened, no answer", 4.0, 7.0, 1 },
        { "hold", 2, "503 Service Unavailable", 0.0, 3.0, 0 },
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.fault);
        CQtLogCapture capture(true);
        ASSERT_TRUE(Control(QJsonObject {
            { "cmd", "cutlive" }, { "device", 0 }, { "channel", f.channel }, { QLatin1String(f.fault), true } }));
        ASSERT_TRUE(sim.ClearReceived(0));
        capture.Clear();
        const int wnd = 10 + f.channel + 1;
        Open(camera, wnd, f.channel);
        const double failedAfter = SecondsToFailure(camera, f.channel, 30s);
        EXPECT_GE(failedAfter, f.soonest);
        EXPECT_LT(failedAfter, f.latest);
        const QStringList lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.front().contains(QLatin1String(f.said))) << lines.front().toStdString();
        EXPECT_TRUE(lines.front().contains(QStringLiteral("channel %1,").arg(f.channel + 1)))
            << lines.front().toStdString();
        EXPECT_EQ(sim.Received(0, "rtspMuted").size(), f.silentConnections);
        EXPECT_TRUE(PumpEvents([&] { return !Tesra_Client_IsWindowPlaying(wnd); }, 5s));
    }

    // The playing window's stream ends and its tries meet the silent server:
    // each is over after one wait on one transport, with one line.
    CQtLogCapture capture;
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", 0 }, { "mute", true } }));
    ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { 10 }, 20s));
    capture.Clear();
    ASSERT_TRUE(sim.ClearReceived(0));
    // The first try goes 1 s after the loss and ends about 5 s later; the
    // next one waits 2 s after that.
    PumpEvents([] { return false; }, 7500ms);
    EXPECT_EQ(capture.Matching({ QStringLiteral("not opened, no answer") }).size(), 1)
        << capture.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(capture.Lines().size(), 1) << capture.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sim.Received(0, "rtspMuted").size(), 1) << "one connection: one transport";
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(10));
    ExpectPlaying(11);

    ASSERT_TRUE(Control(QJsonObject { { "cmd", "restorelive" }, { "device", 0 }, { "channel", 0 } }));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10 }, 30s));
}

// Every window of a camera whose streams go silent together is told lost
// within about six seconds of the silence: no picture held back by the
// stream reader comes late and starts the count anew.
TEST_F(OnvifStreamFaults, SilencedStreamsOfEveryWindowAreToldWithinSixSeconds)
{
    const int camera = AddAndLogIn(0, 1);
    const int recorder = AddAndLogIn(2, 0);
    std::vector<int> wnds;
    for (int channel = 0; channel < kFaultyCameraChannels; ++channel) {
        wnds.push_back(20 + channel);
        Open(camera, 20 + channel, channel);
    }
    Open(recorder, 11, 0);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    for (int wnd : wnds)
        ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(windows[wnd].get()); }, 20s)) << wnd;

    events.Clear();
    const auto silenced = std::chrono::steady_clock::now();
    for (int channel = 0; channel < kFaultyCameraChannels; ++channel)
        ASSERT_TRUE(
            Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", channel }, { "silent", true } }));
    std::map<int, double> toldAfter;
    PumpEvents(
        [&] {
            for (int wnd : wnds) {
                if (!toldAfter.count(wnd) && CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd) > 0)
                    toldAfter[wnd] = SecondsSince(silenced);
            }
            return toldAfter.size() == wnds.size();
        },
        30s);
    for (int wnd : wnds) {
        ASSERT_TRUE(toldAfter.count(wnd)) << wnd;
        EXPECT_LT(toldAfter[wnd], 7.5) << wnd;
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd), 1) << wnd;
    }
    ExpectPlaying(11);

    for (int channel = 0; channel < kFaultyCameraChannels; ++channel)
        ASSERT_TRUE(Control(QJsonObject { { "cmd", "restorelive" }, { "device", 0 }, { "channel", channel } }));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 60s));
}

// A camera stored with four channels that has two video sources now (they
// went from four to two): the stored count stays, the first two channels
// play, and each opening of the others fails with a log line that names the
// channel and says why.
TEST_F(OnvifStreamFaults, AChannelBeyondTheSourcesACameraHasNowSaysSoAtEachOpening)
{
    const CDevsimFixture::Device &d = SimDevice(1);
    const int camera
        = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kFaultyCameraPassword, 1, "Fewer", 0, 4, 2, 1);
    ASSERT_GT(camera, 0);
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(camera, true), 1);
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == camera
                && e.v[2] >= 1;
        },
        15s));
    Tesra_DeviceInfo stored = Device(camera);
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(camera, &stored), 1);
    EXPECT_EQ(stored.AnalogChan + stored.DigitalChan, 4);

    CQtLogCapture capture;
    Open(camera, 10, 1);
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10 }, 20s));
    for (int round = 0; round < 2; ++round) {
        for (int channel : { 2, 3 }) {
            SCOPED_TRACE(channel);
            capture.Clear();
            const int wnd = 12 + channel;
            Open(camera, wnd, channel);
            EXPECT_LT(SecondsToFailure(camera, channel, 20s), 3.0);
            const QStringList said = capture.Matching(
                { QStringLiteral("channel %1 ").arg(channel + 1), QStringLiteral("fewer video sources now") });
            EXPECT_EQ(said.size(), 1) << capture.Lines().join(QLatin1Char('\n')).toStdString();
            events.Clear();
        }
    }
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(10));
}
