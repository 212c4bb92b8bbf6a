// Playback sessions against the device simulator through the maker's adapter:
// a file played into an offscreen window with its controls, a span started
// part-way, seeks, downloads with their names, progress and stall reports,
// downloads by time, and the end taken from a position stuck near it. The
// session's clock is the test's, so the 10 s and 30 s rules need no waiting.
#include "CDevsimFixture.h"
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestSessionHost.h"
#include "CTestStreams.h"
#include "Ravok.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CPlaybackSession.h"
#include "media/IPlaybackListener.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The simulator's user list and the log-in record both take the password from here, so the two
// cannot drift apart.
constexpr const char *kPassword = "playback-pw";
// Key of the record in the session host's device map and the device id in the requests. The two
// have to agree for a session to be matched with the log-in made in SetUp.
constexpr int kDeviceId = 1;

// The text carries no zone, so Qt reads it as local time. Entry() turns the seconds back into a
// local date and time, so the round trip gives the same clock reading in whatever zone the test
// runs.
int64_t Seconds(const char *local)
{
    return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}

// What a session told its listener, with the moment it came.
class CListener : public IPlaybackListener
{
public:
    // The tests read kind 3 as a playing position and kind 4 as download progress, both per mille
    // with 1000 for the end, and kind 9 as a stall report.
    struct Note
    {
        int kind;
        int value;
        std::chrono::steady_clock::time_point at;
    };

    // Notes are appended under the lock, so a report may come from another thread while the test
    // reads. The session pointer is dropped: a test that counts reports needs a listener of its
    // own for each session.
    void OnPlaybackNotify(int kind, CPlaybackSession *, int value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notes.push_back({ kind, value, std::chrono::steady_clock::now() });
    }
    // Returns a copy in order of arrival, so a caller can index and compare it without the lock
    // while further notes come in.
    std::vector<Note> Notes(int kind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Note> notes;
        for (const Note &note : m_notes)
            if (note.kind == kind)
                notes.push_back(note);
        return notes;
    }
    // A negative value, the default, counts each note of the kind; otherwise the value must match
    // too. Count(4) gives all progress reports, Count(4, 1000) just those that say the download is
    // complete. The lock is taken inside Notes(), so this must not be called with it held: the
    // mutex is not recursive.
    size_t Count(int kind, int value = -1) const
    {
        size_t count = 0;
        // The conditional takes in the whole "or" expression, so each note adds 1 or 0.
        for (const Note &note : Notes(kind))
            count += value < 0 || note.value == value ? 1 : 0;
        return count;
    }

private:
    // Mutable because the const readers lock it as well.
    mutable std::mutex m_mutex;
    std::vector<Note> m_notes;
};

// The session's clock: the system's moved on by an offset, or a fixed moment.
struct CTestClock
{
    // Seconds added to either base. A test raises it to let session time pass without waiting.
    // Both fields are atomic, so the session may read the clock on another thread while the test
    // moves it.
    std::atomic<int64_t> offset { 0 };
    // Zero means "not fixed": the system's time is used then.
    std::atomic<int64_t> fixed { 0 };
    // The offset also applies to a fixed moment: fixed at T and moved on three times by 1, the
    // clock reads T + 3 however long the test really took.
    int64_t Now() const { return (fixed != 0 ? fixed.load() : QDateTime::currentSecsSinceEpoch()) + offset; }
    CPlaybackSession::Clock Function()
    {
        // The function holds a bare pointer to this clock, so the clock must outlive the session.
        // The tests declare clock and listener before the session, which is therefore destroyed
        // first.
        return [this]() { return Now(); };
    }
};

