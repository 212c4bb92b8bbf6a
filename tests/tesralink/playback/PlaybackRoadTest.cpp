// Record search and remote playback through the C interface against the
// simulator: a search reports every file in order with its type, times and
// name, then its end; pictures for picture types; nothing for an unknown
// device. A list of files plays into a playback window, one file after the
// other under one handle, and closes at its end; time spans, stopping every
// playback window and a stalled stream; speed steps, pause and frame steps of
// a remote window, a time span seeking to its middle, downloads by file and
// by time, and a playback window's recording entering the local index.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "TestPaths.h"
#include "core/CAppThread.h"
#include "core/CMessageCenter.h"
#include "core/CPlaybackHandle.h"
#include "media/IPlaybackListener.h"
#include "modules/CSessionCache.h"
#include "modules/LogicMsgViews.h"
#include "platform/PathBytes.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/RecordTag.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Used for the simulator's user and for adding the device; the login succeeds only if both agree.
constexpr const char *kPassword = "road-pw";
constexpr int kSearchChannel = 0; // one-minute files
constexpr int kPlayChannel = 1; // two-second files

// Reads the text as local time, as the simulator's file times are compared with it. The text has
// to follow the format exactly, with two digits in each part after the year.
int64_t Seconds(const char *local)
{
    return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}

// A search result as the host got it: (1, 12) with its record copied while the callback ran.
struct Found
{
    int device = 0;
    int channel = 0;
    int result = 0;
    // False for the end of a search, which comes without a record; the record below is then all
    // zero.
    bool hasRecord = false;
    Tesra_RecordInfo record {};
};

