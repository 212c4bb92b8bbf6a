// Local recording and pictures of live windows end to end through the C
// interface against the simulator, with the recording clock and free space
// injected: pictures of windows and channels, manual recordings with their
// index rows and roll-over, plan recordings started by a window plan, the
// motion recording of the schedule program, the device-alarm recording, a
// manual and a plan recording of one window at once, and the folders that
// recordings, pictures and downloads go to when a setting is empty or relative,
// and the manual recordings found again when the index is made anew.
#include "AviChecks.h"
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "CQtLogCapture.h"
#include "MediaSeconds.h"
#include "TestPaths.h"
#include "core/CAppThread.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "modules/LogicMsg.h"
#include "modules/LogicMsgViews.h"
#include "platform/CIniFile.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "stores/RecordTag.h"
#include "util/CLibSettings.h"
#include "util/CRecordClock.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <atomic>

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "record-pw";
constexpr int kSubStream = 1;

struct RecordRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;
    std::map<int, std::unique_ptr<QWidget>> windows;
    std::atomic<int64_t> clockOffset { 0 };

    void SetUp() override
    {
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 4 },
            // Frequent key frames: a recording starts at one, and its length is checked.
            { "channelDefaults",
                QJsonObject { { "audio", false }, { "sub", QJsonObject { { "keyFrameInterval", 5 } } },
                    // The device's own files, to download.
                    { "recordings",
                        QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
                            { "types", "R" } } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        CRecordClock::SetSource([this] { return int64_t(std::time(nullptr)) + clockOffset.load(); });
        CExportsFixture::SetUp();
        StartUser(0);
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        windows.clear();
        sim.Stop();
        CRecordClock::SetSource(nullptr);
        CRecordClock::SetDiskSource(nullptr);
        CRecordSettingsStore::Instance()->SetRecordFolder(QString());
    }

    // Logs the user in as the given program and the simulator's device in.
    void StartUser(int clientType)
    {
        if (clientType != 0) {
            Tesra_Client_UnInit();
            events.Clear();
            ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), clientType), 0);
        }
        LogIn("admin", "quast");
        if (device == 0) {
            const CDevsimFixture::Device &d = sim.Devices().at(0);
            device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0, "Hall", 0, 0, 2, 1);
            ASSERT_GT(device, 0);
        }
        // The schedule program logs the devices of its schedule in by itself:
        // a second log-in at the same time would only race it.
        if (clientType == 1 && CDataCenter::Instance()->IsSkedraDevice(device))
            PumpEvents([&] { return CDataCenter::Instance()->GetDeviceLoginState(device) == 2; }, 20s);
        if (CDataCenter::Instance()->GetDeviceLoginState(device) != 2) {
            ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(device, true), 1);
        }
        ASSERT_TRUE(CDataCenter::Instance()->GetDeviceLoginState(device) == 2
            || events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                        && e.v[2] >= 1;
                },
                15s));
        events.Clear();
    }
    QString Folder(const QString &name)
    {
        const QString path = home.FilePath(name);
        QDir().mkpath(path);
        return path;
    }
    QWidget *Play(int wnd, int channel)
    {
        auto &window = windows[wnd];
        if (!window) {
            window = MakeTestWindow(320, 180);
            window->show();
            EXPECT_EQ(Tesra_Client_CreatePlayWindow(wnd, WindowHandle(window.get()), 0), 0);
        }
        EXPECT_EQ(Tesra_Client_StartPreview(device, wnd, channel, kSubStream, 0), 1);
        // The window's thread asks this, the GUI thread, about the display
        // while it opens: the events are served meanwhile, as a host would.
        EXPECT_TRUE(PumpEvents([&] {
            return events.WaitFor(
                [=](const TestEvent &e) {
                    return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[2] == wnd;
                },
                0ms);
        }));
        // The schedule program only records: nothing is drawn, so there is no
        // picture size to wait for, only the device sending.
        int width = 0;
        int height = 0;
        if (CDataCenter::Instance()->GetClientType() == 1)
            EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) >= 1; }));
        else
            EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_GetVideoSize(wnd, &width, &height) == 1 && width > 0; }));
        return window.get();
    }
    // The schedule program's motion recording may run all week on the channel.
    void ScheduleMotionAllWeek(int channel)
    {
        for (int day = 0; day < 7; ++day) {
            Tesra_SkedraTimeInfo time {};
            time.DeviceID = device;
            time.Channel = channel;
            time.WeekDay = day;
            time.PeriodNum = 1;
            time.Period[0] = Tesra_SkedraPeriod { 2, 0, 86400 };
            ASSERT_TRUE(Tesra_Client_AddSkedraTime(&time));
        }
        CSkedraManager::Instance()->readAllTimes();
    }
    // Plan recordings go to this folder, a disk with room to spare.
    static void RecordOnRoomyDisk(const QString &disk)
    {
        CRecordClock::SetDiskSource([](const QString &, int64_t *freeBytes, int64_t *totalBytes) {
            *freeBytes = *totalBytes = int64_t(8000) << 20;
            return true;
        });
        Tesra_RecordSettingsInfo settings;
        settings.ReservedSpace = 100;
        settings.PackTime = 30;
        settings.Disks = { disk.toStdString() };
        ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    }
    // The window's plan, on all day, and the recording the plan checks start.
    void StartPlanOfWindow(int window, Tesra_WndRecordSchedule *plan)
    {
        CRecordSettingsStore::InitPlan(plan, window);
        plan->Enable = 1;
        ASSERT_EQ(Tesra_Client_SetSkedra(plan), 1);
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 15s));
        ASSERT_TRUE(PumpEvents([=] { return Tesra_Client_isRecording(window) == 1; }));
    }
    std::list<RecordFileEntry> Rows(int channel)
    {
        std::list<RecordFileEntry> rows;
        CStorageManager::Instance()->queryRecordsOfChannel(device, channel, 0, INT_MAX, &rows, 0);
        return rows;
    }
    // Waits until the channel has `count` rows; the last row.
    bool WaitRows(int channel, size_t count, RecordFileEntry *last = nullptr, std::chrono::milliseconds timeout = 15s)
    {
        std::list<RecordFileEntry> rows;
        const bool ok = PumpEvents(
            [&] {
                rows = Rows(channel);
                return rows.size() >= count;
            },
            timeout);
        if (ok && last)
            *last = rows.back();
        return ok;
    }
    // Lets a recording take in more than the smallest file that is kept. What
    // it has taken sits in the writer's buffer, not yet on disk, so it cannot
    // be watched: at the simulator's rate this is ten times the size.
    static void LetRecordingFill() { std::this_thread::sleep_for(1500ms); }
    int64_t Pending() const { return int64_t(CMessageCenter::Instance()->PendingCount()); }
    // MSG_NOTE_LIVE_RECORD_FILE as the module sends it: a file `name` of
    // channel 0, in `folder` (a manual recording's own folder) or below it
    // (the channel's folder of the other recordings).
    void NoteRecordFile(int state, const QString &folder, const QString &name)
    {
        LogicMsg note;
        note.Id() = MSG_NOTE_LIVE_RECORD_FILE;
        note.Kind() = LOGIC_MSG_NOTIFY;
        RecordFileNote made;
        made.device = device;
        made.channel = 0;
        made.state = state;
        made.window = 2;
        made.recordType = 4;
        made.begin = 1000;
        made.end = 2000;
        made.To(note);
        std::strncpy(LogicText::First(note), name.toLocal8Bit().constData(), LogicField::kTextSize - 1);
        std::strncpy(LogicText::Second(note), folder.toLocal8Bit().constData(), LogicField::kTextSize - 1);
        CMonitorHandle::Instance()->OnNotify(note);
    }
    // Waits for the window's TESRA_WINDOW_RECORD_STOPPED with this result.
    bool WaitRecordStopped(int window, int result)
    {
        return events.WaitFor(
            [=](const TestEvent &e) {
                return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_STOPPED && e.v[2] == window
                    && e.v[3] == result;
            },
            15s);
    }
    // Starts the window's manual recording into a folder it cannot make its
    // file in, and checks how it is refused.
    void ExpectStartRefused(int window, const QString &folder);
    // Window 5 (channel 1) records by hand into `records` (the player writes
    // that file), window 6 (channel 2) by its plan below `planRoot` (the
    // channel writes it).
    void RecordManualAndPlan(const QString &records, const QString &planRoot);
};

QString PathOf(const RecordFileEntry &row)
{
    return QString::fromLocal8Bit(row.fileName, int(strnlen(row.fileName, sizeof(row.fileName))));
}

} // namespace

