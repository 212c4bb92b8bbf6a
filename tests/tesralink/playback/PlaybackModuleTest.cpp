// The playback module and its helpers with an adapter of the test's own: the
// pages a record search keeps, the query thread's order and stop, playback
// handles drawn above the window numbers, and the refusals between downloads
// of one channel.
#include "CExportsFixture.h"
#include "CFakeAdapter.h"
#include "TesraLink.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/RecordQueryItem.h"
#include "adapters/SocketFactory.h"
#include "core/CAppThread.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CPlaybackHandle.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "modules/CPlayBackMdl.h"
#include "modules/CRecordSearchSink.h"
#include "modules/CSessionCache.h"
#include "modules/LogicMsgViews.h"
#include "modules/QueryThread.h"
#include "util/CLibSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Searches are noted and may be held at a gate; downloads start and report
// one tenth done, so they stay under way.
class CPlaybackAdapter : public CFakeAdapter
{
public:
    // One finished search. The times are taken on either side of the wait at the gate, so the
    // difference between one entry's end and the next entry's begin is the pause the query thread
    // itself made.
    struct Search
    {
        int channel;
        std::chrono::steady_clock::time_point begin;
        std::chrono::steady_clock::time_point end;
    };

    // Deferred searches of channel 9 report whole pages: two files, an empty page, the end.
    void SetRecordQueryCallback(RecordQueryCallback callback) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
    }
    // The channel picks the behaviour. Channel 9 reports a fixed script through the stored
    // callback, on the calling thread, before it returns. Other channels report nothing: they wait
    // at the gate and are then noted in m_searches.
    int GetNetPicture(const RecordQueryCondition &condition, void *user) override
    {
        if (condition.channel == 9) {
            RecordQueryCallback callback = nullptr;
            {
                // Only the copy of the pointer is made under the lock. The callback runs without
                // it, so it may take as long as it likes or come back into the adapter without a
                // deadlock on m_mutex.
                std::lock_guard<std::mutex> lock(m_mutex);
                callback = m_callback;
            }
            RecordQueryItem items[2];
            std::memset(items, 0, sizeof(items));
            for (RecordQueryItem &item : items) {
                item.channel = 9;
                // 10:00:00 on 5 March 2024; the hour is the fifth value, as the fourth stands
                // between the day and the hour.
                item.beginTime = { 2024, 3, 5, 0, 10, 0, 0, 0 };
            }
            callback(condition.requestId, items, 2, user);
            callback(condition.requestId, nullptr, 0, user);
            // A negative count marks the end of the search. The value matters:
            // SearchFillingWholePagesEndsOnce expects this same -2 as the result of the end
            // message.
            callback(condition.requestId, items, -2, user);
            return 0;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto begin = std::chrono::steady_clock::now();
        // Set before the wait at the gate, so WaitSearching can see a search that is held there
        // and has not yet been noted.
        m_searching = condition.channel;
        m_changed.notify_all();
        // The wait gives up m_mutex while the gate is closed; otherwise Open and WaitSearching
        // could not get in. An open gate lets the search through without a pause.
        m_changed.wait(lock, [this] { return m_open; });
        // Noted only after the gate, so a held search does not count in WaitSearches or Searches
        // until Open lets it go on.
        m_searches.push_back({ condition.channel, begin, std::chrono::steady_clock::now() });
        m_searching = -1;
        m_changed.notify_all();
        return 0;
    }
    // A picture is written in full before its path is listed, so a path from PicturePaths names a
    // finished file. Pictures and recordings alike then take a new handle and report a position.
    int DownLoadByRecordFile(
        int, int, const RecordFileEntry *entry, const char *path, PlayPositionCallback position, void *user) override
    {
        // A picture lands at once, its channel written in it.
        if (entry->pictureFlag != 0) {
            QFile picture(QString::fromLocal8Bit(path));
            if (picture.open(QIODevice::WriteOnly | QIODevice::Truncate))
                picture.write("picture of channel " + QByteArray::number(entry->channel));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_picturePaths.append(QString::fromLocal8Bit(path));
        }
        const int handle = ++m_handles;
        // 100 of 1000 is the one tenth. It is reported before the handle is returned, so the
        // receiver hears of the handle through the callback before it has it as a result.
        position(handle, 1000, 100, user);
        return handle;
    }
    int DownloadByTime(int, int, int64_t, int64_t, char *nameOut, const char *, PlayPositionCallback position, int,
        void *user) override
    {
        // Nine characters and the terminator go into the caller's buffer, so nameOut must have
        // room for at least 10 bytes.
        std::strcpy(nameOut, "span.h264");
        const int handle = ++m_handles;
        position(handle, 1000, 100, user);
        return handle;
    }
    // Type 16 searches: kept for the test to report on later, as the adapter's threads would.
    int FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A later search overwrites an earlier one: a test that needs both must fetch the first
        // with WaitFindFile before it posts the second.
        m_found = { condition, callback, user };
        m_changed.notify_all();
        return 0;
    }
    struct Kept
    {
        RecordQueryCondition condition;
        // Null means that no search has come yet; WaitFindFile waits for this to change.
        RecordQueryCallback callback = nullptr;
        void *user = nullptr;
    };
    // Waits up to five seconds for a FindFile call and copies what was kept, even on a timeout,
    // when the copy's callback is still null. The kept search is not taken away, so a second call
    // returns the same one at once.
    bool WaitFindFile(Kept *kept)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool got = m_changed.wait_for(lock, 5s, [&] { return m_found.callback != nullptr; });
        *kept = m_found;
        return got;
    }
    bool StopDownload(int, int, int) override { return true; }
    bool StopPlayback(int, int, int) override { return true; }

    // Holds the searches that reach the gate from now on. Nobody waits for the gate to close, so
    // there is no notification.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    // Lets a held search go on. The searching thread and the waiting test share one condition
    // variable, so all of them are woken and each checks its own condition.
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True while a search of this channel is under way. With the gate open that moment can pass
    // unseen, so call Close before the search is queued.
    bool WaitSearching(int channel)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_searching == channel; });
    }
    // Counts the finished searches since the adapter was made, not since the last call: after two
    // earlier searches, waiting for a third takes a count of 3.
    bool WaitSearches(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_searches.size() >= count; });
    }
    std::vector<Search> Searches()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_searches;
    }
    QStringList PicturePaths()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_picturePaths;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    // The channel of the search under way, or -1 between searches.
    int m_searching = -1;
    std::vector<Search> m_searches;
    Kept m_found;
    RecordQueryCallback m_callback = nullptr;
    QStringList m_picturePaths;
    // Counted up before use, so the first download gets handle 1. Atomic because the downloads
    // count it without taking m_mutex.
    std::atomic<int> m_handles { 0 };
};

