// Live view while one device fails beside others: a device whose streams are
// lost and whose reopening waits on it (a recorder that never answers a
// stream open, a camera whose RTSP server keeps the connection and says
// nothing) holds up no other window, plan recording or device-alarm
// recording, in the main program and in the record program alike; a camera
// that answers 503 is tried once per try, with one log line; silent streams
// are told within a few seconds however many windows there are; a window
// whose channel another window takes is told closed; a device that drops is
// told lost once, never as a stream opened again; the draw callback runs
// for every family; and in the record program a scheduled window whose
// opening after its recorder's return goes unanswered is tried again until
// it records, while the windows no schedule opens again are told closed at
// their device's loss.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "core/CAppThread.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "modules/LogicMsg.h"
#include "modules/LogicMsgViews.h"
#include "platform/CIniFile.h"
#include "stores/CSkedraManager.h"
#include "util/CLibSettings.h"
#include "util/CRecordClock.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kNeighbourPassword = "neighbours";
constexpr int kNeighbourLostWindows = 8;

QJsonObject NeighbourPersonality(const char *vendor, int index, int channels)
{
    return CDevsimFixture::SmallDevice(vendor, "NB", 0x1e, index, kNeighbourPassword, channels);
}

// Qt's messages while one is installed.
class CNeighbourLogCapture
{
public:
    CNeighbourLogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&CNeighbourLogCapture::Handle);
    }
    ~CNeighbourLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList Lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        CNeighbourLogCapture *self = s_current;
        if (!self)
            return;
        if (type != QtDebugMsg) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(text);
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline CNeighbourLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Device 0 a recorder of the maker's, device 4 an ONVIF camera, device 5 a
// Hikvision-like and device 6 a Dahua-like recorder, the ones that fail;
// device 1 a healthy recorder of the maker's, device 2 a Hikvision-like and
// device 3 a Dahua-like camera.
struct LiveViewNeighbours : CExportsFixture
{
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonArray devices { NeighbourPersonality(nullptr, 0, kNeighbourLostWindows),
            NeighbourPersonality(nullptr, 1, 2), NeighbourPersonality("hikvision", 2, 1),
            NeighbourPersonality("dahua", 3, 1), NeighbourPersonality("onvif", 4, kNeighbourLostWindows),
            NeighbourPersonality("hikvision", 5, kNeighbourLostWindows),
            NeighbourPersonality("dahua", 6, kNeighbourLostWindows) };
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

    int AddAndLogIn(int index, int vendor)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
        return CExportsFixture::AddAndLogIn(
            d.address, d.port, kNeighbourPassword, vendor, "Nb" + std::to_string(index));
    }
    bool Control(QJsonObject request)
    {
        const QJsonObject answer = sim.Control(request);
        EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
        return answer.value("ok").toBool();
    }
    // Opens the windows, each on its channel of the device, and waits until they play.
    void OpenAll(int device, const std::vector<int> &wnds, int firstChannel = 0)
    {
        int channel = firstChannel;
        for (int wnd : wnds) {
            Window(wnd);
            ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, channel++, 0, 0), 1);
        }
        ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    }
    // Seconds until the window is shown, or closed.
    double SecondsTo(int subType, int wnd, std::chrono::seconds timeout)
    {
        const auto begun = std::chrono::steady_clock::now();
        if (!WaitEach(TESRA_EVENT_WINDOW, subType, { wnd }, timeout))
            return double(timeout.count());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }
    // Seconds until an event matches (the timeout when none does).
    double SecondsUntil(const std::function<bool(const TestEvent &)> &match, std::chrono::seconds timeout)
    {
        const auto begun = std::chrono::steady_clock::now();
        if (!PumpEvents([&] { return events.WaitFor(match, 0ms); }, timeout))
            return double(timeout.count());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }
    // A healthy window of another device opens and closes at once, again and again.
    void ExpectAHealthyWindowOpensAndCloses(int healthy, int channels)
    {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const int wnd = 40;
            Window(wnd);
            events.Clear();
            ASSERT_EQ(Tesra_Client_StartPreview(healthy, wnd, round % channels, 0, 0), 1);
            EXPECT_LT(SecondsTo(TESRA_WINDOW_LIVE_SHOWN, wnd, 60s), 3.0);
            ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
            EXPECT_LT(SecondsTo(TESRA_WINDOW_CLOSED, wnd, 60s), 3.0);
            EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd));
        }
    }
};

