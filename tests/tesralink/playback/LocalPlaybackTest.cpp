// Local files in a playback window through the C interface: the controls of
// a local window, a list played file after file at the speed it had, the
// position reports, the local record index with its query, and the
// conversion of a recording to AVI.
#include "CExportsFixture.h"
#include "CTestStreams.h"
#include "core/CMessageCenter.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "modules/LogicMsgViews.h"
#include "stores/CStorageManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Number of the playback window that SetUp registers. Every playback call and event check below
// refers to this one window.
constexpr int kWnd = 256;

// One position report as it arrived. The time is taken from the steady clock, so the gap between
// two reports can be measured even if the system time is set meanwhile.
struct Position
{
    int wnd = 0;
    // The place in the file in thousandths, 0 to 1000, or -1 when a file has ended.
    int value = 0;
    int64_t time = 0;
    std::chrono::steady_clock::time_point at;
};

// Gives each test a logged-in host, one device and one visible playback window. Playback reports
// go into `positions`; window and device events go into the base fixture's `events`.
struct LocalPlayback : CExportsFixture
{
    int device = 0;
    std::unique_ptr<QWidget> window;
    // Guards `positions`, which the callback appends to while the test reads.
    std::mutex positionMutex;
    std::vector<Position> positions;

    // Static because the C interface takes a plain function pointer; `user` carries the fixture
    // back in. The fixture must therefore outlive any playback started with this callback.
    static void OnPosition(int wnd, int value, int64_t time, intptr_t user)
    {
        auto *self = reinterpret_cast<LocalPlayback *>(user);
        std::lock_guard<std::mutex> lock(self->positionMutex);
        self->positions.push_back({ wnd, value, time, std::chrono::steady_clock::now() });
    }
    // Returns a copy made under the lock, so a caller can loop over it while further reports are
    // being appended.
    std::vector<Position> Positions()
    {
        std::lock_guard<std::mutex> lock(positionMutex);
        return positions;
    }

