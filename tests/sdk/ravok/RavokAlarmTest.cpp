// Alarms pushed by a device reach the message callback as 172-byte records.
#include "CRavokTestBase.h"

#include <cstring>

namespace {

// One callback call, kept by value so that a test can look at it after the callback has returned.
// length is the size the SDK reported, independent of how many bytes were copied into alarm.
struct Message
{
    int handle;
    int length;
    int msgType;
    Ravok_AlarmInfo alarm;
};

// Callback appends under m_mutex and signals m_changed, WaitCount sleeps on that signal, and
// Messages hands out a copy. The SDK carries the recorder's address as a plain integer, so the
// object must stay alive while callbacks can still come.
class CMessageRecorder
{
public:
    static int Callback(int handle, char *buffer, int length, intptr_t user, int msgType, int reserved)
    {
        auto *self = reinterpret_cast<CMessageRecorder *>(user);
        Message message { handle, length, msgType, {} };
        // The copy is capped at the struct size, so a longer message cannot overrun it, and a
        // shorter one leaves the zeros from the initialiser in the tail.
        memcpy(&message.alarm, buffer, std::min<size_t>(static_cast<size_t>(length), sizeof(message.alarm)));
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_messages.push_back(message);
        self->m_changed.notify_all();
        return 1;
    }

    bool WaitCount(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before sleeping and after each wake-up, so a message that came
        // before the wait counts at once. False means the timeout passed first.
        return m_changed.wait_for(lock, timeout, [&] { return m_messages.size() >= count; });
    }

    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
};

} // namespace

class RavokAlarmTest : public CRavokTestBase
{
protected:
    CMessageRecorder m_recorder;
};

TEST_F(RavokAlarmTest, InjectedAlarmReachesTheMessageCallback)
{
    // Registered before the log-in, so the recorder is in place before any alarm channel exists.
    Ravok_SetMessCallBack(&CMessageRecorder::Callback, reinterpret_cast<intptr_t>(&m_recorder));
    const int handle = Login(2);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(Ravok_SetupAlarmChan(handle), 1);

    int delivered = 0;
    // Device 2, channel 3, event 4, and 1 for a start. The start flag comes out inverted as Status
    // 0 below.
    ASSERT_TRUE(m_sim.InjectAlarm(2, 3, 4, 1, &delivered));
    EXPECT_EQ(delivered, 1);
    // The wait is fatal on failure because front() on an empty vector is undefined.
    ASSERT_TRUE(m_recorder.WaitCount(1, std::chrono::seconds(5)));
    const Message message = m_recorder.Messages().front();
    EXPECT_EQ(message.handle, handle);
    EXPECT_EQ(message.length, 172);
    EXPECT_EQ(message.msgType, RAVOK_MSG_ALARM);
    EXPECT_EQ(message.alarm.Channel, 3);
    EXPECT_EQ(message.alarm.Event, 4);
    // A motion start: the device reports 0 while it lasts.
    EXPECT_EQ(message.alarm.Status, 0);
    EXPECT_GE(message.alarm.Year, 2020);
    EXPECT_GE(message.alarm.Month, 1);
    EXPECT_LE(message.alarm.Month, 12);
    EXPECT_STREQ(message.alarm.Text, "MotionDetect");
}

TEST_F(RavokAlarmTest, OnlyListeningLinksGetAlarms)
{
    Ravok_SetMessCallBack(&CMessageRecorder::Callback, reinterpret_cast<intptr_t>(&m_recorder));
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    // Starts at -1 so that the 0 below must have been written by the injection.
    int delivered = -1;
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1, &delivered));
    EXPECT_EQ(delivered, 0);

    ASSERT_EQ(Ravok_SetupAlarmChan(handle), 1);
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 5, 0, &delivered));
    EXPECT_EQ(delivered, 1);
    ASSERT_TRUE(m_recorder.WaitCount(1, std::chrono::seconds(5)));
    // The first recorded message is event 5, so event 1, injected before the channel was set up,
    // was neither delivered nor queued for later.
    EXPECT_EQ(m_recorder.Messages().front().alarm.Event, 5);
    // The end of a video loss: 1 on the wire.
    EXPECT_EQ(m_recorder.Messages().front().alarm.Status, 1);

    ASSERT_EQ(Ravok_CloseAlarmChan(handle), 1);
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 6, 1, &delivered));
    EXPECT_EQ(delivered, 0);
    // No log-in returned this handle, so the set-up fails with 0 and the reason is left in the
    // last error.
    EXPECT_EQ(Ravok_SetupAlarmChan(9999), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_OFFLINE);
}