// Stands where the router would: keeps everything the module sends it.
class CCollector : public CProcessBase
{
public:
    CCollector()
        : CProcessBase(nullptr, true)
    {
        StartThread(QThread::InheritPriority);
    }
    // The thread is ended here and not left to the base class: by the time a base destructor runs,
    // m_messages and its mutex are already gone, and OnRoute uses both.
    ~CCollector() override
    {
        StopThread(-1);
        wait();
    }
    // Waits up to five seconds for a message that matches. Each pass scans from the oldest
    // message, so one that came before the call also counts, and repeated calls with one condition
    // find the same first match. The condition runs under m_mutex and must not call the collector
    // itself.
    bool WaitFor(const std::function<bool(const LogicMsg &)> &match, LogicMsg *found = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] {
            for (const LogicQueueMsg &m : m_messages) {
                if (match(m.msg)) {
                    if (found)
                        *found = m.msg;
                    return true;
                }
            }
            return false;
        });
    }
    // Looks once and does not wait, which makes it fit for the condition of PumpEvents, where the
    // GUI thread has to keep running.
    bool Answered(int requestId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const LogicQueueMsg &m : m_messages)
            if (m.msg.Kind() == LOGIC_MSG_ANSWER && m.msg.RequestId() == requestId)
                return true;
        return false;
    }
    // The answer to the request of this id.
    int AnswerOf(int requestId)
    {
        LogicMsg answer;
        const bool got = WaitFor(
            [&](const LogicMsg &m) { return m.Kind() == LOGIC_MSG_ANSWER && m.RequestId() == requestId; }, &answer);
        // -100 stands for no answer within the wait; it differs from the -1, 0, 1 and 2 that the
        // tests expect as real answers.
        return got ? answer.Result() : -100;
    }
    // Counts by id alone, whatever the kind. A search's answer and its results share one id, so
    // tests that want only the results subtract one for the answer.
    int Count(int id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const LogicQueueMsg &m : m_messages)
            count += m.msg.Id() == id ? 1 : 0;
        return count;
    }

protected:
    int OnRoute(const LogicQueueMsg &message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
        m_changed.notify_all();
        return 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Messages are kept for the whole test and never removed, which is what lets WaitFor and Count
    // look back.
    std::vector<LogicQueueMsg> m_messages;
};