// Runs the whole library against a simulated device. The fixture's own callback notes search
// results with their records and then hands each event on to the inherited recorder, so tests can
// wait on the recorder and read the results from found.
struct PlaybackRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;
    // The fixture owns the windows; the library knows only their native handles, so they have to
    // outlive its use of them.
    std::map<int, std::unique_ptr<QWidget>> windows;
    // Guards found, since the callback may run on another thread than the test that reads it.
    std::mutex foundMutex;
    std::vector<Found> found;

    // A static function, as the C interface takes a plain pointer; the user value brings back the
    // fixture.
    static void Callback(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
        intptr_t v6, intptr_t user)
    {
        auto *self = reinterpret_cast<PlaybackRoad *>(user);
        if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_RECORD_FOUND) {
            Found f;
            f.device = int(v1);
            f.channel = int(v2);
            f.result = int(v3);
            if (v4 != 0) {
                f.hasRecord = true;
                std::memcpy(&f.record, reinterpret_cast<const void *>(v4), sizeof(f.record));
            }
            std::lock_guard<std::mutex> lock(self->foundMutex);
            self->found.push_back(f);
        }
        // Passed on last. A test that waits for the end event in the recorder can then be sure
        // that the result is already in found. The recorder gets its own user value, because the
        // one received here is the fixture.
        CEventRecorder::Callback(type, subType, v1, v2, v3, v4, v5, v6, self->events.UserValue());
    }

    void SetUp() override
    {
        // A day of one-minute files with pictures, ending at noon on 5 March 2024. Searches after
        // that moment find nothing, which the empty span test uses.
        const QJsonObject minutes { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
            { "pictures", true } };
        // Two-second files of one type, short enough for a list of three to play to its end within
        // a test.
        const QJsonObject seconds { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 2 },
            { "types", "R" } };
        // Ten frames a second with a key frame every ten gives a key frame each second, so even a
        // two-second file has a place to start decoding.
        const QJsonObject picture { { "width", 320 }, { "height", 180 }, { "frameRate", 10 },
            { "keyFrameInterval", 10 } };
        // This local hides the member of the same name, which is why the lines below write
        // this->device.
        const QJsonObject device { { "name", "Cam" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 2 },
            { "channels",
                QJsonArray { QJsonObject { { "channel", kSearchChannel }, { "audio", false }, { "main", picture },
                                 { "recordings", minutes } },
                    QJsonObject { { "channel", kPlayChannel }, { "audio", false }, { "main", picture },
                        { "recordings", seconds } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        CExportsFixture::SetUp();
        // Replaces the callback after the base class has set the library up and before the device
        // is added, so that no search result can bypass Callback.
        CMessageCenter::Instance()->SetCallback(&PlaybackRoad::Callback, reinterpret_cast<intptr_t>(this));
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        this->device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0, "Cam", 0, 0, 2, 1);
        ASSERT_GT(this->device, 0);
        // 1 only says that the login was begun. Its outcome arrives as a login state event, and a
        // search before that would have no session to run on.
        ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(this->device, true), 1);
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == this->device
                    && e.v[2] >= 1;
            },
            10s));
        // Tests start with an empty record, so the login's events cannot satisfy one of their
        // waits.
        events.Clear();
    }
    void TearDown() override
    {
        // The library goes down first, while the windows it draws in and the device it talks to
        // still exist; then the windows, and the simulator last.
        CExportsFixture::TearDown();
        windows.clear();
        sim.Stop();
    }

    // Makes the window on the first call for a number and returns the same one afterwards, so a
    // play window is registered only once. The fixture keeps ownership.
    QWidget *Window(int wnd)
    {
        auto &window = windows[wnd];
        if (!window) {
            window = MakeTestWindow(320, 180);
            window->show();
            EXPECT_EQ(Tesra_Client_CreatePlayWindow(wnd, WindowHandle(window.get()), 1), 0);
        }
        return window.get();
    }

    // Searches and waits for the end event of the search; what came, in order.
    std::vector<Found> Search(int deviceId, int channel, const char *begin, const char *end, int type, int searchId)
    {
        {
            std::lock_guard<std::mutex> lock(foundMutex);
            found.clear();
        }
        EXPECT_EQ(
            Tesra_Client_QueryDeviceRecord(deviceId, channel, Seconds(begin), Seconds(end), type, searchId, 0), 0);
        // Waits for a result below zero, the mark of the end. The recorder is not cleared here: a
        // caller that searches twice must clear the events in between, or the first search's end
        // satisfies the second wait at once.
        EXPECT_TRUE(events.WaitFor(
            [](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_RECORD_FOUND && e.v[2] < 0;
            },
            30s));
        std::this_thread::sleep_for(300ms); // nothing more may follow the end
        // A copy is returned, made under the lock, so a late callback cannot change the list while
        // the test walks through it.
        std::lock_guard<std::mutex> lock(foundMutex);
        return found;
    }

    // For events that carry the window in their fifth value, as the playback state does. Opened
    // and closed events carry it in the third, so they need a condition of their own.
    std::vector<TestEvent> Of(int type, int subType, int wnd) const
    {
        std::vector<TestEvent> list;
        for (const TestEvent &e : events.Events())
            if (e.type == type && e.subType == subType && e.v[4] == wnd)
                list.push_back(e);
        return list;
    }

    // The record type that a tag in the file name stands for, taken from the first match in the
    // table, or -1 when no tag is found. Several tags share type 6, so the type cannot be turned
    // back into a tag.
    static int TypeOfTag(const char *name)
    {
        static const std::pair<const char *, int> kTags[] = { { "[R]", 3 }, { "[M]", 2 }, { "[H]", 4 }, { "[A]", 1 },
            { "[I]", 6 }, { "[G]", 6 }, { "[S]", 6 }, { "[U]", 6 } };
        for (const auto &tag : kTags)
            if (std::strstr(name, tag.first))
                return tag.second;
        return -1;
    }
};

} // namespace