    void SetUp() override
    {
        CExportsFixture::SetUp();
        // Qt needs an application object before the first widget, so this has to come before
        // MakeTestWindow.
        EnsureTestApplication();
        LogIn("admin", "quast");
        // The slash in the name is deliberate: it cannot stand in a folder name, so the record
        // folders below are called "Ch2_Cam_Front". The 2 there belongs to channel 1, as channels
        // count from 0.
        device = Tesra_Client_AddDeviceByIP("127.0.0.2", 34567, "admin", "", 0, "Cam/Front", 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        window = MakeTestWindow(320, 180);
        window->show();
        ASSERT_EQ(Tesra_Client_CreatePlayWindow(kWnd, WindowHandle(window.get()), 1), 0);
        // Drops what the log-in and the set-up raised, so a test waits only on events of its own.
        events.Clear();
    }
    void TearDown() override
    {
        // The library is shut down while the widget still exists, because it was given that
        // widget's native handle. Resetting the window first would leave it with a handle to a
        // destroyed window.
        CExportsFixture::TearDown();
        window.reset();
    }

    // A recording of the project's own recorder (frame heads) of `seconds` at 10 pictures a second.
    std::string Recording(const char *name, int seconds)
    {
        TestStreamConfig config;
        config.videoFrames = seconds * 10;
        config.frameRate = 10;
        config.audio = false;
        const TestStream stream = MakeTestStream(config);
        // An empty path, returned here or after a failed write, makes the calling test skip
        // itself.
        if (stream.frames.empty())
            return std::string();
        const std::string path = home.FilePath(QString::fromLatin1(name)).toStdString();
        return WriteBytes(path, stream.Bytes()) ? path : std::string();
    }

    // Describes a file the way a host hands it to PlaybackByFile. The times are simply what the
    // caller states and are not read from the file: a 10 s recording is given as 1000 to 1010.
    Tesra_RecordInfo LocalRecord(const std::string &path, int64_t begin, int64_t end)
    {
        Tesra_RecordInfo r;
        // Clears the fields that are not set below and also supplies the terminator for the
        // strncpy at the end, which copies at most one byte less than the field holds.
        std::memset(&r, 0, sizeof(r));
        r.DeviceID = device;
        r.Channel = 1;
        r.Stream = 0; // a file on the local disk
        r.RecordType = 4;
        r.BeginTime = begin;
        r.EndTime = end;
        std::strncpy(r.FileName, path.c_str(), sizeof(r.FileName) - 1);
        return r;
    }

    // Filters the recorded events by kind and keeps their order, so tests can index the result or
    // take its last entry.
    std::vector<TestEvent> Of(int type, int subType) const
    {
        std::vector<TestEvent> list;
        for (const TestEvent &e : events.Events())
            if (e.type == type && e.subType == subType)
                list.push_back(e);
        return list;
    }

    // Reads the decode channel itself, which counts from 0 to 1 where the C interface uses
    // thousandths. The channel pointer is not checked, so call this only while the window is
    // playing.
    static float PlayPos() { return CDecodeChannelManager::Instance()->getChannel(kWnd)->GetPlayPos(0); }

    // The content is filler, not video. The index tests that use it depend on the name and size of
    // a file, not on its pictures. True only if all bytes were accepted.
    static bool WriteFile(const QString &path, int size)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
    }
    // The end of a playback window's recording of channel 1 below `root`
    // (its file in "Ch2_Cam_Front"), as the playback module reports it.
    void ReportEnd(const QString &root, const QByteArray &name, uint32_t begin)
    {
        LogicMsg m;
        m.Id() = MSG_NOTE_PLAYBACK_RECORD_END;
        m.Kind() = LOGIC_MSG_NOTIFY;
        RecordFileNote file;
        file.device = device;
        file.channel = 1;
        file.window = kWnd;
        file.recordType = 4;
        file.begin = int32_t(begin);
        // Every reported recording lasts 60 s, so one that begins at 10000 covers 10000 to 10060.
        file.end = int32_t(begin + 60);
        file.To(m);
        // The message carries the bare file name and the root folder. The device's subfolder is
        // not passed, so the index has to work it out from the device and channel.
        std::strcpy(LogicText::First(m), name.constData());
        std::strcpy(LogicText::Second(m), root.toUtf8().constData());
        // The message is only queued here. Callers therefore repeat their query while pumping
        // events until the row shows up.
        CMessageCenter::Instance()->PushIncoming(m);
    }
    // Runs a conversion and waits for its end: the source path its event
    // handed back ("null" for none, "unset" when no end came) and its result.
    struct ConversionEnd
    {
        std::string source = "unset";
        // Differs from both results the tests expect, 0 for converted and -1 for failed, so a
        // missing end cannot pass for either.
        intptr_t result = -2;
    };
    ConversionEnd Convert(const std::string &source, const std::string &target, int flag)
    {
        std::mutex mutex;
        ConversionEnd end;
        // Installed before the conversion starts, so that even an end reported at once is caught.
        events.SetReaction([&](const TestEvent &e) {
            if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CONVERTED) {
                std::lock_guard<std::mutex> lock(mutex);
                // The event holds just a pointer to the path, so the text is copied while the
                // event is being handled.
                end.source = e.v[3] ? reinterpret_cast<const char *>(e.v[3]) : "null";
                end.result = e.v[5];
            }
        });
        const auto copy = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return end;
        };
        EXPECT_EQ(Tesra_Client_ChangedRecordFormatFromH264ToAVI(source.c_str(), target.c_str(), flag), 1);
        // A timeout is not an error here: the source stays "unset", and callers assert on that.
        PumpEvents([&] { return copy().source != "unset"; }, 10s);
        // The reaction refers to locals of this function, so it must be removed before they go out
        // of scope.
        events.SetReaction(nullptr);
        return copy();
    }
    // A record folder whose own path is too long for a record's name field.
    QString LongRoot() const { return home.FilePath(QString(120, QLatin1Char('r')) + QStringLiteral("/Records")); }
};

} // namespace