// Each test gets a fresh simulator with one recorded channel, a log-in through the adapter, the
// decode channel pool, a recording session host and a window. The tests drive CPlaybackSession and
// check it from three sides: the listener's notes, the host's events and the device's journal.
class PlaybackSession : public testing::Test
{
protected:
    // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs, so it
    // has to cope with members that were not set yet.
    void SetUp() override
    {
        EnsureTestApplication();
        // Files of 60 s that end at noon. The times the tests ask for, 10:00 to 11:00 on that day,
        // lie inside, and the file that begins at 10:00:00 ends at 10:01:00. The per mille values
        // in the seek tests rest on this length.
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 } };
        const QJsonObject device { { "name", "Cam" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 1 },
            { "channelDefaults",
                QJsonObject { { "audio", false },
                    { "main",
                        QJsonObject {
                            { "width", 320 }, { "height", 180 }, { "frameRate", 10 }, { "keyFrameInterval", 10 } } },
                    { "recordings", recordings } } } };
        std::string error;
        ASSERT_TRUE(m_sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        m_decodeHost = CTestDecodeHost::Install(0);
        m_pool = CDecodeChannelManager::Instance();
        ASSERT_TRUE(m_pool->init(CDecodeChannelManager::kMaxChannels));
        m_adapter = getSocketInterface(0, 0);
        ASSERT_TRUE(m_adapter);

        const CDevsimFixture::Device &sim = m_sim.Devices().at(0);
        Tesra_DeviceInfo record {};
        record.DeviceID = kDeviceId;
        record.DeviceType = 2;
        // The record is zeroed and each copy stops one byte short, so the strings stay terminated
        // even when cut.
        std::strncpy(record.Name, "Cam", sizeof(record.Name) - 1);
        std::strncpy(record.Address, sim.address.c_str(), sizeof(record.Address) - 1);
        std::strncpy(record.UserName, "admin", sizeof(record.UserName) - 1);
        std::strncpy(record.Password, kPassword, sizeof(record.Password) - 1);
        record.Port = sim.port;
        // A separate copy for the adapter to work on through the pointer. The record itself
        // changes just by the handle returned.
        Tesra_DeviceInfo target = record;
        record.LoginHandle = m_adapter->ConnectDevice(record, &target);
        ASSERT_GT(record.LoginHandle, 0);
        // Kept apart from the host's record: Entry() searches with it, and TearDown can log out
        // even if SetUp stopped before the host was made.
        m_login = record.LoginHandle;
        m_host = std::make_shared<CTestSessionHost>();
        // The host's map takes a copy, so the log-in handle has to be in the record by now.
        m_host->devices[kDeviceId] = record;
        ISessionHost::Install(m_host);
        ASSERT_TRUE(m_folder.isValid());
        m_window = MakeTestWindow();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: first the host, then the log-in, the adapter, the pool and last
        // the decode host.
        ISessionHost::Install(nullptr);
        if (m_adapter && m_login > 0)
            m_adapter->DisconnectDevice(m_login);
        // The fixture's own reference goes before the factory is told to release the adapter; the
        // pool below is handled the same way before UnInstance().
        m_adapter.reset();
        releaseSocketInterface(0, 0);
        m_pool.reset();
        CDecodeChannelManager::UnInstance();
        CTestDecodeHost::Uninstall();
    }

    // The device's file of channel 0 that begins at `begin`, as the playback module names it.
    RecordFileEntry Entry(const char *begin)
    {
        // Asks the device for the files in a 30 s span and takes the first one found. Half a
        // file's length keeps the span within a single file: for 10:00:00 the search ends at
        // 10:00:30, before the next file begins at 10:01:00.
        Ravok_FindCondition condition {};
        const QDateTime from = QDateTime::fromSecsSinceEpoch(Seconds(begin));
        const QDateTime to = from.addSecs(30);
        condition.Begin = { from.date().year(), from.date().month(), from.date().day(), from.time().hour(),
            from.time().minute(), from.time().second() };
        condition.End = { to.date().year(), to.date().month(), to.date().day(), to.time().hour(), to.time().minute(),
            to.time().second() };
        Ravok_FileEntry found[4] = {};
        int count = 0;
        // The buffer's size is given in bytes, not in entries. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(Ravok_FindFile(m_login, &condition, found, sizeof(found), &count, 5000), 1);
        EXPECT_GE(count, 1);
        // Reads the device's fields as local time, the reverse of how the condition was filled.
        const auto seconds = [](const Ravok_Time &t) {
            return uint32_t(
                QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second)).toSecsSinceEpoch());
        };
        RecordFileEntry entry;
        entry.deviceId = kDeviceId;
        entry.channel = 0;
        entry.beginTime = seconds(found[0].Begin);
        entry.endTime = seconds(found[0].End);
        entry.fileSize = uint32_t(found[0].Size);
        // Copies as many bytes as the entry's field holds, so the SDK's field must be at least
        // that long.
        std::memcpy(entry.fileName, found[0].FileName, sizeof(entry.fileName));
        return entry;
    }
    // Builds a request with a single file. The playback handle follows the window number; a test
    // that needs a longer list or another start changes the result before it starts the session.
    PlaybackFileSession FileRequest(const RecordFileEntry &entry, int wndNo = 256)
    {
        PlaybackFileSession request;
        request.playbackHandle = wndNo;
        request.deviceId = kDeviceId;
        request.channel = 0;
        request.wndNo = wndNo;
        request.hwnd = WindowHandle(m_window.get());
        request.files.append(entry);
        return request;
    }
    // Takes local times as text, like Entry(). The window number can be -1, as the download by
    // time uses it.
    PlaybackTimeSession TimeRequest(const char *begin, const char *end, int wndNo = 257)
    {
        PlaybackTimeSession request;
        request.playbackHandle = 9;
        request.beginTime = uint32_t(Seconds(begin));
        request.endTime = uint32_t(Seconds(end));
        request.deviceId = kDeviceId;
        request.channel = 0;
        request.wndNo = wndNo;
        request.hwnd = WindowHandle(m_window.get());
        return request;
    }
    // The value of the device's journal entries of a kind, in order.
    std::vector<QJsonObject> Journal(const char *kind)
    {
        // The journal grows over the whole test. Where a test compares exact entries, it calls
        // ClearReceived() first so that earlier requests do not count.
        std::vector<QJsonObject> entries;
        for (const QJsonValue &value : m_sim.Received(0, kind))
            entries.push_back(value.toObject());
        return entries;
    }

    // Declared first and so destroyed last: the simulator outlives the fixture's other members.
    CDevsimFixture m_sim;
    CTempHome m_home;
    QTemporaryDir m_folder;
    std::shared_ptr<CTestDecodeHost> m_decodeHost;
    std::shared_ptr<CDecodeChannelManager> m_pool;
    std::shared_ptr<ISocketInterFace> m_adapter;
    std::shared_ptr<CTestSessionHost> m_host;
    std::unique_ptr<QWidget> m_window;
    // Zero until the log-in succeeds; TearDown disconnects positive handles alone.
    int m_login = 0;
};