// Puts a real module between the test's adapter and a collector. Request posts straight into the
// module's queue, the module calls the adapter, and its answers and notes end up in the collector,
// while events for the host reach the inherited recorder.
struct PlaybackModule : CExportsFixture
{
    std::shared_ptr<CPlaybackAdapter> adapter = std::make_shared<CPlaybackAdapter>();
    std::unique_ptr<CCollector> collector;
    std::unique_ptr<CPlayBackMdl> module;
    int device = 0;
    int nextRequest = 1000;
    QTemporaryDir folder;

    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        // The adapter goes in before the device is added, so the device's calls meet the test's
        // adapter from the start.
        replaceSocketInterface(0, adapter);
        device = Tesra_Client_AddDeviceByIP("127.0.0.9", 34567, "admin", "", 0, "Cam", 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        // No real login takes place; the handle is written into the device's record. 77 is the
        // value PictureSearchOnAdapterThreadsReportsUntilItsFinalStatus later expects in the
        // search condition.
        ASSERT_TRUE(CDataCenter::Instance()->ModifyDevice(device, [](Tesra_DeviceInfo &d) { d.LoginHandle = 77; }));
        collector = std::make_unique<CCollector>();
        // The module gets a bare pointer to the collector, so the collector has to be made first
        // and outlive it.
        module = std::make_unique<CPlayBackMdl>(collector.get());
        module->StartThread(QThread::InheritPriority);
    }
    void TearDown() override
    {
        // The order matters. A search still held at the gate would keep its thread from ending, so
        // the gate opens first; the module goes before the collector it sends to; the adapter
        // leaves its slot only once the library is down.
        adapter->Open();
        module.reset();
        collector.reset();
        CExportsFixture::TearDown();
        replaceSocketInterface(0, nullptr);
    }

    // Posts a request to the module; its request id.
    int Request(int id, const std::function<void(LogicMsg &)> &fill)
    {
        LogicQueueMsg queued;
        queued.msg.Id() = id;
        queued.msg.Kind() = LOGIC_MSG_REQUEST;
        // Ids start at 1001 and are not used twice within a test, so AnswerOf cannot take an
        // earlier request's answer for this one.
        queued.msg.RequestId() = ++nextRequest;
        fill(queued.msg);
        // The request looks as if the dispatcher had routed it, though it skips the dispatcher's
        // own queue.
        queued.source = MODULE_DISPATCHER;
        queued.dest = MODULE_PLAYBACK;
        CProcessBase::PushMessage(module.get(), queued);
        return queued.msg.RequestId();
    }
    // Posts a record search and waits for its answer. Only the device and the search id are set;
    // the rest keeps the defaults of RecordSearchRequest.
    int Search(int deviceId, int searchId)
    {
        return collector->AnswerOf(Request(MSG_PB_RECORD_SEARCH, [&](LogicMsg &m) {
            RecordSearchRequest search;
            search.device = deviceId;
            search.searchId = searchId;
            search.To(m);
        }));
    }
    // Counts the cached result pages by asking for index 0, 1, 2 and so on until one is refused.
    // With two pages, 0 and 1 give 0 and index 2 ends the loop, so the result is 2.
    static int Pages()
    {
        int count = 0;
        while (CSessionCache::Instance().GetQueryResult(count, nullptr) == 0)
            ++count;
        return count;
    }
    // Puts pages straight into the cache, so a test can watch what a search does to them without
    // having to run one that finds something.
    static void AddPages(int count)
    {
        for (int i = 0; i < count; ++i) {
            CSessionCache::QueryPage page;
            page.deviceId = 1;
            page.entries.resize(3);
            CSessionCache::Instance().AddQueryResult(std::move(page));
        }
    }
    // A file download's record of channel 0, under a new handle.
    int FileDownload()
    {
        PlaybackFileSession record;
        record.playbackHandle = CPlaybackHandle::NewPlaybackHandle();
        record.deviceId = device;
        record.downloadFlag = 1;
        RecordFileEntry entry;
        entry.deviceId = device;
        std::strcpy(entry.fileName, "/idea0/2024-03-05/001/10.00.00-10.01.00[R][@1][0].h264");
        // 10:00:00 UTC on 5 March 2024. The end is 60 seconds later, matching the minute in the
        // file name.
        entry.beginTime = 1709632800;
        entry.endTime = 1709632860;
        record.files.append(entry);
        // The record must be in the cache before the open is posted: the request carries only a
        // handle and a kind, and the rest is looked up by the handle.
        CSessionCache::Instance().SetFileSession(record.playbackHandle, record);
        return record.playbackHandle;
    }
    // A picture fetch of a channel that asks for a passing name ("Temp").
    int PictureFetch(int channel)
    {
        PlaybackFileSession record;
        record.playbackHandle = CPlaybackHandle::NewPlaybackHandle();
        record.deviceId = device;
        record.channel = channel;
        record.downloadFlag = 1;
        RecordFileEntry entry;
        entry.deviceId = device;
        // The adapter writes this channel into the picture, which lets the test tell two pictures
        // apart.
        entry.channel = static_cast<uint8_t>(channel);
        entry.pictureFlag = 1;
        entry.tempPicture = 1;
        std::strcpy(entry.fileName, "/idea0/2024-03-05/001/10.00.00-10.00.00[S][@1][0].jpg");
        entry.beginTime = 1709632800;
        // A picture is a moment, so its end equals its begin.
        entry.endTime = 1709632800;
        record.files.append(entry);
        CSessionCache::Instance().SetFileSession(record.playbackHandle, record);
        return record.playbackHandle;
    }
    int TimeDownload()
    {
        PlaybackTimeSession record;
        record.playbackHandle = CPlaybackHandle::NewPlaybackHandle();
        record.deviceId = device;
        record.beginTime = 1709632800;
        // One hour after the begin. No channel is set here or in FileDownload, so both downloads
        // fall on the same default channel and can refuse each other.
        record.endTime = 1709636400;
        CSessionCache::Instance().SetTimeSession(record.playbackHandle, record);
        return record.playbackHandle;
    }
    // The answer to an open; the GUI thread runs meanwhile, as a playback's window asks it things.
    int Open(int handle, int kind)
    {
        const int id = Request(MSG_PB_OPEN, [&](LogicMsg &m) {
            PlaybackRequest open;
            open.handle = handle;
            open.kind = kind;
            open.To(m);
            // The payload names the folder that downloads are saved to, as the picture test
            // confirms.
            std::strcpy(m.Payload(), folder.path().toUtf8().constData());
        });
        // Waiting in AnswerOf at once would block the GUI thread, and a module that asks it
        // something could then never answer. The events are pumped until the answer is there, and
        // AnswerOf then only reads it.
        PumpEvents([&] { return collector->Answered(id); }, 5s);
        return collector->AnswerOf(id);
    }
    // Matches on the third value, which for the download end events is -1 for a refusal and -2 for
    // a stop. Events recorded earlier count too, so clear them when an old one could match.
    bool WaitEvent(int type, int subType, intptr_t value, TestEvent *found = nullptr)
    {
        return events.WaitFor(
            [&](const TestEvent &e) { return e.type == type && e.subType == subType && e.v[2] == value; }, 5s, found);
    }
};

} // namespace

