/*
 * Starts the library with a recording host, feeds messages in and checks the events, return values
 * and threads that result. A message enters either through a module's queue or straight into the
 * message center, and the dispatcher thread turns it into a host event that the recorder collects.
 * Since that happens on another thread, the tests wait or poll with a limit of about three seconds
 * before they judge. Tests on the shared fixture get a started library and have it shut down
 * afterwards, so a test that restarts it hands the last start over to TearDown.
 */
#include "CTestHost.h"
#include "TesraLink.h"
#include "adapters/CZelkConnect.h"
#include "core/CAppThread.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"
#include "modules/LogicMsgViews.h"
#include "stores/CDeviceInfoManager.h"
#include "util/CMyThread.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The recorder is a member, so it is still alive when TearDown ends the library that holds its
// user value.
struct Library : ::testing::Test
{
    CTempHome home;
    CEventRecorder events;
    void SetUp() override { Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0); }
    void TearDown() override { Tesra_Client_UnInit(); }

    // Looked up at each call, so a test that restarts the library does not work on a pointer kept
    // from the earlier start.
    static CLogicMdl *Router() { return CMessageCenter::Instance()->LogicMdl(); }
    // Sends a notification to the dispatcher the way a module does.
    static void NotifyFromModule(int module, const LogicMsg &m)
    {
        // The message is posted to the sending module but addressed to the dispatcher, so it takes
        // the route between the two that PushIncoming skips.
        LogicQueueMsg q;
        q.msg = m;
        q.source = module;
        q.dest = MODULE_DISPATCHER;
        Router()->Module(module)->PostMessage(q);
    }
    // Sets the id and the kind alone; a test that needs a device, a result or a payload adds it
    // afterwards.
    static LogicMsg Note(LogicMsgId id)
    {
        LogicMsg m;
        m.Id() = id;
        m.Kind() = LOGIC_MSG_NOTIFY;
        return m;
    }
};

TEST_F(Library, ModuleNotificationReachesTheHostOnTheDispatcherThread)
{
    LogicMsg m = Note(MSG_NOTE_SOUND_STATE);
    // Four different numbers, so that two swapped values would show: they must come out as v[0] to
    // v[3] in this order, with v[4] and v[5] at 0.
    ChannelNote { 17, 2, 70, 1 }.To(m);
    NotifyFromModule(MODULE_MONITOR, m);
    TestEvent e;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_SOUND, 3s, &e));
    EXPECT_EQ(e.v[0], 17);
    EXPECT_EQ(e.v[1], 2);
    EXPECT_EQ(e.v[2], 70);
    EXPECT_EQ(e.v[3], 1);
    EXPECT_EQ(e.v[4], 0);
    EXPECT_EQ(e.v[5], 0);
    EXPECT_EQ(e.user, events.UserValue());
    // The host's callback does not run on the thread that started the library.
    EXPECT_NE(e.thread, std::this_thread::get_id());

    // Every event the dispatcher raises comes from the same thread.
    NotifyFromModule(MODULE_CONFIGURE, Note(MSG_NOTE_PTZ_RESULT));
    // Without this wait the loop below could run over the first event alone and prove nothing.
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT, 3s));
    for (const TestEvent &ev : events.Events())
        EXPECT_EQ(ev.thread, e.thread);
}