// The same neighbours with recordings: the library started as the main
// program (client type 0) or as the record program (1), which records what
// it opens and draws nothing.
struct LiveViewNeighboursRecording : LiveViewNeighbours
{
    QString disk;

    void TearDown() override
    {
        LiveViewNeighbours::TearDown();
        CRecordClock::SetDiskSource(nullptr);
    }
    bool RecordProgram() const { return clientType == 1; }

    // Plan recordings may go to a disk of the program's own list, with room
    // to spare; the device alarm recordings to a folder of their own.
    void RecordOnRoomyDisk()
    {
        disk = home.FilePath(QStringLiteral("disk"));
        CExportsFixture::RecordOnRoomyDisk(disk, home.FilePath(QStringLiteral("alarms")));
    }
    QString AlarmFolder(int channel, const char *device) const
    {
        return home.FilePath(QStringLiteral("alarms/Ch%1_%2").arg(channel + 1).arg(QLatin1String(device)));
    }
    // A plan start or stop of a window, posted as the plan checks post them.
    void PostPlan(int id, int device, int channel, int window)
    {
        CExportsFixture::PostPlan(id, device, channel, window, disk);
    }
    // The plan recording of a playing healthy window starts and stops at once.
    void ExpectAPlanRecordingStartsAndStops(int healthy, int channel)
    {
        const int wnd = 41;
        Window(wnd);
        events.Clear();
        ASSERT_EQ(Tesra_Client_StartPreview(healthy, wnd, channel, 0, 0), 1);
        ASSERT_LT(SecondsTo(TESRA_WINDOW_LIVE_SHOWN, wnd, 60s), 3.0);
        PostPlan(MSG_LIVE_START_PLAN_RECORD, healthy, channel, wnd);
        EXPECT_LT(SecondsUntil(
                      [&](const TestEvent &e) {
                          return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_STARTED
                              && e.v[0] == healthy && e.v[2] == wnd && e.v[3] == 1;
                      },
                      60s),
            3.0);
        PostPlan(MSG_LIVE_STOP_PLAN_RECORD, healthy, channel, wnd);
        EXPECT_LT(SecondsUntil(
                      [&](const TestEvent &e) {
                          return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STOPPED
                              && e.v[0] == healthy && e.v[1] == channel;
                      },
                      60s),
            3.0);
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
        EXPECT_LT(SecondsTo(TESRA_WINDOW_CLOSED, wnd, 60s), 3.0);
    }
};

struct LiveViewNeighboursInBothPrograms : LiveViewNeighboursRecording, ::testing::WithParamInterface<int>
{
    void SetUp() override
    {
        clientType = GetParam();
        LiveViewNeighboursRecording::SetUp();
    }
};

std::string ProgramName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 1 ? "Record" : "Main";
}

} // namespace

// Eight windows of one device are lost, and every try to open them again
// waits on the device: a window of another device, of the same family where
// there is one, still opens and closes at once, again and again, and its plan
// recording starts and stops at once; in the record program too, whose
// openings wait on the device off the live-view queue as the main program's.
TEST_P(LiveViewNeighboursInBothPrograms, AHealthyWindowOpensAndClosesAtOnceBesideEightWindowsWaitingOnTheirDevice)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    const struct
    {
        const char *name;
        int index;
        int vendor;
        int healthyIndex;
        int healthyChannels;
    } cases[] = {
        // The recorders keep their log-ins and never answer a stream open.
        { "maker's recorder", 0, 0, 1, 2 },
        { "Hikvision-like recorder", 5, 2, 2, 1 },
        { "Dahua-like recorder", 6, 3, 3, 1 },
        // The camera's RTSP server takes every connection and sends nothing.
        { "ONVIF camera", 4, 1, 1, 2 },
    };
    std::map<int, int> healthies; // device id by simulator index
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!healthies.count(c.healthyIndex))
            healthies[c.healthyIndex] = AddAndLogIn(c.healthyIndex, c.vendor == 1 ? 0 : c.vendor);
        const int healthy = healthies[c.healthyIndex];
        const int failing = AddAndLogIn(c.index, c.vendor);
        std::vector<int> lost;
        for (int i = 0; i < kNeighbourLostWindows; ++i)
            lost.push_back(10 + i);
        OpenAll(failing, lost);
        events.Clear();

        for (int channel = 0; channel < kNeighbourLostWindows; ++channel) {
            if (c.vendor != 1 && channel == 0)
                ASSERT_TRUE(Control(QJsonObject { { "cmd", "next" }, { "device", c.index }, { "match", "liveOpen" },
                    { "silent", 1 }, { "count", 1000 } }));
            QJsonObject cut { { "cmd", "cutlive" }, { "device", c.index }, { "channel", channel } };
            if (c.vendor != 0)
                cut.insert("silent", true);
            ASSERT_TRUE(Control(cut));
        }
        ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, lost, 30s));
        // The first tries are out and waiting.
        PumpEvents([] { return false; }, 2s);

        ExpectAHealthyWindowOpensAndCloses(healthy, c.healthyChannels);
        ExpectAPlanRecordingStartsAndStops(healthy, c.healthyChannels - 1);
        // The lost windows still wait for their streams.
        for (int wnd : lost) {
            EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd)) << wnd;
            EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd), 0) << wnd;
        }
        // Closed, they go at once too.
        events.Clear();
        for (int channel = 0; channel < kNeighbourLostWindows; ++channel)
            ASSERT_EQ(Tesra_Client_StopPreview(failing, channel), 1);
        EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, lost, 3s));
    }
}