TEST_F(PlaybackModule, SearchIdKeepsOrClearsPagesAndTheResetRequestTouchesNeither)
{
    // An unknown device is refused after the pages were looked at.
    EXPECT_EQ(Search(device + 100, 5), -1);
    // Added after a first search with id 5, so that id is already the last one when the same
    // search comes again.
    AddPages(2);
    EXPECT_EQ(Search(device + 100, 5), -1);
    EXPECT_EQ(Pages(), 2) << "the same search keeps its earlier pages";
    // Device -101 asks for the reset and is answered 1. It carries id 6 on purpose: had the module
    // taken that as the last id, the next search with 5 would count as new and clear the pages.
    EXPECT_EQ(Search(-101, 6), 1);
    EXPECT_EQ(Pages(), 2) << "a reset removes nothing";
    EXPECT_EQ(Search(device + 100, 5), -1);
    EXPECT_EQ(Pages(), 2) << "and leaves the last search id as it was";
    EXPECT_EQ(Search(device + 100, 7), -1);
    EXPECT_EQ(Pages(), 0) << "a new search clears them";
}

TEST_F(PlaybackModule, QueryThreadRunsSearchesInOrderAndDropsWhatIsQueuedWhenStopped)
{
    // Holding the pointer keeps the queue alive past UnInstance, so its count can still be read at
    // the end.
    const auto queue = QueryThread::Instance();
    auto sink = std::make_shared<CRecordSearchSink>(nullptr);
    // Each request owns a user value that holds a share of the sink. The sink's use count
    // therefore tells at the end whether all of them were freed.
    const auto add = [&](int channel) {
        QueryThread::Request request;
        request.condition.requestId = device;
        request.condition.channel = channel;
        request.user = std::make_unique<CRecordSearchSink::User>();
        request.user->sink = sink;
        queue->AddRequest(std::move(request));
    };
    add(1);
    add(2);
    ASSERT_TRUE(adapter->WaitSearches(2));
    std::vector<CPlaybackAdapter::Search> done = adapter->Searches();
    EXPECT_EQ(done[0].channel, 1);
    EXPECT_EQ(done[1].channel, 2);
    // The thread rests between two searches; at least 10 ms must lie between the end of one and
    // the begin of the next.
    EXPECT_GE(done[1].begin - done[0].end, 10ms);

    // The gate closes before search 3 is queued, and 4 to 6 follow only once 3 is held there. So
    // they are certain to be still waiting in the queue when the stop comes.
    adapter->Close();
    add(3);
    ASSERT_TRUE(adapter->WaitSearching(3));
    add(4);
    add(5);
    add(6);
    // On a thread of its own, because the stop has to wait for search 3, and search 3 waits for
    // this thread to open the gate.
    std::thread stopper([] { QueryThread::UnInstance(); });
    // The stop has taken the instance; it raises the stop flag next, before
    // the thread's pause after search 3 can run out.
    EXPECT_TRUE(PumpEvents([] { return QueryThread::Peek() == nullptr; }));
    adapter->Open();
    stopper.join();
    done = adapter->Searches();
    // Searches 1, 2 and 3. The one under way runs to its end, while 4, 5 and 6 are dropped.
    ASSERT_EQ(done.size(), 3u) << "nothing queued ran";
    EXPECT_EQ(done[2].channel, 3);
    EXPECT_EQ(queue->QueuedCount(), 0u);
    EXPECT_EQ(sink.use_count(), 1) << "every user value was freed";
}

