// Live streams through the maker's adapter: data reaches the registered
// callback until the stream is disconnected.
#include "CZelkTestBase.h"

#include "Ravok.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Counts the data callbacks of one stream.
struct Frames
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    int bytes = 0;
    int handle = 0;
    int dataType = -1;
    bool wrongHandle = false;

    static int Callback(int streamHandle, int dataType, const unsigned char *, int size, void *user)
    {
        auto *self = static_cast<Frames *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->handle != 0 && streamHandle != self->handle)
            self->wrongHandle = true;
        self->dataType = dataType;
        ++self->count;
        self->bytes += size;
        self->changed.notify_all();
        return 0;
    }
    bool WaitFor(int frames, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return count >= frames; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

} // namespace

class ZelkLiveTest : public CZelkTestBase
{
};

TEST_F(ZelkLiveTest, ChannelDataReachesTheCallbackUntilDisconnected)
{
    Start();
    const int login = Login(1);
    ASSERT_GT(login, 0);
    Frames frames;
    int error = 12345;
    const int stream = m_adapter->ConnectChanel(login, 2, 1, 0, &error, &Frames::Callback, &frames);
    ASSERT_GT(stream, 0);
    {
        std::lock_guard<std::mutex> lock(frames.mutex);
        frames.handle = stream;
    }
    EXPECT_EQ(error, 12345); // only a failure writes it
    ASSERT_TRUE(frames.WaitFor(5, 10s));
    EXPECT_FALSE(frames.wrongHandle);
    EXPECT_EQ(frames.dataType, RAVOK_DATA_FRAME);

    // The device was asked for the stream and for a key frame of it.
    const QJsonArray opened = m_sim.Received(1, "liveOpen");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toObject().value("channel").toInt(), 2);
    EXPECT_EQ(opened[0].toObject().value("stream").toInt(), 1);
    ASSERT_FALSE(m_sim.Received(1, "keyFrame").isEmpty());
    EXPECT_EQ(m_adapter->MakeKeyFrame(login, 2, 1), 1);
    EXPECT_TRUE(AdapterLog().contains(
        QByteArray("Start RealPlay OK,loginhandle=") + QByteArray::number(login) + ", channel=2,stream = 1\n"));

    EXPECT_EQ(m_adapter->DisconnectChanel(stream, login, 2, 0), 1);
    const int afterStop = frames.Count();
    // Several frame intervals: data let through after the stop would be here.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(frames.Count(), afterStop);
    // Its entry is gone: data for the handle is dropped.
    StreamDataCallback callback = nullptr;
    EXPECT_EQ(m_adapter->FindStreamCallback(stream, &callback, nullptr), -1);
    EXPECT_EQ(m_adapter->DisconnectChanel(stream, login, 2, 0), 0);
}

TEST_F(ZelkLiveTest, LogOutEndsTheStreamsOfTheLogIn)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    Frames frames;
    const int stream = m_adapter->ConnectChanel(login, 0, 0, 0, nullptr, &Frames::Callback, &frames);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(frames.WaitFor(2, 10s));
    EXPECT_EQ(m_adapter->DisconnectDevice(login), 1);
    const int afterLogout = frames.Count();
    // Several frame intervals: data let through after the log-out would be here.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(frames.Count(), afterLogout);
    // The stream handle is the session's to stop; the SDK has forgotten it.
    EXPECT_EQ(m_adapter->DisconnectChanel(stream, login, 0, 0), 0);
}

TEST_F(ZelkLiveTest, AFailedStartReportsTheSdkError)
{
    Start();
    const int login = Login(0);
    ASSERT_GT(login, 0);
    Frames frames;
    int error = 0;
    EXPECT_LE(m_adapter->ConnectChanel(login, 99, 0, 0, &error, &Frames::Callback, &frames), 0);
    EXPECT_LT(error, 0);
    // Without an error pointer the failure still goes to the log.
    EXPECT_LE(m_adapter->ConnectChanel(login, 98, 0, 0, nullptr, &Frames::Callback, &frames), 0);
    const QByteArray log = AdapterLog();
    EXPECT_TRUE(log.contains("Start RealPlay Error,loginhandle = " + QByteArray::number(login)
        + " channel = 99 error = " + QByteArray::number(error)));
    EXPECT_TRUE(log.contains("channel = 98 error = "));
    EXPECT_EQ(frames.Count(), 0);
}