// The steps build on one another: each starts from the speed and the paused or playing state the
// previous one left, so their order matters.
TEST_F(LocalPlayback, ALocalWindowRunsItsControlsAndReportsItsPositionOnceASecond)
{
    const std::string file = Recording("one.h264", 10);
    if (file.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const Tesra_RecordInfo record = LocalRecord(file, 1000, 1010);
    ASSERT_EQ(
        Tesra_Client_PlaybackByFile(kWnd, &record, 1, 0, &LocalPlayback::OnPosition, reinterpret_cast<intptr_t>(this)),
        1);
    TestEvent opened;
    // Type 3 with subtype 15 reports a window's opening and closing. v[2] is 0 for the opening
    // here and 1 for the close after StopPlayback.
    ASSERT_TRUE(events.WaitFor(3, 15, 5s, &opened));
    EXPECT_EQ(opened.v[0], device);
    EXPECT_EQ(opened.v[1], 1);
    EXPECT_EQ(opened.v[2], 0);
    EXPECT_EQ(opened.v[4], kWnd);
    EXPECT_EQ(opened.v[5], 0) << "local";
    int kind = -1;
    // The status is 1 while playing, 2 while paused and 0 when nothing plays. The kind is 3 for
    // files played from a list and 0 after the close.
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 1);
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window.get()); }));

    // Positions: once a second, rising, in thousandths.
    ASSERT_TRUE(PumpEvents([&] { return Positions().size() >= 3; }, 6s));
    const std::vector<Position> seen = Positions();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].wnd, kWnd);
        EXPECT_GE(seen[i].value, 0);
        EXPECT_LE(seen[i].value, 1000);
        if (i > 0) {
            EXPECT_GE(seen[i].value, seen[i - 1].value);
            // 800 ms rather than a full second leaves room for scheduling delays, yet still fails
            // if reports come twice a second.
            EXPECT_GE(seen[i].at - seen[i - 1].at, 800ms);
        }
    }

    // Speed steps: three up to 8192, a fourth refused without an event.
    events.Clear();
    // Each step doubles the speed, starting from the normal 1024: 2048, 4096, 8192.
    for (int expected : { 2048, 4096, 8192 })
        EXPECT_EQ(Tesra_Client_FastPlayback(kWnd), 1) << expected;
    EXPECT_EQ(Tesra_Client_FastPlayback(kWnd), 0);
    std::vector<TestEvent> speeds = Of(3, 16);
    ASSERT_EQ(speeds.size(), 3u);
    EXPECT_EQ(speeds[2].v[2], 8192);
    EXPECT_EQ(speeds[2].v[5], 0) << "local";

    // Paused: both steps refused; the pause sets normal speed; resumed, three slower steps reach 128.
    Tesra_Client_PasuePlayback(kWnd);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 2);
    EXPECT_EQ(Tesra_Client_FastPlayback(kWnd), 0);
    EXPECT_EQ(Tesra_Client_SlowPlayback(kWnd), 0);
    // The speed was 8192 before the pause. Resuming does not bring it back, so the slower steps
    // below start from 1024.
    EXPECT_EQ(CMessageCenter::Instance()->GetPlaybackWndInfo(kWnd)->GetSpeed(), 1024);
    // The same call toggles: this second one resumes. The two pause events carry 1 and then 0 in
    // v[2].
    Tesra_Client_PasuePlayback(kWnd);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 1);
    const std::vector<TestEvent> pauses = Of(3, 14);
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0].v[2], 1);
    EXPECT_EQ(pauses[1].v[2], 0);
    events.Clear();
    // Each step halves the speed: 512, 256, 128. The fourth is refused and raises no event, so
    // three are counted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tesra_Client_SlowPlayback(kWnd), 1);
    EXPECT_EQ(Tesra_Client_SlowPlayback(kWnd), 0);
    speeds = Of(3, 16);
    ASSERT_EQ(speeds.size(), 3u);
    EXPECT_EQ(speeds[2].v[2], 128);

    // Seek to the middle; a frame step leaves the window paused.
    EXPECT_EQ(Tesra_Client_SeekPlayback(kWnd, 500), 1);
    // 500 thousandths is 0.5. At speed 128, an eighth of normal, 3 s of waiting move this 10 s
    // file on by about 0.04, so the upper bound of 0.6 leaves a margin.
    EXPECT_TRUE(PumpEvents([] { return PlayPos() >= 0.45f && PlayPos() <= 0.6f; }, 3s)) << PlayPos();
    EXPECT_EQ(Tesra_Client_PlaybackNextFrame(kWnd), 1);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 2);

    // A picture without a path lands in the capture folder under the time; a local window does not record.
    const QString captures = home.FilePath(QStringLiteral("captures"));
    ASSERT_TRUE(QDir().mkpath(captures));
    ASSERT_EQ(Tesra_Client_SetCapturePath(captures.toUtf8().constData()), 1);
    std::mutex shotMutex;
    QString shotPath = QStringLiteral("unset");
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CAPTURED) {
            std::lock_guard<std::mutex> lock(shotMutex);
            shotPath = e.v[3] ? QString::fromLocal8Bit(reinterpret_cast<const char *>(e.v[3])) : QString();
        }
    });
    // Nothing is pumped or awaited before the path is read, so the captured event has to arrive
    // before this call returns.
    EXPECT_TRUE(Tesra_Client_CaptureByWnd(kWnd, 0, nullptr));
    events.SetReaction(nullptr);
    // Held to the end of the test. Later events are not blocked by it, as the reaction that takes
    // the same lock has been removed.
    std::lock_guard<std::mutex> shotLock(shotMutex);
    const QFileInfo shot(shotPath);
    EXPECT_EQ(shot.absolutePath(), QFileInfo(captures).absoluteFilePath());
    EXPECT_TRUE(shot.exists());
    EXPECT_EQ(shot.suffix(), QStringLiteral("bmp"));
    // 14 digits down to the second plus 3 for the milliseconds make 17.
    EXPECT_EQ(shot.completeBaseName().size(), 17) << "yyyyMMddhhmmsszzz";
    EXPECT_EQ(Tesra_Client_StartManualRecord(kWnd, 0, nullptr), 0);

    // Empties the record so that the state event found next is the close raised by StopPlayback.
    events.Clear();
    EXPECT_EQ(Tesra_Client_StopPlayback(kWnd), 1);
    TestEvent closed;
    ASSERT_TRUE(events.WaitFor(3, 15, 2s, &closed));
    EXPECT_EQ(closed.v[2], 1);
    EXPECT_EQ(closed.v[5], 0);
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 0);
    EXPECT_EQ(kind, 0);
}