// Sessions are cached by handle, and a window's file playback uses its window number as the
// handle. A drawn handle equal to such a number would reach another playback's session.
TEST_F(PlaybackModule, DrawnHandlesNeverEqualAWindowNumber)
{
    // The message centre's request counter goes well past the window numbers.
    for (int i = 0; i < 600; ++i) {
        LogicMsg nothing;
        nothing.Id() = MSG_PB_NO_OPERATION;
        nothing.Kind() = LOGIC_MSG_REQUEST;
        CAppThread::Post(nothing);
    }
    // No widget behind the window: nothing is drawn, only the slot counts.
    ASSERT_EQ(Tesra_Client_CreatePlayWindow(256, 0x1000, 1), 0);
    Tesra_TimeRecordInfo span {};
    span.DeviceID = device + 100; // the module refuses it; the handle is drawn all the same
    span.BeginTime = 1709632800;
    span.EndTime = 1709636400;
    // 1 only says that the request was taken; the module's refusal of the device comes later and
    // does not undo the drawn handle.
    ASSERT_EQ(Tesra_Client_PlaybackByTime(256, &span, 0, 0, nullptr, 0), 1);
    const int handle = CMessageCenter::Instance()->GetPlaybackWndInfo(256)->GetPlayHandle();
    EXPECT_GE(handle, CPlaybackHandle::kFirstDrawnHandle);
    for (int i = 0; i < 1000; ++i)
        EXPECT_GE(CPlaybackHandle::NewPlaybackHandle(), CPlaybackHandle::kFirstDrawnHandle);
    Tesra_Client_StopPlayback(256);
}

TEST_F(PlaybackModule, DownloadsOfOneChannelRefuseEachOther)
{
    const int first = FileDownload();
    ASSERT_EQ(Open(first, CPlayBackMdl::KIND_FILE_DOWNLOAD), 0);
    // Its progress (one tenth) marks it as running.
    const auto isProgress = [](const LogicMsg &m) {
        return m.Id() == MSG_NOTE_PLAYBACK_EVENT
            && PlaybackEventNote::From(m).event == CPlayBackMdl::NOTIFY_DOWNLOAD_POS;
    };
    // In this note the message's device field carries the playback handle; the device itself
    // travels in value52, checked below.
    ASSERT_TRUE(collector->WaitFor([&](const LogicMsg &m) { return isProgress(m) && m.DeviceId() == first; }));
    LogicMsg message;
    ASSERT_TRUE(collector->WaitFor(isProgress, &message));
    const PlaybackEventNote progress = PlaybackEventNote::From(message);
    EXPECT_EQ(progress.status, CPlayBackMdl::KIND_FILE_DOWNLOAD);
    EXPECT_EQ(progress.value, 100);
    EXPECT_EQ(progress.value52, device);

    // A second file download of the channel, and a time download of it.
    EXPECT_EQ(Open(FileDownload(), CPlayBackMdl::KIND_FILE_DOWNLOAD), 2);
    TestEvent refused;
    ASSERT_TRUE(WaitEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, -1, &refused));
    EXPECT_EQ(refused.v[0], device);
    EXPECT_EQ(refused.v[1], 0);
    // The rule reaches across kinds: a running file download also refuses a time download of its
    // channel. The answer is 2, apart from the -1 of an open that fails.
    EXPECT_EQ(Open(TimeDownload(), CPlayBackMdl::KIND_TIME_DOWNLOAD), 2);
    EXPECT_TRUE(WaitEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_TIME_DOWNLOAD_ENDED, -1));

    // Stopped, the file download says so; then a time download runs and refuses a file download.
    EXPECT_EQ(collector->AnswerOf(Request(MSG_PB_CLOSE,
                  [&](LogicMsg &m) {
                      PlaybackRequest close;
                      close.handle = first;
                      close.kind = CPlayBackMdl::KIND_FILE_DOWNLOAD;
                      close.To(m);
                  })),
        0);
    EXPECT_TRUE(WaitEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, -2));
    EXPECT_FALSE(module->HasSession(device, 0, CPlayBackMdl::KIND_FILE_DOWNLOAD));
    // The first refusal left an ended event with -1 in the record. Without clearing it, the last
    // wait of this test would succeed on the old event.
    events.Clear();
    EXPECT_EQ(Open(TimeDownload(), CPlayBackMdl::KIND_TIME_DOWNLOAD), 0);
    EXPECT_EQ(Open(FileDownload(), CPlayBackMdl::KIND_FILE_DOWNLOAD), 2);
    EXPECT_TRUE(WaitEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, -1));
}