// A window of the alarm preview (320 on) has a log-in of its own, which its
// first opening makes: while that log-in waits on a device that does not
// answer, a window of another device opens and closes at once, and the
// window is told that it did not open.
TEST_F(LiveViewNeighbours, AWindowWhoseOwnLogInWaitsOnItsDeviceHoldsUpNoOtherWindow)
{
    const int failing = AddAndLogIn(0, 0);
    const int healthy = AddAndLogIn(1, 0);
    ASSERT_TRUE(Control(
        QJsonObject { { "cmd", "next" }, { "device", 0 }, { "match", "login" }, { "silent", 1 }, { "count", 2 } }));
    const int preview = 320;
    Window(preview);
    ASSERT_EQ(Tesra_Client_StartPreview(failing, preview, 0, 0, 0), 1);
    PumpEvents([] { return false; }, 300ms);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int wnd = 40 + round; // a window of its own: the events stay for the end
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(healthy, wnd, round, 0, 0), 1);
        EXPECT_LT(SecondsTo(TESRA_WINDOW_LIVE_SHOWN, wnd, 60s), 3.0);
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
        EXPECT_LT(SecondsTo(TESRA_WINDOW_CLOSED, wnd, 60s), 3.0);
    }
    const QJsonArray logins = sim.Control(QJsonObject { { "cmd", "received" }, { "device", 0 }, { "kind", "login" } })
                                  .value("entries")
                                  .toArray();
    EXPECT_GE(logins.size(), 2) << "the window's own log-in went to the device";
    // Its log-in was never answered: the window is told it did not open.
    EXPECT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_FAILED && e.v[0] == failing;
        },
        30s));
    EXPECT_TRUE(PumpEvents([&] { return !Tesra_Client_IsWindowPlaying(preview); }, 10s));
    Tesra_Client_StopPreviewByWnd(preview, 0);
}

// A lost window closed while its try waits on the device: the late answer
// reaches no window, and a window opened in its place plays its own stream.
TEST_F(LiveViewNeighbours, AWindowClosedWhileItsTryWaitsGetsNoLateStream)
{
    const int failing = AddAndLogIn(0, 0);
    const int healthy = AddAndLogIn(1, 0);
    OpenAll(failing, { 10 });
    // The next stream open is answered, late: after the window has gone.
    ASSERT_TRUE(Control(QJsonObject {
        { "cmd", "next" }, { "device", 0 }, { "match", "liveOpen" }, { "delay", 3000 }, { "count", 1 } }));
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", 0 } }));
    ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { 10 }, 20s));
    // The try is out once its first pause is over.
    PumpEvents([] { return false; }, 1500ms);
    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(10, 0), 1);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, { 10 }, 3s));
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(healthy, 10, 1, 0, 0), 1);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10 }, 10s));

    // Past the late answer: the stream it opened is closed again, and the
    // window keeps its own.
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 10s)) << sim.LiveViewers(0);
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(10));
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 10), 0);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(windows[10].get()); }, 10s));
}

