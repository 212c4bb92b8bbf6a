// Sessions that draw into no window, in the main program and in the record
// program: a device-alarm recording given a live window's number (or any
// other) records its own camera alone and leaves that window drawing,
// recording and playing its own channel, during the recording, after its
// stop and after an opening the device never answers; pictures of channels
// no window shows are taken side by side, so a recorder that never answers
// holds up no other device's picture, and every picture that fails is told
// to the host and written to the error log; so is every device-alarm
// recording that cannot start, beside a healthy one that goes on, and
// recordings of one alarm start keep a file each.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "CSmallDisk.h"
#include "StreamFileDecode.h"
#include "core/CMessageCenter.h"
#include "modules/LogicMsgViews.h"
#include "stores/RecordTag.h"
#include "util/CRecordClock.h"
#include "util/CWriteLogThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kSessionsPassword = "sessions";
// The live recorder's pictures and the alarm cameras' differ in size, so a
// window's draws and a file's pictures tell whose they are.
constexpr int kLiveWidth = 320;
constexpr int kLiveHeight = 180;
constexpr int kAlarmWidth = 176;
constexpr int kAlarmHeight = 144;
constexpr int kSessionHungChannels = 8;
constexpr int kAlarmFrameRate = 10;
// How long each device-alarm recording runs at least, from its stream's opening.
constexpr auto kAlarmRecordingLasts = 4s;

// Simulator places: the live recorder, one camera of each family, a
// recorder that will answer no stream open.
enum SessionPlace { kLive, kMakerCamera, kOnvifCamera, kHikCamera, kDahuaCamera, kHungRecorder };

QJsonObject SessionsPersonality(const char *vendor, int index, int channels, int width, int height)
{
    QJsonObject device = CDevsimFixture::SmallDevice(vendor, "AP", 0x2e, index, kSessionsPassword, channels);
    const QJsonObject stream { { "width", width }, { "height", height }, { "frameRate", kAlarmFrameRate },
        { "keyFrameInterval", 10 } };
    device.insert("channelDefaults", QJsonObject { { "main", stream }, { "sub", stream }, { "audio", false } });
    return device;
}

// What the draw callback saw, by window: every draw, and those of the alarm
// cameras' size.
struct SessionDraws
{
    int all = 0;
    int foreign = 0;
};
std::mutex g_sessionDrawMutex;
std::map<int, SessionDraws> g_sessionDraws;

void OnSessionDraw(int window, void *, uintptr_t, int width, int height, int, int, intptr_t)
{
    std::lock_guard<std::mutex> lock(g_sessionDrawMutex);
    SessionDraws &draws = g_sessionDraws[window];
    ++draws.all;
    if (width == kAlarmWidth && height == kAlarmHeight)
        ++draws.foreign;
}

SessionDraws SessionDrawsOf(int window)
{
    std::lock_guard<std::mutex> lock(g_sessionDrawMutex);
    return g_sessionDraws[window];
}

QString NewestSessionFile(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().filePath();
}

qint64 SessionFileSize(const QString &path)
{
    return path.isEmpty() ? 0 : QFileInfo(path).size();
}

struct AlarmAndPictureSessions : CExportsFixture, ::testing::WithParamInterface<int>
{
    CDevsimFixture sim;
    QString disk;

    void SetUp() override
    {
        clientType = GetParam();
        const QJsonArray devices { SessionsPersonality(nullptr, kLive, 3, kLiveWidth, kLiveHeight),
            SessionsPersonality(nullptr, kMakerCamera, 1, kAlarmWidth, kAlarmHeight),
            SessionsPersonality("onvif", kOnvifCamera, 1, kAlarmWidth, kAlarmHeight),
            SessionsPersonality("hikvision", kHikCamera, 1, kAlarmWidth, kAlarmHeight),
            SessionsPersonality("dahua", kDahuaCamera, 1, kAlarmWidth, kAlarmHeight),
            SessionsPersonality(nullptr, kHungRecorder, kSessionHungChannels, kLiveWidth, kLiveHeight) };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        std::lock_guard<std::mutex> lock(g_sessionDrawMutex);
        g_sessionDraws.clear();
    }
    void TearDown() override
    {
        Tesra_Client_RegisterAllCallback(0, 0, nullptr, 0);
        CExportsFixture::TearDown();
        sim.Stop();
        CRecordClock::SetDiskSource(nullptr);
    }
    bool RecordProgram() const { return clientType == 1; }