TEST_F(PlaybackRoad, SearchReportsEveryFileInOrderThenItsEnd)
{
    // About 100 one-minute files: more than the 64 of one device page.
    const QJsonArray expected
        = sim.Control(QJsonObject { { "cmd", "recordings" }, { "device", 0 }, { "channel", kSearchChannel },
                          { "begin", "2024-03-05 10:00:00" }, { "end", "2024-03-05 11:40:00" } })
              .value("files")
              .toArray();
    // 100 minutes of one-minute files give about 100, so the device has to send a full page of 64
    // and a second one with the rest, and the library has to join them.
    ASSERT_GT(expected.size(), 64);
    // With exactly 128 files, the last page would be full and an empty one would have to follow;
    // this test leaves that case out.
    ASSERT_NE(expected.size() % 64, 0) << "no empty last page";
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 11:40:00", 0, 1);
    // One result for each file and one more for the end. The size is asserted first, so the loop
    // below can index the expected list without running past it.
    ASSERT_EQ(results.size(), size_t(expected.size()) + 1);
    int64_t previous = 0;
    for (size_t i = 0; i + 1 < results.size(); ++i) {
        const Found &f = results[i];
        ASSERT_TRUE(f.hasRecord) << i;
        EXPECT_EQ(f.result, 1);
        EXPECT_EQ(f.device, device);
        EXPECT_EQ(f.channel, kSearchChannel);
        const Tesra_RecordInfo &r = f.record;
        EXPECT_EQ(r.DeviceID, device);
        EXPECT_EQ(r.Channel, kSearchChannel);
        EXPECT_EQ(r.Stream, 1) << "a record on the device";
        EXPECT_GT(std::strlen(r.FileName), 0u);
        EXPECT_EQ(r.RecordType, TypeOfTag(r.FileName)) << r.FileName;
        EXPECT_EQ(r.EndTime - r.BeginTime, 60) << r.FileName;
        // Strictly later than the one before, so a file repeated where two pages meet would fail
        // here too.
        EXPECT_GT(r.BeginTime, previous) << "in order";
        previous = r.BeginTime;
        // The simulator's own list is the reference; name, begin and end must come through
        // unchanged.
        const QJsonObject file = expected.at(int(i)).toObject();
        EXPECT_EQ(QString::fromUtf8(r.FileName), file.value("name").toString());
        EXPECT_EQ(r.BeginTime, Seconds(file.value("begin").toString().toLatin1().constData()));
        EXPECT_EQ(r.EndTime, Seconds(file.value("end").toString().toLatin1().constData()));
    }
    EXPECT_FALSE(results.back().hasRecord);
    EXPECT_LT(results.back().result, 0);
    EXPECT_EQ(results.back().channel, kSearchChannel);
    EXPECT_EQ(CMessageCenter::Instance()->PendingCount(), 0u) << "the search request was answered";
}

TEST_F(PlaybackRoad, EmptySpanEndsWithMinusOneAndPictureTypesFindPictures)
{
    // The simulator's recordings end at noon the day before, so this hour is empty. The search
    // still ends, with a single result of -1 and no record.
    const std::vector<Found> none = Search(device, kSearchChannel, "2024-03-06 10:00:00", "2024-03-06 11:00:00", 0, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0].hasRecord);
    EXPECT_EQ(none[0].result, -1);
    // Removes the first search's end, which the second Search would otherwise take for its own.
    events.Clear();

    const std::vector<Found> pictures
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:30:00", 9, 2);
    // At least one picture besides the end; with the end alone the loop below would check nothing.
    ASSERT_GE(pictures.size(), 2u);
    for (size_t i = 0; i + 1 < pictures.size(); ++i) {
        ASSERT_TRUE(pictures[i].hasRecord);
        EXPECT_EQ(pictures[i].record.RecordType, 9) << pictures[i].record.FileName;
        EXPECT_NE(std::strstr(pictures[i].record.FileName, "[M]"), nullptr) << pictures[i].record.FileName;
    }
}

TEST_F(PlaybackRoad, SearchOfAnUnknownDeviceRaisesNothing)
{
    // The call returns 0 as for any search that was taken; that the device is unknown shows only
    // in the events that stay away.
    EXPECT_EQ(Tesra_Client_QueryDeviceRecord(
                  device + 100, 0, Seconds("2024-03-05 10:00:00"), Seconds("2024-03-05 11:00:00"), 0, 1, 0),
        0);
    // Nothing can be waited for here, so the test gives the event one and a half seconds in which
    // it must not come.
    EXPECT_FALSE(events.WaitFor(1, 12, 1500ms));
}