TEST_F(RecordRoad, PicturesOfAWindowAndOfAChannelNoWindowShows)
{
    const QString pictures = Folder(QStringLiteral("pictures"));
    ASSERT_EQ(Tesra_Client_SetCapturePath(pictures.toLocal8Bit().constData()), 1);
    Play(5, 2);
    int width = 0;
    int height = 0;
    ASSERT_EQ(Tesra_Client_GetVideoSize(5, &width, &height), 1);

    ASSERT_TRUE(Tesra_Client_CaptureByWnd(5, 0, nullptr));
    TestEvent taken;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CAPTURED; }, 10s,
        &taken));
    EXPECT_EQ(taken.v[0], device);
    EXPECT_EQ(taken.v[1], 2);
    EXPECT_EQ(taken.v[2], 5);
    const QStringList files = QDir(pictures).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.bmp$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    const QImage picture(pictures + QLatin1Char('/') + files[0]);
    EXPECT_EQ(picture.size(), QSize(width, height));

    // A path the request cannot carry is refused, not cut.
    EXPECT_FALSE(Tesra_Client_CaptureByChannel(device, 3, 0, QByteArray(300, 'p').constData(), 0));
    EXPECT_FALSE(Tesra_Client_CaptureByWnd(5, 0, QByteArray(300, 'p').constData()));
    // A window that plays nothing sends nothing.
    EXPECT_FALSE(Tesra_Client_CaptureByWnd(6, 0, nullptr));
    EXPECT_FALSE(Tesra_Client_CaptureByWnd(-3, 0, nullptr));

    // A channel no window shows is connected for the picture alone.
    events.Clear();
    const QString own = pictures + QStringLiteral("/own/channel.bmp");
    ASSERT_TRUE(Tesra_Client_CaptureByChannel(device, 3, 0, own.toLocal8Bit().constData(), 77));
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CAPTURED; }, 15s,
        &taken));
    EXPECT_EQ(taken.v[1], 3);
    EXPECT_EQ(taken.v[2], -1);
    EXPECT_EQ(taken.v[5], 77);
    EXPECT_FALSE(QImage(own).isNull());
    // Only window 5's stream is left; its window still plays.
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 1; }, 5s));
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(5));

    // A picture into the caller's own path is never told, so nothing is kept for it.
    events.Clear();
    ASSERT_TRUE(Tesra_Client_CaptureByWnd(5, 0, (pictures + QStringLiteral("/mine.bmp")).toLocal8Bit().constData()));
    EXPECT_TRUE(
        PumpEvents([&] { return QFileInfo::exists(pictures + QStringLiteral("/mine.bmp")) && Pending() == 0; }));
    for (const TestEvent &e : events.Events())
        EXPECT_FALSE(e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CAPTURED);
}

TEST_F(RecordRoad, ManualRecordingIsIndexedAndRollsOverInItsFolder)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    // The window records already: nothing more is asked.
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    EXPECT_EQ(Tesra_Client_StartManualRecord(5, 0, nullptr), -1);
    EXPECT_EQ(Tesra_Client_StartManualRecord(-1, 0, nullptr), -1);

    // The file's length in media time is checked against this wall time.
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(1, 1, &row));
    EXPECT_EQ(row.recordType, 4);
    EXPECT_EQ(row.wndNo, 5);
    EXPECT_GT(row.fileSize, 2u);
    const QString first = PathOf(row);
    EXPECT_TRUE(first.startsWith(records + QStringLiteral("/6/"))) << first.toStdString();
    const double seconds = MediaSeconds(first);
    EXPECT_GT(seconds, recorded - 1.5);
    EXPECT_LT(seconds, recorded + 1.5);
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));

    // At 3 minutes the file is closed and filed, and recording goes on in the same folder.
    ASSERT_EQ(Tesra_Client_StartManualRecord(-1, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();
    // The clock stays moved: set back, it would roll the new file over at once.
    clockOffset = 3 * 60;
    ASSERT_TRUE(WaitRows(1, 2, &row));
    const QString rolled = PathOf(row);
    EXPECT_EQ(QFileInfo(rolled).absolutePath(), QFileInfo(first).absolutePath());
    EXPECT_TRUE(PumpEvents([&] { return QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files).size() == 3; }));
    EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
    EXPECT_EQ(Tesra_Client_isRecording(5), 1);
    EXPECT_EQ(Tesra_Client_StopManualRecord(-1), -1);
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));
}

TEST_F(RecordRoad, FinishedFilesAreFiledOnlyWhenTheyHoldSomethingAndFit)
{
    // MSG_NOTE_LIVE_RECORD_FILE as the module sends it, for files made here.
    const QString folder = Folder(QStringLiteral("finished"));
    const QString channelFolder = folder + QStringLiteral("/Ch1_Hall");
    QDir().mkpath(channelFolder);
    const auto finished = [&](const QString &name, int bytes) {
        QFile file(channelFolder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.close();
        NoteRecordFile(0, folder, name);
        return file.fileName();
    };
    const QString small = finished(QStringLiteral("small.avi"), 3000);
    EXPECT_FALSE(QFileInfo::exists(small));
    EXPECT_TRUE(Rows(0).empty());

    finished(QStringLiteral("kept.avi"), 3001);
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(0, 1, &row));
    EXPECT_EQ(row.fileSize, 2u);
    EXPECT_EQ(row.recordType, 4);
    EXPECT_EQ(row.wndNo, 2);
    EXPECT_STREQ(row.fileName, (channelFolder + QStringLiteral("/kept.avi")).toLocal8Bit().constData());

    // A long path is filed whole: the index keeps it, and the entry's short
    // name field (shared with the C interface's record) is left empty rather
    // than cut.
    const QString longName = QString(160, QLatin1Char('n')) + QStringLiteral(".avi");
    const QString filed = finished(longName, 5000);
    ASSERT_GE(filed.toLocal8Bit().size(), 200);
    ASSERT_TRUE(WaitRows(0, 2));
    std::list<RecordFileEntry> rows;
    std::list<QString> paths;
    CStorageManager::Instance()->queryRecordsOfChannel(device, 0, 0, INT_MAX, &rows, 0, &paths);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.back(), filed);
    EXPECT_STREQ(rows.back().fileName, "");
}

// The notes of a recording's start, growth and end reach the index after the
// recording has moved on: each recording keeps its tag while its file is
// there and leaves none behind it, and nothing is saved for a recording that
// is gone. A manual recording lies in the folder its notes name, the others
// in the channel's folder below it; a recording that ended before its start
// was told (an AVI file that got no picture is removed at its end), one gone
// between its start and its end, a small one removed at its end, and one
// whose tag its start could not write (something else in the tag's place for
// the moment), which gets it at its next growth.
TEST_F(RecordRoad, EveryRecordingKeepsItsTagWhileItsFileIsThereAndLeavesNoneBehind)
{
    enum Moment { kNone = -1 };
    const struct
    {
        const char *name;
        bool manual; // in the folder the notes name
        int atStart; // its file's bytes when its start is told, or kNone
        int atEnd;
        bool tagBlocked; // at its start; free again at its growth
    } cases[] = {
        { "manual, gone before its start was told", true, kNone, kNone, false },
        { "manual, gone before its end", true, 0, kNone, false },
        { "plan, gone before its start was told", false, kNone, kNone, false },
        { "plan, small at its end", false, 3000, 3000, false },
        { "plan, its tag not written at its start", false, 5000, 6000, true },
    };
    CQtLogCapture log;
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(QStringLiteral("notes%1").arg(index++));
        const QString name = QStringLiteral("20240305120000000.avi");
        const QString fileFolder = c.manual ? folder : folder + QStringLiteral("/Ch1_Hall");
        ASSERT_TRUE(QDir().mkpath(fileFolder));
        const QString path = fileFolder + QLatin1Char('/') + name;
        const QString tag = RecordTag::PathOf(path);
        const auto tagged = [&] { return QFileInfo(tag).isFile(); };
        const auto put = [&](int bytes) {
            if (bytes == kNone) {
                QFile::remove(path);
                return;
            }
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        };
        log.Clear();
        put(c.atStart);
        if (c.tagBlocked)
            ASSERT_TRUE(QDir().mkpath(tag));
        NoteRecordFile(RecordFileNote::kOpened, folder, name);
        EXPECT_EQ(tagged(), c.atStart != kNone && !c.tagBlocked);
        if (c.tagBlocked) {
            EXPECT_FALSE(log.Matching({ QStringLiteral("Cannot save"), tag }).isEmpty());
            ASSERT_TRUE(QDir(tag).removeRecursively());
        }
        NoteRecordFile(RecordFileNote::kGrowing, folder, name);
        EXPECT_EQ(tagged(), c.atStart != kNone);
        put(c.atEnd);
        NoteRecordFile(0, folder, name);
        const bool kept = c.atEnd > int(3000);
        EXPECT_EQ(QFileInfo::exists(path), kept);
        EXPECT_EQ(tagged(), kept);
        // Nothing else was tagged, in either place.
        QDirIterator tags(
            folder, { QStringLiteral(".*.tag") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int count = 0;
        while (tags.hasNext())
            count += tags.next().isEmpty() ? 0 : 1;
        EXPECT_EQ(count, kept ? 1 : 0);
        if (!c.tagBlocked)
            EXPECT_EQ(log.Matching({ QStringLiteral("Cannot save") }), QStringList());
        if (kept) {
            RecordTag::Tag read;
            ASSERT_TRUE(RecordTag::Read(path, &read));
            EXPECT_EQ(read.deviceId, device);
        }
    }
}

TEST_F(RecordRoad, AWindowPlanStartsAndStopsThePlanRecording)
{
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    Play(5, 2);

    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 5);
    plan.Enable = 1;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    TestEvent event;
    ASSERT_TRUE(events.WaitFor(1, 13, 15s, &event));
    EXPECT_EQ(event.v[0], device);
    EXPECT_EQ(event.v[1], 2);
    EXPECT_EQ(event.v[2], 5);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();

    // The plan recording moves to another window: the file it leaves is filed.
    LogicMsg move;
    move.Id() = MSG_LIVE_START_PLAN_RECORD;
    move.Kind() = LOGIC_MSG_REQUEST;
    LiveRecordRequest moveTo;
    moveTo.device = device;
    moveTo.channel = 2;
    moveTo.window = 7;
    moveTo.To(move);
    const QString folder = disk + QStringLiteral("/Records/Local Records");
    std::strncpy(move.Payload(), folder.toLocal8Bit().constData(), 255);
    events.Clear();
    CAppThread::Post(move);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STARTED && e.v[2] == 7;
        },
        10s));
    RecordFileEntry moved;
    ASSERT_TRUE(WaitRows(2, 1, &moved));
    EXPECT_EQ(moved.wndNo, 5);
    LetRecordingFill();

    plan.Enable = 0;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    ASSERT_TRUE(events.WaitFor(1, 14, 15s, &event));
    EXPECT_EQ(event.v[2], -1);
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(2, 2, &row));
    EXPECT_EQ(row.recordType, 4);
    EXPECT_TRUE(PathOf(row).startsWith(disk + QStringLiteral("/Records/Local Records/Ch3_Hall/")))
        << PathOf(row).toStdString();
}