// A file plays into the window with (3, 8); its positions rise and reach
// the listener at most once a second of the session's clock (here frozen
// and moved on by the test); pause toggles and holds them; the speed steps;
// stop raises (3, 9).
TEST_F(PlaybackSession, FilePlaysWithItsControls)
{
    CTestClock clock;
    // Frozen at a real moment, so no session second passes unless the test adds one.
    clock.fixed = QDateTime::currentSecsSinceEpoch();
    CListener listener;
    CPlaybackSession session(&listener, clock.Function());
    const int handle = session.StartByFile(false, FileRequest(Entry("2024-03-05 10:00:00")), false, 0, QString());
    ASSERT_GT(handle, 0);
    EXPECT_EQ(session.GetHandle(), handle);
    TestEvent started;
    ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_OPENED, 0ms, &started));
    EXPECT_EQ(started.v[0], kDeviceId);
    EXPECT_EQ(started.v[1], 0);
    EXPECT_EQ(started.v[2], 256);

    // The first position needs no step of the clock.
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(3) == 1; }, 15s));
    // Each round waits longer than a real second and expects no new report, then moves the clock
    // by 1 s and expects exactly one. The counts go 1 to 2, 2 to 3 and 3 to 4.
    for (size_t reports = 1; reports <= 3; ++reports) {
        PumpFor(1200ms);
        EXPECT_EQ(listener.Count(3), reports);
        clock.offset += 1;
        ASSERT_TRUE(PumpUntil([&] { return listener.Count(3) == reports + 1; }, 5s));
    }
    const std::vector<CListener::Note> positions = listener.Notes(3);
    // Neighbours may be equal, but over the whole run the position has to have moved.
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i].value, positions[i - 1].value);
    EXPECT_GT(positions.back().value, positions.front().value);
    int width = 0;
    int height = 0;
    // The decode channel carries the same number as the window.
    EXPECT_TRUE(m_pool->getChannel(256)->GetPictureSize(0, &width, &height));
    EXPECT_EQ(width, 320);

    EXPECT_TRUE(session.PausePlayback());
    // Gives a report that was already under way time to arrive before the count is taken.
    PumpFor(300ms);
    const size_t held = listener.Count(3);
    // Without this step the frozen clock alone would hold the reports back, and the check would
    // say nothing about the pause.
    clock.offset += 1;
    PumpFor(1500ms);
    EXPECT_EQ(listener.Count(3), held);
    EXPECT_TRUE(session.PausePlayback());
    clock.offset += 1;
    EXPECT_TRUE(PumpUntil([&] { return listener.Count(3) > held; }, 5s));

    // Faster three times, then no further; a slower then asks the fast level 3.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    // Here 2 asks for faster and 1 for slower.
    EXPECT_TRUE(session.SetPlaySpeed(2));
    EXPECT_TRUE(session.SetPlaySpeed(2));
    EXPECT_TRUE(session.SetPlaySpeed(2));
    EXPECT_FALSE(session.SetPlaySpeed(2));
    EXPECT_TRUE(session.SetPlaySpeed(1));
    std::vector<int> fast;
    // Other play controls share this journal kind, so the action is filtered.
    for (const QJsonObject &entry : Journal("playControl"))
        if (entry.value("action").toInt() == RAVOK_PLAY_FAST)
            fast.push_back(entry.value("value").toInt());
    // The first three values are the steps up, the last 3 is the step down. The refused fourth
    // step leaves no entry, so it did not reach the device as a fast request.
    EXPECT_EQ(fast, (std::vector<int> { 1, 2, 3, 3 }));

    EXPECT_TRUE(session.StopPlayback());
    TestEvent stopped;
    ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_CLOSED, 0ms, &stopped));
    EXPECT_EQ(stopped.v[2], 256);
    EXPECT_EQ(session.GetHandle(), 0);
    EXPECT_FALSE(m_pool->getChannel(256)->IsOpened());
}