TEST_F(PlaybackRoad, FileListPlaysOneFileAfterTheOtherUnderOneHandleAndClosesAtItsEnd)
{
    // Two-second files beginning at 11:00:00, 11:00:02 and 11:00:04 give the three files. The
    // filter on the begin time drops a file from before the hour that only touches the span.
    const std::vector<Found> results = Search(device, kPlayChannel, "2024-03-05 11:00:00", "2024-03-05 11:00:05", 0, 1);
    std::vector<Tesra_RecordInfo> files;
    for (const Found &f : results)
        if (f.hasRecord && f.record.BeginTime >= Seconds("2024-03-05 11:00:00") && files.size() < 3)
            files.push_back(f.record);
    ASSERT_EQ(files.size(), 3u);
    events.Clear();

    QWidget *window = Window(256);
    ASSERT_EQ(Tesra_Client_PlaybackByFile(256, files.data(), 3, 0, nullptr, 0), 1);
    TestEvent opened;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_STATE; }, 5s,
        &opened));
    // The state event carries device, channel, 0 for opened or 1 for closed, and the window in the
    // fifth value.
    EXPECT_EQ(opened.v[0], device);
    EXPECT_EQ(opened.v[1], kPlayChannel);
    EXPECT_EQ(opened.v[2], 0);
    EXPECT_EQ(opened.v[3], 0);
    EXPECT_EQ(opened.v[4], 256);
    EXPECT_EQ(opened.v[5], 1);
    // The picture is painted on the GUI thread, so the events have to be pumped while waiting for
    // it.
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window); }));

    // The list's end closes the window: one close after three started files.
    ASSERT_TRUE(PumpEvents(
        [&] {
            for (const TestEvent &e : Of(3, 15, 256))
                if (e.v[2] == 1)
                    return true;
            return false;
        },
        30s));
    const std::vector<TestEvent> windowEvents = Of(3, 15, 256);
    // One opening and one closing for the whole list: a change of file inside it raises no state
    // event. The files are counted through the opened events below.
    ASSERT_EQ(windowEvents.size(), 2u);
    const TestEvent &closed = windowEvents[1];
    EXPECT_EQ(closed.v[0], device);
    EXPECT_EQ(closed.v[1], kPlayChannel);
    EXPECT_EQ(closed.v[2], 1);
    EXPECT_EQ(closed.v[5], 1);
    int started = 0;
    for (const TestEvent &e : events.Events())
        started += e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 256 ? 1 : 0;
    EXPECT_EQ(started, 3) << "each file opened once";
    int status = -1;
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(256, &status), 0);
    // The status and the kind both read 0 once nothing plays in the window.
    EXPECT_EQ(status, 0);
}

TEST_F(PlaybackRoad, TimeSpanRaisesItsEventAtCloseOnlyAndStopAllStopsPlaybackWindowsOnly)
{
    Window(257);
    // Window 320 can play a time span as well but is not one of the playback windows, so
    // StopAllPlayback has to leave it running.
    Window(320);
    Tesra_TimeRecordInfo span {};
    span.DeviceID = device;
    span.Channel = kSearchChannel;
    span.BeginTime = Seconds("2024-03-05 10:00:00");
    span.EndTime = Seconds("2024-03-05 10:10:00");
    ASSERT_EQ(Tesra_Client_PlaybackByTime(257, &span, 0, 0, nullptr, 0), 1);
    span.Channel = kPlayChannel;
    ASSERT_EQ(Tesra_Client_PlaybackByTime(320, &span, 0, 0, nullptr, 0), 1);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 257;
        },
        10s));
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 320;
        },
        10s));
    // A file playback raises a state event when it opens; a time span does not, although the
    // stream is already open here.
    EXPECT_TRUE(Of(3, 15, 257).empty());
    const auto center = CMessageCenter::Instance();
    const int handle = center->GetPlaybackWndInfo(257)->GetPlayHandle();
    // A time span runs under a drawn handle and not under its window number.
    EXPECT_GE(handle, CPlaybackHandle::kFirstDrawnHandle);

    EXPECT_EQ(Tesra_Client_StopAllPlayback(), 1);
    // Read without waiting: the close event has to be raised before StopAllPlayback returns.
    const std::vector<TestEvent> closed = Of(3, 15, 257);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].v[0], device);
    EXPECT_EQ(closed[0].v[1], kSearchChannel);
    EXPECT_EQ(closed[0].v[2], 1);
    EXPECT_EQ(closed[0].v[5], 1);
    EXPECT_TRUE(Of(3, 15, 320).empty());
    EXPECT_EQ(center->GetPlaybackWndInfo(257)->GetPlayKind(), 0);
    // The stop has to be selective in the state too: 257 is back to 0 while 320 still counts as
    // playing.
    EXPECT_EQ(center->GetPlaybackWndInfo(320)->GetPlayKind(), CPlayWndInfo::KIND_PLAYBACK);
    // The module closed the device stream of 257: its (3, 9) comes.
    EXPECT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_CLOSED && e.v[2] == 257;
        },
        10s));

    // Stopped by its own number, 320 closes like any other window and raises its one state event.
    EXPECT_EQ(Tesra_Client_StopPlayback(320), 1);
    EXPECT_EQ(Of(3, 15, 320).size(), 1u);
}