TEST_F(RecordRoad, MotionRecordingOfTheScheduleProgramEndsByCountAndDelay)
{
    StartUser(1);
    const QString records = Folder(QStringLiteral("skedra"));
    // Motion may record all week on channel 1.
    ASSERT_NO_FATAL_FAILURE(ScheduleMotionAllWeek(1));
    CRecordSettingsStore::Instance()->SetRecordFolder(records);
    Play(5, 1);
    const int64_t pendingBefore = Pending();
    const QString motionFolder = records + QStringLiteral("/Motion/Ch2_Hall");
    const auto files = [&] { return QDir(motionFolder).entryList(QDir::Files).size(); };

    // Disk alarms start nothing; a stray end is not counted.
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 5, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 6, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_StopAlarmRecord(device, 1, 2, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 2, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 2, 0, 0), 1);
    ASSERT_TRUE(PumpEvents([&] { return files() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(records + QStringLiteral("/Alarm")));
    LetRecordingFill();

    // One of two alarms ended: past the delay it still records. A wrong end
    // would come on one of the record watch's next passes (one a second).
    EXPECT_EQ(Tesra_Client_StopAlarmRecord(device, 1, 2, 0, 0), 1);
    clockOffset = 11;
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(Rows(1).empty());

    // The second end: the file closes once the delay has passed since its start.
    EXPECT_EQ(Tesra_Client_StopAlarmRecord(device, 1, 2, 0, 0), 1);
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(1, 1, &row));
    EXPECT_EQ(row.recordType, 2);
    EXPECT_TRUE(PathOf(row).startsWith(motionFolder + QLatin1Char('/')));
    // The end of a motion file leaves the window free for a manual recording.
    EXPECT_FALSE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
    // Every request was answered, so no pending copy stays.
    EXPECT_TRUE(PumpEvents([&] { return Pending() <= pendingBefore; }));

    // A roll-over keeps the first folder.
    clockOffset = 0;
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 2, 0, 0), 1);
    ASSERT_TRUE(PumpEvents([&] { return files() == 2; }));
    LetRecordingFill();
    clockOffset = 61 * 60;
    ASSERT_TRUE(WaitRows(1, 2, &row));
    EXPECT_TRUE(PathOf(row).startsWith(motionFolder + QLatin1Char('/')));
    EXPECT_TRUE(PumpEvents([&] { return files() == 3; }));
    EXPECT_FALSE(QFileInfo::exists(records + QStringLiteral("/Motion/Motion")));
    LetRecordingFill();

    // Out of the schedule the recording ends: one file, and no new ones.
    ASSERT_TRUE(Tesra_Client_RemoveSkedraTime(device, 1));
    CSkedraManager::Instance()->readAllTimes();
    ASSERT_TRUE(WaitRows(1, 3));
    // Nothing new may start on the record watch's next passes.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(files(), 3);
    EXPECT_EQ(Rows(1).size(), 3u);
}

// The schedule program's motion recording on a stream that is lost ends with
// the error and is filed; an alarm start meanwhile is counted, and once the
// stream plays the recording starts again for the alarms still on.
TEST_F(RecordRoad, AMotionRecordingStartsAgainForItsAlarmsOnceItsStreamPlays)
{
    StartUser(1);
    const QString records = Folder(QStringLiteral("skedra"));
    ASSERT_NO_FATAL_FAILURE(ScheduleMotionAllWeek(1));
    CRecordSettingsStore::Instance()->SetRecordFolder(records);
    Play(5, 1);
    const QString motionFolder = records + QStringLiteral("/Motion/Ch2_Hall");
    const auto files = [&] { return QDir(motionFolder).entryList(QDir::Files).size(); };
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 2, 0, 0), 1);
    ASSERT_TRUE(PumpEvents([&] { return files() == 1; }));
    LetRecordingFill();

    events.Clear();
    const auto live = [&](const char *command) {
        return sim.Control(QJsonObject { { "cmd", command }, { "device", 0 }, { "channel", 1 }, { "hold", true } })
            .value("ok")
            .toBool();
    };
    ASSERT_TRUE(live("cutlive"));
    EXPECT_TRUE(WaitRecordStopped(5, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE));
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(1, 1, &row));
    EXPECT_EQ(row.recordType, 2);
    // A second alarm while the stream is away: counted, nothing recorded.
    EXPECT_EQ(Tesra_Client_StartAlarmRecord(device, 1, 2, 0, 0), 1);
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(files(), 1);

    ASSERT_TRUE(live("restorelive"));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_STREAM, TESRA_STREAM_OPENED, 30s));
    ASSERT_TRUE(PumpEvents([&] { return files() == 2; }));
    LetRecordingFill();
    // Both alarms end: past the delay the recording ends.
    EXPECT_EQ(Tesra_Client_StopAlarmRecord(device, 1, 2, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_StopAlarmRecord(device, 1, 2, 0, 0), 1);
    clockOffset = 11;
    EXPECT_TRUE(WaitRows(1, 2, &row));
    EXPECT_EQ(row.recordType, 2);
    ASSERT_TRUE(Tesra_Client_RemoveSkedraTime(device, 1));
}

namespace {

// Whether this process holds a descriptor on the file.
bool HeldOpen(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files); it.hasNext();) {
        if (QFileInfo(it.next()).symLinkTarget() == canonical)
            return true;
    }
    return false;
}

} // namespace

// Tesra_Client_UnInit while a window's manual recording and a device-alarm
// recording run: each file is finished as its stop would finish it (indexed,
// its RIFF list ending with its index, no descriptor left), and each keeps
// its row in the index.
TEST_F(RecordRoad, UnInitFinishesEveryRecordingThatRuns)
{
    const QString records = Folder(QStringLiteral("records"));
    QByteArray alarms = Folder(QStringLiteral("alarms")).toLocal8Bit();
    alarms.resize(TESRA_PATH_SIZE);
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(alarms.data(), 1), 1);
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    const int64_t now = std::time(nullptr);
    ASSERT_EQ(Tesra_Client_StartDevAlarmRecord(device, 2, 2, now, now + 60, 394), 1);
    const struct
    {
        const char *what;
        QString folder;
        int channel;
    } recordings[] = { { "manual", records + QStringLiteral("/6"), 1 },
        { "device alarm", home.FilePath(QStringLiteral("alarms/Ch3_Hall")), 2 } };
    std::map<int, QString> files;
    for (const auto &r : recordings) {
        ASSERT_TRUE(PumpEvents([&] { return QDir(r.folder).entryList(QDir::Files).size() == 1; }, 15s)) << r.what;
        files[r.channel] = r.folder + QLatin1Char('/') + QDir(r.folder).entryList(QDir::Files).front();
    }
    LetRecordingFill();

    const QString userFolder = CDataCenter::UserFolder();
    Tesra_Client_UnInit();
    QStringList indexed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index"));
        db.setDatabaseName(userFolder + QStringLiteral("/storage.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT FilePath FROM ManualRecord")));
        while (q.next())
            indexed.append(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("index"));
    for (const auto &r : recordings) {
        SCOPED_TRACE(r.what);
        const QString &file = files[r.channel];
        EXPECT_EQ(UnfinishedAvi(file).toStdString(), "") << file.toStdString();
        EXPECT_FALSE(HeldOpen(file)) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".idx"))) << "the writer's side index is left";
        // Its row, as the next start closes it.
        EXPECT_TRUE(indexed.contains(file)) << indexed.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RecordRoad, StopAllRecordLeavesManualRecordingsRunning)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    const int64_t pendingBefore = Pending();
    EXPECT_EQ(Tesra_Client_StopAllRecord(), 1);
    // 161 is answered, and only then is the manual recording looked at again.
    ASSERT_TRUE(PumpEvents([&] { return Pending() <= pendingBefore; }));
    // A wrong stop would end the file on the record watch's next pass.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(Tesra_Client_isRecording(5), 1);
    EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(1, 1, &row));
    EXPECT_TRUE(PathOf(row).startsWith(records + QStringLiteral("/6/")));
}