TEST_F(Library, DispatcherEventTable)
{
    // One row holds the fields put into the message, then the event type and the six values
    // expected from it. The device id is 5 throughout and comes out as v[0]. Not every field is
    // passed on: the colour row sets arg24 to 3 but expects 0 in v[3], while the upgrade row gets
    // all of 1, 3, 4, 5 and 6 through.
    struct Case
    {
        LogicMsgId id;
        int arg16, arg20, arg24, arg28, value48, result;
        int type, subType;
        intptr_t v[6];
    } cases[] = {
        { MSG_NOTE_PTZ_RESULT, 1, 2, 3, 0, 0, 0, TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT, { 5, 1, 2, 3, 0, 0 } },
        { MSG_NOTE_COLOR_SET, 1, 2, 3, 0, 0, 0, TESRA_EVENT_WINDOW, TESRA_WINDOW_COLOR_SET, { 5, 1, 2, 0, 0, 0 } },
        { MSG_NOTE_UPGRADE_PROGRESS, 1, 3, 4, 5, 6, 0, TESRA_EVENT_CONFIG, TESRA_CONFIG_UPGRADE, { 5, 1, 3, 4, 5, 6 } },
        { MSG_NOTE_SUB_STREAM_LOST, 0, 3, 1, 0, 9, 0, TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, { 5, 9, 3, 0, 0, 1 } },
        { MSG_PB_RECORD_SEARCH, 0, 0, 0, 0, 2, -1, TESRA_EVENT_DEVICE, TESRA_DEVICE_RECORD_FOUND,
            { 5, 2, -1, 0, 0, 0 } },
    };
    // A lost stream is told for the window that still shows it.
    CPlayWndInfo *shown = CMessageCenter::Instance()->GetWndInfo(3);
    ASSERT_NE(shown, nullptr);
    // Window 3 must match the lost-stream row: device 5 is set on each message in the loop, and
    // channel 9 is that row's value48.
    shown->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    shown->SetDeviceID(5);
    shown->SetChannel(9);
    for (const Case &c : cases) {
        using namespace LogicField;
        // Drops the events of the former row, so the wait below cannot be met by one of them.
        events.Clear();
        LogicMsg m = Note(c.id);
        m.DeviceId() = 5;
        m.At(kArg16) = c.arg16;
        m.At(kArg20) = c.arg20;
        m.At(kArg24) = c.arg24;
        m.At(kArg28) = c.arg28;
        m.At(kValue48) = c.value48;
        m.Result() = c.result;
        CMessageCenter::Instance()->PushIncoming(m);
        TestEvent e;
        ASSERT_TRUE(events.WaitFor(c.type, c.subType, 3s, &e)) << c.id;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(e.v[i], c.v[i]) << "id " << c.id << " value " << i;
    }
}

TEST_F(Library, SearchResultCarriesItsRecordOnlyWhileTheCallbackRuns)
{
    // The callback below captures nothing, as it is passed as a plain function pointer, and its
    // user value is 0, so it can reach its results only through statics. They outlast the test,
    // hence the clearing before use.
    static std::mutex copiedMutex;
    static Tesra_RecordInfo copied;
    std::memset(&copied, 0, sizeof copied);
    // Reads under the mutex the callback holds while it copies, so seeing channel 4 means the
    // whole record has been copied.
    auto copiedChannel = [] {
        std::lock_guard<std::mutex> lock(copiedMutex);
        return copied.Channel;
    };
    // Ends the fixture's start, so that the next one registers this test's own callback in place
    // of the recorder.
    Tesra_Client_UnInit();
    Tesra_Client_Init(
        0,
        [](int type, int sub, intptr_t, intptr_t, intptr_t, intptr_t record, intptr_t, intptr_t, intptr_t) {
            std::lock_guard<std::mutex> lock(copiedMutex);
            if (type == TESRA_EVENT_DEVICE && sub == TESRA_DEVICE_RECORD_FOUND && record)
                std::memcpy(&copied, reinterpret_cast<const void *>(record), sizeof copied);
        },
        0, 0);
    LogicMsg m = Note(MSG_PB_RECORD_SEARCH);
    m.DeviceId() = 3;
    // With result 1 and a record in the payload, the event's fourth value is the record's address.
    // The search row of the event table has result -1 and expects 0 there.
    m.Result() = 1;
    Tesra_RecordInfo record {};
    record.Channel = 4;
    std::strcpy(record.FileName, "ch04_0001.h264");
    std::memcpy(m.Payload(), &record, sizeof record);
    CMessageCenter::Instance()->PushIncoming(m);
    for (int i = 0; i < 300 && copiedChannel() != 4; ++i)
        CMyThread::sleepMs(10);
    // The lock goes at the end of the test body, before TearDown shuts the library down, so it
    // cannot hold up a callback during the shut-down.
    std::lock_guard<std::mutex> lock(copiedMutex);
    EXPECT_EQ(copied.Channel, 4);
    EXPECT_STREQ(copied.FileName, "ch04_0001.h264");
}