    int AddAndLogIn(int place, int vendor)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(place));
        return CExportsFixture::AddAndLogIn(d.address, d.port, kSessionsPassword, vendor, Name(place));
    }
    static std::string Name(int place) { return "Ap" + std::to_string(place); }
    bool Control(const QJsonObject &request)
    {
        const QJsonObject answer = sim.Control(request);
        EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
        return answer.value("ok").toBool();
    }
    // The next `count` stream opens of the device go unanswered.
    bool Hang(int place, int count)
    {
        return Control(QJsonObject {
            { "cmd", "next" }, { "device", place }, { "match", "liveOpen" }, { "silent", 1 }, { "count", count } });
    }
    bool NothingPending(size_t before)
    {
        return PumpEvents([&] { return CMessageCenter::Instance()->PendingCount() <= before; }, 30s);
    }
    // Whether the error log gets a line holding every one of `parts` in time.
    static bool ErrorLogHas(const QStringList &parts, std::chrono::milliseconds timeout = 5s)
    {
        QFile log(CWriteLogThread::Instance()->FileName());
        return PumpEvents(
            [&] {
                if (!log.open(QIODevice::ReadOnly))
                    return false;
                const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
                log.close();
                for (const QString &line : lines) {
                    if (std::all_of(
                            parts.begin(), parts.end(), [&](const QString &part) { return line.contains(part); }))
                        return true;
                }
                return false;
            },
            timeout);
    }

    // Plan recordings go to a disk of the program's own list, with room to
    // spare; the device-alarm recordings to a folder of their own.
    void RecordOnRoomyDisk()
    {
        disk = home.FilePath(QStringLiteral("disk"));
        CExportsFixture::RecordOnRoomyDisk(disk, home.FilePath(QStringLiteral("alarms")));
    }
    QString AlarmFolder(int place) const
    {
        return home.FilePath(QStringLiteral("alarms/Ch1_%1").arg(QString::fromStdString(Name(place))));
    }
    QString PlanFolder(int channel) const
    {
        return disk + QStringLiteral("/Ch%1_%2").arg(channel + 1).arg(QString::fromStdString(Name(kLive)));
    }
    // The live window of a channel goes on as it should: playing, never told
    // closed, its plan file growing and, in the main program, its draws going on.
    void ExpectTheLiveWindowGoesOn(int wnd)
    {
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd));
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd), 0);
        const qint64 planned = SessionFileSize(NewestSessionFile(PlanFolder(wnd)));
        const int drawn = SessionDrawsOf(wnd).all;
        EXPECT_TRUE(PumpEvents([&] { return SessionFileSize(NewestSessionFile(PlanFolder(wnd))) > planned; }, 10s))
            << "the window's plan file stopped at " << planned;
        if (!RecordProgram())
            EXPECT_TRUE(PumpEvents([&] { return SessionDrawsOf(wnd).all >= drawn + 10; }, 10s))
                << "the window stopped drawing at " << drawn << " pictures";
    }
};

std::string SessionsProgramName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 1 ? "Record" : "Main";
}

} // namespace