TEST_F(RecordRoad, ManualAndPlanRecordingOfOneWindowEachLeaveAFullIndexedFile)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    Play(5, 2);
    const QString manualFolder = records + QStringLiteral("/6/");
    const QString planFolder = disk + QStringLiteral("/Records/Local Records/Ch3_Hall/");

    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 5);
    const auto setPlan = [&](bool on) {
        events.Clear();
        plan.Enable = on ? 1 : 0;
        ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
        ASSERT_TRUE(events.WaitFor(
            TESRA_EVENT_DEVICE, on ? TESRA_DEVICE_LOCAL_RECORD_STARTED : TESRA_DEVICE_LOCAL_RECORD_STOPPED, 15s));
    };
    const auto startManual = [&] {
        ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
        ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    };
    const auto stopManual = [&] { ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1); };
    // The newest row of the channel in `folder`, once one more than `before` is there.
    const auto newRow = [&](const QString &folder, size_t before, RecordFileEntry *found) {
        std::list<RecordFileEntry> rows;
        const bool filed = PumpEvents(
            [&] {
                rows.clear();
                for (const RecordFileEntry &row : Rows(2)) {
                    if (PathOf(row).startsWith(folder))
                        rows.push_back(row);
                }
                return rows.size() > before;
            },
            15s);
        if (filed)
            *found = rows.back();
        return filed;
    };
    const auto count = [&](const QString &folder) {
        size_t n = 0;
        for (const RecordFileEntry &row : Rows(2))
            n += PathOf(row).startsWith(folder) ? 1 : 0;
        return n;
    };
    // A finished file holds the stream: a readable container with some media time.
    const auto expectFull = [&](const RecordFileEntry &row) {
        const QString path = PathOf(row);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 3000) << path.toStdString();
        EXPECT_GT(row.fileSize, 2u) << path.toStdString();
        EXPECT_GT(MediaSeconds(path), 0.5) << path.toStdString();
        EXPECT_EQ(row.wndNo, 5);
    };

    struct Order
    {
        bool manualFirst;
        bool manualStopsFirst;
    };
    const Order orders[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const Order order : orders) {
        SCOPED_TRACE(::testing::Message() << "manual starts " << (order.manualFirst ? "first" : "second") << ", stops "
                                          << (order.manualStopsFirst ? "first" : "second"));
        const size_t manualRows = count(manualFolder);
        const size_t planRows = count(planFolder);
        if (order.manualFirst) {
            ASSERT_NO_FATAL_FAILURE(startManual());
            LetRecordingFill();
            ASSERT_NO_FATAL_FAILURE(setPlan(true));
        } else {
            ASSERT_NO_FATAL_FAILURE(setPlan(true));
            LetRecordingFill();
            ASSERT_NO_FATAL_FAILURE(startManual());
        }
        LetRecordingFill();
        EXPECT_EQ(Tesra_Client_isRecording(5), 1);

        RecordFileEntry manualRow;
        RecordFileEntry planRow;
        if (order.manualStopsFirst) {
            ASSERT_NO_FATAL_FAILURE(stopManual());
            ASSERT_TRUE(newRow(manualFolder, manualRows, &manualRow));
            // The plan recording goes on by itself into its own file.
            EXPECT_EQ(Tesra_Client_isRecording(5), 1);
            LetRecordingFill();
            ASSERT_NO_FATAL_FAILURE(setPlan(false));
            ASSERT_TRUE(newRow(planFolder, planRows, &planRow));
        } else {
            ASSERT_NO_FATAL_FAILURE(setPlan(false));
            ASSERT_TRUE(newRow(planFolder, planRows, &planRow));
            // The window still records manually, and the operator can end it.
            EXPECT_EQ(Tesra_Client_isRecording(5), 1);
            EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
            LetRecordingFill();
            ASSERT_NO_FATAL_FAILURE(stopManual());
            ASSERT_TRUE(newRow(manualFolder, manualRows, &manualRow));
        }
        EXPECT_EQ(manualRow.recordType, 4);
        EXPECT_EQ(planRow.recordType, 4);
        expectFull(manualRow);
        expectFull(planRow);
        EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));
        EXPECT_FALSE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
        // Every file either recording left is in the index.
        EXPECT_EQ(QDir(manualFolder).entryList(QDir::Files).size(), count(manualFolder));
        EXPECT_EQ(QDir(planFolder).entryList(QDir::Files).size(), count(planFolder));
    }

    // A plan file cut at its package time tells nothing of the manual
    // recording: the window does not count as recording manually, and the
    // operator's start is taken.
    ASSERT_NO_FATAL_FAILURE(setPlan(true));
    LetRecordingFill();
    const size_t planRows = count(planFolder);
    clockOffset = 31 * 60;
    RecordFileEntry cut;
    ASSERT_TRUE(newRow(planFolder, planRows, &cut));
    expectFull(cut);
    EXPECT_FALSE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
    const size_t manualRows = count(manualFolder);
    ASSERT_NO_FATAL_FAILURE(startManual());
    LetRecordingFill();
    ASSERT_NO_FATAL_FAILURE(stopManual());
    RecordFileEntry manualRow;
    ASSERT_TRUE(newRow(manualFolder, manualRows, &manualRow));
    expectFull(manualRow);
}

TEST_F(RecordRoad, AManualRecordingThatCannotGoOnAfterItsRollOverEnds)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    LetRecordingFill();
    // The window's folder becomes a plain file: the next file cannot be made.
    const QString folder = records + QStringLiteral("/6");
    ASSERT_TRUE(QDir().rename(folder, records + QStringLiteral("/moved")));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    events.Clear();
    clockOffset = 3 * 60;
    // The host learns that the recording stopped, and why, and the window no longer records.
    EXPECT_TRUE(WaitRecordStopped(5, TESRA_CLIENT_ERROR_RECORD_WRITE));
    EXPECT_TRUE(PumpEvents([] { return !CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));
    EXPECT_EQ(Tesra_Client_StopManualRecord(5), TESRA_CLIENT_ERROR_RECORD_WRITE);
    EXPECT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
}

void RecordRoad::RecordManualAndPlan(const QString &records, const QString &planRoot)
{
    Play(5, 1);
    Play(6, 2);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    PostPlan(MSG_LIVE_START_PLAN_RECORD, device, 2, 6, planRoot);
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 10s));
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(6) == 1; }));
}