TEST_F(Library, AlarmsTravelInOrderThroughTheAlarmHandle)
{
    // The two alarms differ in their second field and their time, which tells them apart on
    // arrival.
    for (int i = 0; i < 2; ++i) {
        LogicMsg alarm = Note(MSG_NOTE_DEVICE_ALARM);
        // The alarm ends (state 0).
        DeviceAlarmNote { 8, i, TESRA_ALARM_MOTION, 0, 1700000000 + i }.To(alarm);
        NotifyFromModule(MODULE_LOGIN, alarm);
    }
    // Waits for the second alarm. If order is kept the first is recorded by then, so the count of
    // two below also checks the order.
    ASSERT_TRUE(events.WaitFor([](const TestEvent &e) { return e.type == TESRA_EVENT_ALARM && e.v[1] == 1; }, 3s));
    std::vector<TestEvent> alarms;
    for (const TestEvent &e : events.Events())
        if (e.type == TESRA_EVENT_ALARM)
            alarms.push_back(e);
    ASSERT_EQ(alarms.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The event arranges the note's fields anew: the alarm type becomes the sub type, and the
        // time (v[2]) comes before the state (v[3]).
        EXPECT_EQ(alarms[i].subType, TESRA_ALARM_MOTION);
        EXPECT_EQ(alarms[i].v[0], 8);
        EXPECT_EQ(alarms[i].v[1], i);
        EXPECT_EQ(alarms[i].v[2], 1700000000 + i);
        EXPECT_EQ(alarms[i].v[3], 0);
    }
}

TEST_F(Library, RequestsWaitInThePendingTableUntilTheirAnswer)
{
    // An id of the configuration range that no module handles. The module
    // would answer it at once (-1): its thread is held, so the request waits
    // in its queue and in the pending table.
    constexpr int kUnhandledId = 300;
    CProcessBase *configure = Router()->Module(MODULE_CONFIGURE);
    configure->StopThread(-1);
    LogicMsg request;
    request.Id() = kUnhandledId;
    request.Kind() = LOGIC_MSG_REQUEST;
    // Post writes the request id into the message it is given; the answer below is copied from it
    // and so carries the same id.
    EXPECT_EQ(CAppThread::Post(request), 0);
    EXPECT_GT(request.RequestId(), 0);
    // The request reaches the module's queue a moment after Post returns, so the queue is polled,
    // 300 times 10 ms at most.
    for (int i = 0; i < 300 && configure->QueuedCount() == 0; ++i)
        CMyThread::sleepMs(10);
    ASSERT_EQ(configure->QueuedCount(), 1u);
    EXPECT_EQ(CMessageCenter::Instance()->PendingCount(), 1u);

    // An answer with that id has no handle, but its kept request is removed
    // all the same.
    LogicMsg answer = request;
    // Only the kind differs from the request; the shared request id is what finds the pending
    // entry.
    answer.Kind() = LOGIC_MSG_ANSWER;
    CMessageCenter::Instance()->PushIncoming(answer);
    for (int i = 0; i < 300 && CMessageCenter::Instance()->PendingCount() > 0; ++i)
        CMyThread::sleepMs(10);
    EXPECT_EQ(CMessageCenter::Instance()->PendingCount(), 0u);
}

TEST_F(Library, SecondInitKeepsOneDispatcherAndReplacesTheRest)
{
    CAppThread *first = CAppThread::Current();
    ASSERT_NE(first, nullptr);
    CEventRecorder other;
    // There is no shut-down in between: the dispatcher object stays the same, while the client
    // type, the callback and its user value are those of the second call.
    Tesra_Client_Init(0, &CEventRecorder::Callback, other.UserValue(), 1);
    EXPECT_EQ(CAppThread::Current(), first);
    EXPECT_EQ(CDataCenter::Instance()->GetClientType(), 1);
    // NotifyUser calls the host before it returns, so the counts are read without waiting.
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR);
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_EQ(events.Count(), 0u);
}

TEST_F(Library, NoEventsAfterUnInit)
{
    Tesra_Client_UnInit();
    EXPECT_EQ(CAppThread::Current(), nullptr);
    // The message center can still be called after the shut-down, but the event no longer reaches
    // the former host.
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR);
    EXPECT_EQ(events.Count(), 0u);
    // A new start works as the first did.
    Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0);
    // Takes the route through a module, so it shows that modules and dispatcher both run again.
    NotifyFromModule(MODULE_PLAYBACK, Note(MSG_NOTE_COLOR_SET));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_COLOR_SET, 3s));
}