TEST_F(PlaybackModule, PictureFetchesAtOnceKeepTheirOwnPictures)
{
    // Both fetches name the same file and the same second and differ only in channel, so a passing
    // name built from the time alone would make the second overwrite the first.
    ASSERT_EQ(Open(PictureFetch(0), CPlayBackMdl::KIND_FILE_DOWNLOAD), 0);
    ASSERT_EQ(Open(PictureFetch(1), CPlayBackMdl::KIND_FILE_DOWNLOAD), 0);
    const QStringList paths = adapter->PicturePaths();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_NE(paths[0], paths[1]);
    // The opens were answered one after the other, so the position in the list equals the channel.
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        const QFileInfo picture(paths[channel]);
        EXPECT_EQ(picture.absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(picture.suffix(), "jpg");
        QFile file(paths[channel]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "picture of channel " + QByteArray::number(channel));
    }
}

TEST_F(PlaybackModule, StopRecordingWithNothingRecordingAnswersMinusOneWithoutNotification40)
{
    PlaybackFileSession record;
    record.playbackHandle = 256;
    record.deviceId = device;
    record.wndNo = 256;
    // One empty entry is enough: the session exists, so the -1 comes from there being no recording
    // and not from an unknown handle.
    record.files.append(RecordFileEntry());
    CSessionCache::Instance().SetFileSession(256, record);
    for (int kind : { 0, 1 }) {
        EXPECT_EQ(collector->AnswerOf(Request(MSG_PB_STOP_LOCAL_RECORD,
                      [&](LogicMsg &m) {
                          PlaybackStepRequest stop;
                          stop.handle = 256;
                          stop.kind = kind;
                          stop.To(m);
                      })),
            -1);
    }
    // Unknown requests are refused too.
    EXPECT_EQ(collector->AnswerOf(Request(MSG_PB_CAPTURE, [](LogicMsg &) {})), -1);
    EXPECT_EQ(collector->Count(MSG_NOTE_PLAYBACK_RECORD_END), 0);
    EXPECT_FALSE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, 200ms));
}