// A manual recording that cannot make its file is not reported as running:
// the export has asked for it (1), and the host then learns that it stopped
// with the write error, which its next stop answers once. A folder that can
// be written takes the next start.
void RecordRoad::ExpectStartRefused(int window, const QString &folder)
{
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartManualRecord(window, 0, folder.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(WaitRecordStopped(window, TESRA_CLIENT_ERROR_RECORD_WRITE));
    EXPECT_EQ(Tesra_Client_isRecording(window), 0);
    EXPECT_EQ(Tesra_Client_StopManualRecord(window), TESRA_CLIENT_ERROR_RECORD_WRITE);
    EXPECT_EQ(Tesra_Client_StopManualRecord(window), 1);
    EXPECT_FALSE(CMessageCenter::Instance()->GetWndInfo(window)->GetManualRecord());
    EXPECT_TRUE(Rows(1).empty());

    const QString records = Folder(QStringLiteral("records"));
    ASSERT_EQ(Tesra_Client_StartManualRecord(window, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([=] { return CMessageCenter::Instance()->GetWndInfo(window)->GetManualRecord(); }));
    EXPECT_EQ(Tesra_Client_StopManualRecord(window), 1);
}

TEST_F(RecordRoad, AManualRecordingIntoAFolderWithoutWritePermissionStopsWithTheWriteError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as root, which writes into a folder without write permission; "
                        "ABlockedRecordFolderStopsTheManualRecordingWithTheWriteError shows the same refusal";
    const QString folder = Folder(QStringLiteral("read-only"));
    ASSERT_TRUE(QFile::setPermissions(folder,
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    Play(5, 1);
    ExpectStartRefused(5, folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The same with a plain file where the window's folder goes, which no user,
// root included, can make a folder of.
TEST_F(RecordRoad, ABlockedRecordFolderStopsTheManualRecordingWithTheWriteError)
{
    const QString folder = Folder(QStringLiteral("blocked"));
    QFile blocker(folder + QStringLiteral("/6"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Play(5, 1);
    ExpectStartRefused(5, folder);
}

// A record folder removed while recordings write into it: they end at once
// with the write error instead of writing on into files nobody can reach.
// What they wrote went with the folder, so no row is left pointing at it.
TEST_F(RecordRoad, ARecordFolderRemovedMidRecordingEndsItsRecordingsWithTheWriteError)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    const QString planRoot = disk + QStringLiteral("/Records/Local Records");
    // The operator's recording and a plan recording, each into a folder then removed.
    ASSERT_NO_FATAL_FAILURE(RecordManualAndPlan(records, planRoot));
    LetRecordingFill();
    events.Clear();
    ASSERT_TRUE(QDir(records).removeRecursively());
    ASSERT_TRUE(QDir(planRoot).removeRecursively());

    EXPECT_TRUE(WaitRecordStopped(5, TESRA_CLIENT_ERROR_RECORD_WRITE));
    EXPECT_TRUE(WaitRecordStopped(6, TESRA_CLIENT_ERROR_RECORD_WRITE));
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));
    EXPECT_EQ(Tesra_Client_StopManualRecord(5), TESRA_CLIENT_ERROR_RECORD_WRITE);
    EXPECT_EQ(Tesra_Client_StopManualRecord(5), 1);
    // No row stays behind, open or closed, for a file that is not there.
    EXPECT_TRUE(PumpEvents([] { return CStorageManager::Instance()->disksBeingWritten().isEmpty(); }));
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_TRUE(Rows(2).empty());
    EXPECT_FALSE(QFileInfo::exists(records));
    PostPlan(MSG_LIVE_STOP_PLAN_RECORD, device, 2, 6, QString());
}

// A recording whose file another program deletes while its folder stays
// (another installation's take or delete through a mount that shares no
// lock): the host hears it stopped with the write error and started again,
// the error log says why, and it goes on in a new file of its folder, which
// is filed. So for the operator's recording (the player writes it) and a
// plan recording (the channel writes it).
TEST_F(RecordRoad, ARecordingWhoseFileIsDeletedUnderItSaysSoAndGoesOnInANewFile)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    const QString planRoot = disk + QStringLiteral("/Records/Local Records");
    ASSERT_NO_FATAL_FAILURE(RecordManualAndPlan(records, planRoot));
    struct
    {
        int window;
        int channel;
        QString folder;
        QString file;
    } cases[] = { { 5, 1, records + QStringLiteral("/6"), QString() },
        { 6, 2, planRoot + QStringLiteral("/Ch3_Hall"), QString() } };
    const auto filesOf = [](const QString &folder) { return QDir(folder).entryList(QDir::Files); };
    for (const auto &c : cases)
        ASSERT_TRUE(PumpEvents([&] { return filesOf(c.folder).size() == 1; })) << c.window;
    LetRecordingFill();
    CQtLogCapture capture;
    events.Clear();
    for (auto &c : cases) {
        c.file = c.folder + QLatin1Char('/') + filesOf(c.folder).front();
        ASSERT_TRUE(QFile::remove(c.file));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_TRUE(WaitRecordStopped(c.window, TESRA_CLIENT_ERROR_RECORD_WRITE));
        EXPECT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_STARTED && e.v[2] == c.window
                    && e.v[3] == 1;
            },
            10s));
        EXPECT_TRUE(PumpEvents([&] {
            const QStringList files = filesOf(c.folder);
            return files.size() == 1 && c.folder + QLatin1Char('/') + files.front() != c.file;
        }));
        EXPECT_EQ(Tesra_Client_isRecording(c.window), 1);
    }
    EXPECT_EQ(
        capture.Matching({ QStringLiteral("deleted or moved away"), QStringLiteral("goes on in a new file") }).size(),
        2);
    EXPECT_TRUE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());
    LetRecordingFill();
    // It went on: its stop is no error.
    EXPECT_EQ(Tesra_Client_StopManualRecord(5), 1);
    PostPlan(MSG_LIVE_STOP_PLAN_RECORD, device, 2, 6, QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        RecordFileEntry row;
        ASSERT_TRUE(WaitRows(c.channel, 1, &row));
        EXPECT_EQ(Rows(c.channel).size(), 1u);
        EXPECT_TRUE(PathOf(row).startsWith(c.folder + QLatin1Char('/')));
        EXPECT_NE(PathOf(row), c.file);
        EXPECT_GT(MediaSeconds(PathOf(row)), 0.5);
    }
}

// A stream lost under a recording (the stream broke, or the device went
// away): the recording ends with the host told why, its file is filed with
// what it holds, and the next stop answers the error once.
TEST_F(RecordRoad, ALostStreamEndsItsRecordingWithTheErrorAndFilesIt)
{
    const QString records = Folder(QStringLiteral("records"));
    const struct
    {
        const char *what;
        int window;
        int channel;
        std::function<bool()> lose;
    } losses[] = {
        { "the channel's stream broke", 5, 1,
            [&] {
                const QJsonObject cut
                    = sim.Control(QJsonObject { { "cmd", "cutlive" }, { "device", 0 }, { "channel", 1 } });
                return cut.value("ok").toBool() && cut.value("cut").toInt() == 1;
            } },
        // Last: the device is gone for good.
        { "the device went away", 6, 2, [&] { return sim.Drop(0); } },
    };
    for (const auto &loss : losses) {
        SCOPED_TRACE(loss.what);
        Play(loss.window, loss.channel);
        const size_t before = Rows(loss.channel).size();
        ASSERT_EQ(Tesra_Client_StartManualRecord(loss.window, 0, records.toLocal8Bit().constData()), 1);
        ASSERT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->GetWndInfo(loss.window)->GetManualRecord(); }));
        LetRecordingFill();
        events.Clear();
        ASSERT_TRUE(loss.lose());
        EXPECT_TRUE(WaitRecordStopped(loss.window, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE));
        RecordFileEntry row;
        ASSERT_TRUE(WaitRows(loss.channel, before + 1, &row));
        EXPECT_EQ(row.wndNo, loss.window);
        EXPECT_GT(MediaSeconds(PathOf(row)), 0.5) << PathOf(row).toStdString();
        EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_isRecording(loss.window) == 0; }));
        EXPECT_EQ(Tesra_Client_StopManualRecord(loss.window), TESRA_CLIENT_ERROR_CHANNEL_OFFLINE);
        EXPECT_EQ(Tesra_Client_StopManualRecord(loss.window), 1);
    }
}

// A manual recording that a device's absence ended: once the device is back
// and the window plays again, the window records again at once, without a
// stop first, into a file of its own.
TEST_F(RecordRoad, AWindowWhoseDeviceWasAwayRecordsAgainOnceItPlays)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([&] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();
    events.Clear();
    ASSERT_TRUE(sim.Drop(0));
    ASSERT_TRUE(WaitRecordStopped(5, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE));
    ASSERT_TRUE(WaitRows(1, 1));

    ASSERT_TRUE(sim.Restore(0));
    ASSERT_TRUE(PumpEvents([&] { return CDataCenter::Instance()->GetDeviceLoginState(device) == 2; }, 30s));
    // The host opens the window again, as it does when its device returns.
    Play(5, 1);
    EXPECT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();
    EXPECT_EQ(Tesra_Client_StopManualRecord(5), 1);
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(1, 2, &row));
    EXPECT_EQ(row.wndNo, 5);
    EXPECT_GT(MediaSeconds(PathOf(row)), 0.5) << PathOf(row).toStdString();
}

// A window's plan recording whose stream stops (ended, and refused for a
// while) ends with the error and is filed; the plan takes nothing up while
// the stream is away, and starts it again once the library has it playing.
TEST_F(RecordRoad, APlanRecordingEndedByALostStreamStartsAgainOnceItPlays)
{
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    Play(5, 2);
    Tesra_WndRecordSchedule plan;
    ASSERT_NO_FATAL_FAILURE(StartPlanOfWindow(5, &plan));
    LetRecordingFill();

    events.Clear();
    const auto live = [&](const char *command, bool hold) {
        QJsonObject request { { "cmd", command }, { "device", 0 }, { "channel", 2 } };
        if (hold)
            request.insert("hold", true);
        return sim.Control(request).value("ok").toBool();
    };
    // The main program's window plan is its record button: the log calls it
    // a manual recording.
    static QMutex linesMutex;
    static QStringList lines;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg) {
                  QMutexLocker lock(&linesMutex);
                  lines.append(text);
              }
          });
    const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    ASSERT_TRUE(live("cutlive", true));
    EXPECT_TRUE(WaitRecordStopped(5, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE));
    // The line follows the host's event.
    const auto logged = [] {
        QMutexLocker lock(&linesMutex);
        return !lines.filter(QStringLiteral("recording stopped, its stream was lost")).isEmpty();
    };
    EXPECT_TRUE(PumpEvents(logged, 5s));
    {
        QMutexLocker lock(&linesMutex);
        EXPECT_EQ(lines.filter(QStringLiteral("Manual recording stopped, its stream was lost")).size(), 1)
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("Plan recording")).isEmpty());
    }
    RecordFileEntry row;
    EXPECT_TRUE(WaitRows(2, 1, &row));
    EXPECT_GT(MediaSeconds(PathOf(row)), 0.5) << PathOf(row).toStdString();
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, 10s));
    // The plan's checks (every two seconds) find no stream to record.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Tesra_Client_isRecording(5), 0);
    EXPECT_FALSE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 0ms));

    ASSERT_TRUE(live("restorelive", false));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 30s));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 15s));
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();

    plan.Enable = 0;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, 15s));
    EXPECT_TRUE(WaitRows(2, 2, &row));
}

