// A live window whose stream stops while its device stays logged in, for
// every family (the maker's, Hikvision, Dahua, ONVIF), main and sub stream:
// the simulator ends the stream (and refuses it for a while) or leaves it open
// and silent. The host hears the loss once within a few seconds, the window
// stays, the library opens the stream again at growing pauses, and the host
// hears it play again once the simulator restores it. A manual recording of
// every family's window makes its file.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "util/CWriteLogThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kLossPassword = "lost-stream";

QJsonObject LossPersonality(const char *vendor, int index)
{
    // The slowest rate a device offers: a healthy stream at it is never lost.
    const QJsonObject slow { { "width", 320 }, { "height", 180 }, { "frameRate", 1 }, { "keyFrameInterval", 1 } };
    QJsonObject device = CDevsimFixture::SmallDevice(vendor, "LS", 0x0f, index, kLossPassword, 3);
    device.insert("channels", QJsonArray { QJsonObject { { "channel", 2 }, { "main", slow }, { "sub", slow } } });
    return device;
}

// The window as it looks now: the simulator burns its clock into every
// picture, so a window whose pictures change is being fed.
QImage LookOf(QWidget *window)
{
    return window->grab().toImage();
}

struct LiveStreamLoss : CExportsFixture
{
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonArray devices { LossPersonality(nullptr, 0), LossPersonality("hikvision", 1),
            LossPersonality("dahua", 2), LossPersonality("onvif", 3) };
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
        return CExportsFixture::AddAndLogIn(d.address, d.port, kLossPassword, vendor, "Lost" + std::to_string(index));
    }
    QJsonObject Live(const char *command, int device, int channel, const QJsonObject &fault = QJsonObject())
    {
        QJsonObject request = fault;
        request.insert("cmd", command);
        request.insert("device", device);
        request.insert("channel", channel);
        return sim.Control(request);
    }
};

} // namespace

TEST_F(LiveStreamLoss, AStoppedStreamIsHeardAtOnceAndPlaysAgainOnceRestored)
{
    struct Family
    {
        const char *name;
        int index;
        int vendor;
    } families[] = { { "maker", 0, 0 }, { "hikvision", 1, 2 }, { "dahua", 2, 3 }, { "onvif", 3, 1 } };
    struct Fault
    {
        const char *name;
        int channel;
        int stream;
        QJsonObject args;
    } faults[] = {
        // The stream ends, and the camera refuses it until restored.
        { "ended", 0, 0, QJsonObject { { "hold", true } } },
        // The stream stays open and sends nothing.
        { "silent", 1, 1, QJsonObject { { "silent", true } } },
    };
    struct Watched
    {
        std::string what;
        const Fault *fault;
        int device;
        int index;
        int channel;
        int stream;
        int wnd;
    };
    std::vector<Watched> open;
    int wnd = 3;
    for (const Family &family : families) {
        const int device = AddAndLogIn(family.index, family.vendor);
        for (const Fault &fault : faults) {
            open.push_back({ std::string(family.name) + " " + fault.name, &fault, device, family.index, fault.channel,
                fault.stream, wnd });
            Window(wnd);
            ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, fault.channel, fault.stream, 0), 1);
            ++wnd;
        }
    }
    // A healthy stream at one picture a second, beside them.
    const int slowDevice = open.front().device;
    const int slowWnd = wnd;
    Window(slowWnd);
    ASSERT_EQ(Tesra_Client_StartPreview(slowDevice, slowWnd, 2, 0, 0), 1);
    std::vector<int> wnds;
    for (const Watched &w : open)
        wnds.push_back(w.wnd);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    for (const Watched &w : open)
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(windows[w.wnd].get()); }, 20s)) << w.what;
    events.Clear();
    for (const Family &family : families)
        sim.ClearReceived(family.index);

    const auto cutAt = std::chrono::steady_clock::now();
    for (const Watched &w : open) {
        const QJsonObject cut = Live("cutlive", w.index, w.channel, w.fault->args);
        EXPECT_TRUE(cut.value("ok").toBool()) << w.what << " " << cut.value("error").toString().toStdString();
        EXPECT_GE(cut.value("cut").toInt(), 1) << w.what;
    }
    // Heard within a few seconds: the window, its channel and stream, and
    // the window stays open.
    EXPECT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, wnds, 12s));
    for (const Watched &w : open) {
        SCOPED_TRACE(w.what);
        TestEvent lost;
        if (!events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_SUB_LOST && e.v[2] == w.wnd;
                },
                0ms, &lost)) {
            ADD_FAILURE() << "the loss was not heard";
            continue;
        }
        EXPECT_EQ(lost.v[0], w.device);
        EXPECT_EQ(lost.v[1], w.channel);
        EXPECT_EQ(lost.v[5], w.stream);
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(w.wnd));
    }
    // Tried again and refused meanwhile, and heard of once.
    PumpEvents([] { return false; }, 4s);
    for (const Watched &w : open) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, w.wnd), 1);
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, w.wnd), 0);
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, w.wnd), 0);
    }
    // The tries that failed are not told of.
    for (const TestEvent &e : events.Events())
        EXPECT_FALSE(e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_FAILED);

    // Tried again at growing pauses (1, 2, 4 ... s): a few tries, not one a second.
    const double heldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cutAt).count();
    for (const Family &family : families) {
        if (family.vendor == 1)
            continue; // the ONVIF camera's RTSP server keeps no journal
        int refused = 0;
        for (const QJsonValue &entry : sim.Received(family.index, "liveOpen")) {
            const QJsonObject open = entry.toObject();
            refused += open.value("channel").toInt() == 0 && open.value("result").toInt() < 0 ? 1 : 0;
        }
        EXPECT_GE(refused, 2) << family.name;
        EXPECT_LE(refused, int(std::log2(heldSeconds + 1)) + 1) << family.name << " held " << heldSeconds << " s";
    }

    std::map<int, QImage> frozen;
    for (const Watched &w : open) {
        frozen[w.wnd] = LookOf(windows[w.wnd].get());
        EXPECT_TRUE(Live("restorelive", w.index, w.channel).value("ok").toBool()) << w.what;
    }
    EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 45s));
    for (const Watched &w : open) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_OPENED && e.v[0] == w.device
                    && e.v[1] == w.channel && e.v[2] == w.stream;
            },
            0ms));
        QWidget *window = windows[w.wnd].get();
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window) && LookOf(window) != frozen[w.wnd]; }, 20s));
        EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, w.wnd), 1);
    }
    // The slow stream was never taken for lost.
    EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, slowWnd), 0);
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, slowWnd), 0);

    // The error log has one line for each loss and one for each return.
    const QString logName = CWriteLogThread::Instance()->FileName();
    const auto lines = [&](const char *what, int window) {
        QFile file(logName);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression line(QStringLiteral("^%1.* window %2(;.*)?$").arg(QLatin1String(what)).arg(window),
            QRegularExpression::MultilineOption);
        int count = 0;
        for (auto match = line.globalMatch(QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')));
             match.hasNext(); match.next())
            ++count;
        return count;
    };
    for (const Watched &w : open) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(PumpEvents([&] { return lines("Live stream plays again", w.wnd) >= 1; }, 10s));
        EXPECT_EQ(lines("Live stream lost", w.wnd), 1);
        EXPECT_EQ(lines("Live stream plays again", w.wnd), 1);
    }
}