// A camera whose RTSP server answers 503: each try ends at the answer, on one
// transport, and leaves one line in the log; the tries are paced from their
// ends.
TEST_F(LiveViewNeighbours, ACameraAnswering503IsTriedOnceATryWithOneLogLine)
{
    const int camera = AddAndLogIn(4, 1);
    OpenAll(camera, { 10 });
    CNeighbourLogCapture capture;
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "cutlive" }, { "device", 4 }, { "channel", 0 }, { "hold", true } }));
    ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { 10 }, 20s));
    capture.Clear();
    // Pauses of 1, 2 and 4 s: three or four tries.
    PumpEvents([] { return false; }, 8s);
    const QStringList lines = capture.Lines();
    int tries = 0;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("not opened")) && line.contains(QLatin1String("503")))
            ++tries;
        else
            ADD_FAILURE() << "a line besides the tries': " << line.toStdString();
    }
    EXPECT_GE(tries, 2);
    EXPECT_LE(tries, 4);
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_FAILED, 10), 0);

    ASSERT_TRUE(Control(QJsonObject { { "cmd", "restorelive" }, { "device", 4 }, { "channel", 0 } }));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10 }, 30s));
}

// Several windows whose streams go silent at once are each told within a few
// seconds of the silence, while another window's tries wait on the device.
TEST_F(LiveViewNeighbours, SilentStreamsOfManyWindowsAreToldWithinSixSeconds)
{
    const int recorder = AddAndLogIn(0, 0);
    std::vector<int> wnds;
    for (int i = 0; i < kNeighbourLostWindows; ++i)
        wnds.push_back(20 + i);
    OpenAll(recorder, wnds);
    for (int wnd : wnds)
        ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(windows[wnd].get()); }, 20s)) << wnd;
    // The first window's stream ends, and its tries are never answered.
    ASSERT_TRUE(Control(QJsonObject {
        { "cmd", "next" }, { "device", 0 }, { "match", "liveOpen" }, { "silent", 1 }, { "count", 1000 } }));
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", 0 } }));
    ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { wnds.front() }, 10s));
    PumpEvents([] { return false; }, 1500ms);

    events.Clear();
    const std::vector<int> silent(wnds.begin() + 1, wnds.end());
    const auto silenced = std::chrono::steady_clock::now();
    for (int channel = 1; channel < kNeighbourLostWindows; ++channel)
        ASSERT_TRUE(
            Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", channel }, { "silent", true } }));
    std::map<int, double> toldAfter;
    PumpEvents(
        [&] {
            for (int wnd : silent) {
                if (!toldAfter.count(wnd) && CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnd) > 0)
                    toldAfter[wnd] = std::chrono::duration<double>(std::chrono::steady_clock::now() - silenced).count();
            }
            return toldAfter.size() == silent.size();
        },
        30s);
    for (int wnd : silent) {
        ASSERT_TRUE(toldAfter.count(wnd)) << wnd;
        EXPECT_LT(toldAfter[wnd], 7.5) << wnd;
    }
}

// Opening a channel's sub stream in a second window takes the channel's live
// session from the first: the first window is freed and told closed, never
// left frozen and "playing".
TEST_F(LiveViewNeighbours, AWindowWhoseChannelAnotherWindowTakesIsToldClosed)
{
    const int recorder = AddAndLogIn(1, 0);
    OpenAll(recorder, { 3 });
    events.Clear();
    Window(4);
    ASSERT_EQ(Tesra_Client_StartPreview(recorder, 4, 0, 1, 0), 1);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 4 }, 20s));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, { 3 }, 5s));
    EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, 3), 1);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(3));
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(4));
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 4), 0);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(windows[4].get()); }, 10s));
}

