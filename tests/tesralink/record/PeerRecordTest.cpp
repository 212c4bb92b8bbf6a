// Recordings of the second and third vendors' live windows end to end
// through the C interface against the simulator, beside a window of the
// maker's: a manual and a plan recording started in the middle of a group of
// pictures, the manual one rolled over to its next file, and a plan
// recording started again after its stream was lost. Every file decodes from
// its first picture, without an error. Roll-overs lose nothing between two
// files; streams without IDR pictures or turned to H.265 are recorded; a
// device that never answers leaves no file.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "StreamFileDecode.h"
#include "core/CMessageCenter.h"
#include "stores/CRecordSettingsStore.h"
#include "util/CRecordClock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPeerRecordPassword = "peer-record";

// A key picture every two seconds: a recording started at once is in the
// middle of a group of pictures. The second channel's H.264 stream has no
// IDR picture after its first (its key pictures are recovery points).
constexpr int kGroupOfPictures = 20;
QJsonObject PeerRecordPersonality(const char *vendor, int index)
{
    const QJsonObject sub { { "width", 320 }, { "height", 180 }, { "frameRate", 10 },
        { "keyFrameInterval", kGroupOfPictures } };
    QJsonObject device { { "serial", QStringLiteral("RP-%1").arg(index) },
        { "mac", QStringLiteral("02:00:00:00:1b:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPeerRecordPassword } } } },
        { "analogChannels", 2 }, { "channelDefaults", QJsonObject { { "sub", sub }, { "audio", false } } },
        { "channels", QJsonArray { QJsonObject { { "channel", 1 }, { "idr", false } } } } };
    if (vendor)
        device.insert("vendor", vendor);
    return device;
}

struct Family
{
    const char *name;
    int index; // in the simulator
    int vendor;
    int wnd;
};

// The maker's window is the healthy neighbour whose files decoded before.
const Family kPeerFamilies[] = { { "maker", 0, 0, 3 }, { "hikvision", 1, 2, 4 }, { "dahua", 2, 3, 5 } };

struct PeerRecord : CExportsFixture
{
    CDevsimFixture sim;
    std::atomic<int64_t> clockOffset { 0 };
    std::map<int, int> devices; // by simulator index

    void SetUp() override
    {
        const QJsonArray personalities { PeerRecordPersonality(nullptr, 0), PeerRecordPersonality("hikvision", 1),
            PeerRecordPersonality("dahua", 2) };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", personalities } }, &error)) << error;
        CRecordClock::SetSource([this] { return int64_t(std::time(nullptr)) + clockOffset.load(); });
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        for (const Family &family : kPeerFamilies) {
            const CDevsimFixture::Device &d = sim.Devices().at(size_t(family.index));
            devices[family.index]
                = AddAndLogIn(d.address, d.port, kPeerRecordPassword, family.vendor, std::string("Rec ") + family.name);
        }
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
        CRecordClock::SetSource(nullptr);
        CRecordClock::SetDiskSource(nullptr);
        CRecordSettingsStore::Instance()->SetRecordFolder(QString());
    }
    QString Folder(const QString &name)
    {
        const QString path = home.FilePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Every family's window plays its channel's sub stream (`channel`, or
    // the one `wndOffset` windows on).
    void PlayAll(int channel = 0, int wndOffset = 0)
    {
        std::vector<int> wnds;
        events.Clear();
        for (const Family &family : kPeerFamilies) {
            Window(family.wnd + wndOffset);
            ASSERT_EQ(Tesra_Client_StartPreview(devices[family.index], family.wnd + wndOffset, channel, 1, 0), 1);
            wnds.push_back(family.wnd + wndOffset);
        }
        ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 30s));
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
    // The window's plan, on all day or off; the recording the plan's check
    // starts or stops.
    void SetPlan(int wnd, bool on)
    {
        Tesra_WndRecordSchedule plan;
        CRecordSettingsStore::InitPlan(&plan, wnd);
        plan.Enable = on ? 1 : 0;
        ASSERT_EQ(Tesra_Client_SetSkedra(&plan), 1);
    }
    // Half a second into the streams' first group of pictures, each family's
    // window records by hand into `records` and by its plan.
    void StartManualAndPlanOfAll(const QString &records)
    {
        std::this_thread::sleep_for(500ms);
        for (const Family &family : kPeerFamilies) {
            SCOPED_TRACE(family.name);
            ASSERT_EQ(Tesra_Client_StartManualRecord(family.wnd, 0, records.toLocal8Bit().constData()), 1);
            ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, true));
        }
    }
    bool WaitRecording(int wnd, bool on)
    {
        return PumpEvents([=] { return Tesra_Client_isRecording(wnd) == (on ? 1 : 0); }, 15s);
    }
    // The files below the folder, by path (hidden ones too when asked).
    static QStringList FilesBelow(const QString &folder, bool hidden = false)
    {
        QStringList files;
        QDirIterator it(folder, hidden ? QDir::Files | QDir::Hidden : QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // Every file below the folder decodes from its first picture.
    static void ExpectEachDecodesFromItsStart(const QString &folder, int atLeast)
    {
        const QStringList files = FilesBelow(folder);
        EXPECT_GE(files.size(), atLeast) << folder.toStdString();
        for (const QString &file : files) {
            const StreamFileDecode decoded = DecodeStreamFile(file.toStdString());
            EXPECT_TRUE(decoded.Clean()) << file.toStdString() << ": " << decoded;
        }
    }
};

// Two key pictures' time: a file holds a whole group of pictures at least.
void LetTwoGroupsPass()
{
    std::this_thread::sleep_for(4500ms);
}

} // namespace

TEST_F(PeerRecord, ManualAndPlanRecordingsOfEveryFamilyDecodeFromTheirFirstPicture)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    ASSERT_NO_FATAL_FAILURE(PlayAll());
    ASSERT_NO_FATAL_FAILURE(StartManualAndPlanOfAll(records));
    for (const Family &family : kPeerFamilies) {
        SCOPED_TRACE(family.name);
        EXPECT_TRUE(PumpEvents([&] { return CMessageCenter::Instance()->GetWndInfo(family.wnd)->GetManualRecord(); }));
    }
    LetTwoGroupsPass();
    // The manual files roll over to their next ones wherever the stream is.
    const auto manualFiles = [&] { return FilesBelow(records).size(); };
    clockOffset = 3 * 60;
    EXPECT_TRUE(PumpEvents([&] { return manualFiles() >= qsizetype(2 * std::size(kPeerFamilies)); }, 15s));
    LetTwoGroupsPass();
    for (const Family &family : kPeerFamilies) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(Tesra_Client_StopManualRecord(family.wnd), 1);
        ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, false));
    }
    for (const Family &family : kPeerFamilies)
        EXPECT_TRUE(WaitRecording(family.wnd, false)) << family.name;

    ExpectEachDecodesFromItsStart(records, int(2 * std::size(kPeerFamilies)));
    ExpectEachDecodesFromItsStart(disk, int(std::size(kPeerFamilies)));
}