// At four times normal speed a 3 s file lasts about 0.75 s, so both files finish well within the
// waits below.
TEST_F(LocalPlayback, AListPlaysInOrderAtTheSpeedItHadAndClosesAtItsEnd)
{
    const std::string first = Recording("first.h264", 3);
    const std::string second = Recording("second.h264", 3);
    if (first.empty() || second.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const Tesra_RecordInfo list[] = { LocalRecord(first, 1000, 1003), LocalRecord(second, 1003, 1006) };
    ASSERT_EQ(
        Tesra_Client_PlaybackByFile(kWnd, list, 2, 0, &LocalPlayback::OnPosition, reinterpret_cast<intptr_t>(this)), 1);
    ASSERT_TRUE(events.WaitFor(3, 15, 5s));
    ASSERT_EQ(Tesra_Client_FastPlayback(kWnd), 1);
    ASSERT_EQ(Tesra_Client_FastPlayback(kWnd), 1);
    // Removes the first file's opening and its steps to 2048 and 4096. A 4096 seen after this
    // comes from the speed being restored on the second file.
    events.Clear();

    // The first file's end: the window reopens on the second and steps up to 4096 again.
    const auto ends = [&] {
        int count = 0;
        // The callback delivers -1 once per finished file, so counting them tells how many files
        // have ended.
        for (const Position &p : Positions())
            count += p.value == -1 ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(PumpEvents([&] { return ends() >= 1; }, 10s));
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PLAYBACK_SPEED && e.v[2] == 4096;
        },
        5s));
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetPlaybackWndInfo(kWnd);
    EXPECT_EQ(slot->GetSpeed(), 4096);
    EXPECT_EQ(slot->GetPlayKind(), 3);

    // The last end closes the window: (3, 15) with 1 and 0, after one -1 per file.
    // The first file's close raises one too: wait for a close after the second file's open.
    ASSERT_TRUE(PumpEvents(
        [&] {
            const std::vector<TestEvent> list = Of(3, 15);
            // The expected v[2] values are 1, 0, 1. Asking for three events keeps the wait from
            // stopping at the first file's close, which also has 1 as its latest value.
            return list.size() >= 3 && list.back().v[2] == 1;
        },
        20s));
    // Longer than the one-second report interval, so a surplus end report would have time to
    // arrive before the count is checked.
    PumpFor(1500ms);
    EXPECT_EQ(ends(), 2);
    std::vector<TestEvent> windowEvents = Of(3, 15);
    ASSERT_GE(windowEvents.size(), 3u);
    // The close of the first file, the open of the second, the list's end.
    EXPECT_EQ(windowEvents[1].v[2], 0);
    const TestEvent &last = windowEvents.back();
    EXPECT_EQ(last.v[0], device);
    EXPECT_EQ(last.v[1], 1);
    EXPECT_EQ(last.v[2], 1);
    EXPECT_EQ(last.v[4], kWnd);
    EXPECT_EQ(last.v[5], 0);
    int kind = -1;
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 0);
}

