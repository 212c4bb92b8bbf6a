// Recordings of the second and third vendors' live windows end to end
// through the C interface against the simulator, beside a window of the
// maker's: a manual and a plan recording started in the middle of a group of
// pictures, the manual one rolled over to its next file, and a plan
// recording started again after its stream was lost. Every file decodes from
// its first picture, without an error.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "StreamFileDecode.h"
#include "core/CMessageCenter.h"
#include "stores/CRecordSettingsStore.h"
#include "util/CRecordClock.h"

#include <QDir>
#include <QDirIterator>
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
// middle of a group of pictures.
QJsonObject PeerRecordPersonality(const char *vendor, int index)
{
    const QJsonObject sub { { "width", 320 }, { "height", 180 }, { "frameRate", 10 }, { "keyFrameInterval", 20 } };
    QJsonObject device { { "serial", QStringLiteral("RP-%1").arg(index) },
        { "mac", QStringLiteral("02:00:00:00:1b:%1").arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPeerRecordPassword } } } },
        { "analogChannels", 1 }, { "channelDefaults", QJsonObject { { "sub", sub }, { "audio", false } } } };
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
    // Every family's window plays its channel's sub stream.
    void PlayAll()
    {
        std::vector<int> wnds;
        events.Clear();
        for (const Family &family : kPeerFamilies) {
            Window(family.wnd);
            ASSERT_EQ(Tesra_Client_StartPreview(devices[family.index], family.wnd, 0, 1, 0), 1);
            wnds.push_back(family.wnd);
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
    bool WaitRecording(int wnd, bool on)
    {
        return PumpEvents([=] { return Tesra_Client_isRecording(wnd) == (on ? 1 : 0); }, 15s);
    }
    // The files below the folder, by path.
    static QStringList FilesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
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
    // Half a second into the stream's first group of pictures.
    std::this_thread::sleep_for(500ms);
    for (const Family &family : kPeerFamilies) {
        SCOPED_TRACE(family.name);
        ASSERT_EQ(Tesra_Client_StartManualRecord(family.wnd, 0, records.toLocal8Bit().constData()), 1);
        ASSERT_NO_FATAL_FAILURE(SetPlan(family.wnd, true));
    }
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