// A seek in place gives the device's answer; a seek at the start that the
// device refuses stops the new playback and its window.
TEST_F(PlaybackSession, SeeksAnswerWhatTheDeviceSays)
{
    CListener listener;
    CPlaybackSession session(&listener);
    const RecordFileEntry entry = Entry("2024-03-05 10:00:00");
    PlaybackFileSession request = FileRequest(entry);
    ASSERT_GT(session.StartByFile(false, request, false, 0, QString()), 0);
    // Per mille of a 60 s file: 500 is 30 s in, while 2000 below would be 120 s.
    EXPECT_TRUE(session.SeekPlayback(500, request, false));
    EXPECT_FALSE(session.SeekPlayback(2000, request, false)); // past the file's end
    EXPECT_TRUE(session.SeekPlayback(250, request, true));
    EXPECT_GT(session.GetHandle(), 0);
    EXPECT_TRUE(session.StopPlayback());

    // Armed after the first session has stopped, so the error meets the control sent by the next
    // start and not one of the earlier session's.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_PARAM, "playControl"));
    // A start 20 s into the file makes the session seek as part of starting.
    request.startTime = entry.beginTime + 20;
    CPlaybackSession refused(&listener);
    // A failed start returns 0 and leaves no handle behind, even though the device had already
    // opened the playback.
    EXPECT_EQ(refused.StartByFile(false, request, false, 0, QString()), 0);
    EXPECT_EQ(refused.GetHandle(), 0);
    EXPECT_FALSE(m_pool->getChannel(256)->IsOpened());
    // The device ended the playback it had opened for it.
    EXPECT_TRUE(PumpUntil([&] { return Journal("playback").size() >= 3; }, 5s));
}