// Device-alarm recordings of a camera of each family, given the numbers of
// three live windows (0 to 2) and numbers of no open window (the last live
// one, a playback one, the alarm preview's, the alarm-record range's,
// negative, huge): each records its own camera alone into a file that
// decodes whole from its first picture and holds what the camera sent, and
// the live windows draw only their own channel while it runs, and play,
// draw and record on after its stop and after a recording whose opening the
// device never answered.
TEST_P(AlarmAndPictureSessions, ADeviceAlarmRecordingLeavesTheWindowWhoseNumberItIsGivenAlone)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    ASSERT_EQ(Tesra_Client_RegisterAllCallback(0, 0, reinterpret_cast<void *>(&OnSessionDraw), 0), 1);
    const int live = AddAndLogIn(kLive, 0);
    const std::vector<int> wnds { 0, 1, 2 };
    for (int wnd : wnds) {
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(live, wnd, wnd, 0, 0), 1);
    }
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
    for (int wnd : wnds)
        PostPlan(MSG_LIVE_START_PLAN_RECORD, live, wnd, wnd, disk);
    for (int wnd : wnds)
        ASSERT_TRUE(PumpEvents([&] { return SessionFileSize(NewestSessionFile(PlanFolder(wnd))) > 0; }, 20s)) << wnd;

    const struct
    {
        int place;
        int vendor;
        int wnd;
        bool unanswered; // the recording's stream open is never answered
    } cases[] = {
        { kMakerCamera, 0, 0, false },
        { kOnvifCamera, 1, 1, false },
        { kHikCamera, 2, 2, false },
        { kDahuaCamera, 3, 0, false },
        { kMakerCamera, 0, 1, true },
        { kHikCamera, 2, 2, true },
        { kMakerCamera, 0, 255, false },
        { kOnvifCamera, 1, 256, false },
        { kHikCamera, 2, 390, false },
        { kDahuaCamera, 3, 394, false },
        { kMakerCamera, 0, -1, false },
        { kHikCamera, 2, INT_MAX, false },
    };
    std::map<int, int> devices; // device id by place
    std::map<int, int> made; // recordings made by place
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(
            testing::Message() << "place " << c.place << ", window " << c.wnd << (c.unanswered ? ", unanswered" : ""));
        if (!devices.count(c.place))
            devices[c.place] = AddAndLogIn(c.place, c.vendor);
        const int device = devices[c.place];
        const bool liveWindow = c.wnd >= 0 && c.wnd <= 2;
        const SessionDraws before = liveWindow ? SessionDrawsOf(c.wnd) : SessionDraws();
        const size_t pending = CMessageCenter::Instance()->PendingCount();
        if (c.unanswered)
            ASSERT_TRUE(Hang(c.place, 1));
        // Alarms a minute apart: their files are named by their starts.
        const int64_t begin = std::time(nullptr) + 60 * index++;
        ASSERT_EQ(Tesra_Client_StartDevAlarmRecord(device, 0, 2, begin, begin + 10, c.wnd), 1);
        auto opened = std::chrono::steady_clock::now();
        if (c.unanswered) {
            // Answered once its try has failed.
            EXPECT_TRUE(NothingPending(pending));
        } else {
            EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(c.place) == 1; }, 20s)) << sim.LiveViewers(c.place);
            opened = std::chrono::steady_clock::now();
            // Every family's recording keeps what the camera sends: some
            // seconds of it, so that its pictures can be counted. One look
            // at the folder: a file made and removed at once as the
            // recording starts (whether one can be made there) must not
            // pass for its file beside an earlier one.
            ++made[c.place];
            EXPECT_TRUE(PumpEvents(
                [&] {
                    const QFileInfoList files = QDir(AlarmFolder(c.place)).entryInfoList(QDir::Files, QDir::Time);
                    return files.size() == made[c.place] && files.first().size() > 20000
                        && std::chrono::steady_clock::now() - opened >= kAlarmRecordingLasts;
                },
                20s))
                << "the recording's file: " << SessionFileSize(NewestSessionFile(AlarmFolder(c.place)));
        }
        if (liveWindow && !RecordProgram()) {
            // Two seconds of the window's own pictures at least.
            EXPECT_TRUE(PumpEvents([&] { return SessionDrawsOf(c.wnd).all >= before.all + 20; }, 10s));
            EXPECT_EQ(SessionDrawsOf(c.wnd).foreign, before.foreign) << "the alarm's camera was drawn into the window";
        }
        EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(device, 0, 2, c.wnd), 1);
        const double sent
            = kAlarmFrameRate * std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(c.place) == 0; }, 10s)) << sim.LiveViewers(c.place);
        if (!c.unanswered) {
            // The file decodes whole from its first picture, and holds what
            // the camera sent from a second after the stream opened (the
            // recording's start) and its next key picture on.
            const QString file = NewestSessionFile(AlarmFolder(c.place));
            const StreamFileDecode decoded = DecodeStreamFile(file.toStdString());
            EXPECT_TRUE(decoded.Clean()) << file.toStdString() << ": " << decoded;
            EXPECT_GE(decoded.packets, sent - 2.5 * kAlarmFrameRate) << file.toStdString() << ", sent " << sent;
            EXPECT_LE(decoded.packets, sent + kAlarmFrameRate) << file.toStdString() << ", sent " << sent;
        }
        if (liveWindow)
            ExpectTheLiveWindowGoesOn(c.wnd);
    }
    for (int wnd : wnds)
        ExpectTheLiveWindowGoesOn(wnd);
    // One file for each recording that opened; the maker's and ONVIF
    // cameras' are AVI files, the other families' their streams.
    const std::map<int, QString> endings { { kMakerCamera, QStringLiteral(".avi") },
        { kOnvifCamera, QStringLiteral(".avi") }, { kHikCamera, QStringLiteral(".h264") },
        { kDahuaCamera, QStringLiteral(".h264") } };
    for (const auto &entry : made) {
        const QStringList files = QDir(AlarmFolder(entry.first)).entryList(QDir::Files);
        EXPECT_EQ(files.size(), entry.second) << entry.first;
        for (const QString &file : files)
            EXPECT_TRUE(file.endsWith(endings.at(entry.first))) << file.toStdString();
    }
}

