// The live session with an adapter and a session host of the test's own: the
// log-in each window's stream runs on, the connection and picture-size events,
// and the record kinds with their folders, names and events.
#include "CFakeAdapter.h"
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestSessionHost.h"
#include "CTestStreams.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CRealPlaySession.h"
#include "media/CVideoDealProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace {

class CStreamAdapter : public CFakeAdapter
{
public:
    int ConnectChanel(
        int loginHandle, int channel, int, uintptr_t, int *sdkError, StreamDataCallback callback, void *user) override
    {
        lastLogin = loginHandle;
        lastChannel = channel;
        if (refuseWith != 0) {
            *sdkError = refuseWith;
            return 0;
        }
        this->callback = callback;
        this->user = user;
        return 77;
    }
    int DisconnectChanel(int, int, int, int) override
    {
        ++disconnects;
        return 1;
    }
    int GetDevConfig(int loginHandle, int, int command, int, char *buffer, int size, int *returned, int) override
    {
        if (beforeConfig)
            beforeConfig(loginHandle);
        const auto own = corridorOf.find(loginHandle);
        const int32_t corridor = own != corridorOf.end() ? own->second : this->corridor;
        if (corridor < 0)
            return -25;
        if (command == 9 && size >= 229)
            buffer[174] = 1;
        if (command == 145 && size >= 264)
            std::memcpy(buffer + 32, &corridor, sizeof(corridor));
        *returned = size;
        return 1;
    }

    int refuseWith = 0;
    int32_t corridor = -1; // -1: no corridor support
    std::map<int, int32_t> corridorOf; // by log-in, before `corridor`
    std::function<void(int)> beforeConfig; // on the asking thread, with its log-in
    int lastLogin = 0;
    int lastChannel = -1;
    int disconnects = 0;
    StreamDataCallback callback = nullptr;
    void *user = nullptr;
};

Tesra_DeviceInfo MakeDevice(int id, int vendor, const char *name)
{
    Tesra_DeviceInfo device {};
    device.DeviceID = id;
    device.Vendor = vendor;
    device.LoginHandle = 50;
    std::strncpy(device.Name, name, sizeof(device.Name) - 1);
    return device;
}

class RealPlaySession : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_decodeHost = CTestDecodeHost::Install(0);
        m_pool = CDecodeChannelManager::Instance();
        ASSERT_TRUE(m_pool->init(CDecodeChannelManager::kMaxChannels));
        m_host = std::make_shared<CTestSessionHost>();
        m_host->devices[1] = MakeDevice(1, 0, "Front/Door");
        m_host->devices[2] = MakeDevice(2, 3, "Yard");
        ISessionHost::Install(m_host);
        m_adapter = std::make_shared<CStreamAdapter>();
        replaceSocketInterface(0, m_adapter);
        replaceSocketInterface(3, m_adapter);
    }
    void TearDown() override
    {
        replaceSocketInterface(0, nullptr);
        replaceSocketInterface(3, nullptr);
        ISessionHost::Install(nullptr);
        m_pool.reset();
        CDecodeChannelManager::UnInstance();
        CTestDecodeHost::Uninstall();
    }

    // Feeds the test stream through the adapter's callback.
    void Feed(const TestStream &stream)
    {
        const std::vector<uint8_t> bytes = stream.Bytes();
        const size_t block = 4096;
        for (size_t at = 0; at < bytes.size(); at += block) {
            const int length = int(std::min(block, bytes.size() - at));
            m_adapter->callback(77, 0, bytes.data() + at, length, m_adapter->user);
        }
    }

    std::shared_ptr<CTestDecodeHost> m_decodeHost;
    std::shared_ptr<CDecodeChannelManager> m_pool;
    std::shared_ptr<CTestSessionHost> m_host;
    std::shared_ptr<CStreamAdapter> m_adapter;
};

// Windows 320 to 447 run on a log-in of their own, made once and kept in the
// device record; the others share the device's own log-in.
TEST_F(RealPlaySession, WindowsChooseTheirLogIn)
{
    struct Row
    {
        int window;
        int which; // 0 the device's log-in, 2 the second, 3 the third
    } rows[] = { { 100, 0 }, { 330, 2 }, { 400, 2 }, { 390, 3 } };
    for (const Row &row : rows) {
        CRealPlaySession session(1, 0, row.window);
        ASSERT_TRUE(session.ConnectChannel(0, row.window)) << row.window;
        const Tesra_DeviceInfo &device = m_host->devices[1];
        const int expected = row.which == 0 ? 50 : row.which == 2 ? device.LoginHandle2 : device.LoginHandle3;
        EXPECT_GT(expected, 0) << row.window;
        EXPECT_EQ(expected, m_adapter->lastLogin) << row.window;
        EXPECT_EQ(77, session.GetStreamHandle());
        EXPECT_EQ(0, session.DisconnectChannel(0, 0, 0));
        EXPECT_EQ(0, session.GetStreamHandle());
        EXPECT_EQ(-1, session.GetDecoderIndex());
    }
    // One log-in for the second handle, one for the third.
    EXPECT_EQ(2, m_adapter->Logins());
}