// A seek in the second file of a list is measured against that file, not the
// list's first one.
TEST_F(PlaybackSession, SeekInALaterFileUsesThatFilesSpan)
{
    CListener listener;
    CPlaybackSession session(&listener);
    const RecordFileEntry played = Entry("2024-03-05 10:00:00");
    // Same begin as the played file but 10 s long, so the wrong file would give a different seek:
    // 500 per mille of it is 5 s, of the played one 30 s.
    RecordFileEntry first = played;
    first.endTime = first.beginTime + 10;
    first.fileSize = 1000;
    PlaybackFileSession request = FileRequest(first);
    request.files.append(played);
    // Set before the start, so the session begins with the second file.
    request.currentIndex = 1;
    ASSERT_GT(session.StartByFile(false, request, false, 0, QString()), 0);
    // Drops what the start itself sent, which leaves the seek as the one entry to compare.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    EXPECT_TRUE(session.SeekPlayback(500, request, false));
    std::vector<int> seeks;
    for (const QJsonObject &entry : Journal("playControl"))
        if (entry.value("action").toInt() == RAVOK_PLAY_SEEK)
            seeks.push_back(entry.value("value").toInt());
    EXPECT_EQ(seeks, (std::vector<int> { int(played.endTime - played.beginTime) / 2 }));
    EXPECT_TRUE(session.StopPlayback());
}

// A span started at per mille 500 of an hour begins 1800 s in, and its
// positions come from the frames' times.
TEST_F(PlaybackSession, SpanStartsAtItsPerMille)
{
    ASSERT_TRUE(m_sim.ClearReceived(0));
    CListener listener;
    CPlaybackSession session(&listener);
    ASSERT_GT(session.StartByTime(false, TimeRequest("2024-03-05 10:00:00", "2024-03-05 11:00:00"), 500, {}, {}), 0);
    EXPECT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_OPENED, 0ms));
    const std::vector<QJsonObject> opened = Journal("playOpen");
    ASSERT_EQ(opened.size(), 1u);
    // The start moves on by 3600 * 500 / 1000 = 1800 s while the end stays as asked.
    EXPECT_EQ(opened[0].value("begin").toString(), QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_EQ(opened[0].value("end").toString(), QStringLiteral("2024-03-05 11:00:00"));
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(3) >= 1; }, 15s));
    const int position = listener.Notes(3).front().value;
    // The position counts over the hour asked for, not over the half hour that was opened, which
    // would begin near 0. One per mille is 3.6 s here: 499 allows for a frame slightly before the
    // start, 510 for about 36 s of play.
    EXPECT_GE(position, 499);
    EXPECT_LE(position, 510);
    EXPECT_TRUE(session.StopPlayback());
}

// The played stream records into the device's channel folder; start and
// stop raise (3, 30) and (3, 31).
TEST_F(PlaybackSession, PlayedStreamRecordsLocally)
{
    CListener listener;
    CPlaybackSession session(&listener);
    ASSERT_GT(session.StartByFile(false, FileRequest(Entry("2024-03-05 10:00:00"), 260), false, 0, QString()), 0);
    // Waits until the stream really plays before recording it.
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(3) >= 1; }, 15s));
    // The test does not create this folder; the recording has to.
    const QString root = m_folder.filePath(QStringLiteral("records"));
    ASSERT_TRUE(session.StartRecord(0, root));
    EXPECT_TRUE(session.isRecording());
    TestEvent started;
    ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_RECORD_STARTED, 0ms, &started));
    EXPECT_EQ(started.v[2], 260);
    EXPECT_EQ(started.v[3], 1);
    PumpFor(1500ms);
    ASSERT_TRUE(session.StopRecord());
    EXPECT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_RECORD_STOPPED, 0ms));
    const QString name = session.GetRecordState().fileName;
    EXPECT_TRUE(name.endsWith(QLatin1String(".avi"))) << name.toStdString();
    // The state holds the bare file name. The folder is made of the channel counted from 1 and the
    // device's name, so channel 0 of "Cam" goes to Ch1_Cam.
    EXPECT_GT(QFileInfo(root + QStringLiteral("/Ch1_Cam/") + name).size(), 0);
    EXPECT_TRUE(session.StopPlayback());
}