// Twenty pictures of channels no window shows, half of them of a recorder
// that answers no stream open and half of two healthy cameras, asked in
// turns, and one of a window's channel: every healthy one is written and
// told within a few seconds, in the record program too, while the
// recorder's pictures wait on it; each of those is told failed (a picture
// event without a path) and has its line in the error log.
TEST_P(AlarmAndPictureSessions, PicturesOfAHungRecorderHoldUpNoOtherDevicesPictures)
{
    const int hung = AddAndLogIn(kHungRecorder, 0);
    const int maker = AddAndLogIn(kMakerCamera, 0);
    const int hik = AddAndLogIn(kHikCamera, 2);
    // A window of the live recorder, whose channel the last picture is of.
    const int live = AddAndLogIn(kLive, 0);
    const int wnd = 5;
    Window(wnd);
    ASSERT_EQ(Tesra_Client_StartPreview(live, wnd, 0, 0, 0), 1);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { wnd }, 30s));
    if (!RecordProgram())
        ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(windows[wnd].get()); }, 20s));
    ASSERT_TRUE(Hang(kHungRecorder, 1000));
    const size_t pending = CMessageCenter::Instance()->PendingCount();

    struct Picture
    {
        int device;
        int channel;
        QString path;
    };
    std::vector<Picture> pictures;
    for (int i = 0; i < 20; ++i) {
        // The recorder's channels 0 and 1 are asked twice.
        const Picture picture { i % 2 == 0 ? hung : (i % 4 == 1 ? maker : hik),
            i % 2 == 0 ? (i / 2) % kSessionHungChannels : 0, home.FilePath(QStringLiteral("pictures/%1.bmp").arg(i)) };
        pictures.push_back(picture);
        // The mode comes back in the event: it tells the pictures apart.
        ASSERT_TRUE(Tesra_Client_CaptureByChannel(
            picture.device, picture.channel, 0, picture.path.toLocal8Bit().constData(), i));
    }
    const int byWindow = int(pictures.size());
    pictures.push_back(Picture { live, 0, home.FilePath(QStringLiteral("pictures/window.bmp")) });
    // A picture of a window carries the window's number, not a mode.
    ASSERT_TRUE(Tesra_Client_CaptureByWnd(wnd, 0, pictures.back().path.toLocal8Bit().constData()));

    const auto told = [&](int i, bool taken) {
        return [&, i, taken](const TestEvent &e) {
            const bool mine = i == byWindow ? e.v[2] == wnd : e.v[2] == -1 && e.v[5] == i;
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CAPTURED && mine
                && e.v[0] == pictures[size_t(i)].device && (e.v[3] != 0) == taken;
        };
    };
    // The healthy ones while the recorder's pictures wait: a picture is
    // taken two seconds after its stream opened.
    const auto healthyTold = [&] {
        for (int i = 0; i < int(pictures.size()); ++i) {
            // A picture of a window into the host's own path is not told when taken.
            const bool taken
                = i == byWindow ? QFileInfo(pictures[size_t(i)].path).size() > 0 : events.WaitFor(told(i, true), 0s);
            if (pictures[size_t(i)].device != hung && !taken)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpEvents(healthyTold, kKeepsPace ? 8s : 25s)) << "a healthy picture came late";
    for (const Picture &picture : pictures) {
        if (picture.device != hung)
            EXPECT_GT(QFileInfo(picture.path).size(), 0) << picture.path.toStdString();
    }
    // Past the recorder's wait each of its pictures is told failed, once.
    ASSERT_TRUE(NothingPending(pending));
    for (int i = 0; i < int(pictures.size()); ++i) {
        if (pictures[size_t(i)].device != hung)
            continue;
        SCOPED_TRACE(i);
        int count = 0;
        for (const TestEvent &e : events.Events())
            count += told(i, false)(e) ? 1 : 0;
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(QFileInfo::exists(pictures[size_t(i)].path));
        EXPECT_TRUE(ErrorLogHas({ QStringLiteral("Picture not taken"), pictures[size_t(i)].path }))
            << "no error log line for it";
    }
}