namespace {

std::mutex g_neighbourDrawMutex;
std::set<int> g_neighbourDrawnWindows;

void OnNeighbourDraw(int window, void *dc, uintptr_t, int width, int height, int, int, intptr_t)
{
    if (!dc || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(g_neighbourDrawMutex);
    g_neighbourDrawnWindows.insert(window);
}

} // namespace

// The draw callback runs for the windows of every family.
TEST_F(LiveViewNeighbours, TheDrawCallbackRunsForEveryFamilysWindows)
{
    {
        std::lock_guard<std::mutex> lock(g_neighbourDrawMutex);
        g_neighbourDrawnWindows.clear();
    }
    ASSERT_EQ(Tesra_Client_RegisterAllCallback(0, 0, reinterpret_cast<void *>(&OnNeighbourDraw), 0), 1);
    const struct
    {
        const char *name;
        int index;
        int vendor;
        int wnd;
    } families[] = { { "maker", 1, 0, 5 }, { "hikvision", 2, 2, 6 }, { "dahua", 3, 3, 7 } };
    for (const auto &family : families) {
        const int device = AddAndLogIn(family.index, family.vendor);
        Window(family.wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, family.wnd, 0, 0, 0), 1) << family.name;
    }
    for (const auto &family : families) {
        EXPECT_TRUE(PumpEvents(
            [&] {
                std::lock_guard<std::mutex> lock(g_neighbourDrawMutex);
                return g_neighbourDrawnWindows.count(family.wnd) != 0;
            },
            20s))
            << family.name;
    }
    Tesra_Client_RegisterAllCallback(0, 0, nullptr, 0);
}

// A device-alarm recording, and a picture of a channel no window shows, open
// their streams off the live-view queue as any window does: while the
// recording's own log-in or stream open, or the picture's stream open, waits
// on a device that does not answer, a window of another device opens and
// closes at once, and the requests are answered once their tries have failed.
TEST_P(LiveViewNeighboursInBothPrograms, ADeviceAlarmRecordingOrAPictureWaitingOnItsDeviceHoldsUpNoOtherWindow)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    const int failing = AddAndLogIn(0, 0);
    const int healthy = AddAndLogIn(1, 0);
    const size_t pending = CMessageCenter::Instance()->PendingCount();
    const QByteArray picture = home.FilePath(QStringLiteral("pictures/channel.bmp")).toLocal8Bit();
    const struct
    {
        const char *what;
        const char *match;
        int count;
        int wnd; // the alarm-record window, or -1 for a picture
    } cases[] = {
        // The alarm-record windows' own log-in, made by their first opening.
        { "a recording's log-in", "login", 2, 394 },
        { "a recording's stream open", "liveOpen", 1000, 395 },
        { "a picture's stream open", "liveOpen", 1000, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Control(QJsonObject {
            { "cmd", "next" }, { "device", 0 }, { "match", c.match }, { "silent", 1 }, { "count", c.count } }));
        const int64_t now = std::time(nullptr);
        if (c.wnd < 0)
            EXPECT_TRUE(Tesra_Client_CaptureByChannel(failing, 3, 0, picture.constData(), 0));
        else
            EXPECT_EQ(Tesra_Client_StartDevAlarmRecord(failing, c.wnd - 394, 2, now, now + 10, c.wnd), 1);
        PumpEvents([] { return false; }, 300ms);
        ExpectAHealthyWindowOpensAndCloses(healthy, 2);
    }
    for (const auto &c : cases) {
        if (c.wnd >= 0)
            EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(failing, c.wnd - 394, 2, c.wnd), 1);
    }
    // Every request is answered once its try has ended: no pending copy stays.
    EXPECT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= pending; }, 30s))
        << CMessageCenter::Instance()->PendingCount() << " pending, " << pending << " before";
    EXPECT_EQ(sim.LiveViewers(0), 0);
}

// Device-alarm recordings of the windows 0, 1 and 2 have sessions of their
// own: started and stopped while the channel's live window of class 0, 1 or
// 2 waits for its stream, which the device answers late, they leave that
// window's request alone. Each recording is made and filed; the live windows
// play once their streams come; once every window is closed the device sends
// no stream.
TEST_P(LiveViewNeighboursInBothPrograms, DeviceAlarmRecordingsOfWindowsZeroToTwoLeaveTheLiveRequestsAlone)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    const int recorder = AddAndLogIn(1, 0);
    const QString folder = AlarmFolder(0, "Nb1");
    const int live[] = { 10, 330, 390 }; // window classes 0, 1 and 2
    for (int alarmWnd = 0; alarmWnd < 3; ++alarmWnd) {
        SCOPED_TRACE(alarmWnd);
        const int wnd = live[alarmWnd];
        Window(wnd);
        ASSERT_TRUE(Control(QJsonObject {
            { "cmd", "next" }, { "device", 1 }, { "match", "liveOpen" }, { "delay", 3000 }, { "count", 1 } }));
        ASSERT_EQ(Tesra_Client_StartPreview(recorder, wnd, 0, 0, 0), 1);
        // The live window's request is out.
        PumpEvents([] { return false; }, 500ms);
        // Alarms a minute apart: their files are named by their starts.
        const int64_t begin = std::time(nullptr) + 60 * alarmWnd;
        EXPECT_EQ(Tesra_Client_StartDevAlarmRecord(recorder, 0, 2, begin, begin + 10, alarmWnd), 1);
        EXPECT_TRUE(PumpEvents([&] { return QDir(folder).entryList(QDir::Files).size() == alarmWnd + 1; }, 10s))
            << "the recording's file: " << QDir(folder).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        // It takes in more than the smallest file that is kept.
        PumpEvents([] { return false; }, 1500ms);
        EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(recorder, 0, 2, alarmWnd), 1);
    }
    // The live windows' streams came late, and they play.
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { 10 }, 10s));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(1) == 3; }, 10s)) << sim.LiveViewers(1);
    for (int wnd : live) {
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd)) << wnd;
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
    }
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(1) == 0; }, 10s)) << sim.LiveViewers(1);
    // The three recordings are kept whole.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString &file : files)
        EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + file).size(), 0) << file.toStdString();
}