// The clock set back an hour while a manual recording runs: the file is cut
// (a start after the clock counts as a long recording), and neither file's
// row ends before it begins, so a search of the time the first file covers
// finds it.
TEST_F(RecordRoad, AClockSetBackMidRecordingLeavesRowsThatCoverTheirTime)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    LetRecordingFill();
    // The file has run for over a second by the host's clock.
    const int64_t recorded = CRecordClock::Now();
    clockOffset = -3600;
    RecordFileEntry first;
    ASSERT_TRUE(WaitRows(1, 1, &first));
    EXPECT_LE(first.beginTime, first.endTime);
    std::list<RecordFileEntry> found;
    CStorageManager::Instance()->queryRecordsOfChannel(device, 1, recorded - 1, recorded - 1, &found, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found.front().fileName, first.fileName);

    // The next file begins at the clock's new time.
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    RecordFileEntry second;
    ASSERT_TRUE(WaitRows(1, 2, &second));
    EXPECT_LT(int64_t(second.beginTime), recorded - 3000);
    EXPECT_LE(second.beginTime, second.endTime);
}

TEST_F(RecordRoad, AManualRecordingWhoseSessionAPlanMovedIsFiledWhereItIs)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    const QString planFolder = disk + QStringLiteral("/Records/Local Records");
    Play(5, 2);

    // A plan records window 5, the operator records it by hand, and then a
    // plan of window 7 takes the channel's session over.
    PostPlan(MSG_LIVE_START_PLAN_RECORD, device, 2, 5, planFolder);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STARTED && e.v[2] == 5;
        },
        10s));
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    LetRecordingFill();
    PostPlan(MSG_LIVE_START_PLAN_RECORD, device, 2, 7, planFolder);
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOCAL_RECORD_STARTED && e.v[2] == 7;
        },
        10s));
    LetRecordingFill();
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);

    // The manual file lies in the folder of the window it was started in,
    // and the local search finds it there.
    const QString manualFolder = records + QStringLiteral("/6/");
    RecordFileEntry manual;
    const bool filed = PumpEvents(
        [&] {
            for (const RecordFileEntry &row : Rows(2)) {
                if (PathOf(row).startsWith(manualFolder)) {
                    manual = row;
                    return true;
                }
            }
            return false;
        },
        15s);
    ASSERT_TRUE(filed) << "files: " << QDir(manualFolder).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(manual.recordType, 4);
    EXPECT_GT(MediaSeconds(PathOf(manual)), 0.5);
    EXPECT_EQ(QDir(manualFolder).entryList(QDir::Files).size(), 1);
    // The host's local search by channel lists it with the plan's files.
    Tesra_RecordInfo listed[8] {};
    int count = 8;
    EXPECT_GE(Tesra_Client_QureyLocalRecordByChannel(device, 2, 0, INT_MAX, 4, listed, &count), 2);
    PostPlan(MSG_LIVE_STOP_PLAN_RECORD, device, 2, 7, QString());
}

TEST_F(RecordRoad, APlanStartedRightAfterAManualStartLeavesNoEmptyFile)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    const QString planRoot = disk + QStringLiteral("/Records/Local Records");
    const QString manualFolder = records + QStringLiteral("/6");
    const QString planFolder = planRoot + QStringLiteral("/Ch3_Hall");
    Play(5, 2);

    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        events.Clear();
        ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
        PostPlan(MSG_LIVE_START_PLAN_RECORD, device, 2, 5, planRoot);
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 10s));
        ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
        LetRecordingFill();
        ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
        PostPlan(MSG_LIVE_STOP_PLAN_RECORD, device, 2, 5, QString());
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, 10s));
        ASSERT_TRUE(WaitRows(2, size_t(2 * (round + 1))));
        ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }));
    }
    // Every file either recording left holds pictures, and is filed.
    const auto rows = Rows(2);
    EXPECT_EQ(rows.size(), size_t(2 * kRounds));
    for (const QString &folder : { manualFolder, planFolder }) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(files.size(), kRounds) << folder.toStdString();
        for (const QString &name : files) {
            const QString path = folder + QLatin1Char('/') + name;
            EXPECT_GT(QFileInfo(path).size(), 3000) << path.toStdString();
            EXPECT_GT(MediaSeconds(path), 0.5) << path.toStdString();
        }
    }
    for (const RecordFileEntry &row : rows)
        EXPECT_GT(row.fileSize, 2u) << PathOf(row).toStdString();
}

// A start whose folder is empty is refused and writes nothing anywhere (the
// empty folder joined to a file name is the file-system root); a relative
// folder lies below the application folder, whatever the working directory.
TEST_F(RecordRoad, EmptyFoldersAreRefusedAndRelativeOnesLieInTheApplicationFolder)
{
    const auto rootEntries
        = [] { return QDir::root().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); };
    const QStringList rootBefore = rootEntries();
    const QString relative = QStringLiteral("relative-folders");
    ASSERT_NE(QDir::current().absolutePath(), QDir(home.Path()).absolutePath());
    ASSERT_FALSE(QFileInfo::exists(QDir::current().filePath(relative)));
    Play(5, 1);
    Tesra_RecordInfo file {};
    file.DeviceID = device;
    Tesra_TimeRecordInfo span {};
    span.DeviceID = device;
    span.BeginTime = QDateTime(QDate(2024, 3, 5), QTime(11, 0, 10)).toSecsSinceEpoch();
    span.EndTime = span.BeginTime + 4;
    std::strcpy(span.Text, "span.h264");

    CDataCenter::Instance()->SetRecordPath(QString());
    ASSERT_EQ(Tesra_Client_SetCapturePath(""), 1);
    ASSERT_EQ(Tesra_Client_SetDownloadPath(""), 1);
    const int64_t pendingBefore = Pending();
    const struct
    {
        const char *what;
        int result;
        int expected;
    } refused[] = {
        { "manual recording of a window", Tesra_Client_StartManualRecord(5, 0, ""), TESRA_CLIENT_ERROR_NO_FOLDER },
        { "manual recording of every window", Tesra_Client_StartManualRecord(-1, 0, nullptr),
            TESRA_CLIENT_ERROR_NO_FOLDER },
        { "picture of a window", Tesra_Client_CaptureByWnd(5, 0, nullptr) ? 1 : 0, 0 },
        { "picture of a channel", Tesra_Client_CaptureByChannel(device, 3, 0, "", 0) ? 1 : 0, 0 },
        { "download of a file", Tesra_Client_StartDownloadRecordFile(&file, nullptr, 0), TESRA_CLIENT_ERROR_NO_FOLDER },
        { "download of a span", Tesra_Client_DownloadByTime(&span, nullptr, 0), TESRA_CLIENT_ERROR_NO_FOLDER },
    };
    for (const auto &row : refused)
        EXPECT_EQ(row.result, row.expected) << row.what;
    // Nothing was asked of the modules.
    EXPECT_EQ(Pending(), pendingBefore);
    EXPECT_FALSE(CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord());

    QByteArray records = (relative + QStringLiteral("/records")).toLocal8Bit();
    ASSERT_EQ(Tesra_Client_RecordPath(records.data(), 1), 1);
    ASSERT_EQ(Tesra_Client_SetCapturePath((relative + QStringLiteral("/pictures")).toLocal8Bit().constData()), 1);
    ASSERT_EQ(Tesra_Client_SetDownloadPath((relative + QStringLiteral("/downloads")).toLocal8Bit().constData()), 1);
    // A download by time goes into a folder that is there already.
    ASSERT_TRUE(QDir().mkpath(home.FilePath(relative + QStringLiteral("/downloads"))));
    const QByteArray ownPicture = (relative + QStringLiteral("/own/window.bmp")).toLocal8Bit();
    const struct
    {
        const char *what;
        std::function<bool()> start;
        const char *folder;
    } placed[] = {
        { "manual recording", [] { return Tesra_Client_StartManualRecord(5, 0, nullptr) == 1; }, "records/6" },
        { "picture of a window into the caller's path",
            [&] { return Tesra_Client_CaptureByWnd(5, 0, ownPicture.constData()); }, "own" },
        { "picture of a channel", [&] { return Tesra_Client_CaptureByChannel(device, 3, 0, nullptr, 0); }, "pictures" },
        { "download of a span", [&] { return Tesra_Client_DownloadByTime(&span, nullptr, 0) == 1; }, "downloads" },
    };
    for (const auto &row : placed) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.start());
        const QString folder = home.FilePath(relative + QLatin1Char('/') + QLatin1String(row.folder));
        EXPECT_TRUE(PumpEvents([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); })) << folder.toStdString();
    }
    EXPECT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_TIME_DOWNLOAD && e.v[5] == 1000;
        },
        20s));
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(relative)));
    QStringList added = rootEntries();
    for (const QString &entry : rootBefore)
        added.removeAll(entry);
    EXPECT_TRUE(added.isEmpty()) << added.join(QLatin1Char(' ')).toStdString();
}