// A position that stays above 900 reads as the end once, after 30 s of the
// session's clock.
TEST_F(PlaybackSession, StuckPositionNearTheEndEndsOnce)
{
    // Not fixed: it runs with the system and jumps by the offset.
    CTestClock clock;
    CListener listener;
    CPlaybackSession session(&listener, clock.Function());
    // The span is 1000 s long, so one per mille is one second. Starting at 950 puts the position
    // above 900 at once and leaves about 50 s before the real end, enough to stop the device in
    // time.
    const int handle
        = session.StartByTime(false, TimeRequest("2024-03-05 10:00:00", "2024-03-05 10:16:40"), 950, {}, {});
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(3) >= 1; }, 15s));
    // The device stops sending behind the session's back: the picture stays.
    ASSERT_TRUE(m_adapter->PausePlayback(handle, 0, 0, true));
    ASSERT_TRUE(PumpUntil(
        [&] {
            // One copy for the whole check, so a note that arrives meanwhile cannot shift the
            // indexes.
            const std::vector<CListener::Note> notes = listener.Notes(3);
            // Three alike: the player has shown what it had buffered.
            const size_t n = notes.size();
            // With four notes this compares indexes 3, 2 and 1, so the very first report is not
            // needed for the match.
            return n >= 4 && notes[n - 1].value == notes[n - 2].value && notes[n - 2].value == notes[n - 3].value;
        },
        20s));
    // Strictly between 900 and 1000: high enough for the rule to apply, yet not an end the device
    // reached by itself.
    const int stuck = listener.Notes(3).back().value;
    EXPECT_GT(stuck, 900);
    EXPECT_LT(stuck, 1000);
    // The picture is stuck, but the session's clock has not passed 30 s, so no end may be reported
    // yet.
    PumpFor(1200ms);
    EXPECT_EQ(listener.Count(3, 1000), 0u);
    clock.offset += 31;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(3, 1000) == 1; }, 5s));
    // A second period of the same length must not raise the end again.
    clock.offset += 31;
    PumpFor(2500ms);
    EXPECT_EQ(listener.Count(3, 1000), 1u);
    // The last note is a plain position once more: reports go on after the end was told, with the
    // stuck value and not 1000.
    EXPECT_GT(listener.Notes(3).back().value, 900);
    EXPECT_LT(listener.Notes(3).back().value, 1000);
    EXPECT_TRUE(session.StopPlayback());
}

// Downloads of one file at one moment get the unpadded stamp and a free
// name; progress ends with 1000 once.
TEST_F(PlaybackSession, DownloadNamesAndProgress)
{
    CTestClock clock;
    // The stamp is year, month, day, hour, minute and second without leading zeros: 2024, 3, 5, 9,
    // 3, 7 give 202435937. With the clock frozen the second download gets the same stamp, and its
    // name has to take the suffix _1.
    clock.fixed = Seconds("2024-03-05 09:03:07");
    const QString folder = m_folder.filePath(QStringLiteral("downloads"));
    const RecordFileEntry entry = Entry("2024-03-05 10:00:00");
    QByteArray first;
    for (const char *name : { "Cam_1_202435937.h265x", "Cam_1_202435937_1.h265x" }) {
        // New for each pass, so the counts below start from zero; the downloaded files stay in the
        // fixture's folder between passes.
        CListener listener;
        CPlaybackSession session(&listener, clock.Function());
        ASSERT_GT(session.StartByFile(true, FileRequest(entry, 300), false, 0, folder), 0);
        EXPECT_EQ(session.GetLocalPath(), folder + QLatin1Char('/') + QLatin1String(name));
        // "At least one", so that a doubled end report shows up in the exact count below instead
        // of in this wait.
        ASSERT_TRUE(PumpUntil([&] { return listener.Count(4, 1000) >= 1; }, 30s)) << name;
        // The SDK's end report comes after the last progress: it adds nothing.
        ASSERT_TRUE(PumpUntil([&] { return Journal("download").size() >= (first.isEmpty() ? 1u : 2u); }, 10s));
        // Leaves time for a late extra report before the notes are counted.
        PumpFor(300ms);
        const std::vector<CListener::Note> progress = listener.Notes(4);
        EXPECT_EQ(listener.Count(4, 1000), 1u);
        EXPECT_EQ(progress.back().value, 1000);
        for (size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i].value, progress[i - 1].value);
        // A download reports progress and no playing positions.
        EXPECT_EQ(listener.Count(3), 0u);
        EXPECT_TRUE(session.StopPlayback());
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        EXPECT_GT(bytes.size(), 1000);
        // The first pass keeps its bytes as the reference; the second download of the same file
        // must match them exactly.
        if (first.isEmpty())
            first = bytes;
        else
            EXPECT_EQ(bytes, first);
    }
}