TEST_F(PlaybackModule, ScheduleProgramReadsItsDiskReserveInGiB)
{
    // The schedule program's library, with its user's disk in config.ini.
    module.reset();
    // The library is taken down and started again with 1 as the last argument, which makes it the
    // schedule program's. The module goes first because it works on the library's state; login and
    // login handle are set again afterwards.
    Tesra_Client_UnInit();
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 1), 0);
    LogIn("admin", "quast");
    ASSERT_TRUE(CDataCenter::Instance()->ModifyDevice(device, [](Tesra_DeviceInfo &d) { d.LoginHandle = 77; }));
    module = std::make_unique<CPlayBackMdl>(collector.get());
    module->StartThread(QThread::InheritPriority);
    const qint64 freeMiB = QStorageInfo(folder.path()).bytesAvailable() / (1024 * 1024);
    // With more than 4096 MiB free, the reserve used below, free GiB less 2, is at least 2 and
    // never zero or negative.
    ASSERT_GT(freeMiB, 4096) << "the test needs a few GiB free";

    // A file playback without a window fails to open and keeps its session for the request.
    PlaybackFileSession record;
    record.playbackHandle = 256;
    record.deviceId = device;
    record.wndNo = -1;
    record.files.append(RecordFileEntry());
    CSessionCache::Instance().SetFileSession(256, record);
    EXPECT_EQ(Open(256, CPlayBackMdl::KIND_FILE), -1);
    ASSERT_TRUE(module->HasSession(device, 0, CPlayBackMdl::KIND_FILE));

    // Writes the disk and reserve into a fresh config.ini, asks for a recording and tells whether
    // its start was announced. The file is closed before the request so that its contents are on
    // disk when the module reads them. The answer itself is not checked, as the recording cannot
    // run without a window.
    const auto startRecording = [&](qint64 reserveGiB, const QByteArray &disk, const QByteArray &recordFolder) {
        QFile config(CLibSettings::ConfigPathIn(CDataCenter::UserFolder()));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Skedra]\nDiskNo=" + disk + "\nDiskReserveSpace=" + QByteArray::number(reserveGiB) + "\n");
        config.close();
        events.Clear();
        collector->AnswerOf(Request(MSG_PB_START_LOCAL_RECORD, [&](LogicMsg &m) {
            PlaybackStepRequest start;
            start.handle = 256;
            start.kind = CPlayBackMdl::KIND_FILE;
            start.To(m);
            std::strcpy(m.Payload(), recordFolder.constData());
        }));
        // The start is announced only once a disk has room beyond the reserve.
        return events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 300ms);
    };
    const QByteArray disk = QFile::encodeName(folder.path());
    // With 50000 MiB free, 50000 / 1024 is 48. A reserve of 49 GiB is 50176 MiB, more than is
    // free, so no disk fits; 46 GiB is 47104 MiB and leaves room. Read as MiB, 49 would fit easily
    // and this check would fail.
    EXPECT_FALSE(startRecording(freeMiB / 1024 + 1, disk, disk)) << "more GiB than free: no disk";
    EXPECT_TRUE(startRecording(freeMiB / 1024 - 2, disk, disk)) << "fewer GiB than free: the disk takes it";
    // A disk and record folder named with a byte that is no UTF-8 are those
    // very folders.
    const QByteArray odd = disk + "/disk\xff";
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    // The temporary folder's own removal skips a name that is no UTF-8.
    std::vector<QByteArray> made;
    // A shared_ptr runs its deleter even for a null pointer, so this cleans up at every way out of
    // the test. The channel folders go before their parent, because rmdir takes only empty
    // folders.
    const std::shared_ptr<void> removed(nullptr, [&](void *) {
        for (const QByteArray &path : made)
            ::rmdir(path.constData());
        ::rmdir(odd.constData());
    });
    EXPECT_TRUE(startRecording(freeMiB / 1024 - 2, odd, odd)) << "the folder is found by its bytes";
    // The channel's folder is made in it (the recording itself needs a window).
    if (DIR *entries = ::opendir(odd.constData())) {
        while (const dirent *entry = ::readdir(entries)) {
            // Passes over the entries for the folder itself and its parent, which begin with a
            // dot.
            if (entry->d_name[0] != '.')
                made.push_back(odd + '/' + entry->d_name);
        }
        ::closedir(entries);
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made.at(0).startsWith(odd + "/Ch1_")) << made.at(0).toStdString();
    EXPECT_EQ(::rmdir(made.at(0).constData()), 0);
    // Already removed above, so the guard has nothing left to try again.
    made.clear();
    ASSERT_EQ(::rmdir(odd.constData()), 0);
    EXPECT_FALSE(startRecording(freeMiB / 1024 - 2, odd, odd)) << "a folder that is gone has no room";
}