// Manual recordings of the C interface, into the record path the host set and
// into a folder of its own, are listed by the search again after the index
// is damaged and made anew, a run that did not set the record path between.
// That run does not read the path back (nothing records into it until a host
// sets it again), but leaves it stored.
TEST_F(RecordRoad, ManualRecordingsAreFoundAgainWhenTheIndexIsMadeAnew)
{
    QByteArray records = Folder(QStringLiteral("records")).toLocal8Bit();
    const QString own = Folder(QStringLiteral("own"));
    ASSERT_EQ(Tesra_Client_RecordPath(records.data(), 1), 1);
    Play(5, 1);
    Play(6, 2);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, nullptr), 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(6, 0, own.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1 && Tesra_Client_isRecording(6) == 1; }));
    LetRecordingFill();
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    ASSERT_EQ(Tesra_Client_StopManualRecord(6), 1);
    RecordFileEntry inRecords;
    RecordFileEntry inOwn;
    ASSERT_TRUE(WaitRows(1, 1, &inRecords));
    ASSERT_TRUE(WaitRows(2, 1, &inOwn));
    ASSERT_TRUE(PathOf(inRecords).startsWith(QString::fromLocal8Bit(records) + QStringLiteral("/6/")));
    ASSERT_TRUE(PathOf(inOwn).startsWith(own + QStringLiteral("/7/")));
    const QString userFolder = CDataCenter::UserFolder();

    Restart();
    LogIn("admin", "quast");
    char path[TESRA_PATH_SIZE] = {};
    ASSERT_EQ(Tesra_Client_RecordPath(path, 0), 1);
    EXPECT_STREQ(path, "");
    Tesra_Client_UnInit();
    EXPECT_EQ(CIniFile(CLibSettings::ConfigPathIn(userFolder)).String(QStringLiteral("Path/RecordPath")),
        QString::fromLocal8Bit(records));

    // The index loses a table: it is set aside and made anew from the disk.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spoil"));
        db.setDatabaseName(userFolder + QStringLiteral("/storage.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE Plan")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    events.Clear();
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
    LogIn("admin", "quast");
    CRecordIndexRebuild::Wait();
    for (const RecordFileEntry &made : { inRecords, inOwn }) {
        SCOPED_TRACE(PathOf(made).toStdString());
        Tesra_RecordInfo found[4] {};
        int count = 4;
        EXPECT_EQ(Tesra_Client_QureyLocalRecordByChannel(device, made.channel, 0, INT_MAX, 0, found, &count), 1);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(QString::fromLocal8Bit(found[0].FileName), PathOf(made));
        EXPECT_EQ(found[0].Ext8, made.wndNo);
        EXPECT_EQ(found[0].RecordType, 4);
        EXPECT_EQ(found[0].BeginTime, int64_t(made.beginTime));
    }
}

// The record folder's window folder replaced by a link to a folder elsewhere:
// the manual recording is refused with the write error and writes nothing
// through the link; the folder elsewhere stays empty.
TEST_F(RecordRoad, AManualRecordingNeverWritesThroughALinkedWindowFolder)
{
    const QString folder = Folder(QStringLiteral("linked"));
    const QString elsewhere = Folder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("/6")));
    Play(5, 1);
    ExpectStartRefused(5, folder);
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A recording disk with less free room than the reserve: the host hears once
// that recording stopped for lack of room (3, TESRA_WINDOW_RECORD_DISK_ROOM,
// state 1), however many passes find it so, and once that there is room
// again (state 0).
TEST_F(RecordRoad, ADiskBelowItsReserveIsToldOnceAndSoIsItsRoomAgain)
{
    const QString disk = Folder(QStringLiteral("disk"));
    // Shared with the disk worker, which may still ask while the test ends.
    const auto freeMiBOwner = std::make_shared<std::atomic<int64_t>>(50);
    const auto askedOwner = std::make_shared<std::atomic<int>>(0);
    std::atomic<int64_t> &freeMiB = *freeMiBOwner;
    std::atomic<int> &asked = *askedOwner;
    CRecordClock::SetDiskSource([freeMiBOwner, askedOwner](const QString &, int64_t *freeBytes, int64_t *totalBytes) {
        *freeBytes = freeMiBOwner->load() << 20;
        *totalBytes = int64_t(8000) << 20;
        ++*askedOwner;
        return true;
    });
    const auto told = [&](int state) {
        int count = 0;
        for (const TestEvent &e : events.Events())
            count += e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_DISK_ROOM && e.v[2] == state;
        return count;
    };
    // Waits for a few more passes of the disk worker.
    const auto morePasses = [&] {
        const int now = asked.load();
        return PumpEvents([&] { return asked.load() >= now + 6; }, 20s);
    };
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 100;
    settings.PackTime = 30;
    settings.Disks = { disk.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    ASSERT_TRUE(PumpEvents([&] { return told(1) == 1; }, 20s));
    ASSERT_TRUE(morePasses());
    EXPECT_EQ(told(1), 1);
    EXPECT_EQ(told(0), 0);

    freeMiB = 8000;
    ASSERT_TRUE(PumpEvents([&] { return told(0) == 1; }, 20s));
    ASSERT_TRUE(morePasses());
    EXPECT_EQ(told(0), 1);
    EXPECT_EQ(told(1), 1);
    CRecordClock::SetDiskSource(nullptr);
}

// A record disk with room beyond the reserve, but not the margin a new
// recording needs there (a tenth of the 6000 MiB disk), and nothing of this
// account's to overwrite: a window's plan (the record button of a live
// window) starts no recording and shows none, the host hears once that no disk
// takes recordings, and once the disk has room the plan records.
TEST_F(RecordRoad, ADiskShortOfItsMarginThatNothingFreesRefusesThePlanAndSaysSo)
{
    const QString disk = Folder(QStringLiteral("disk"));
    const auto freeMiBOwner = std::make_shared<std::atomic<int64_t>>(5037);
    CRecordClock::SetDiskSource([freeMiBOwner](const QString &, int64_t *freeBytes, int64_t *totalBytes) {
        *freeBytes = freeMiBOwner->load() << 20;
        *totalBytes = int64_t(6000) << 20;
        return true;
    });
    const auto told = [&](int state) {
        int count = 0;
        for (const TestEvent &e : events.Events())
            count += e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_DISK_ROOM && e.v[2] == state;
        return count;
    };
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 5000;
    settings.PackTime = 30;
    settings.Cover = 1;
    settings.Disks = { disk.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    Play(5, 2);
    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 5);
    plan.Enable = 1;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    ASSERT_TRUE(PumpEvents([&] { return told(1) == 1; }, 20s));
    // Longer than two checks of the plans.
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(told(1), 1);
    EXPECT_EQ(Tesra_Client_isRecording(5), 0);
    EXPECT_FALSE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 0ms));
    EXPECT_TRUE(Rows(2).empty());

    *freeMiBOwner = 5700;
    EXPECT_TRUE(PumpEvents([&] { return told(0) == 1; }, 20s));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 15s));
    EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    plan.Enable = 0;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, 15s));
    CRecordClock::SetDiskSource(nullptr);
}

// A window's plan recording stopped by a full disk goes on once the operator
// chooses a roomy disk in Record Settings instead: into that disk, within a
// few checks of the plans. Full as the disk worker finds it (no room beyond
// the reserve: it stops what records), and full as the recording's own
// write finds it (a small disk filled beside it: the write fails).
TEST_F(RecordRoad, APlanStoppedByAFullDiskGoesOnOnTheRoomyDiskChosenInstead)
{
    Play(5, 2);
    Tesra_WndRecordSchedule plan;
    for (const bool written : { false, true }) {
        SCOPED_TRACE(written ? "its write failed" : "no room beyond the reserve");
        const QString full = Folder(written ? QStringLiteral("written-full") : QStringLiteral("full"));
        const QString roomy = Folder(written ? QStringLiteral("written-roomy") : QStringLiteral("roomy"));
        const auto fullFreeOwner = std::make_shared<std::atomic<int64_t>>(8000);
        const QByteArray mountPoint = QFile::encodeName(full);
        if (written) {
            // A real disk of 4 MiB (the tests run as root).
            if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=4m") != 0) {
                std::fprintf(stderr, "no right to mount a small disk: its write is not failed\n");
                continue;
            }
        } else {
            CRecordClock::SetDiskSource(
                [fullFreeOwner, full, roomy](const QString &path, int64_t *freeBytes, int64_t *totalBytes) {
                    if (path != full && path != roomy)
                        return false;
                    *freeBytes = (path == full ? fullFreeOwner->load() : int64_t(8000)) << 20;
                    *totalBytes = int64_t(8000) << 20;
                    return true;
                });
        }
        const auto restore = qScopeGuard([&] {
            CRecordClock::SetDiskSource(nullptr);
            if (written)
                ::umount2(mountPoint.constData(), MNT_DETACH);
        });
        Tesra_RecordSettingsInfo settings;
        settings.ReservedSpace = 0;
        settings.PackTime = 30;
        settings.Disks = { full.toStdString() };
        ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
        events.Clear();
        ASSERT_NO_FATAL_FAILURE(StartPlanOfWindow(5, &plan));

        if (written) {
            QFile filler(full + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) == block.size()) { }
            while (filler.write("x", 1) == 1) { }
        } else {
            *fullFreeOwner = 0;
        }
        ASSERT_TRUE(events.WaitFor(
            [](const TestEvent &e) {
                return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_DISK_ROOM && e.v[2] == 1;
            },
            30s));
        ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }, 30s));
        events.Clear();
        settings.Disks = { full.toStdString(), roomy.toStdString() };
        ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
        EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, 20s));
        EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }, 20s));
        plan.Enable = 0;
        ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
        EXPECT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 0; }, 15s));
        const QString planFolder = roomy + QStringLiteral("/Records/Local Records/Ch3_Hall");
        const QStringList made = QDir(planFolder).entryList({ QStringLiteral("*.avi") }, QDir::Files);
        EXPECT_FALSE(made.isEmpty());
        for (const QString &name : made)
            EXPECT_TRUE(PumpEvents([&] { return QFileInfo::exists(RecordTag::PathOf(planFolder + '/' + name)); }))
                << name.toStdString();
    }
}