// A window closed while its stream is away, by its window or by its channel:
// the host hears it closed, and the library stops opening the stream.
TEST_F(LiveStreamLoss, AWindowClosedWhileItsStreamIsAwayIsNotOpenedAgain)
{
    const int device = AddAndLogIn(0, 0);
    const struct
    {
        const char *how;
        int wnd;
        int channel;
        std::function<int()> close;
    } closings[] = {
        { "by window", 3, 0, [] { return Tesra_Client_StopPreviewByWnd(3, 0); } },
        { "by channel", 4, 1, [&] { return Tesra_Client_StopPreview(device, 1); } },
    };
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.how);
        Window(closing.wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, closing.wnd, closing.channel, 0, 0), 1);
        ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { closing.wnd }, 20s));
        ASSERT_TRUE(Live("cutlive", 0, closing.channel, QJsonObject { { "hold", true } }).value("ok").toBool());
        ASSERT_TRUE(WaitEach(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { closing.wnd }, 12s));

        ASSERT_EQ(closing.close(), 1);
        EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, { closing.wnd }, 10s));
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(closing.wnd));
        sim.ClearReceived(0);
        events.Clear();
        ASSERT_TRUE(Live("restorelive", 0, closing.channel).value("ok").toBool());
        // Longer than the pauses of the first tries.
        PumpEvents([] { return false; }, 4s);
        EXPECT_TRUE(sim.Received(0, "liveOpen").isEmpty());
        EXPECT_EQ(sim.LiveViewers(0), 0);
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, closing.wnd), 0);
    }
}

// A manual recording of a live window of every family makes its file and
// grows it, and its stop answers 1: none is refused for its family.
TEST_F(LiveStreamLoss, AManualRecordingOfEveryFamilyMakesItsFile)
{
    const struct
    {
        const char *name;
        int index;
        int vendor;
    } families[] = { { "maker", 0, 0 }, { "hikvision", 1, 2 }, { "dahua", 2, 3 }, { "onvif", 3, 1 } };
    const QString records = home.FilePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(records));
    int wnd = 3;
    std::vector<int> wnds;
    for (const auto &family : families) {
        const int device = AddAndLogIn(family.index, family.vendor);
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, 0, 1, 0), 1);
        wnds.push_back(wnd++);
    }
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    for (int w : wnds)
        ASSERT_EQ(Tesra_Client_StartManualRecord(w, 0, records.toLocal8Bit().constData()), 1);
    // The file of the window's folder ("<folder>/<window + 1>"), and its size.
    const auto fileOf = [&](int w) {
        const QDir folder(records + QStringLiteral("/%1").arg(w + 1));
        const QFileInfoList files = folder.entryInfoList(QDir::Files);
        return files.size() == 1 ? files.front() : QFileInfo();
    };
    for (size_t i = 0; i < wnds.size(); ++i) {
        SCOPED_TRACE(families[i].name);
        const int w = wnds[i];
        EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_isRecording(w) == 1; }, 10s));
        // Growing while it records.
        qint64 first = -1;
        EXPECT_TRUE(PumpEvents(
            [&] {
                QFileInfo file = fileOf(w);
                file.refresh();
                if (!file.exists())
                    return false;
                if (first < 0)
                    first = file.size();
                return file.size() > first;
            },
            15s))
            << "no file growing in " << records.toStdString() << "/" << w + 1;
    }
    for (size_t i = 0; i < wnds.size(); ++i) {
        SCOPED_TRACE(families[i].name);
        EXPECT_EQ(Tesra_Client_StopManualRecord(wnds[i]), 1);
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, wnds[i]), 0);
    }
}