// A plan recording whose stream was lost ends, and starts again in a file of
// its own once the stream plays again: that file decodes from its start too.
TEST_F(PeerRecord, APlanRecordingStartedAgainAfterItsStreamWasLostDecodesFromItsFirstPicture)
{
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    ASSERT_NO_FATAL_FAILURE(PlayAll());
    for (const Family &family : kPeerFamilies)
        ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, true));
    for (const Family &family : kPeerFamilies)
        ASSERT_TRUE(WaitRecording(family.wnd, true)) << family.name;
    LetTwoGroupsPass();

    events.Clear();
    for (const Family &family : kPeerFamilies) {
        ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "cutlive" }, { "device", family.index }, { "channel", 0 },
                                    { "hold", true } })
                        .value("ok")
                        .toBool());
    }
    std::vector<int> wnds;
    for (const Family &family : kPeerFamilies)
        wnds.push_back(family.wnd);
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, wnds, 30s));
    events.Clear();
    for (const Family &family : kPeerFamilies) {
        ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "restorelive" }, { "device", family.index }, { "channel", 0 } })
                        .value("ok")
                        .toBool());
    }
    ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnds, 60s));
    for (const Family &family : kPeerFamilies)
        ASSERT_TRUE(WaitRecording(family.wnd, true)) << family.name;
    LetTwoGroupsPass();
    for (const Family &family : kPeerFamilies)
        ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, false));
    for (const Family &family : kPeerFamilies)
        EXPECT_TRUE(WaitRecording(family.wnd, false)) << family.name;

    ExpectEachDecodesFromItsStart(disk, int(2 * std::size(kPeerFamilies)));
}