// Each part of this test uses its own range of times, so rows added by an earlier part do not
// disturb later counts.
TEST_F(LocalPlayback, TheRecordIndexKeepsWholePathsAndTheQueryWritesWhatFits)
{
    const QString root = home.FilePath(QStringLiteral("Records"));
    const QString folder = root + QStringLiteral("/Ch2_Cam_Front");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto writeFile = &LocalPlayback::WriteFile;
    const auto reportEnd = [&](const QByteArray &name, uint32_t begin) { ReportEnd(root, name, begin); };
    // 3000 and 3001 bytes sit on either side of the limit: the first file is deleted when its end
    // is reported, the second is kept and listed.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/small.h264"), 3000));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/kept.h264"), 3001));
    reportEnd("small.h264", 2000);
    reportEnd("kept.h264", 5000);
    Tesra_RecordInfo found[8];
    int count = 8;
    ASSERT_TRUE(PumpEvents(
        [&] {
            // `count` is the room in the array on entry and the number of records written on
            // return, so it is set again before every attempt.
            count = 8;
            return Tesra_Client_QureyLocalRecordByChannel(device, 1, 0, 10000, 0, found, &count) == 1;
        },
        5s));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/small.h264"))) << "3000 bytes are deleted";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(QString::fromUtf8(found[0].FileName), folder + QStringLiteral("/kept.h264"));
    // The size is in whole kilobytes, rounded down: 3001 / 1024 gives 2.
    EXPECT_EQ(found[0].FileSize, 2);
    EXPECT_EQ(found[0].BeginTime, 5000);
    EXPECT_EQ(found[0].Stream, 0);

    // Eight more recordings; room for five.
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("more%1.h264").arg(i);
        ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + name, 4096));
        // Starts run from 10000 to 10700 in steps of 100, so the 60 s recordings never overlap and
        // all eight lie inside the range asked for next.
        reportEnd(name.toLatin1(), 10000 + 100 * i);
    }
    ASSERT_TRUE(PumpEvents(
        [&] {
            count = 5;
            // The return value is the number of matches, 8, even though only 5 are written. A host
            // can tell from it how much room to bring.
            return Tesra_Client_QureyLocalRecordByChannel(device, 1, 10000, 20000, 0, found, &count) == 8;
        },
        5s));
    EXPECT_EQ(count, 5);
    // A span that touches a recording at one second finds it; one that ends a second before does not.
    count = 5;
    // Only the first of the eight can match: kept.h264 ended at 5060 and the second begins at
    // 10100.
    EXPECT_EQ(Tesra_Client_QureyLocalRecordByChannel(device, 1, 9000, 10000, 0, found, &count), 1);
    EXPECT_EQ(found[0].BeginTime, 10000);
    count = 5;
    EXPECT_EQ(Tesra_Client_QureyLocalRecordByChannel(device, 1, 9000, 9999, 0, found, &count), 0);
    EXPECT_EQ(count, 0);

    // Paths too long for the record's field: listed by their end from a
    // folder on, never cut inside a name; a file name that cannot fit alone
    // is not listed.
    const QString longRoot = LongRoot();
    const QString longFolder = longRoot + QStringLiteral("/Ch2_Cam_Front");
    ASSERT_TRUE(QDir().mkpath(longFolder));
    ASSERT_TRUE(writeFile(longFolder + QStringLiteral("/long.h264"), 4096));
    ReportEnd(longRoot, "long.h264", 30000);
    // 110 letters and the extension make 115 characters, too many for the name field even without
    // a folder.
    const QByteArray hugeName = QByteArray(110, 'h') + ".h264";
    ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + QString::fromLatin1(hugeName), 4096));
    reportEnd(hugeName, 30050);
    reportEnd("kept.h264", 30100); // a second row of a file that fits, after them
    ASSERT_TRUE(PumpEvents(
        [&] {
            count = 8;
            return Tesra_Client_QureyLocalRecordByChannel(device, 1, 30000, 40000, 0, found, &count) == 2;
        },
        5s));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(found[0].BeginTime, 30000);
    // The folder of 120 letters cannot fit, so the listed name starts at the folder after it. What
    // remains is 31 characters long.
    EXPECT_STREQ(found[0].FileName, "Records/Ch2_Cam_Front/long.h264");
    // 30100 and not 30050: the oversized name is passed over, is not counted in the returned 2,
    // and does not hide the row behind it.
    EXPECT_EQ(found[1].BeginTime, 30100);
}