TEST_F(PlaybackModule, PictureSearchOnAdapterThreadsReportsUntilItsFinalStatus)
{
    const int request = Request(MSG_PB_RECORD_SEARCH, [&](LogicMsg &m) {
        RecordSearchRequest search;
        search.device = device;
        search.channel = 2;
        search.pictures = 1;
        // Type 16 goes to FindFile and its own callback, not to the query thread that serves the
        // other searches here.
        search.recordType = 16;
        search.searchId = 9;
        search.To(m);
    });
    EXPECT_EQ(collector->AnswerOf(request), 0) << "answered at once; the results follow";
    CPlaybackAdapter::Kept kept;
    ASSERT_TRUE(adapter->WaitFindFile(&kept));
    EXPECT_EQ(kept.condition.requestId, device);
    EXPECT_EQ(kept.condition.recordType, 16);
    EXPECT_EQ(kept.condition.pictureFlag, 1);
    EXPECT_EQ(kept.condition.loginHandle, 77);

    // Long after the request: two pictures on one thread, the final status on another.
    RecordQueryItem item;
    std::memset(&item, 0, sizeof(item));
    item.channel = 2;
    item.recordType = 16;
    std::strcpy(item.fileName, "/FacePath/a.jpg");
    item.beginTime = { 2024, 5, 31, 0, 23, 59, 59, 0 };
    // Both threads are joined before the test goes on: item lives on this stack, and the join also
    // fixes the order, pictures first and the final status last.
    std::thread([&] {
        kept.callback(device, &item, 1, kept.user);
        kept.callback(device, &item, 1, kept.user);
    }).join();
    std::thread([&] { kept.callback(device, &item, -1, kept.user); }).join();

    ASSERT_TRUE(collector->WaitFor([](const LogicMsg &m) { return m.Id() == MSG_PB_RECORD_SEARCH && m.Result() < 0; }));
    // Four messages bear this id: the answer, two pictures and the end. Less the answer, that
    // makes 3.
    EXPECT_EQ(collector->Count(MSG_PB_RECORD_SEARCH) - 1, 3) << "two pictures and the end after the answer";
    LogicMsg first;
    ASSERT_TRUE(collector->WaitFor(
        [](const LogicMsg &m) { return m.Id() == MSG_PB_RECORD_SEARCH && m.Result() == 1; }, &first));
    Tesra_RecordInfo record;
    std::memcpy(&record, first.Payload(), sizeof(record));
    EXPECT_STREQ(record.FileName, "/FacePath/a.jpg");
    EXPECT_EQ(record.Channel, 2);
    EXPECT_EQ(record.Stream, 1);
    // The device's time is read as local time, so the expected value is built from the same local
    // date and time.
    EXPECT_EQ(record.BeginTime, QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)).toSecsSinceEpoch());
}

TEST_F(PlaybackModule, SearchFillingWholePagesEndsOnce)
{
    const auto isEnd = [](const LogicMsg &m) { return m.Id() == MSG_PB_RECORD_SEARCH && m.Result() < 0; };
    EXPECT_EQ(collector->Count(MSG_PB_RECORD_SEARCH), 0);
    Request(MSG_PB_RECORD_SEARCH, [&](LogicMsg &m) {
        RecordSearchRequest search;
        search.device = device;
        // Channel 9 selects the adapter's script of two files, an empty page and the end.
        search.channel = 9;
        search.searchId = 3;
        search.To(m);
    });
    ASSERT_TRUE(collector->WaitFor(isEnd));
    // Grace for a second end, which would follow the first at once.
    std::this_thread::sleep_for(300ms);
    // Four messages less the answer. If the empty page were also taken for an end, the count would
    // be 4.
    EXPECT_EQ(collector->Count(MSG_PB_RECORD_SEARCH) - 1, 3) << "the answer, two files and one end";
    LogicMsg end;
    ASSERT_TRUE(collector->WaitFor(isEnd, &end));
    EXPECT_EQ(end.Result(), -2);
    EXPECT_EQ(RecordSearchResult::From(end).channel, 9);
}

// A family that plays no time spans (or refuses a file) answers its start
// with a negative result code: the open fails.
TEST_F(PlaybackModule, AStartTheAdapterRefusesOpensNothing)
{
    // The window exists, so the failure cannot come from a missing one; both sessions below name
    // it.
    ASSERT_EQ(Tesra_Client_CreatePlayWindow(256, 0x1000, 1), 0);
    PlaybackTimeSession span;
    span.playbackHandle = CPlaybackHandle::NewPlaybackHandle();
    span.deviceId = device;
    span.beginTime = 1709632800;
    span.endTime = 1709636400;
    span.wndNo = 256;
    span.hwnd = 0x1000;
    CSessionCache::Instance().SetTimeSession(span.playbackHandle, span);
    PlaybackFileSession file;
    file.playbackHandle = CPlaybackHandle::NewPlaybackHandle();
    file.deviceId = device;
    file.wndNo = 256;
    file.hwnd = 0x1000;
    RecordFileEntry entry;
    entry.deviceId = device;
    std::strcpy(entry.fileName, "/idea0/2024-03-05/001/10.00.00-10.01.00[R][@1][0].h264");
    entry.beginTime = 1709632800;
    entry.endTime = 1709632860;
    file.files.append(entry);
    CSessionCache::Instance().SetFileSession(file.playbackHandle, file);

    // The test adapter overrides the downloads but not the playback starts, so both kinds meet the
    // answer of CFakeAdapter.
    const std::pair<int, int> starts[]
        = { { span.playbackHandle, CPlayBackMdl::KIND_TIME }, { file.playbackHandle, CPlayBackMdl::KIND_FILE } };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.second);
        EXPECT_EQ(Open(start.first, start.second), -1);
    }
}