// A device-alarm recording that cannot start, in either program, beside a
// healthy one of another camera: its channel's folder is a file, its stream
// open is never answered, its alarm folder lies below a file (its disk gone),
// or its disk is full (its file is made, and nothing can be written to it).
// The host hears each once, as the recording's end with an error
// (TESRA_WINDOW_RECORD_STOPPED of the window it was asked for), and the
// error log says why; no stream of it stays after its stop, and the healthy
// recording goes on and keeps its camera's pictures whole.
TEST_P(AlarmAndPictureSessions, ADeviceAlarmRecordingThatCannotStartIsToldAndLogged)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    const QString alarms = home.FilePath(QStringLiteral("alarms"));
    const int healthy = AddAndLogIn(kOnvifCamera, 1);
    const int failing = AddAndLogIn(kMakerCamera, 0);
    const int healthyWnd = 3;
    const int64_t begin = std::time(nullptr);
    ASSERT_EQ(Tesra_Client_StartDevAlarmRecord(healthy, 0, 2, begin, begin + 10, healthyWnd), 1);
    const auto healthyFile = [&] { return SessionFileSize(NewestSessionFile(AlarmFolder(kOnvifCamera))); };
    ASSERT_TRUE(PumpEvents([&] { return healthyFile() > 20000; }, 20s)) << healthyFile();
    const auto setAlarmFolder = [](const QString &folder) {
        QByteArray path = folder.toLocal8Bit();
        path.resize(TESRA_PATH_SIZE);
        return Tesra_Client_AlarmRecordPath(path.data(), 1) == 1;
    };

    enum Fault { kFolderIsAFile, kUnanswered, kFolderBelowAFile, kDiskFull };
    const struct
    {
        Fault fault;
        int error;
        const char *logged;
    } cases[] = {
        { kFolderIsAFile, TESRA_CLIENT_ERROR_RECORD_WRITE, "Device-alarm recording not started, its file could not" },
        { kUnanswered, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE, "Device-alarm recording not started, its stream did not" },
        { kFolderBelowAFile, TESRA_CLIENT_ERROR_RECORD_WRITE,
            "Device-alarm recording not started, its file could not" },
        { kDiskFull, TESRA_CLIENT_ERROR_RECORD_WRITE, "Alarm recording stopped, its file could not be written" },
    };
    int wnd = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.fault));
        // Each case's window tells its events apart.
        ++wnd;
        const QString folder = AlarmFolder(kMakerCamera);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        std::unique_ptr<CSmallDisk> full;
        switch (c.fault) {
        case kFolderIsAFile: {
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        case kUnanswered:
            ASSERT_TRUE(Hang(kMakerCamera, 1));
            break;
        case kFolderBelowAFile: {
            QFile gone(home.FilePath(QStringLiteral("gone")));
            ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
            ASSERT_TRUE(setAlarmFolder(gone.fileName() + QStringLiteral("/alarms")));
            break;
        }
        case kDiskFull:
            ASSERT_TRUE(QDir().mkpath(folder));
            full = std::make_unique<CSmallDisk>(folder, "256k");
            if (!full->Mounted()) {
                std::printf("No small disk can be mounted here: the full disk's case is left out\n");
                continue;
            }
            ASSERT_TRUE(full->Fill());
            break;
        }
        const qint64 recorded = healthyFile();
        const auto told = [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_RECORD_STOPPED && e.v[0] == failing
                && e.v[1] == 0 && e.v[2] == wnd;
        };
        ASSERT_EQ(Tesra_Client_StartDevAlarmRecord(failing, 0, 2, begin + 60 * wnd, begin + 60 * wnd + 10, wnd), 1);
        TestEvent event;
        EXPECT_TRUE(events.WaitFor(told, 20s, &event));
        EXPECT_EQ(event.v[3], c.error);
        EXPECT_TRUE(ErrorLogHas(
            { QString::fromLatin1(c.logged), QStringLiteral("device %1 channel 1 window %2").arg(failing).arg(wnd) }));
        if (c.fault == kFolderBelowAFile)
            ASSERT_TRUE(setAlarmFolder(alarms));
        EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(failing, 0, 2, wnd), 1);
        EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(kMakerCamera) == 0; }, 10s))
            << sim.LiveViewers(kMakerCamera);
        const std::vector<TestEvent> all = events.Events();
        EXPECT_EQ(std::count_if(all.begin(), all.end(), told), 1);
        EXPECT_TRUE(PumpEvents([&] { return healthyFile() > recorded; }, 10s)) << "the healthy recording stopped";
    }
    EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(healthy, 0, 2, healthyWnd), 1);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(kOnvifCamera) == 0; }, 10s));
    EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, healthyWnd), 1);
    const QStringList files = QDir(AlarmFolder(kOnvifCamera)).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const StreamFileDecode decoded
        = DecodeStreamFile((AlarmFolder(kOnvifCamera) + QLatin1Char('/') + files.first()).toStdString());
    EXPECT_TRUE(decoded.Clean()) << decoded;
}