// Every roll-over goes on into the next file at a key picture: each file of a
// recording but its last holds whole groups of pictures (it ends right before
// the key picture the next one begins with), so together the files hold all
// the camera sent from the recording's first key picture on. In every
// family, for the operator's recording and the plan recording alike.
TEST_F(PeerRecord, RollOversLoseNothingInEveryFamily)
{
    const QString records = Folder(QStringLiteral("records"));
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    ASSERT_NO_FATAL_FAILURE(PlayAll());
    ASSERT_NO_FATAL_FAILURE(StartManualAndPlanOfAll(records));
    for (const Family &family : kPeerFamilies)
        ASSERT_TRUE(WaitRecording(family.wnd, true)) << family.name;
    // Each family's files: its manual ones, then its plan ones.
    const auto folders = [&](const Family &family) {
        return QStringList { records + QStringLiteral("/%1").arg(family.wnd + 1),
            disk + QStringLiteral("/Records/Local Records/Ch1_Rec %1").arg(QLatin1String(family.name)) };
    };
    const auto eachHas = [&](qsizetype count) {
        for (const Family &family : kPeerFamilies) {
            for (const QString &folder : folders(family)) {
                if (FilesBelow(folder).size() < count)
                    return false;
            }
        }
        return true;
    };
    // Every recording has its first file (made at its first key picture).
    ASSERT_TRUE(PumpEvents([&] { return eachHas(1); }, 15s));
    LetTwoGroupsPass();
    // Both recordings roll over (the manual one after 3 minutes, the plan
    // one after its 30), twice, wherever the stream is.
    for (const int rolls : { 1, 2 }) {
        clockOffset = rolls * 31 * 60;
        EXPECT_TRUE(PumpEvents([&] { return eachHas(rolls + 1); }, 15s)) << rolls;
        LetTwoGroupsPass();
    }
    for (const Family &family : kPeerFamilies) {
        EXPECT_EQ(Tesra_Client_StopManualRecord(family.wnd), 1);
        ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, false));
    }
    for (const Family &family : kPeerFamilies)
        EXPECT_TRUE(WaitRecording(family.wnd, false)) << family.name;

    for (const Family &family : kPeerFamilies) {
        for (const QString &folder : folders(family)) {
            const QStringList files = FilesBelow(folder);
            EXPECT_EQ(files.size(), 3) << folder.toStdString() << ": " << files.join(QLatin1Char(' ')).toStdString();
            for (qsizetype i = 0; i < files.size(); ++i) {
                const StreamFileDecode decoded = DecodeStreamFile(files[i].toStdString());
                EXPECT_TRUE(decoded.Clean()) << files[i].toStdString() << ": " << decoded;
                if (i + 1 < files.size()) {
                    EXPECT_GT(decoded.packets, 0) << files[i].toStdString();
                    EXPECT_EQ(decoded.packets % kGroupOfPictures, 0) << files[i].toStdString() << ": " << decoded;
                }
            }
        }
    }
}