// A connection raises (3, 27) with the corridor flag where the device reports
// it; a refused stream raises (3, 28) or (3, 29) and leaves the channel closed.
TEST_F(RealPlaySession, ConnectionEvents)
{
    {
        m_adapter->corridor = 1;
        CRealPlaySession session(1, 2, 5);
        ASSERT_TRUE(session.ConnectChannel(0, 5));
        TestEvent event;
        ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PROPORTION, 0ms, &event));
        EXPECT_EQ(1, event.v[0]);
        EXPECT_EQ(1, event.v[1]) << "corridor mode";
        EXPECT_EQ(5, event.v[2]);
    }
    m_host->events.Clear();
    m_adapter->corridor = -1;
    {
        m_adapter->refuseWith = -12002;
        CRealPlaySession session(1, 2, 6);
        EXPECT_FALSE(session.ConnectChannel(0, 6));
        TestEvent event;
        ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_CHANNEL_LIMIT, 0ms, &event));
        EXPECT_EQ(2, event.v[1]);
        EXPECT_EQ(6, event.v[2]);
        EXPECT_FALSE(m_pool->getChannel(6)->IsOpened());
    }
    {
        m_adapter->refuseWith = -11301;
        CRealPlaySession session(1, 2, 7);
        EXPECT_FALSE(session.ConnectChannel(0, 7));
        EXPECT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_FAILED, 0ms));
        EXPECT_FALSE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PROPORTION, 0ms));
    }
    {
        CRealPlaySession session(9, 0, 8);
        EXPECT_FALSE(session.ConnectChannel(0, 8)) << "unknown device";
    }
}

// The stream request talks to the device alone: a request whose window was
// closed while it asked the device's corridor mode sets nothing on the
// window's decoder, which the window's next stream, of a device without
// corridor mode, fills whole.
TEST_F(RealPlaySession, ARequestWhoseWindowWasClosedSetsNothingOnItsDecoder)
{
    const TestStream stream = MakeTestStream({});
    ASSERT_FALSE(stream.frames.empty());
    std::unique_ptr<QWidget> window = MakeTestWindow(320, 240);
    window->show();
    const uintptr_t hwnd = WindowHandle(window.get());
    const int decoder = 41;
    m_host->devices[3] = MakeDevice(3, 0, "Gate");
    m_host->devices[3].LoginHandle = 60;
    m_adapter->corridorOf[50] = 1; // device 1 keeps the aspect of its corridor streams
    // The first request's first question to its device waits until the
    // window has gone and shows the other stream.
    std::promise<void> asking;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<bool> held { false };
    m_adapter->beforeConfig = [&asking, &held, answered](int loginHandle) {
        if (loginHandle != 50 || held.exchange(true))
            return;
        asking.set_value();
        answered.wait();
    };

    CRealPlaySession first(1, 0, decoder);
    CRealPlaySession::Opening opening;
    ASSERT_EQ(CRealPlaySession::Begun::Pending, first.BeginConnect(hwnd, decoder, opening));
    std::thread request([&] { first.RequestStream(opening); });
    asking.get_future().wait();
    // The window is closed meanwhile and shows another device's stream.
    first.Detach();
    first.DisconnectChannel(0, 0, 0);
    CRealPlaySession second(3, 0, decoder);
    const bool connected = second.ConnectChannel(hwnd, decoder);
    answer.set_value();
    request.join();
    m_adapter->beforeConfig = nullptr;
    first.DropOpening(opening);
    ASSERT_TRUE(connected);

    ASSERT_TRUE(PumpUntil(
        [&] {
            Feed(stream);
            return ShowsPicture(window.get());
        },
        10s));
    PumpFor(300ms);
    // A picture that keeps its aspect leaves a bar of one colour above it.
    const QImage shown = window->grab().toImage();
    QSet<QRgb> top;
    for (int y = 0; y < 20; y += 2)
        for (int x = 0; x < shown.width(); x += 8)
            top.insert(shown.pixel(x, y));
    EXPECT_GE(top.size(), 4) << "the picture does not fill the window";
    EXPECT_EQ(0, second.DisconnectChannel(0, 0, 0));
}