namespace {

// The record program with its schedule: a scheduled channel opens in its
// window whenever its device logs in, and records all week by its plan.
struct ScheduledWindowsOfTheRecordProgram : LiveViewNeighboursRecording
{
    void SetUp() override
    {
        clientType = 1;
        LiveViewNeighboursRecording::SetUp();
        if (!HasFatalFailure())
            RecordOnRoomyDisk();
    }
    // The device, added without a log-in.
    int Add(int index, int vendor)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
        const int id = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kNeighbourPassword, vendor,
            ("Nb" + std::to_string(index)).c_str(), 0, 0, 1, 1);
        EXPECT_GT(id, 0);
        return id;
    }
    // The program starts again with the schedule made, as Skedra starts:
    // it logs the scheduled devices in by itself, which opens their windows.
    void StartWithTheSchedule()
    {
        ASSERT_NO_FATAL_FAILURE(Restart());
        LogIn("admin", "quast");
    }
    void LogInDevice(int device)
    {
        ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(device, true), 1);
        ASSERT_TRUE(PumpEvents([&] { return CDataCenter::Instance()->GetDeviceLoginState(device) == 2; }, 20s));
    }
    // Schedules the channel for plan recording all week; its window.
    int Schedule(int device, int channel)
    {
        Tesra_SkedraDeviceInfo slot;
        std::memset(&slot, 0, sizeof(slot));
        slot.DeviceID = device;
        slot.RecordChannel = channel;
        EXPECT_TRUE(Tesra_Client_AddSkedraDevice(slot));
        for (int day = 0; day < 7; ++day) {
            Tesra_SkedraTimeInfo time {};
            time.DeviceID = device;
            time.Channel = channel;
            time.WeekDay = day;
            time.PeriodNum = 1;
            time.Period[0] = Tesra_SkedraPeriod { 4, 0, 86400 };
            EXPECT_TRUE(Tesra_Client_AddSkedraTime(&time));
        }
        CSkedraManager::Instance()->readAllTimes();
        Tesra_SkedraDeviceInfo slots[TESRA_MAX_SKEDRA_DEVICES];
        const int count = Tesra_Client_GetAllSkedraDevices(slots, 0);
        for (int i = 0; i < count; ++i) {
            if (slots[i].DeviceID == device && slots[i].RecordChannel == channel)
                return slots[i].ID - 1;
        }
        ADD_FAILURE() << "no slot of device " << device << " channel " << channel;
        return -1;
    }
    // The plan files of the simulator's device `index`, channel 0.
    QStringList PlanFiles(int index) const
    {
        QStringList files;
        const QString folder = QStringLiteral("/Ch1_Nb%1/").arg(index);
        for (QDirIterator it(disk, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            if (file.contains(folder))
                files.append(file);
        }
        return files;
    }
    bool Recording(int wnd) { return Tesra_Client_isRecording(wnd) == 1; }
    bool LeaveEveryStreamOpenUnanswered(int index, int count)
    {
        return Control(QJsonObject {
            { "cmd", "next" }, { "device", index }, { "match", "liveOpen" }, { "silent", 1 }, { "count", count } });
    }
    void DropAndWaitOffline(int index, int device)
    {
        ASSERT_TRUE(sim.Drop(index));
        ASSERT_TRUE(PumpEvents([&] { return CDataCenter::Instance()->GetDeviceLoginState(device) != 2; }, 30s));
    }
};

} // namespace

