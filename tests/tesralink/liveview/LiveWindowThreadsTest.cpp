// Host threads that open and close one live window at the same moment, as a
// host may (any of them could be the event callback's): however the calls meet
// and however late the devices answer, the window ends as the last call left
// it. It shows what that call opened, or a close closes it; the library's
// record of the window agrees with what the devices send, and nothing stays
// open at a device. Pictures, recordings, sound, colour and PTZ of the window
// called meanwhile act on a channel it was opened with.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "core/CMessageCenter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kThreadsPassword = "threads";
constexpr int kHostThreads = 4;
constexpr int kThreadRounds = 20;
// Per-window calls: threads calling, moves of the window they meet, and moves
// checked one by one at the end.
constexpr int kCallerThreads = 4;
constexpr int kMoveRounds = 40;
constexpr int kLastMoves = 6;

QJsonObject ThreadsRecorder(int index)
{
    return CDevsimFixture::SmallDevice(nullptr, "TH", 0x2e, index, kThreadsPassword, 2);
}

// Two recorders of two channels each; the second answers every stream open a
// second late.
struct LiveWindowThreads : CExportsFixture
{
    CDevsimFixture sim;
    std::vector<int> devices;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(
            sim.Start(QJsonObject { { "devices", QJsonArray { ThreadsRecorder(0), ThreadsRecorder(1) } } }, &error))
            << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        for (int i = 0; i < 2; ++i) {
            const CDevsimFixture::Device &d = sim.Devices().at(size_t(i));
            devices.push_back(AddAndLogIn(d.address, d.port, kThreadsPassword, 0, "Th" + std::to_string(i)));
        }
        const QJsonObject late = sim.Control(QJsonObject {
            { "cmd", "next" }, { "device", 1 }, { "match", "liveOpen" }, { "delay", 1000 }, { "count", 100000 } });
        ASSERT_TRUE(late.value("ok").toBool());
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }

    // The streams each device sends, once they have stayed so for longer
    // than a late answer takes; false when they do not settle there.
    bool DevicesSettleAt(int first, int second)
    {
        const auto at = [&] { return sim.LiveViewers(0) == first && sim.LiveViewers(1) == second; };
        for (int tries = 0; tries < 8; ++tries) {
            if (!PumpEvents(at, 10s))
                return false;
            PumpEvents([] { return false; }, 1500ms);
            if (at())
                return true;
        }
        return false;
    }
    // What the library's record of the window and the devices say agree: an
    // idle window streams from nowhere, a bound one from its channel alone.
    void ExpectWindowAgreesWithTheDevices(int wnd)
    {
        int device = 0;
        int channel = -1;
        if (!Tesra_Client_IsWindowPlaying(wnd)) {
            EXPECT_TRUE(DevicesSettleAt(0, 0)) << sim.LiveViewers(0) << " " << sim.LiveViewers(1);
            return;
        }
        ASSERT_EQ(Tesra_Client_GetWndChannelInfo(wnd, &device, &channel), 1);
        const bool first = device == devices[0];
        EXPECT_TRUE(DevicesSettleAt(first ? 1 : 0, first ? 0 : 1))
            << "window bound to device " << device << " channel " << channel << "; streams " << sim.LiveViewers(0)
            << " " << sim.LiveViewers(1);
    }
};

} // namespace

TEST_F(LiveWindowThreads, FourHostThreadsOpeningAndClosingOneWindowLeaveItAsTheLastCallDid)
{
    const int wnd = 6;
    QWidget *window = Window(wnd);
    for (int round = 0; round < kThreadRounds; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kHostThreads; ++t) {
            threads.emplace_back([&, t] {
                // All four call at once.
                ++ready;
                while (ready.load() < kHostThreads)
                    std::this_thread::yield();
                Tesra_Client_StartPreview(devices[size_t(t / 2)], wnd, t % 2, 0, 0);
                if ((t + round) % 3 == 0)
                    Tesra_Client_StopPreviewByWnd(wnd, 0);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        ExpectWindowAgreesWithTheDevices(wnd);

        // The host's next calls find the window as its record says.
        events.Clear();
        const int channel = round % 2;
        ASSERT_EQ(Tesra_Client_StartPreview(devices[1], wnd, channel, 0, 0), 1);
        EXPECT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[0] == devices[1]
                    && e.v[1] == channel && e.v[2] == wnd;
            },
            15s));
        int device = 0;
        int shown = -1;
        EXPECT_EQ(Tesra_Client_GetWndChannelInfo(wnd, &device, &shown), 1);
        EXPECT_EQ(device, devices[1]);
        EXPECT_EQ(shown, channel);
        EXPECT_TRUE(DevicesSettleAt(0, 1)) << sim.LiveViewers(0) << " " << sim.LiveViewers(1);
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window); }, 10s));

        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd));
        EXPECT_TRUE(DevicesSettleAt(0, 0)) << sim.LiveViewers(0) << " " << sim.LiveViewers(1);
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd));
        if (HasFailure())
            break;
    }
}