TEST_F(PlaybackRoad, StalledStreamClosesItsPlayback)
{
    Tesra_RecordInfo file {};
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:00:30", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    file = results[0].record;
    events.Clear();
    Window(258);
    // The playback has to be open before the report is sent, or there would be nothing for it to
    // close.
    ASSERT_EQ(Tesra_Client_PlaybackByFile(258, &file, 1, 0, nullptr, 0), 1);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 258;
        },
        10s));

    // The module's report of a stalled stream for the window's file playback.
    LogicMsg stalled;
    stalled.Id() = MSG_NOTE_PLAYBACK_EVENT;
    stalled.Kind() = LOGIC_MSG_NOTIFY;
    PlaybackEventNote report;
    report.event = IPlaybackListener::NOTIFY_DOWNLOAD_STALLED;
    report.status = 0;
    // A window's file playback runs under the window number, so 258 names it without looking the
    // handle up.
    report.handle = 258;
    report.To(stalled);
    // The simulator keeps sending, so the report is put into the message centre's queue as if the
    // module had sent it. What follows is the real way of closing.
    CMessageCenter::Instance()->PushIncoming(stalled);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_STATE && e.v[4] == 258
                && e.v[2] == 1;
        },
        10s));
    EXPECT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_CLOSED && e.v[2] == 258;
        },
        10s));
    // The window has to be free again, not just announced as closed.
    EXPECT_EQ(CMessageCenter::Instance()->GetPlaybackWndInfo(258)->GetPlayKind(), 0);
}

TEST_F(PlaybackRoad, LocalRecordingOfAPlaybackWindowIsAnsweredBothWays)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 1;
    settings.Disks.push_back(disk.path().toStdString());
    // The settings must name a disk before the recording starts, because a start is announced only
    // when a disk has room beyond the reserve.
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:00:30", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    Tesra_RecordInfo file = results[0].record;
    events.Clear();
    QWidget *window = Window(258);
    ASSERT_EQ(Tesra_Client_PlaybackByFile(258, &file, 1, 0, nullptr, 0), 1);
    // Recording is asked for only once a picture shows, so the stream is known to run and to be
    // decoded.
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(window); }));

    const auto center = CMessageCenter::Instance();
    // Posts a recording request for window 258 the way the exported functions do, through the
    // dispatcher, so that its pending entry can be watched as well.
    const auto post = [&](int id) {
        LogicMsg request;
        request.Id() = id;
        request.Kind() = LOGIC_MSG_REQUEST;
        PlaybackStepRequest step;
        step.kind = 0;
        step.handle = 258;
        step.To(request);
        std::strcpy(request.Payload(), disk.path().toUtf8().constData());
        CAppThread::Post(request);
    };
    // The count is taken once the playback runs. The later checks compare with it rather than with
    // zero, so requests of the playback itself do not disturb them.
    const size_t pending = center->PendingCount();
    post(MSG_PB_START_LOCAL_RECORD);
    TestEvent started;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STARTED;
        },
        10s, &started));
    EXPECT_EQ(started.v[0], device);
    EXPECT_EQ(started.v[1], kSearchChannel);
    // The start names the window in its third value, whereas the stop further down has -1 there.
    EXPECT_EQ(started.v[2], 258);
    // The successful start is answered: the dispatcher keeps no copy of it.
    EXPECT_TRUE(PumpEvents([&] { return center->PendingCount() == pending; }, 5s));

    post(MSG_PB_STOP_LOCAL_RECORD);
    TestEvent stopped;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STOPPED;
        },
        10s, &stopped));
    EXPECT_EQ(stopped.v[0], device);
    EXPECT_EQ(stopped.v[2], -1);
    // The stop request has to be answered as well, or its copy would stay with the dispatcher.
    EXPECT_TRUE(PumpEvents([&] { return center->PendingCount() == pending; }, 5s));
    Tesra_Client_StopPlayback(258);
}

namespace {

// One report of a playback's position: the value out of 1000 and the time played.
struct RemotePosition
{
    int value = 0;
    int64_t time = 0;
};
std::mutex g_positionMutex;
// Global because the position callback is a plain function and gets no pointer to the fixture. The
// list outlives a test, so a test that reads it must clear it first.
std::vector<RemotePosition> g_positions;

void OnRemotePosition(int, int value, int64_t time, intptr_t)
{
    std::lock_guard<std::mutex> lock(g_positionMutex);
    g_positions.push_back({ value, time });
}

} // namespace