TEST_F(Library, TheMakersAdapterLivesFromInitToUnInit)
{
    // A weak pointer, because a shared one held here would itself keep the adapter alive past the
    // shut-down.
    const std::weak_ptr<CZelkConnect> adapter = CZelkConnect::Peek();
    ASSERT_FALSE(adapter.expired());
    Tesra_Client_UnInit();
    EXPECT_TRUE(adapter.expired());
    Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0);
    EXPECT_NE(CZelkConnect::Peek(), nullptr);
}

TEST_F(Library, DrawCallbacksAreKeptPerWindowGroup)
{
    auto draw = [](int, void *, uintptr_t, int, int, int, int, intptr_t) {};
    Tesra_DrawCallback cb = draw;
    // The second argument is the window group: the callback and its user value 77 are found under
    // group 2 and not under group 1.
    EXPECT_EQ(Tesra_Client_RegisterAllCallback(0, 2, reinterpret_cast<void *>(cb), 77), 1);
    Tesra_DrawCallback got = nullptr;
    intptr_t user = 0;
    EXPECT_TRUE(CDataCenter::Instance()->GetDrawCallback(2, &got, &user));
    EXPECT_EQ(got, cb);
    EXPECT_EQ(user, 77);
    EXPECT_FALSE(CDataCenter::Instance()->GetDrawCallback(1, &got, &user));

    // A first argument of 5 also returns 1, but sets no draw callback for group 1 and leaves group
    // 2 as it was.
    EXPECT_EQ(Tesra_Client_RegisterAllCallback(5, 1, reinterpret_cast<void *>(cb), 99), 1);
    EXPECT_FALSE(CDataCenter::Instance()->GetDrawCallback(1, &got, &user));
    EXPECT_TRUE(CDataCenter::Instance()->GetDrawCallback(2, &got, &user));
    EXPECT_EQ(user, 77);
}

TEST_F(Library, DeviceNotificationSavesTheRecordAndSlotsNameTheirDevice)
{
    Tesra_UserInfo user {};
    copyTextField(user.Name, sizeof user.Name, QByteArray("alice"));
    user.Type = 1;
    // The log-in comes first because the device is inserted into this user's store.
    ASSERT_TRUE(CDataCenter::Instance()->SetLoginedUser(user));
    Tesra_DeviceInfo d;
    Tesra_InitDeviceInfo(&d);
    copyTextField(d.Name, sizeof d.Name, QByteArray("Hof – Tor"));
    ASSERT_TRUE(CDeviceInfoManager::Instance()->insertDevice(&d, true));

    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(4);
    // Filled beforehand to show that a failed lookup returns 0 and leaves the caller's buffer
    // alone.
    char name[64] = "untouched";
    // The new home holds a single device, so this id belongs to none.
    slot->SetDeviceID(d.DeviceID + 100);
    EXPECT_EQ(slot->GetDeviceName(name, sizeof name), 0);
    EXPECT_STREQ(name, "untouched");
    slot->SetDeviceID(d.DeviceID);
    EXPECT_EQ(slot->GetDeviceName(name, sizeof name), 1);
    EXPECT_STREQ(name, "Hof – Tor");

    // A module changed the record in memory; the channel-count notification writes it back.
    ASSERT_TRUE(CDataCenter::Instance()->ModifyDevice(
        d.DeviceID, [](Tesra_DeviceInfo &r) { copyTextField(r.Name, sizeof r.Name, QByteArray("renamed")); }));
    LogicMsg note = Note(MSG_NOTE_DEVICE_CHANNELS);
    note.DeviceId() = d.DeviceID;
    CMessageCenter::Instance()->PushIncoming(note);
    // An empty queue tells only that the note has been taken out, not that the record is already
    // saved.
    for (int i = 0; i < 300 && CMessageCenter::Instance()->IncomingCount() > 0; ++i)
        CMyThread::sleepMs(10);
    // Shutting down lets the dispatcher finish the message in hand and
    // releases the stores; the user's store then shows what was saved.
    Tesra_Client_UnInit();
    ASSERT_TRUE(CDataCenter::Instance()->SetLoginedUser(user));
    // The data center was released with the library, so the new name can only come from what was
    // written to disk.
    ASSERT_TRUE(CDeviceInfoManager::Instance()->readAllDevices());
    ASSERT_NE(CDataCenter::Instance()->GetDeviceInfo(d.DeviceID), nullptr);
    EXPECT_STREQ(CDataCenter::Instance()->GetDeviceInfo(d.DeviceID)->Name, "renamed");
    // TearDown finds no started library and returns at once, so it would not release this
    // instance.
    CDataCenter::UnInstance(); // created again above, after the library's shut-down
}