// A recorder with a scheduled channel drops and comes back, and the first
// opening of that channel after its return goes unanswered: the try is told
// (TESRA_WINDOW_LIVE_FAILED) and the window is tried again at the lost
// streams' pace, reading playing meanwhile and never told closed, until it
// streams and records again; for each family of recorder. A healthy
// device's scheduled window records on beside them.
TEST_F(ScheduledWindowsOfTheRecordProgram, AnUnansweredOpeningAfterItsDevicesReturnIsTriedAgainUntilItRecords)
{
    const struct
    {
        const char *name;
        int index;
        int vendor;
    } recorders[] = { { "maker's", 0, 0 }, { "Hikvision-like", 5, 2 }, { "Dahua-like", 6, 3 } };
    const int healthy = Add(1, 0);
    const int healthyWnd = Schedule(healthy, 0);
    std::map<int, int> devices; // by simulator index
    std::map<int, int> wnds;
    for (const auto &r : recorders) {
        devices[r.index] = Add(r.index, r.vendor);
        wnds[r.index] = Schedule(devices[r.index], 0);
    }
    ASSERT_NO_FATAL_FAILURE(StartWithTheSchedule());
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN,
        { healthyWnd, wnds[recorders[0].index], wnds[recorders[1].index], wnds[recorders[2].index] }, 30s));

    for (const auto &r : recorders) {
        SCOPED_TRACE(r.name);
        const int failing = devices[r.index];
        const int failingWnd = wnds[r.index];
        ASSERT_TRUE(PumpEvents([&] { return Recording(failingWnd) && Recording(healthyWnd); }, 30s));

        ASSERT_NO_FATAL_FAILURE(DropAndWaitOffline(r.index, failing));
        ASSERT_TRUE(LeaveEveryStreamOpenUnanswered(r.index, 1));
        const QStringList before = PlanFiles(r.index);
        events.Clear();
        const auto restored = std::chrono::steady_clock::now();
        ASSERT_TRUE(sim.Restore(r.index));
        EXPECT_TRUE(PumpEvents(
            [&] {
                return events.WaitFor(
                    [&](const TestEvent &e) {
                        return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_FAILED
                            && e.v[0] == failing && e.v[1] == 0;
                    },
                    0ms);
            },
            30s));
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(failingWnd));
        EXPECT_TRUE(PumpEvents([&] { return Recording(failingWnd) && sim.LiveViewers(r.index) >= 1; }, 40s));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - restored).count(), 35.0);
        EXPECT_TRUE(PumpEvents(
            [&] {
                for (const QString &file : PlanFiles(r.index)) {
                    if (!before.contains(file) && QFileInfo(file).size() > 0)
                        return true;
                }
                return false;
            },
            20s))
            << "no new plan file below " << disk.toStdString() << ": " << PlanFiles(r.index).join(' ').toStdString()
            << " before " << before.join(' ').toStdString();
        EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { failingWnd }, 5s));
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(failingWnd));
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, failingWnd), 0);
        // The healthy window went on all along.
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, healthyWnd), 0);
        EXPECT_TRUE(Recording(healthyWnd));
        EXPECT_GE(sim.LiveViewers(1), 1);
    }
}