TEST_F(PlaybackRoad, RemoteSpeedStepsPausesAndAPausedStepKeepTheirState)
{
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:00:30", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    Tesra_RecordInfo file = results[0].record;
    events.Clear();
    Window(259);
    ASSERT_EQ(Tesra_Client_PlaybackByFile(259, &file, 1, 0, nullptr, 0), 1);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 259;
        },
        10s));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tesra_Client_FastPlayback(259), 1) << i;
    // The third step reaches the highest speed. A further one is refused with 0 and raises no
    // event, so just three speed events are found below.
    EXPECT_EQ(Tesra_Client_FastPlayback(259), 0);
    std::vector<TestEvent> speeds;
    for (const TestEvent &e : events.Events())
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_SPEED)
            speeds.push_back(e);
    ASSERT_EQ(speeds.size(), 3u);
    EXPECT_EQ(speeds[2].v[2], 8192);
    EXPECT_EQ(speeds[2].v[5], 1) << "remote";

    int kind = 0;
    // The call toggles: it pauses a playing window and resumes a paused one. The status reads 1
    // while playing, 2 while paused and 4 while stepping through frames.
    Tesra_Client_PasuePlayback(259);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(259, &kind), 2);
    EXPECT_EQ(kind, 2);
    // While paused, both speed steps are refused, so the speed cannot change unseen before playing
    // goes on.
    EXPECT_EQ(Tesra_Client_FastPlayback(259), 0);
    EXPECT_EQ(Tesra_Client_SlowPlayback(259), 0);
    Tesra_Client_PasuePlayback(259);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(259, &kind), 1);
    EXPECT_EQ(Tesra_Client_PlaybackNextFrame(259), 1);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(259, &kind), 4);
    // Leaving the step plays on, and the module's answer keeps it so.
    Tesra_Client_PasuePlayback(259);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(259, &kind), 1);
    const auto center = CMessageCenter::Instance();
    EXPECT_TRUE(PumpEvents([&] { return center->PendingCount() == 0; }, 5s)) << "every control was answered";
    // Read again after every answer is in: an answer that arrives late must not set the window
    // back to the paused or stepping state.
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(259, &kind), 1);
    Tesra_Client_StopPlayback(259);
}

TEST_F(PlaybackRoad, ATimeSpanSeeksToItsMiddleAndPlaysOnFromThere)
{
    {
        std::lock_guard<std::mutex> lock(g_positionMutex);
        // Positions left by an earlier playback could already lie near the middle and end the wait
        // too early.
        g_positions.clear();
    }
    Window(260);
    Tesra_TimeRecordInfo span {};
    span.DeviceID = device;
    span.Channel = kSearchChannel;
    span.BeginTime = Seconds("2024-03-05 10:00:00");
    span.EndTime = Seconds("2024-03-05 10:10:00");
    ASSERT_EQ(Tesra_Client_PlaybackByTime(260, &span, 0, 0, &OnRemotePosition, 0), 1);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_OPENED && e.v[2] == 260;
        },
        10s));
    // Positions run from 0 to 1000, so 500 asks for the middle of the ten minutes, 300 seconds
    // after the begin.
    EXPECT_EQ(Tesra_Client_SeekPlayback(260, 500), 1);
    const auto middle = [&] {
        std::lock_guard<std::mutex> lock(g_positionMutex);
        // Of 600 seconds, 450 to 600 covers 270 to 360 seconds. The range leaves room for the key
        // frame the device starts from and for the time played before the first report.
        for (const RemotePosition &p : g_positions)
            if (p.value >= 450 && p.value <= 600)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpEvents(middle, 15s));
    // It plays on from there: the played time keeps growing.
    int64_t last = 0;
    {
        std::lock_guard<std::mutex> lock(g_positionMutex);
        // The list cannot be empty here: middle has found a position in it, and nothing clears it
        // during the playback.
        last = g_positions.back().time;
    }
    // 250 seconds lie a little below the 270 that the range above allows, so rounding of the
    // position does not matter, while a playback still near the begin fails.
    EXPECT_GE(last, span.BeginTime + 250);
    EXPECT_TRUE(PumpEvents(
        [&] {
            std::lock_guard<std::mutex> lock(g_positionMutex);
            return g_positions.back().time > last;
        },
        5s));
    Tesra_Client_StopPlayback(260);
}