TEST_F(LocalPlayback, ARecordingUnderALongFolderPlaysAsListedAndGivesItsWholePath)
{
    const std::string made = Recording("made.h264", 3);
    if (made.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const QString root = LongRoot();
    const QString folder = root + QStringLiteral("/Ch2_Cam_Front");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString whole = folder + QStringLiteral("/20240305100000.h264");
    ASSERT_TRUE(QFile::rename(QString::fromStdString(made), whole));
    ReportEnd(root, "20240305100000.h264", 50000);
    Tesra_RecordInfo found[2];
    int count = 2;
    ASSERT_TRUE(PumpEvents(
        [&] {
            count = 2;
            // A span of a single second is enough, as both of its ends count as inside.
            return Tesra_Client_QureyLocalRecordByChannel(device, 1, 50000, 50000, 0, found, &count) == 1;
        },
        5s));
    const Tesra_RecordInfo listed = found[0];
    EXPECT_STREQ(listed.FileName, "Records/Ch2_Cam_Front/20240305100000.h264");

    // The whole path: copied where it fits, only its length where not.
    const QByteArray path8 = whole.toUtf8();
    // Filled with a letter so that a missing terminator would show in the comparison below.
    std::vector<char> path(4096, 'z');
    EXPECT_EQ(Tesra_Client_GetLocalRecordPath(&listed, path.data(), int(path.size())), path8.size());
    EXPECT_EQ(QByteArray(path.data()), path8);
    char small[16];
    std::memset(small, 'z', sizeof small);
    // The full length comes back although 16 bytes cannot hold the path, so a host can allocate
    // that length plus one for the terminator and call again.
    EXPECT_EQ(Tesra_Client_GetLocalRecordPath(&listed, small, sizeof small), path8.size());
    EXPECT_EQ(small[0], '\0') << "nothing cut";
    Tesra_RecordInfo other = listed;
    // The lookup goes by begin time as well as name. One second off gives 0 for not found, whereas
    // a null record or buffer gives -1.
    other.BeginTime += 1; // no recording of that name begins then
    EXPECT_EQ(Tesra_Client_GetLocalRecordPath(&other, path.data(), int(path.size())), 0);
    EXPECT_EQ(Tesra_Client_GetLocalRecordPath(nullptr, path.data(), int(path.size())), -1);
    EXPECT_EQ(Tesra_Client_GetLocalRecordPath(&listed, nullptr, 10), -1);

    // Played as listed.
    ASSERT_EQ(Tesra_Client_PlaybackByFile(kWnd, &listed, 1, 0, nullptr, 0), 1);
    TestEvent opened;
    // The listed name begins in the middle of the real path and cannot be opened as it stands. The
    // window opens because playback finds the whole path through the index.
    ASSERT_TRUE(events.WaitFor(3, 15, 5s, &opened));
    EXPECT_EQ(opened.v[2], 0) << "opened";
    int kind = -1;
    EXPECT_EQ(Tesra_Client_GetPlaybackStatus(kWnd, &kind), 1);
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window.get()); }));
    EXPECT_EQ(Tesra_Client_StopPlayback(kWnd), 1);
}

