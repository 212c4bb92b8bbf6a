// ONVIF cameras whose streams fail beside a healthy recorder's window: an
// RTSP server that takes the connection and answers nothing costs each
// opening one wait on one transport and one log line; streams silenced in
// many windows are each told within about six seconds; a camera and a
// recorder's channel set to a picture every 5 s have every picture drawn as
// it comes and are never told lost; a channel beyond the video sources a
// camera has now says so in the log at each opening.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "CQtLogCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <chrono>
#include <map>
#include <mutex>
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

// The pictures the draw callback of window group 0 drew, by window.
struct DrawCount
{
    std::mutex mutex;
    std::map<int, int> drawn;

    static void Callback(int wnd, void *, uintptr_t, int, int, int, int, intptr_t user)
    {
        auto *self = reinterpret_cast<DrawCount *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->drawn[wnd];
    }
    int Of(int wnd)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return drawn[wnd];
    }
};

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
    // Seconds from `since` until each window was told its stream lost, for
    // those told within the timeout.
    std::map<int, double> SecondsToLoss(
        const std::vector<int> &wnds, std::chrono::steady_clock::time_point since, std::chrono::seconds timeout)
    {
        std::map<int, double> toldAfter;
        PumpEvents(
            [&] {
                for (int wnd : wnds) {
                    if (!toldAfter.count(wnd) && CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd) > 0)
                        toldAfter[wnd] = SecondsSince(since);
                }
                return toldAfter.size() == wnds.size();
            },
            timeout);
        return toldAfter;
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
    const std::map<int, double> toldAfter = SecondsToLoss(wnds, silenced, 30s);
    for (int wnd : wnds) {
        ASSERT_TRUE(toldAfter.count(wnd)) << wnd;
        EXPECT_LT(toldAfter.at(wnd), 7.5) << wnd;
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd), 1) << wnd;
    }
    ExpectPlaying(11);

    for (int channel = 0; channel < kFaultyCameraChannels; ++channel)
        ASSERT_TRUE(Control(QJsonObject { { "cmd", "restorelive" }, { "device", 0 }, { "channel", channel } }));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 60s));
}

// A camera set to a low rate for a thin link, and a channel of the maker's
// recorder likewise, send a picture every 5 s: each window draws its first
// picture as it comes and every one after it, about 5 s apart, and neither
// is told lost; silenced, each is told lost within about six seconds.
TEST_F(OnvifStreamFaults, APictureEveryFiveSecondsIsDrawnAsItComesAndNeverToldLost)
{
    DrawCount draws;
    ASSERT_EQ(Tesra_Client_RegisterAllCallback(
                  0, 0, reinterpret_cast<void *>(&DrawCount::Callback), reinterpret_cast<intptr_t>(&draws)),
        1);
    const int camera = AddAndLogIn(0, 1);
    const int recorder = AddAndLogIn(2, 0);
    for (const int device : { 0, 2 })
        ASSERT_TRUE(Control(QJsonObject { { "cmd", "slowlive" }, { "device", device }, { "every", 5000 } }));
    const std::vector<int> wnds { 10, 11 };
    Open(camera, 10, 0);
    Open(recorder, 11, 0);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    const auto shown = std::chrono::steady_clock::now();

    // When each window's count of drawn pictures went up.
    std::map<int, std::vector<double>> drawnAt;
    PumpEvents(
        [&] {
            for (int wnd : wnds) {
                std::vector<double> &at = drawnAt[wnd];
                for (int drawn = draws.Of(wnd); int(at.size()) < drawn;)
                    at.push_back(SecondsSince(shown));
            }
            return drawnAt[10].size() >= 4 && drawnAt[11].size() >= 4;
        },
        30s);
    for (int wnd : wnds) {
        SCOPED_TRACE(wnd);
        const std::vector<double> &at = drawnAt[wnd];
        ASSERT_GE(at.size(), 4u);
        EXPECT_LT(at.front(), 1.5) << "the first picture waited";
        for (size_t i = 1; i < 4; ++i)
            EXPECT_GT(at[i] - at[i - 1], 3.5) << i;
        EXPECT_LT(at[3] - at[0], 17.0);
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd), 0);
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd));
    }

    const auto silenced = std::chrono::steady_clock::now();
    for (const int device : { 0, 2 })
        ASSERT_TRUE(Control(QJsonObject { { "cmd", "cutlive" }, { "device", device }, { "silent", true } }));
    const std::map<int, double> toldAfter = SecondsToLoss(wnds, silenced, 20s);
    for (int wnd : wnds) {
        ASSERT_TRUE(toldAfter.count(wnd)) << wnd;
        // The last picture may have come up to 5 s before the silence.
        EXPECT_LT(toldAfter.at(wnd), 7.5) << wnd;
    }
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