TEST_F(PlaybackRoad, DownloadsReportTheirProgressAndKeepWhatTheDeviceSent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Set before the download starts, as the file is saved under this folder.
    ASSERT_EQ(Tesra_Client_SetDownloadPath(folder.path().toUtf8().constData()), 1);
    const std::vector<Found> results = Search(device, kPlayChannel, "2024-03-05 11:00:00", "2024-03-05 11:00:03", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    const Tesra_RecordInfo file = results[0].record;
    // Guards saved, which the reaction writes on the event's thread and the test reads on its own.
    std::mutex textMutex;
    QString saved;
    std::atomic<bool> overtaken { false };
    std::atomic<bool> reacted { false };
    // The reaction holds references to locals of this test, so it is taken away again once it has
    // run.
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_FILE_DOWNLOAD && e.v[5] == 1000 && e.v[4]) {
            {
                std::lock_guard<std::mutex> lock(textMutex);
                // The text is copied while the event is being delivered; its pointer is not used
                // after that.
                saved = QString::fromUtf8(reinterpret_cast<const char *>(e.v[4]));
            }
            // A host slow to take the end: the download's close, told from
            // another thread, must not reach it first.
            overtaken = events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, 1s);
            reacted = true;
        }
    });
    events.Clear();
    // Empties the simulator's journal, so that the last download found there is the one started
    // here.
    sim.ClearReceived(0);
    EXPECT_EQ(Tesra_Client_StartDownloadRecordFile(&file, nullptr, 0), 1);
    TestEvent done;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_FILE_DOWNLOAD && e.v[5] == 1000;
        },
        20s, &done));
    // The reaction runs after the event is recorded: it is let go once it ran.
    ASSERT_TRUE(PumpEvents([&] { return reacted.load(); }, 10s));
    events.SetReaction(nullptr);
    EXPECT_EQ(done.v[0], device);
    EXPECT_EQ(done.v[1], kPlayChannel);
    EXPECT_GE(done.v[2], CPlaybackHandle::kFirstDrawnHandle);
    int previous = 0;
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_FILE_DOWNLOAD) {
            // The position may repeat but must not go back; the last one is 1000.
            EXPECT_GE(e.v[5], previous);
            previous = int(e.v[5]);
        }
    }
    // Closed on the stop request that 1000 brought, which the host heard
    // first: what the device journalled is what the file holds.
    EXPECT_FALSE(overtaken) << "the download's end overtook its last position";
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            // -2 is the end after a stop, as opposed to the -1 of a refused download.
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_FILE_DOWNLOAD_ENDED && e.v[2] == -2;
        },
        10s));
    // Its session goes with it.
    EXPECT_TRUE(PumpEvents([&] { return !CSessionCache::Instance().FindFileSession(int(done.v[2])); }, 10s));
    QJsonObject sent;
    ASSERT_TRUE(PumpEvents(
        [&] {
            // The journal is asked repeatedly because the simulator notes the download in its own
            // time, which may be after the library has closed it.
            const QJsonArray entries = sim.Received(0, "download");
            if (entries.isEmpty())
                return false;
            sent = entries.last().toObject();
            return true;
        },
        10s));
    QString path;
    {
        std::lock_guard<std::mutex> lock(textMutex);
        path = saved;
    }
    // The event's text is used if it names a file. Otherwise the first file in the download folder
    // is taken, which holds only this download.
    QFile written(QFileInfo(path).isFile() ? path : QDir(folder.path()).entryInfoList(QDir::Files).value(0).filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = written.readAll();
    // The journal's values may lie in an inner object or directly in the entry; both forms are
    // read.
    const QJsonObject fields = sent.value("fields").isObject() ? sent.value("fields").toObject() : sent;
    // Size and SHA-256 are compared with what the simulator says it sent, so a lost, doubled or
    // changed byte shows even when the progress looked right.
    EXPECT_EQ(qint64(bytes.size()), fields.value("bytes").toVariant().toLongLong());
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
        fields.value("sha256").toString());

    // A time span downloads with its own event.
    Tesra_TimeRecordInfo span {};
    span.DeviceID = device;
    span.Channel = kPlayChannel;
    span.BeginTime = Seconds("2024-03-05 11:00:10");
    span.EndTime = Seconds("2024-03-05 11:00:14");
    // The name for the saved file; a time span has no file name of its own to take over.
    std::strcpy(span.Text, "span.h264");
    events.Clear();
    EXPECT_EQ(Tesra_Client_DownloadByTime(&span, nullptr, 0), 1);
    TestEvent byTime;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_TIME_DOWNLOAD && e.v[5] == 1000;
        },
        20s, &byTime));
    EXPECT_EQ(byTime.v[0], device);
    EXPECT_EQ(byTime.v[1], kPlayChannel);
    // The event carries the handle in its third value, and the session must be gone from the cache
    // under it.
    EXPECT_TRUE(PumpEvents([&] { return !CSessionCache::Instance().FindTimeSession(int(byTime.v[2])); }, 10s));
}