TEST_F(LocalPlayback, AConversionReportsItsEndAndWritesAnAviOfEveryPicture)
{
    TestStreamConfig config;
    config.videoFrames = 30;
    config.audio = false;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const std::string source = home.FilePath(QStringLiteral("rec.h264")).toStdString();
    ASSERT_TRUE(WriteBytes(source, stream.Bytes()));
    // The flag decides whether the end event names the source file; the conversion itself must
    // come out the same either way.
    const struct
    {
        int flag;
        const char *target;
    } cases[] = { { 0, "quiet.avi" }, { 1, "named.avi" } };
    for (const auto &c : cases) {
        const std::string target = home.FilePath(QString::fromLatin1(c.target)).toStdString();
        const ConversionEnd end = Convert(source, target, c.flag);
        ASSERT_NE(end.source, "unset") << "no end reported " << c.flag;
        // With flag 0 the event must carry an empty string, not a null pointer, which Convert
        // would hand back as "null".
        EXPECT_EQ(end.source, c.flag ? source : std::string()) << c.flag;
        EXPECT_EQ(end.result, 0) << "converted";
        int frames = 0;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(ProbeVideoFile(target, frames, width, height)) << target;
        // Compared with the generator's own count, so a picture lost at the start or end of the
        // file is noticed.
        EXPECT_EQ(frames, stream.videoCount);
        EXPECT_EQ(width, 320);
    }
}

// Covers failures known at the call, which are told by its return value, and one found during the
// work, which is told by the end event.
TEST_F(LocalPlayback, AConversionThatFailsSaysSo)
{
    // One that cannot start returns 0 and reports nothing.
    const std::string missing = home.FilePath(QStringLiteral("missing.h264")).toStdString();
    const std::string nowhere = home.FilePath(QStringLiteral("no/such/folder/out.avi")).toStdString();
    const std::string fine = home.FilePath(QStringLiteral("fine.avi")).toStdString();
    TestStreamConfig config;
    config.videoFrames = 20;
    config.audio = false;
    // Not const, because the key pictures are overwritten further down. The intact source file is
    // written before that.
    TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const std::string source = home.FilePath(QStringLiteral("rec.h264")).toStdString();
    ASSERT_TRUE(WriteBytes(source, stream.Bytes()));
    events.Clear();
    EXPECT_EQ(Tesra_Client_ChangedRecordFormatFromH264ToAVI(missing.c_str(), fine.c_str(), 1), 0);
    EXPECT_EQ(Tesra_Client_ChangedRecordFormatFromH264ToAVI(source.c_str(), nowhere.c_str(), 1), 0);
    // A null argument gives -1, unlike the 0 for a file that cannot be opened or created.
    EXPECT_EQ(Tesra_Client_ChangedRecordFormatFromH264ToAVI(nullptr, fine.c_str(), 1), -1);
    // Gives a wrongly sent end event time to arrive before its absence is checked.
    PumpFor(300ms);
    EXPECT_TRUE(Of(TESRA_EVENT_WINDOW, TESRA_WINDOW_CONVERTED).empty());

    // One whose key pictures cannot be read starts, then ends with -1 and
    // its kept source; no AVI file is left.
    for (SimFrame &frame : stream.frames) {
        // The head is left intact so the file is still recognised as a recording and the
        // conversion starts. Just the picture data behind it becomes zeros, which moves the
        // failure into the conversion.
        if (frame.kind == privateframe::KindKey)
            std::fill(frame.bytes.begin() + privateframe::kKeyHeadSize, frame.bytes.end(), uint8_t(0));
    }
    const std::string broken = home.FilePath(QStringLiteral("broken.h264")).toStdString();
    ASSERT_TRUE(WriteBytes(broken, stream.Bytes()));
    const std::string target = home.FilePath(QStringLiteral("broken.avi")).toStdString();
    const ConversionEnd end = Convert(broken, target, 1);
    ASSERT_NE(end.source, "unset") << "no end reported";
    EXPECT_EQ(end.source, broken);
    EXPECT_EQ(end.result, -1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(broken))) << "the source stays";
}