// A recording disk whose folder name holds a byte that is no UTF-8 (0xFF):
// plan recordings go into that very folder, not into one whose name has the
// byte replaced.
TEST_F(RecordRoad, ADiskFolderNameThatIsNoUtf8KeepsItsBytes)
{
    const QByteArray disk = QFile::encodeName(home.Path()) + "/disk\xff";
    const QByteArray replaced = QFile::encodeName(home.Path()) + "/disk\xef\xbf\xbd";
    ASSERT_EQ(::mkdir(disk.constData(), 0700), 0);
    // The temporary folder's own clean-up cannot name it.
    const auto removeDisk = qScopeGuard([&] { TestPaths::RemoveTree(disk); });
    // Room on that folder alone, named byte for byte.
    CRecordClock::SetDiskSource([disk](const QString &path, int64_t *freeBytes, int64_t *totalBytes) {
        if (pathBytes(path) != disk)
            return false;
        *freeBytes = *totalBytes = int64_t(8000) << 20;
        return true;
    });
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 100;
    settings.PackTime = 30;
    settings.Disks = { disk.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    Play(5, 2);
    Tesra_WndRecordSchedule plan;
    ASSERT_NO_FATAL_FAILURE(StartPlanOfWindow(5, &plan));
    const QByteArray channelFolder = disk + "/Records/Local Records/Ch3_Hall";
    struct stat info
    {
    };
    EXPECT_EQ(::stat(channelFolder.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_NE(::stat(replaced.constData(), &info), 0);
    plan.Enable = 0;
    ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    ASSERT_TRUE(events.WaitFor(1, 14, 15s));
    // Filed under that name: a search gives it back byte for byte, and the
    // overwrite counts it on its disk.
    RecordFileEntry row;
    ASSERT_TRUE(WaitRows(2, 1, &row));
    const QByteArray file(row.fileName);
    EXPECT_TRUE(file.startsWith(channelFolder + '/')) << file.toStdString();
    EXPECT_EQ(::stat(file.constData(), &info), 0);
    int left = -1;
    EXPECT_EQ(CStorageManager::Instance()->removeFile({ pathFromBytes(disk) }, &left), 0);
    EXPECT_EQ(left, 1);
    CRecordClock::SetDiskSource(nullptr);
}

// A live window's manual recording into a folder whose name holds a byte that
// is no UTF-8 (0xFF), given to the start or set as the record path: the file
// lies in that very folder, and it gets its tag and its row, which name it
// byte for byte. The record paths read back as they were set.
TEST_F(RecordRoad, AWindowsRecordingIntoAFolderThatIsNoUtf8GetsItsTagAndItsRow)
{
    const QByteArray base = QFile::encodeName(home.Path());
    const QByteArray given = base + "/given\xff";
    const QByteArray recordPath = base + "/record\xff";
    const QByteArray alarmPath = base + "/alarm\xff";
    for (const QByteArray &folder : { given, recordPath })
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // The temporary folder's own clean-up cannot name them.
    const auto removeFolders = qScopeGuard([&] {
        for (const QByteArray &folder : { given, recordPath, alarmPath })
            TestPaths::RemoveTree(folder);
    });
    QByteArray set = recordPath;
    ASSERT_EQ(Tesra_Client_RecordPath(set.data(), 1), 1);
    set = alarmPath;
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(set.data(), 1), 1);
    char read[TESRA_PATH_SIZE] = {};
    ASSERT_EQ(Tesra_Client_RecordPath(read, 0), 1);
    EXPECT_EQ(QByteArray(read).toStdString(), recordPath.toStdString());
    ASSERT_EQ(Tesra_Client_AlarmRecordPath(read, 0), 1);
    EXPECT_EQ(QByteArray(read).toStdString(), alarmPath.toStdString());

    Play(5, 1);
    const struct
    {
        const char *what;
        const char *start;
        QByteArray folder;
    } roads[] = {
        { "a folder given to the start", given.constData(), given },
        { "the record path", nullptr, recordPath },
    };
    size_t filed = 0;
    for (const auto &road : roads) {
        SCOPED_TRACE(road.what);
        ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, road.start), 1);
        ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
        LetRecordingFill();
        ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
        RecordFileEntry row;
        ASSERT_TRUE(WaitRows(1, ++filed, &row));
        const QByteArray file(row.fileName);
        EXPECT_TRUE(file.startsWith(road.folder + "/6/")) << file.toStdString();
        struct stat info
        {
        };
        EXPECT_EQ(::stat(file.constData(), &info), 0);
        // The tag follows the row.
        EXPECT_TRUE(PumpEvents([&] { return pathState(RecordTag::PathOf(pathFromBytes(file))).file; }))
            << file.toStdString();
        ASSERT_TRUE(PumpEvents([] {
            return Tesra_Client_isRecording(5) == 0 && !CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord();
        }));
    }
}

// The row of a file spans the media written: the clock set a day forward
// mid-recording ends the file (its time no longer fits), and the row ends
// where its frames do, not a day later.
TEST_F(RecordRoad, AClockSetForwardMidRecordingLeavesARowAsLongAsItsMedia)
{
    const QString records = Folder(QStringLiteral("records"));
    Play(5, 1);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, records.toLocal8Bit().constData()), 1);
    ASSERT_TRUE(PumpEvents([] { return CMessageCenter::Instance()->GetWndInfo(5)->GetManualRecord(); }));
    LetRecordingFill();
    clockOffset = 86400;
    LetRecordingFill();
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    RecordFileEntry first;
    ASSERT_TRUE(WaitRows(1, 1, &first));
    const double media = MediaSeconds(PathOf(first));
    ASSERT_GT(media, 0);
    EXPECT_LE(first.beginTime, first.endTime);
    EXPECT_LE(int64_t(first.endTime) - int64_t(first.beginTime), int64_t(media) + 2) << media;
}

// The index is lost beyond reading: the rebuild finds a live window's
// recording by its folder, and its tag gives the device and channel it
// recorded, so a search by device lists it.
TEST_F(RecordRoad, AWindowsRecordingKeepsItsDeviceWhenTheIndexIsLost)
{
    QByteArray records = Folder(QStringLiteral("records")).toLocal8Bit();
    ASSERT_EQ(Tesra_Client_RecordPath(records.data(), 1), 1);
    Play(5, 2);
    ASSERT_EQ(Tesra_Client_StartManualRecord(5, 0, nullptr), 1);
    ASSERT_TRUE(PumpEvents([] { return Tesra_Client_isRecording(5) == 1; }));
    LetRecordingFill();
    ASSERT_EQ(Tesra_Client_StopManualRecord(5), 1);
    RecordFileEntry made;
    ASSERT_TRUE(WaitRows(2, 1, &made));
    ASSERT_TRUE(PathOf(made).startsWith(QString::fromLocal8Bit(records) + QStringLiteral("/6/")));
    const QString userFolder = CDataCenter::UserFolder();
    Tesra_Client_UnInit();

    {
        QFile db(userFolder + QStringLiteral("/storage.db"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(db.write(QByteArray(8192, '\x5a')), 8192);
    }
    events.Clear();
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
    LogIn("admin", "quast");
    CRecordIndexRebuild::Wait();
    Tesra_RecordInfo found[4] {};
    int count = 4;
    EXPECT_EQ(Tesra_Client_QureyLocalRecordByChannel(device, made.channel, 0, INT_MAX, 0, found, &count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(QString::fromLocal8Bit(found[0].FileName), PathOf(made));
    EXPECT_EQ(found[0].Ext8, made.wndNo);
    EXPECT_EQ(found[0].RecordType, 4);
}