// No fixture here: these exports answer without a started library.
TEST(FixedExports, AnswerTheirFixedValues)
{
    Tesra_RecordInfo records[2];
    int count = 2;
    Tesra_LogInfo log {};
    // The calls run while the table is built. Of the three searches by channel, the one with both
    // pointers returns 0, and a null list or a null count returns -1.
    const std::pair<int, int> table[] = {
        { Tesra_Client_GetVendorCap(), 143 },
        { Tesra_Client_GetPlatformCap(), 3 },
        { Tesra_Client_RemoveGroupByName("g"), 0 },
        { Tesra_Client_GetCloudDeviceList(records, &count), -25 },
        { Tesra_Client_StartAlarmLink(1), 1 },
        { Tesra_Client_StopAlarmLink(), 1 },
        { Tesra_Client_UploadAlarm(1, 2), 1 },
        { Tesra_Client_SaveCaptureInfo(nullptr), -25 },
        { Tesra_Client_QueryCaptureInfo(1, 2, 3, 4, 5, 6), -25 },
        { Tesra_Client_QureyLocalRecordByWnd(0, 0, 100, 0, records, &count), 0 },
        { Tesra_Client_QureyDeviceRecordByWnd(0, 0, 100, 0, records, &count), 0 },
        { Tesra_Client_QureyDeviceRecordByChannel(1, 0, 0, 100, 0, records, &count), 0 },
        { Tesra_Client_QureyDeviceRecordByChannel(1, 0, 0, 100, 0, records, nullptr), -1 },
        { Tesra_Client_QureyDeviceRecordByChannel(1, 0, 0, 100, 0, nullptr, &count), -1 },
        { Tesra_Client_AddDeviceToUser("u", 1), -25 },
        { Tesra_Client_RemoveDeviceFromUser("u", 1), -25 },
        { Tesra_Client_GetAlarmArmConfig(1, 2, 3, 4), 0 },
        { Tesra_Client_SetAlarmArmConfig(1, 2, 3, 4), 0 },
        { Tesra_Client_TestIP("127.0.0.1"), 0 },
        { Tesra_Client_WriteLocalLogInfo(log), 0 },
    };
    int row = 0;
    for (auto [got, want] : table)
        EXPECT_EQ(got, want) << "row " << row++;
    EXPECT_EQ(count, 2); // nothing written
}

TEST(Lifecycle, InitAndUnInitLeaveNoThreadBehind)
{
    CTempHome home;
    CEventRecorder events;
    Tesra_Client_UnInit(); // no former init: returns at once
    // One round first, so whatever earlier tests left is released.
    Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0);
    Tesra_Client_UnInit();
    // A thread that has been waited for leaves /proc a moment later: the
    // count is taken once it no longer falls.
    auto settledCount = [] {
        // Settled means ten equal readings in a row, about 100 ms; any change starts the count
        // again, so 7, 6, 6 stands at one. After 300 readings the last value is taken as it is.
        int count = ProcessThreadCount();
        for (int unchanged = 0, wait = 0; unchanged < 10 && wait < 300; ++wait) {
            CMyThread::sleepMs(10);
            const int now = ProcessThreadCount();
            unchanged = now == count ? unchanged + 1 : 0;
            count = now;
        }
        return count;
    };
    const int before = settledCount();
    // All rounds are measured against the same first count, so a thread left by one round also
    // fails those after it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
        EXPECT_GT(ProcessThreadCount(), before);
        EXPECT_EQ(Tesra_Client_UnInit(), 0);
        int after = ProcessThreadCount();
        // Gives ended threads up to 3 s to disappear; one that still runs keeps the count above
        // the start value and fails the check below.
        for (int wait = 0; wait < 300 && after > before; ++wait) {
            CMyThread::sleepMs(10);
            after = ProcessThreadCount();
        }
        EXPECT_EQ(after, before) << "round " << i;
    }
}

} // namespace