// The other vendors' streams that bring no key picture a file could begin
// with for ever still record: one without IDR pictures from its recovery
// points, one whose camera turned to H.265 mid-recording in a file named
// after H.265 from its first key picture, each within a few seconds.
TEST_F(PeerRecord, StreamsWithoutIdrPicturesOrTurnedToH265AreRecordedWithinAFewSeconds)
{
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    // Channel 1 (no IDR pictures) in windows 13 to 15, channel 0 in 3 to 5.
    ASSERT_NO_FATAL_FAILURE(PlayAll(1, 10));
    ASSERT_NO_FATAL_FAILURE(PlayAll(0, 0));
    const Family *peers[] = { &kPeerFamilies[1], &kPeerFamilies[2] };
    const auto folder = [&](const Family &family, int channel) {
        return disk
            + QStringLiteral("/Records/Local Records/Ch%1_Rec %2").arg(channel + 1).arg(QLatin1String(family.name));
    };
    // A file that holds pictures, of the name's ending.
    const auto recorded = [&](const QString &where, const char *ending) {
        for (const QString &file : FilesBelow(where)) {
            if (file.endsWith(QLatin1String(ending)) && QFileInfo(file).size() > 3000)
                return true;
        }
        return false;
    };
    for (const Family *family : peers) {
        ASSERT_NO_FATAL_FAILURE(SetPlan(family->wnd + 10, true));
        ASSERT_NO_FATAL_FAILURE(SetPlan(family->wnd, true));
    }
    for (const Family *family : peers) {
        SCOPED_TRACE(family->name);
        EXPECT_TRUE(PumpEvents([&] { return recorded(folder(*family, 1), ".h264"); }, 10s));
        EXPECT_TRUE(PumpEvents([&] { return recorded(folder(*family, 0), ".h264"); }, 10s));
        ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "livecodec" }, { "device", family->index }, { "channel", 0 },
                                    { "codec", "h265" } })
                        .value("ok")
                        .toBool());
    }
    for (const Family *family : peers) {
        SCOPED_TRACE(family->name);
        EXPECT_TRUE(PumpEvents([&] { return recorded(folder(*family, 0), ".h265"); }, 10s));
    }
    LetTwoGroupsPass();
    for (const Family *family : peers) {
        ASSERT_NO_FATAL_FAILURE(SetPlan(family->wnd + 10, false));
        ASSERT_NO_FATAL_FAILURE(SetPlan(family->wnd, false));
    }
    for (const Family *family : peers) {
        EXPECT_TRUE(WaitRecording(family->wnd, false)) << family->name;
        EXPECT_TRUE(WaitRecording(family->wnd + 10, false)) << family->name;
    }
    // The turned stream's files: the H.264 one, the H.265 one after it.
    for (const Family *family : peers) {
        for (const QString &file : FilesBelow(folder(*family, 0))) {
            const StreamFileDecode decoded = DecodeStreamFile(file.toStdString());
            EXPECT_TRUE(decoded.Clean()) << file.toStdString() << ": " << decoded;
        }
    }
}

// A plan recording of a device that never answers the stream request makes
// no file (and no tag, no row): a window whose stream is still being opened
// takes no recording, and a recording that never got a picture leaves
// nothing; the host hears why its window plays nothing.
TEST_F(PeerRecord, APlanOnADeviceThatNeverAnswersLeavesNoFile)
{
    const QString disk = Folder(QStringLiteral("disk"));
    ASSERT_NO_FATAL_FAILURE(RecordOnRoomyDisk(disk));
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "next" }, { "device", 0 }, { "match", "liveOpen" },
                                { "silent", true }, { "count", 100 } })
                    .value("ok")
                    .toBool());
    const Family &maker = kPeerFamilies[0];
    Window(maker.wnd);
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(devices[maker.index], maker.wnd, 0, 1, 0), 1);
    ASSERT_NO_FATAL_FAILURE(SetPlan(maker.wnd, true));
    EXPECT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_FAILED, 30s));
    EXPECT_TRUE(FilesBelow(disk, true).isEmpty()) << FilesBelow(disk, true).join(QLatin1Char(' ')).toStdString();
    ASSERT_NO_FATAL_FAILURE(SetPlan(maker.wnd, false));
    Tesra_Client_StopPreviewByWnd(maker.wnd, 0);
    EXPECT_TRUE(FilesBelow(disk, true).isEmpty());
}