// Windows a host opened in the record program, which opens only scheduled
// channels again when their device returns: one on an unscheduled channel of
// a scheduled recorder, and one of a camera with no scheduled channel, which
// the record program does not log in again, are told closed at their
// device's loss and read idle; the recorder's scheduled window is kept and
// plays again with its return.
TEST_F(ScheduledWindowsOfTheRecordProgram, AtItsDevicesLossAWindowTheScheduleDoesNotOpenIsToldClosed)
{
    const int recorder = Add(0, 0);
    const int camera = Add(2, 2);
    const int scheduledWnd = Schedule(recorder, 0);
    ASSERT_NO_FATAL_FAILURE(StartWithTheSchedule());
    ASSERT_NO_FATAL_FAILURE(LogInDevice(camera));
    const int hostWnd = 20;
    const int cameraWnd = 21;
    ASSERT_EQ(Tesra_Client_StartPreview(recorder, hostWnd, 1, 0, 0), 1);
    ASSERT_EQ(Tesra_Client_StartPreview(camera, cameraWnd, 0, 0, 0), 1);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { scheduledWnd, hostWnd, cameraWnd }, 30s));

    events.Clear();
    ASSERT_NO_FATAL_FAILURE(DropAndWaitOffline(2, camera));
    ASSERT_NO_FATAL_FAILURE(DropAndWaitOffline(0, recorder));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, { hostWnd, cameraWnd }, 10s));
    for (int wnd : { hostWnd, cameraWnd }) {
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_DEVICE_LOST, wnd), 1) << wnd;
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd)) << wnd;
    }
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, scheduledWnd), 0);
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(scheduledWnd));

    events.Clear();
    ASSERT_TRUE(sim.Restore(2));
    ASSERT_TRUE(sim.Restore(0));
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { scheduledWnd }, 40s));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 1; }, 10s)) << sim.LiveViewers(0);
    // The camera stays away, and the host's windows stay as the host left them.
    EXPECT_NE(CDataCenter::Instance()->GetDeviceLoginState(camera), 2);
    EXPECT_EQ(sim.LiveViewers(2), 0);
    for (int wnd : { hostWnd, cameraWnd }) {
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd)) << wnd;
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnd), 0) << wnd;
    }
}

INSTANTIATE_TEST_SUITE_P(Main, LiveViewNeighboursInBothPrograms, ::testing::Values(0), ProgramName);
INSTANTIATE_TEST_SUITE_P(Record, LiveViewNeighboursInBothPrograms, ::testing::Values(1), ProgramName);

// A recorder that drops is told lost once for each window, (2, 3) and (3, 1),
// then offline (1, 4): never afterwards as a stream that is lost and opened
// again (2, 4).
TEST_F(LiveViewNeighbours, ADroppedRecorderIsNeverToldAsAStreamOpenedAgain)
{
    const int recorder = AddAndLogIn(0, 0);
    std::vector<int> wnds;
    for (int i = 0; i < kNeighbourLostWindows; ++i)
        wnds.push_back(10 + i);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OpenAll(recorder, wnds);
        events.Clear();
        ASSERT_TRUE(sim.Drop(0));
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 30s));
        // Past the streams' silence and the passes that would find it.
        PumpEvents([] { return false; }, 7s);
        const std::vector<TestEvent> seen = events.Events();
        for (int wnd : wnds) {
            bool lost = false;
            for (const TestEvent &e : seen) {
                if (e.v[2] != wnd)
                    continue;
                lost = lost || (e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_DEVICE_LOST);
                EXPECT_FALSE(lost && e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_SUB_LOST) << wnd;
            }
            EXPECT_TRUE(lost) << wnd;
        }
        events.Clear();
        ASSERT_TRUE(sim.Restore(0));
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == recorder
                    && e.v[2] >= 1;
            },
            30s));
        for (int wnd : wnds)
            Tesra_Client_StopPreviewByWnd(wnd, 0);
    }
}

// A recorder that drops while eight windows wait for the streams it never
// answers: whichever came first, the requests' ends or the loss, each window
// is told closed once, as a window of the lost device, and every one is kept
// bound for the device's return as the device's playing windows are
// (Tesra_Client_IsWindowPlaying reads it so until the host lets it go).
TEST_F(LiveViewNeighbours, ARecorderDroppingWithEightRequestsOutLeavesEveryWindowAlike)
{
    const int recorder = AddAndLogIn(0, 0);
    ASSERT_TRUE(Control(QJsonObject {
        { "cmd", "next" }, { "device", 0 }, { "match", "liveOpen" }, { "silent", 1 }, { "count", 1000 } }));
    std::vector<int> wnds;
    for (int i = 0; i < kNeighbourLostWindows; ++i) {
        wnds.push_back(10 + i);
        Window(wnds.back());
        ASSERT_EQ(Tesra_Client_StartPreview(recorder, wnds.back(), i, 0, 0), 1);
    }
    // The requests are out.
    PumpEvents([] { return false; }, 1s);
    ASSERT_TRUE(sim.Drop(0));
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 30s));
    // Past the requests' ends.
    PumpEvents([] { return false; }, 8s);
    for (int wnd : wnds) {
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_DEVICE_LOST, wnd), 1) << wnd;
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd), 1) << wnd;
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd)) << wnd;
    }
}