// A playback window's recording enters the index on a disk named plainly, and
// on one whose name holds a byte that is no UTF-8 (0xFF), which it keeps.
TEST_F(PlaybackRoad, ARecordingOfAPlaybackWindowLandsInTheIndex)
{
    QTemporaryDir disks;
    ASSERT_TRUE(disks.isValid());
    const QByteArray plain = QFile::encodeName(disks.path()) + "/disk";
    const QByteArray odd = QFile::encodeName(disks.path()) + "/disk\xff";
    // The temporary folder's own clean-up cannot name it.
    const auto removeOdd = qScopeGuard([&] { TestPaths::RemoveTree(odd); });
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:00:30", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    Tesra_RecordInfo file = results[0].record;
    QWidget *window = Window(261);
    ASSERT_EQ(Tesra_Client_PlaybackByFile(261, &file, 1, 0, nullptr, 0), 1);
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(window); }));
    // The number of recordings made so far and so the number of rows expected: 1 after the plain
    // disk, 2 after the odd one.
    int filed = 0;
    for (const QByteArray &disk : { plain, odd }) {
        SCOPED_TRACE(disk.toStdString());
        ASSERT_EQ(::mkdir(disk.constData(), 0700), 0);
        Tesra_RecordSettingsInfo settings;
        settings.ReservedSpace = 1;
        settings.Disks.push_back(disk.toStdString());
        ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
        // New settings take effect a little later. Without this wait the second recording could
        // still start on the first disk.
        ASSERT_TRUE(PumpEvents(
            [&] { return pathBytes(CRecordSettingsStore::Instance()->RecordFolder()).startsWith(disk + '/'); }, 10s));
        events.Clear();
        EXPECT_EQ(Tesra_Client_StartManualRecord(261, 0, nullptr), 1);
        ASSERT_TRUE(events.WaitFor(1, 13, 10s));
        EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(261) == 1; }, 5s));
        // The condition never holds, so this runs the GUI for the full two seconds. At ten frames
        // a second that puts about twenty frames into the recording.
        PumpEvents([] { return false; }, 2s);
        EXPECT_EQ(Tesra_Client_StopManualRecord(261), 1);
        ASSERT_TRUE(events.WaitFor(1, 14, 10s));
        ++filed;
        Tesra_RecordInfo found[4];
        int count = 4;
        ASSERT_TRUE(PumpEvents(
            [&] {
                // The count goes in as the room in the array and comes out as the number of rows,
                // so it has to be set back to 4 before each try.
                count = 4;
                return Tesra_Client_QureyLocalRecordByChannel(device, kSearchChannel, 0, INT32_MAX, 0, found, &count)
                    == filed;
            },
            10s));
        ASSERT_EQ(count, filed);
        // The newest recording comes last: index 0 on the first round, index 1 on the second.
        const QByteArray path(found[filed - 1].FileName);
        EXPECT_TRUE(path.startsWith(disk + '/')) << path.toStdString();
        // A file with only a header would stay below this size, so the check shows that pictures
        // were written.
        EXPECT_GT(pathState(pathFromBytes(path)).size, 3000) << path.toStdString();
        // The tag follows the row.
        EXPECT_TRUE(PumpEvents([&] { return pathState(RecordTag::PathOf(pathFromBytes(path))).file; }, 10s))
            << path.toStdString();
        EXPECT_EQ(found[filed - 1].DeviceID, device);
    }
    Tesra_Client_StopPlayback(261);
}

TEST_F(PlaybackRoad, ShutDownOnTheGuiThreadDoesNotWaitForAWindowThatOpens)
{
    const std::vector<Found> results
        = Search(device, kSearchChannel, "2024-03-05 10:00:00", "2024-03-05 10:00:30", 0, 1);
    ASSERT_FALSE(results.empty());
    ASSERT_TRUE(results[0].hasRecord);
    Tesra_RecordInfo file = results[0].record;
    Window(262);
    // The window's first picture asks the GUI thread whether OpenGL renders,
    // while the GUI thread is in the shut-down waiting for the module.
    ASSERT_EQ(Tesra_Client_PlaybackByFile(262, &file, 1, 0, nullptr, 0), 1);
    const auto begin = std::chrono::steady_clock::now();
    // Called straight after the playback was asked for, without pumping events, so that the window
    // is still opening while this thread waits.
    EXPECT_EQ(Tesra_Client_UnInit(), 0);
    // If each thread waited for the other, the shut-down would hang or last until a time limit;
    // three seconds is ample for one that does not.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
}