// Device-alarm recordings of one camera with one start and alarm type, in
// either program, of the maker's camera (AVI files) and a Hikvision-like one
// (stream files): asked for two windows at once, and once more after both
// stopped. Each keeps a file of its own, whole and tagged, instead of writing
// over the first one's.
TEST_P(AlarmAndPictureSessions, DeviceAlarmRecordingsOfOneStartEachKeepTheirOwnFile)
{
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk());
    const int64_t begin = std::time(nullptr);
    for (const auto &camera : { std::make_pair(kMakerCamera, 0), std::make_pair(kHikCamera, 2) }) {
        const int place = camera.first;
        SCOPED_TRACE(place);
        const int device = AddAndLogIn(place, camera.second);
        const QString folder = AlarmFolder(place);
        const auto record = [&](const std::vector<int> &wnds) {
            int made = QDir(folder).entryList(QDir::Files).size();
            for (int wnd : wnds) {
                ASSERT_EQ(Tesra_Client_StartDevAlarmRecord(device, 0, 2, begin, begin + 10, wnd), 1);
                ++made;
                ASSERT_TRUE(PumpEvents(
                    [&] {
                        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
                        return files.size() == made
                            && std::all_of(
                                files.begin(), files.end(), [](const QFileInfo &file) { return file.size() > 20000; });
                    },
                    20s))
                    << wnd;
            }
            for (int wnd : wnds)
                EXPECT_EQ(Tesra_Client_StopDevAlarmRecord(device, 0, 2, wnd), 1);
            EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(place) == 0; }, 10s));
        };
        ASSERT_NO_FATAL_FAILURE(record({ 20, 21 }));
        ASSERT_NO_FATAL_FAILURE(record({ 20 }));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 3) << files.join(QLatin1Char(' ')).toStdString();
        for (const QString &name : files) {
            const QString path = folder + QLatin1Char('/') + name;
            const StreamFileDecode decoded = DecodeStreamFile(path.toStdString());
            EXPECT_TRUE(decoded.Clean()) << name.toStdString() << ": " << decoded;
            EXPECT_TRUE(PumpEvents([&] { return QFileInfo::exists(RecordTag::PathOf(path)); })) << name.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Main, AlarmAndPictureSessions, ::testing::Values(0), SessionsProgramName);
INSTANTIATE_TEST_SUITE_P(Record, AlarmAndPictureSessions, ::testing::Values(1), SessionsProgramName);