// A download that gets nothing reports kind 9 every 10 s of the session's clock.
TEST_F(PlaybackSession, StalledDownloadReportsEveryTenSeconds)
{
    // Set before the download starts, so that no data gets through first.
    ASSERT_TRUE(
        m_sim.Control(QJsonObject { { "cmd", "stall" }, { "device", 0 }, { "after", 0 } }).value("ok").toBool());
    CTestClock clock;
    CListener listener;
    CPlaybackSession session(&listener, clock.Function());
    ASSERT_GT(session.StartByFile(true, FileRequest(Entry("2024-03-05 10:00:00"), 300), false, 0,
                  m_folder.filePath(QStringLiteral("stalled"))),
        0);
    // A real second or so without data is too short for a report.
    PumpFor(1200ms);
    EXPECT_EQ(listener.Count(9), 0u);
    // Together with the real time that has passed, the offset takes the session over its 10 s
    // limit.
    clock.offset += 10;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(9) == 1; }, 5s));
    // One jump gives one report; the next needs another 10 s.
    PumpFor(1200ms);
    EXPECT_EQ(listener.Count(9), 1u);
    clock.offset += 10;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(9) == 2; }, 5s));
    // The report carries 0, and no progress note was sent, as nothing arrived.
    EXPECT_EQ(listener.Notes(9).back().value, 0);
    EXPECT_EQ(listener.Count(4), 0u);
    EXPECT_TRUE(session.StopPlayback());
}

// Downloads by time, of a span and of a record file's span, write their
// file under the device's name for it.
TEST_F(PlaybackSession, TimeDownloadsWriteTheirFiles)
{
    const QString folder = m_folder.filePath(QStringLiteral("spans"));
    // Created here in advance, unlike in the test of the download names.
    QDir().mkpath(folder);
    for (const bool byFile : { false, true }) {
        CListener listener;
        CPlaybackSession session(&listener);
        int handle = 0;
        QString expected;
        if (byFile) {
            // The third argument, true here, asks for the file's time span instead of the file
            // itself. The name then comes from the span, 10:00:00 to 10:01:00, and not from the
            // session's clock.
            handle = session.StartByFile(true, FileRequest(Entry("2024-03-05 10:00:00"), 300), true, 0, folder);
            expected = QStringLiteral("CH01M_20240305100000-100100.h264");
        } else {
            // No window number is used for this download. The name "span" does not appear in the
            // path expected below.
            handle = session.StartByTime(
                true, TimeRequest("2024-03-05 10:00:00", "2024-03-05 10:02:00", -1), 0, folder, "span");
            expected = QStringLiteral("CH01M_20240305100000-100200.h264");
        }
        ASSERT_GT(handle, 0) << byFile;
        EXPECT_EQ(session.GetLocalPath(), folder + QLatin1Char('/') + expected);
        ASSERT_TRUE(PumpUntil([&] { return listener.Count(4, 1000) == 1; }, 30s)) << byFile;
        EXPECT_TRUE(session.StopPlayback());
        // Checked after the stop, so data written when the file is closed counts too.
        EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + expected).size(), 1000) << expected.toStdString();
    }
}

} // namespace