// The stream reaches the decode channel, whose first picture size is
// reported once; manual recording names by vendor and format, reports a
// start once and a stop, in the channel folder of the safe device name.
TEST_F(RealPlaySession, StreamSizeAndManualRecording)
{
    const TestStream stream = MakeTestStream({});
    ASSERT_FALSE(stream.frames.empty());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    CRealPlaySession session(1, 0, 12);
    ASSERT_TRUE(session.ConnectChannel(0, 12));
    EXPECT_TRUE(session.StartRecord(0, root.path()));
    EXPECT_TRUE(session.StartRecord(0, root.path())) << "already recording";
    // The size is asked after each block, so it shows once the stream goes
    // on past the first decoded picture.
    TestEvent size;
    ASSERT_TRUE(PumpUntil(
        [&]() {
            Feed(stream);
            return m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_RESOLUTION, 50ms, &size);
        },
        10s));
    EXPECT_EQ(12, size.v[0]);
    EXPECT_EQ(320, size.v[1]);
    EXPECT_EQ(180, size.v[2]);
    EXPECT_TRUE(session.StopRecord());

    size_t starts = 0;
    size_t sizes = 0;
    for (const TestEvent &event : m_host->events.Events()) {
        starts += event.type == TESRA_EVENT_WINDOW && event.subType == TESRA_WINDOW_RECORD_STARTED;
        sizes += event.type == TESRA_EVENT_WINDOW && event.subType == TESRA_WINDOW_RESOLUTION;
    }
    EXPECT_EQ(1u, starts);
    EXPECT_EQ(1u, sizes);
    EXPECT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, 0ms));

    const SessionRecordState &state = session.GetRecordState(CRealPlaySession::RECORD_MANUAL);
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(state.fileName.endsWith(".avi")) << state.fileName.toStdString();
    const QString file = root.path() + "/Ch1_Front_Door/" + state.fileName;
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    int frames = 0, width = 0, height = 0;
    EXPECT_TRUE(ProbeVideoFile(file.toStdString(), frames, width, height));
    EXPECT_EQ(320, width);
}

// A non-maker device, and any device with the stream format set, records
// into ".h264" files; motion and alarm kinds go below their own folders.
TEST_F(RealPlaySession, RecordNamesAndFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        CRealPlaySession session(2, 1, 20);
        ASSERT_TRUE(session.ConnectChannel(0, 20));
        ASSERT_TRUE(session.StartRecord(0, root.path()));
        EXPECT_TRUE(session.GetRecordState(CRealPlaySession::RECORD_MANUAL).fileName.endsWith(".h264"));
        ASSERT_TRUE(session.StartMotionRecord(0, root.path()));
        EXPECT_TRUE(QDir(root.path() + "/Motion/Ch2_Yard").exists());
        ASSERT_TRUE(session.StartAlarmRecord(0, root.path()));
        EXPECT_TRUE(QDir(root.path() + "/Alarm/Ch2_Yard").exists());
        EXPECT_FALSE(session.StopDevAlarmRecord()) << "the alarm kind runs for the alarm";
        EXPECT_TRUE(session.StopAlarmRecord());
        EXPECT_TRUE(session.StopMotionRecord());
        EXPECT_TRUE(session.StopRecord());
    }
    m_host->recordFormat = 1;
    {
        CRealPlaySession session(1, 0, 21);
        ASSERT_TRUE(session.ConnectChannel(0, 21));
        ASSERT_TRUE(session.StartRecord(0, root.path()));
        EXPECT_TRUE(session.GetRecordState(CRealPlaySession::RECORD_MANUAL).fileName.endsWith(".h264"));
        EXPECT_TRUE(session.StopRecord());
    }
}

// The alarm video thread logs the requested device in by serial number,
// shows the channel in the window once, and closes it on request.
TEST_F(RealPlaySession, AlarmVideoThreadOpensAndClosesTheRequest)
{
    m_host->windows = true;
    CVideoDealProcess process;
    CVideoDealProcess::Request request;
    request.state = 1;
    request.channel = 2;
    request.window = 40;
    request.deviceText[0] = QStringLiteral("SN0001");
    request.userName = QStringLiteral("admin");
    request.password = QStringLiteral("alarm-pw");
    process.SetRequest(request);

    process.Poll();
    EXPECT_EQ(1, m_adapter->Logins());
    EXPECT_EQ("alarm-pw", m_adapter->LastPassword());
    EXPECT_GT(process.LoginHandle(), 0);
    EXPECT_EQ(process.LoginHandle(), m_adapter->lastLogin);
    EXPECT_EQ(1, m_adapter->lastChannel);
    EXPECT_EQ(40, process.CurrentWindow());
    TestEvent event;
    ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LAYOUT, 0ms, &event));
    EXPECT_EQ(4, event.v[2]);
    EXPECT_TRUE(m_pool->getChannel(40)->IsOpened());

    process.Poll();
    EXPECT_EQ(1, m_adapter->Logins()) << "the same video stays open";

    request.state = CVideoDealProcess::Request::CLOSE;
    process.SetRequest(request);
    const int login = process.LoginHandle();
    process.Poll();
    EXPECT_EQ(std::vector<int> { 40 }, m_host->closedWindows);
    EXPECT_EQ(0, process.LoginHandle());
    EXPECT_EQ(std::vector<int> { login }, m_adapter->Logouts()) << "the log-in it gave up";
    EXPECT_FALSE(m_pool->getChannel(40)->IsOpened());

    // The thread waits between rounds and ends at once when stopped.
    process.StartThread();
    process.StopThread();
    EXPECT_FALSE(process.isRunning());
}

} // namespace