// Host threads that take a window's pictures, record it, switch its sound
// and colour and steer it while two others move it between one channel of
// one recorder and another channel of the other, each asking for a recording
// of what it shows just before: every call acts on a channel the window was
// opened with, never on one device's channel of the other's. At the end,
// with the callers gone, a recording asked just before the window moves
// stays with the channel it was asked of: the channel the window moves to
// does not read as recording, and takes a recording of its own. Every
// recording kept has its tag, and none is left beside nothing.
TEST_F(LiveWindowThreads, PerWindowCallsFromHostThreadsMeetTheChannelTheWindowShows)
{
    const int wnd = 7;
    Window(wnd);
    const QString pictures = home.FilePath(QStringLiteral("pictures"));
    const QByteArray records = home.FilePath(QStringLiteral("records")).toLocal8Bit();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sim.ClearReceived(i));
    const size_t pending = CMessageCenter::Instance()->PendingCount();
    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // Device t on its channel t.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kMoveRounds; ++round) {
                Tesra_Client_StartManualRecord(wnd, 0, records.constData());
                Tesra_Client_StartPreview(devices[size_t(t)], wnd, t, 0, 0);
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    for (int t = 0; t < kCallerThreads; ++t) {
        threads.emplace_back([&, t] {
            const QByteArray picture = (pictures + QStringLiteral("/%1.bmp").arg(t)).toLocal8Bit();
            int colors[4] = { 50, 50, 50, 50 };
            for (int round = 0; !done.load(); ++round) {
                // A device keeps the last few hundred requests it met: every
                // fourth round steers, so that none of them is lost.
                if (round % 4 == 0)
                    Tesra_Client_SendPTZCommand(wnd, t % 8, 1, 0);
                // A picture of a channel the window has just left takes the
                // channel's stream for a few seconds: a few of them.
                if (round % 32 == 0)
                    Tesra_Client_CaptureByWnd(wnd, 0, picture.constData());
                Tesra_Client_StartManualRecord(wnd, 0, records.constData());
                Tesra_Client_OpenSound(wnd);
                Tesra_Client_SetColorInfo(wnd, colors);
                Tesra_Client_isRecording(wnd);
                Tesra_Client_CloseSound(wnd);
                Tesra_Client_StopManualRecord(wnd);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    for (size_t t = 0; t < 2; ++t)
        threads[t].join();
    done = true;
    for (size_t t = 2; t < threads.size(); ++t)
        threads[t].join();

    // Settled: what the last opening left.
    int device = 0;
    int channel = -1;
    ASSERT_TRUE(PumpEvents([&] { return Tesra_Client_GetWndChannelInfo(wnd, &device, &channel) == 1; }, 10s));
    EXPECT_EQ(channel, device == devices[0] ? 0 : 1);
    ASSERT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= pending; }, 60s))
        << CMessageCenter::Instance()->PendingCount() << " pending, " << pending << " before";
    // The host heard of pictures and recordings of those channels alone.
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_WINDOW && e.v[2] == wnd
            && (e.subType == TESRA_WINDOW_CAPTURED || e.subType == TESRA_WINDOW_RECORD_STARTED
                || e.subType == TESRA_WINDOW_RECORD_STOPPED))
            EXPECT_EQ(e.v[1], e.v[0] == devices[0] ? 0 : 1) << e.subType;
    }

    // A recording asked of the channel the window shows, and the window moved
    // on at once: the channel it moves to is free to record.
    for (int move = 0; move < kLastMoves; ++move) {
        SCOPED_TRACE(move);
        const int from = move % 2;
        const int to = 1 - from;
        const auto shows = [&](int t) {
            return [this, t](const TestEvent &e) {
                return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN
                    && e.v[0] == devices[size_t(t)] && e.v[1] == t && e.v[2] == wnd;
            };
        };
        events.Clear();
        ASSERT_EQ(Tesra_Client_StartPreview(devices[size_t(from)], wnd, from, 0, 0), 1);
        ASSERT_TRUE(events.WaitFor(shows(from), 15s));
        events.Clear();
        ASSERT_EQ(Tesra_Client_StartManualRecord(wnd, 0, records.constData()), 1);
        ASSERT_EQ(Tesra_Client_StartPreview(devices[size_t(to)], wnd, to, 0, 0), 1);
        ASSERT_TRUE(events.WaitFor(shows(to), 15s));
        ASSERT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= pending; }, 30s));
        EXPECT_EQ(Tesra_Client_isRecording(wnd), 0);
        EXPECT_EQ(Tesra_Client_StartManualRecord(wnd, 0, records.constData()), 1);
        EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_isRecording(wnd) == 1; }, 15s));
        EXPECT_EQ(Tesra_Client_StopManualRecord(wnd), 1);
        ASSERT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= pending; }, 30s));
        if (HasFailure())
            break;
    }
    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
    // Every request is answered, the pictures taken, and no stream stays open.
    EXPECT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= pending; }, 60s))
        << CMessageCenter::Instance()->PendingCount() << " pending, " << pending << " before";
    EXPECT_TRUE(DevicesSettleAt(0, 0)) << sim.LiveViewers(0) << " " << sim.LiveViewers(1);
    // What the recordings left: each file kept has its tag, and no tag is
    // left beside nothing (most of them ended before their first picture).
    QDirIterator left(
        home.FilePath(QStringLiteral("records")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (left.hasNext()) {
        const QFileInfo file(left.next());
        const bool tag
            = file.fileName().startsWith(QLatin1Char('.')) && file.fileName().endsWith(QStringLiteral(".tag"));
        const QString other = tag ? file.path() + QLatin1Char('/') + file.fileName().mid(1).chopped(4)
                                  : file.path() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".tag");
        EXPECT_TRUE(QFileInfo::exists(other))
            << (tag ? "a tag without its recording: " : "a recording without its tag: ")
            << file.filePath().toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        for (const char *kind : { "ptz", "liveOpen" }) {
            int met = 0;
            for (const QJsonValue &entry : sim.Received(i, kind)) {
                EXPECT_EQ(entry.toObject().value("channel").toInt(), i) << kind;
                ++met;
            }
            if (std::string(kind) == "ptz")
                EXPECT_GT(met, 0);
        }
    }
}
