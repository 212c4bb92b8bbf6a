// The decisions of local recording without devices: the week-schedule and
// window-plan checks, the live-view module's schedule test and alarm names,
// and the disk worker's choice of disk and folder with free space faked.
#include "CTestHost.h"
#include "TesraLink.h"
#include "modules/CMonitorMdl.h"
#include "modules/CProcessBase.h"
#include "modules/CRecordMdl.h"
#include "modules/LogicMsgViews.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "stores/CStoreSession.h"
#include "stores/IPlanRecorder.h"
#include "stores/RecordTag.h"
#include "stores/SkedraWeekInfo.h"
#include "util/CLibSettings.h"
#include "util/CRecordClock.h"
#include "util/CWriteLogThread.h"
#include "util/IModuleHost.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kMiB = 1048576;

// 2026-12-13 is a Sunday, 2026-12-14 a Monday.
QDateTime At(int day, int second)
{
    return QDateTime(QDate(2026, 12, day), QTime(0, 0).addSecs(second));
}

struct RecorderLog : IPlanRecorder
{
    std::vector<std::string> calls;
    void StartPlanRecordByWnd(int window, const QString &path) override
    {
        calls.push_back("start wnd " + std::to_string(window) + " " + path.toStdString());
    }
    void StopPlanRecordByWnd(int window) override { calls.push_back("stop wnd " + std::to_string(window)); }
    void StartPlanRecordByChannel(int deviceId, int channel, const QString &path) override
    {
        calls.push_back(
            "start ch " + std::to_string(deviceId) + ":" + std::to_string(channel) + " " + path.toStdString());
    }
    void StopPlanRecordByChannel(int deviceId, int channel) override
    {
        calls.push_back("stop ch " + std::to_string(deviceId) + ":" + std::to_string(channel));
    }
};

SkedraWeekInfo Week(int day, int type, int start, int end)
{
    SkedraWeekInfo week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = 7;
    week.Channel = 2;
    week.Day[day].PeriodNum = 1;
    week.Day[day].Period[3] = Tesra_SkedraPeriod { type, start, end };
    return week;
}

struct RecordChecks : ::testing::Test
{
    std::shared_ptr<CRecordSettingsStore> store = CRecordSettingsStore::Instance();
    RecorderLog log;

    void SetUp() override { store->SetRecordFolder(QStringLiteral("/rec")); }
    void TearDown() override { store->SetRecordFolder(QString()); }

    std::string Schedule(const SkedraWeekInfo &week, const QDateTime &now)
    {
        log.calls.clear();
        QMutexLocker lock(&store->SettingsMutex());
        store->CheckSchedule(week, now, log);
        return log.calls.size() == 1 ? log.calls[0] : "calls: " + std::to_string(log.calls.size());
    }
    std::string Plan(const Tesra_WndRecordSchedule &plan, const QDateTime &now)
    {
        WndPlanEntry entry(plan.Wnd);
        entry.plan = plan;
        log.calls.clear();
        QMutexLocker lock(&store->SettingsMutex());
        store->CheckWindowPlan(entry, now, log);
        return log.calls.size() == 1 ? log.calls[0] : "calls: " + std::to_string(log.calls.size());
    }
};

} // namespace

TEST_F(RecordChecks, WeekScheduleRecordsInsidePeriodsWithTheRecordBit)
{
    struct Case
    {
        int type, start, end, day, second;
        bool records;
    };
    // Sunday is day 0 of the week and the 13th.
    const Case cases[] = {
        { 4, 0, 86400, 0, 0, true }, { 4, 0, 86400, 0, 86399, true }, { 3, 0, 86400, 0, 43200, false }, // no record bit
        { 7, 3600, 7200, 0, 3600, true }, { 4, 3600, 7200, 0, 7199, true },
        { 4, 3600, 7200, 0, 7200, false }, // EndTime itself stops
        { 4, 3600, 7200, 0, 3599, false }, { 4, 0, 86400, 1, 43200, false }, // Monday's period on a Sunday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.start << "-" << c.end << " at " << c.second);
        EXPECT_EQ(Schedule(Week(c.day, c.type, c.start, c.end), At(13, c.second)),
            c.records ? "start ch 7:2 /rec" : "stop ch 7:2");
    }
    // Monday is day 1.
    EXPECT_EQ(Schedule(Week(1, 4, 0, 86400), At(14, 60)), "start ch 7:2 /rec");
}

TEST_F(RecordChecks, WindowPlanRecordsFromBeginToEndOnItsDays)
{
    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 3);
    plan.Enable = 1;
    plan.Begin = 3600;
    plan.End = 7200;
    EXPECT_EQ(Plan(plan, At(13, 3600)), "start wnd 3 /rec");
    EXPECT_EQ(Plan(plan, At(13, 7200)), "start wnd 3 /rec"); // End itself still records
    EXPECT_EQ(Plan(plan, At(13, 7201)), "stop wnd 3");
    EXPECT_EQ(Plan(plan, At(13, 3599)), "stop wnd 3");

    plan.Begin = plan.End = 0; // all day
    EXPECT_EQ(Plan(plan, At(13, 50000)), "start wnd 3 /rec");

    // Single days: Sunday by bSun, Monday by bMon.
    plan.bDaysWeek = 0;
    plan.bSun = 0;
    EXPECT_EQ(Plan(plan, At(13, 50000)), "stop wnd 3");
    EXPECT_EQ(Plan(plan, At(14, 50000)), "start wnd 3 /rec");
    plan.bSun = 1;
    plan.bMon = 0;
    EXPECT_EQ(Plan(plan, At(13, 50000)), "start wnd 3 /rec");
    EXPECT_EQ(Plan(plan, At(14, 50000)), "stop wnd 3");

    plan.Enable = 0;
    EXPECT_EQ(Plan(plan, At(13, 50000)), "stop wnd 3");
}

TEST(RecordNames, ScheduleOutsideTestAndAlarmTypeNames)
{
    SkedraWeekInfo week = Week(0, 2, 100, 200);
    const int64_t sunday = At(13, 150).toSecsSinceEpoch();
    EXPECT_FALSE(CMonitorMdl::IsOutsideSchedule(week, sunday, 2));
    EXPECT_TRUE(CMonitorMdl::IsOutsideSchedule(week, sunday, 1)); // the alarm bit is 1
    EXPECT_TRUE(CMonitorMdl::IsOutsideSchedule(week, At(13, 200).toSecsSinceEpoch(), 2));
    EXPECT_TRUE(CMonitorMdl::IsOutsideSchedule(week, At(14, 150).toSecsSinceEpoch(), 2));

    EXPECT_EQ(CMonitorMdl::AlarmTypeName(2), QStringLiteral("Motion Detect"));
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(8), QStringLiteral("Human Detect"));
    // Past the table: names of our own, never a read past it.
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(9), QStringLiteral("Face Detect"));
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(42), QStringLiteral("Alarm 42"));
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(-1), QStringLiteral("Alarm -1"));
}

namespace {

struct CountingHost : IModuleHost
{
    std::atomic<int> clientType { 0 };
    std::atomic<int> stops { 0 };
    int GetClientType() override { return clientType; }
    int GetDeviceLoginState(int) override { return 0; }
    void SetDeviceLoginState(int, int) override { }
    void ResetOpenChannels(int) override { }
    void SetOpenChannel(int, int, int, int, int) override { }
    void EndRemovalHandshake(int) override { }
    bool IsSkedraDevice(int) override { return false; }
    void NotifyUser(
        int type, int subType, intptr_t, intptr_t, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6) override
    {
        if (type != TESRA_EVENT_TEXT || subType != TESRA_TEXT_RECORD_DISK_UNFREED)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        unfreed.emplace_back(int(v3), QString::fromUtf8(reinterpret_cast<const char *>(v4)));
        unfreedTexts.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(v5)), int(v6));
    }
    void StopAllRecord() override { ++stops; }

    // The disks overwriting cannot free that the host heard of, with the
    // recordings there that the account does not own.
    std::vector<std::pair<int, QString>> TakeUnfreed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(unfreed, {});
    }
    // What fills each disk told, and how many recordings there another owner tagged.
    std::vector<std::pair<QString, int>> TakeUnfreedTexts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(unfreedTexts, {});
    }
    std::mutex mutex;
    std::vector<std::pair<int, QString>> unfreed;
    std::vector<std::pair<QString, int>> unfreedTexts;
};

struct DiskWorker : ::testing::Test
{
    CTempHome home;
    std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
    std::shared_ptr<CRecordSettingsStore> store = CRecordSettingsStore::Instance();
    std::map<QString, int64_t> freeMiB;
    // Disk sizes; a disk not listed is a large one.
    std::map<QString, int64_t> totalMiB;
    CProcessBase parent { nullptr, false };
    std::unique_ptr<CRecordMdl> module;
    // The margin-only flags of the "no room" notes NoDiskStates read.
    std::vector<int> marginOnly;

    void SetUp() override
    {
        IModuleHost::Install(host);
        CRecordClock::SetDiskSource([this](const QString &path, int64_t *freeBytes, int64_t *totalBytes) {
            const auto found = freeMiB.find(path);
            if (found == freeMiB.end())
                return false;
            *freeBytes = found->second * kMiB;
            const auto total = totalMiB.find(path);
            *totalBytes = (total == totalMiB.end() ? int64_t(512) << 10 : total->second) * kMiB;
            return true;
        });
        store->SetRecordFolder(QString());
        store->SetDiskReady(false);
        module = std::make_unique<CRecordMdl>(&parent);
    }
    void TearDown() override
    {
        module.reset();
        // The overwrite worker opened the record index: it goes before the
        // process's own statics, as the library's shut-down lets it go.
        CStorageManager::UnInstance();
        // Its filing of recordings found on disk ends before the session it
        // tells goes (and before the process's statics at the last test).
        CRecordIndexRebuild::Wait();
        CRecordClock::SetDiskSource(nullptr);
        IModuleHost::Install(nullptr);
        CStoreSession::SetCurrent(nullptr);
        store->SetRecordSettings(5000, 0, false, {});
        store->SetRecordFolder(QString());
        store->SetDiskReady(false);
    }
    // The error log written so far, once its writer has ended.
    static QByteArray ErrorLogText()
    {
        const QString log = CWriteLogThread::Instance()->FileName();
        CWriteLogThread::UnInstance();
        QFile logFile(log);
        return logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
    }
    // MSG_NOTE_NO_DISK notifications the pass posted to the parent.
    int NoDiskNotes() { return int(NoDiskStates().size()); }
    // Their states (NoDiskNote) and changed flags, in order.
    std::vector<std::pair<int, int>> NoDiskStates()
    {
        std::vector<std::pair<int, int>> states;
        LogicQueueMsg message;
        while (parent.TakeQueued(&message) == 0) {
            if (message.msg.Id() == MSG_NOTE_NO_DISK) {
                const NoDiskNote note = NoDiskNote::From(message.msg);
                states.emplace_back(note.state, note.changed);
                if (note.state == NoDiskNote::kNoRoom)
                    marginOnly.push_back(note.marginOnly);
            }
        }
        return states;
    }
    // Recordings of channels 0, 1, ... of device 3 into the disk's record
    // folder that start together at `begin` and end at `ends`, filed as the
    // live-view handle files them: every row is written open at the start
    // and closed at the end. Returns their paths.
    static QStringList RecordTogether(
        const QString &disk, const QString &name, uint32_t begin, const std::vector<uint32_t> &ends)
    {
        QStringList paths;
        for (size_t channel = 0; channel < ends.size(); ++channel) {
            const QString path
                = disk + QStringLiteral("/Records/Local Records/Ch%1_Gate/%2.avi").arg(channel + 1).arg(name);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'r'));
            file.close();
            RecordFileEntry entry;
            entry.deviceId = 3;
            entry.channel = uint8_t(channel);
            entry.recordType = 4;
            entry.beginTime = begin;
            entry.endTime = begin;
            EXPECT_TRUE(CStorageManager::Instance()->openRecord(&entry, path));
            paths.append(path);
        }
        for (size_t channel = 0; channel < ends.size(); ++channel) {
            RecordFileEntry entry;
            entry.deviceId = 3;
            entry.channel = uint8_t(channel);
            entry.recordType = 4;
            entry.beginTime = begin;
            entry.endTime = ends[channel];
            entry.fileSize = 4;
            EXPECT_TRUE(CStorageManager::Instance()->insertRecord(&entry, paths[int(channel)]));
        }
        return paths;
    }
    void UseScheduleProgram(const QByteArray &skedraKeys)
    {
        host->clientType = 1;
        QFile ini(CLibSettings::ConfigPathIn(home.Path()));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Skedra]\n" + skedraKeys);
        ini.close();
        CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 1, nullptr));
    }
};

} // namespace

TEST_F(DiskWorker, ChoosesTheFirstDiskWithMoreThan1024MiBBeyondTheReserve)
{
    struct Case
    {
        int64_t first, second; // margins in MiB
        bool readyBefore;
        QString folder;
        bool ready;
        int notes; // notifications 12 and stops, each pass
        // Notifications 12 once: no disk takes a recording and nothing there
        // is this account's to overwrite (the next short case goes on alike).
        int told;
    };
    const QString second = QStringLiteral("/disks/d/Records/Local Records");
    const Case cases[] = {
        { 500, 5000, false, second, true, 0, 0 },
        { 5000, 500, false, QStringLiteral("/disks/c/Records/Local Records"), true, 0, 0 },
        { 500, 800, true, QString(), true, 0, 1 }, // short: overwrite, the ready flag kept
        { 500, 800, false, QString(), false, 0, 0 },
        { -10, 0, true, QString(), false, 1, 0 },
    };
    const int reserve = 2000;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        store->SetRecordSettings(reserve, 30, true, { "/disks/c", "/disks/d" });
        freeMiB
            = { { QStringLiteral("/disks/c"), reserve + c.first }, { QStringLiteral("/disks/d"), reserve + c.second } };
        store->SetDiskReady(c.readyBefore);
        host->stops = 0;
        const int overwrites = module->OverwriteStarts();
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(module->DiskPass(), 1000);
        module->WaitOverwrite();
        EXPECT_EQ(store->RecordFolder(), c.folder);
        EXPECT_EQ(store->DiskReady(), c.ready);
        EXPECT_EQ(NoDiskNotes(), 2 * c.notes + c.told);
        EXPECT_EQ(host->stops.load(), 2 * c.notes);
        // Overwriting starts whenever no disk has more than 1024 MiB to spare.
        EXPECT_EQ(module->OverwriteStarts() > overwrites, c.folder.isEmpty());
    }
}

TEST_F(DiskWorker, ASmallDiskIsShortOfRoomBelowATenthOfItsSize)
{
    struct Case
    {
        int64_t total, margin; // MiB
        bool chosen;
    };
    const Case cases[] = {
        { 50, 6, true }, { 50, 5, false }, // 50 MiB: short below 5 MiB
        { 4096, 410, true }, { 4096, 409, false }, // 4 GiB: below 409 MiB
        { 100 << 10, 1025, true }, { 100 << 10, 1024, false }, // 100 GiB: below 1 GiB
    };
    const QString disk = QStringLiteral("/disks/c");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " MiB, " << c.margin << " MiB spare");
        store->SetRecordSettings(100, 30, true, { disk.toStdString() });
        totalMiB = { { disk, c.total } };
        freeMiB = { { disk, 100 + c.margin } };
        store->SetRecordFolder(QString());
        const int overwrites = module->OverwriteStarts();
        EXPECT_EQ(module->DiskPass(), 1000);
        module->WaitOverwrite();
        EXPECT_EQ(store->RecordFolder(), c.chosen ? disk + QStringLiteral("/Records/Local Records") : QString());
        // Overwrite frees space on a disk that is short of room, whatever its size.
        EXPECT_EQ(module->OverwriteStarts() > overwrites, !c.chosen);
    }
    EXPECT_EQ(CRecordMdl::ShortMarginMiB(0), 1024);
}

TEST_F(DiskWorker, AnEmptiedDiskListStopsRecordingOnceAndWaitsLonger)
{
    store->SetRecordSettings(0, 30, false, { "/disks/c" });
    freeMiB = { { QStringLiteral("/disks/c"), 9000 } };
    EXPECT_EQ(module->DiskPass(), 1000);
    EXPECT_TRUE(store->DiskReady());
    store->SetRecordSettings(0, 30, false, {});
    EXPECT_EQ(module->DiskPass(), 5000);
    EXPECT_EQ(module->DiskPass(), 5000);
    EXPECT_FALSE(store->DiskReady());
    EXPECT_EQ(host->stops.load(), 1);
    EXPECT_EQ(NoDiskNotes(), 0);
    // No overwrite without the cover flag, however short the space.
    EXPECT_EQ(module->OverwriteStarts(), 0);
}

TEST_F(DiskWorker, TheScheduleProgramsReserveIsInGiB)
{
    UseScheduleProgram("DiskReserveSpace=5\nDiskNo=/disks/c,,/disks/d\nOverWrite=false\n");
    // 5 GiB are 5120 MiB: 1024 MiB beyond them is not yet enough.
    freeMiB = { { QStringLiteral("/disks/c"), 5120 + 1024 }, { QStringLiteral("/disks/d"), 5120 + 1025 } };
    module->DiskPass();
    EXPECT_EQ(store->RecordFolder(), QStringLiteral("/disks/d/Records/Skedra"));
    EXPECT_EQ(store->ScheduleReserveMiB(), 5120);

    // Request 159's own disk check compares with the same MiB, by the same
    // rule as the choice of disk.
    freeMiB = { { QStringLiteral("/disks/c"), 5120 + 1024 }, { QStringLiteral("/disks/d"), 100 } };
    EXPECT_FALSE(CMonitorMdl::HasRecordingDisk());
    freeMiB[QStringLiteral("/disks/c")] = 5120 + 1025;
    EXPECT_TRUE(CMonitorMdl::HasRecordingDisk());
}

TEST_F(DiskWorker, APlanStartNeedsADiskTheWorkerWouldChoose)
{
    struct Case
    {
        int64_t total, margin; // MiB
        bool overwrite;
    };
    // A disk short of room is not recorded to: the worker leaves it out,
    // and with overwriting on frees it first.
    const Case cases[] = {
        { 100 << 10, 1025, false },
        { 100 << 10, 1024, false },
        { 100 << 10, 1024, true },
        { 4096, 410, false },
        { 4096, 409, false },
        { 4096, 409, true },
        { 4096, 1, true },
        { 4096, 0, true },
    };
    const QString disk = QStringLiteral("/disks/c");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " MiB, " << c.margin << " MiB spare, overwrite " << c.overwrite);
        store->SetRecordSettings(100, 30, c.overwrite, { disk.toStdString() });
        totalMiB = { { disk, c.total } };
        freeMiB = { { disk, 100 + c.margin } };
        store->SetRecordFolder(QString());
        module->DiskPass();
        module->WaitOverwrite();
        const bool chosen = !store->RecordFolder().isEmpty();
        EXPECT_EQ(CMonitorMdl::HasRecordingDisk(), chosen);
        EXPECT_EQ(chosen, c.margin > std::min<int64_t>(1024, c.total / 10));
    }
}

TEST(DiskSpace, ModesGiveTotalGiBAndFreeMiB)
{
    CRecordClock::SetDiskSource([](const QString &path, int64_t *freeBytes, int64_t *totalBytes) {
        *freeBytes = 3 * kMiB + 5;
        *totalBytes = (int64_t(7) << 30) + 1;
        return path == QLatin1String("/ok");
    });
    int value = -1;
    EXPECT_TRUE(CRecordMdl::GetDiskSpace(&value, QStringLiteral("/ok"), 0));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(CRecordMdl::GetDiskSpace(&value, QStringLiteral("/ok"), 1));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(CRecordMdl::GetDiskSpace(&value, QStringLiteral("/ok"), 2));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(CRecordMdl::GetDiskSpace(&value, QStringLiteral("/gone"), 1));
    EXPECT_EQ(value, 0);
    // An unreadable disk counts as empty.
    EXPECT_EQ(CRecordMdl::GetDiskMargin(QStringLiteral("/gone"), 100), -100);
    CRecordClock::SetDiskSource(nullptr);
}

TEST_F(DiskWorker, AShortDiskARecordingWritesToIsFreedThoughAnotherHasRoom)
{
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    const QString roomy = home.FilePath(QStringLiteral("c"));
    const QString full = home.FilePath(QStringLiteral("d"));
    store->SetRecordSettings(100, 30, true, { roomy.toStdString(), full.toStdString() });
    totalMiB = { { roomy, 100 << 10 }, { full, 100 << 10 } };
    freeMiB = { { roomy, 100 + 5000 }, { full, 100 + 20 } };
    // A file of the index, made for it; `open`: a recording still writes it.
    const auto indexed = [&](const QString &disk, const QString &name, uint32_t begin, bool open) {
        const QString folder = disk + QStringLiteral("/hand");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'r'));
        file.close();
        RecordFileEntry entry;
        entry.deviceId = 3;
        entry.recordType = 4;
        entry.beginTime = begin;
        entry.endTime = begin + 60;
        entry.fileSize = 4;
        EXPECT_TRUE(open ? CStorageManager::Instance()->openRecord(&entry, path)
                         : CStorageManager::Instance()->insertRecord(&entry, path));
        return path;
    };
    const QString oldOnFull = indexed(full, QStringLiteral("old.avi"), 1000, false);
    const QString oldOnRoomy = indexed(roomy, QStringLiteral("older.avi"), 500, false);
    // No recording writes to the short disk yet: nothing is deleted.
    module->DiskPass();
    module->WaitOverwrite();
    EXPECT_TRUE(QFileInfo::exists(oldOnFull));
    EXPECT_EQ(store->RecordFolder(), roomy + QStringLiteral("/Records/Local Records"));

    // A manual recording into a folder of the short disk: its oldest files go,
    // and none of the disk with room.
    const QString writing = indexed(full, QStringLiteral("new.avi"), 2000, true);
    module->DiskPass();
    module->WaitOverwrite();
    EXPECT_FALSE(QFileInfo::exists(oldOnFull));
    EXPECT_TRUE(QFileInfo::exists(oldOnRoomy));
    EXPECT_TRUE(QFileInfo::exists(writing));

    // Without overwriting nothing is deleted.
    const QString another = indexed(full, QStringLiteral("another.avi"), 1500, false);
    store->SetRecordSettings(100, 30, false, { roomy.toStdString(), full.toStdString() });
    module->DiskPass();
    module->WaitOverwrite();
    EXPECT_TRUE(QFileInfo::exists(another));
}

// A disk with room beyond the reserve but not the margin a new recording
// needs there takes none. When overwriting cannot give it that margin (it is
// off, or the disk holds only files this account may not delete), the host
// hears once that no disk takes recordings, and the log says why; nothing
// that records is stopped. Once the disk has room, the host hears that too.
TEST_F(DiskWorker, ADiskShortOfItsMarginThatNothingFreesIsToldOnce)
{
    CWriteLogThread::UnInstance();
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    struct Case
    {
        const char *what;
        bool overwrite;
        uint32_t ownKiB; // this account's older recording there, 0 for none
        bool told;
    };
    // 6000 MiB: a new recording needs more than 600 MiB beyond the reserve.
    const Case cases[] = {
        { "overwriting off", false, 0, true },
        { "only other owners' files", true, 0, true },
        { "too little of this account's to free", true, 100 << 10, true },
        { "enough of this account's to free", true, 700 << 10, false },
    };
    int disks = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString disk = home.FilePath(QStringLiteral("d%1").arg(++disks));
        store->SetRecordSettings(5000, 30, c.overwrite, { disk.toStdString() });
        totalMiB = { { disk, 6000 } };
        freeMiB = { { disk, 5037 } };
        if (c.ownKiB > 0) {
            // The newest recording of a disk is never overwritten: two of them.
            for (uint32_t begin : { 1000u, 2000u }) {
                const QString path = disk + QStringLiteral("/Records/Local Records/Ch1_Gate/%1.avi").arg(begin);
                QDir().mkpath(QFileInfo(path).path());
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("r");
                file.close();
                RecordFileEntry entry;
                entry.deviceId = 3;
                entry.recordType = 4;
                entry.beginTime = begin;
                entry.endTime = begin + 60;
                entry.fileSize = begin == 1000u ? c.ownKiB : 4;
                ASSERT_TRUE(CStorageManager::Instance()->insertRecord(&entry, path));
            }
        }
        module = std::make_unique<CRecordMdl>(&parent);
        host->stops = 0;
        std::vector<std::pair<int, int>> states;
        // (Where it frees, the overwrite deletes at the first pass: the faked
        // free room stays, so a later pass would find nothing left to free.)
        for (int pass = 0; pass < (c.told ? 3 : 1); ++pass) {
            module->DiskPass();
            module->WaitOverwrite();
            // (The overwrite's own note of a full disk is not this one.)
            for (const auto &state : NoDiskStates()) {
                if (state.first != NoDiskNote::kFull)
                    states.push_back(state);
            }
        }
        EXPECT_EQ(store->RecordFolder(), QString());
        EXPECT_EQ(host->stops.load(), 0);
        if (c.told)
            EXPECT_EQ(states, (std::vector<std::pair<int, int>> { { NoDiskNote::kNoRoom, 1 } }));
        else
            EXPECT_TRUE(states.empty());
        // Told as the margin lacking, not the room beyond the reserve: what records goes on.
        EXPECT_EQ(std::exchange(marginOnly, {}), c.told ? std::vector<int> { 1 } : std::vector<int> {});

        freeMiB[disk] = 5000 + 700;
        module->DiskPass();
        module->WaitOverwrite();
        EXPECT_EQ(store->RecordFolder(), disk + QStringLiteral("/Records/Local Records"));
        const auto after = NoDiskStates();
        EXPECT_EQ(after.size(), c.told ? 1u : 0u);
        if (c.told && !after.empty())
            EXPECT_EQ(after.front().first, NoDiskNote::kRoomAgain);
    }
    const QByteArray text = ErrorLogText();
    EXPECT_EQ(text.count("No recording starts: disk "), 3);
    EXPECT_EQ(text.count("has 37 MiB free beyond the reserve of 5000 MiB, a new recording needs more than 600 MiB "
                         "there, and overwriting is off"),
        1);
    EXPECT_EQ(text.count("overwriting this account's recordings cannot free that"), 2);
}

// The text of a disk without room follows the disk in a run: a Delete by
// hand gives it room beyond the reserve, though not the margin a new
// recording needs (overwriting off); the host hears the margin's text and the
// log says why, and when it fills again, the reserve's text again (which
// stops what records), each once; then room again.
TEST_F(DiskWorker, TheNoRoomTextFollowsTheDisk)
{
    CWriteLogThread::UnInstance();
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    const QString disk = home.FilePath(QStringLiteral("d"));
    store->SetRecordSettings(5000, 30, false, { disk.toStdString() });
    // 6000 MiB: a new recording needs more than 600 MiB beyond the reserve.
    totalMiB = { { disk, 6000 } };
    struct Step
    {
        int64_t freeMiB;
        // The notes of two passes: state, changed, margin only.
        std::vector<std::tuple<int, int, int>> notes;
        int stops;
    };
    const int noRoom = NoDiskNote::kNoRoom;
    const Step steps[] = {
        { 4990, { { noRoom, 1, 0 }, { noRoom, 0, 0 } }, 2 },
        { 5037, { { noRoom, 1, 1 } }, 0 },
        { 4990, { { noRoom, 1, 0 }, { noRoom, 0, 0 } }, 2 },
        { 5037, { { noRoom, 1, 1 } }, 0 },
        { 5700, { { NoDiskNote::kRoomAgain, 1, 0 } }, 0 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.freeMiB << " MiB free");
        freeMiB = { { disk, step.freeMiB } };
        host->stops = 0;
        std::vector<std::tuple<int, int, int>> notes;
        for (int pass = 0; pass < 2; ++pass) {
            module->DiskPass();
            for (const auto &[state, changed] : NoDiskStates())
                notes.emplace_back(state, changed, state == noRoom ? std::exchange(marginOnly, {}).at(0) : 0);
        }
        EXPECT_EQ(notes, step.notes);
        EXPECT_EQ(host->stops.load(), step.stops);
    }
    EXPECT_EQ(ErrorLogText().count("has 37 MiB free beyond the reserve of 5000 MiB, a new recording needs more "
                                   "than 600 MiB there, and overwriting is off"),
        2);
}

// Two recordings fill a small disk and are cut: the overwrite takes the older
// files first and never the two cut ones, however often it runs. With only
// those left the disk is told full once (MSG_NOTE_NO_DISK), and again when it
// runs short after having had room.
TEST_F(DiskWorker, AFullDiskKeepsTheRecordingsItCut)
{
    // The error log of this test's home.
    CWriteLogThread::UnInstance();
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    const QString disk = home.FilePath(QStringLiteral("small"));
    store->SetRecordSettings(0, 30, true, { disk.toStdString() });
    // 50 MiB, short of room below 5 MiB; 2 MiB are free, too few to record.
    totalMiB = { { disk, 50 } };
    freeMiB = { { disk, 2 } };
    // Channels 0 and 1 record together.
    const QStringList older = RecordTogether(disk, QStringLiteral("older"), 1000, { 1030, 1030 });
    // The two the full disk cut, 34 and 36 s into their recording.
    const QStringList cut = RecordTogether(disk, QStringLiteral("cut"), 2000, { 2034, 2036 });

    const auto pass = [&] {
        module->DiskPass();
        module->WaitOverwrite();
    };
    // The disk told full (the pass tells besides that no disk takes a new
    // recording: 2 MiB are short of the 5 a new one needs there).
    const auto fullNotes = [&] {
        int full = 0;
        for (const auto &state : NoDiskStates())
            full += state.first == NoDiskNote::kFull ? 1 : 0;
        return full;
    };
    pass();
    EXPECT_FALSE(QFileInfo::exists(older[0]));
    EXPECT_FALSE(QFileInfo::exists(older[1]));
    EXPECT_EQ(fullNotes(), 0);
    for (int i = 0; i < 3; ++i)
        pass();
    EXPECT_TRUE(QFileInfo::exists(cut[0]));
    EXPECT_TRUE(QFileInfo::exists(cut[1]));
    std::list<RecordFileEntry> rows;
    EXPECT_EQ(CStorageManager::Instance()->queryRecordsOfChannel(3, 0, 0, 5000, &rows, 0), 1);
    EXPECT_EQ(CStorageManager::Instance()->queryRecordsOfChannel(3, 1, 0, 5000, &rows, 0), 1);
    EXPECT_EQ(fullNotes(), 1);
    EXPECT_EQ(ErrorLogText().count("Recording disk full"), 1);

    freeMiB[disk] = 40;
    pass();
    freeMiB[disk] = 2;
    pass();
    EXPECT_EQ(fullNotes(), 1);
    EXPECT_TRUE(QFileInfo::exists(cut[1]));
    CWriteLogThread::UnInstance();
}

// Files made while the clock was wrong are no newer or older for it: ahead
// (before the network time set it right) or set back. Two recordings fill a
// small disk and are cut; the overwrite takes the files made before them,
// whatever their dates, and never the two cut ones.
TEST_F(DiskWorker, AWrongClockNeverMakesTheCutRecordingsTheOldest)
{
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const int64_t year2001 = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    struct Case
    {
        const char *clock;
        int64_t offsetBefore; // while the older files were made
        int64_t offsetNow; // while the cut ones are made
    };
    const Case cases[] = {
        { "right", -600, 0 },
        { "a day ahead, then set right", 86400, 0 },
        { "ahead by a year, then set right", 366 * 86400, 0 },
        { "set back to 2001 after the older files", 0, year2001 - now },
    };
    std::atomic<int64_t> offset { 0 };
    CRecordClock::SetSource([&] { return now + offset.load(); });
    struct ClockBack
    {
        ~ClockBack() { CRecordClock::SetSource(nullptr); }
    } clockBack;
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock);
        const QString disk = home.FilePath(QStringLiteral("small%1").arg(index++));
        store->SetRecordSettings(0, 30, true, { disk.toStdString() });
        // 50 MiB, short of room below 5 MiB, 2 MiB free.
        totalMiB = { { disk, 50 } };
        freeMiB = { { disk, 2 } };
        offset = c.offsetBefore;
        const uint32_t before = uint32_t(CRecordClock::Now());
        const QStringList older = RecordTogether(disk, QStringLiteral("older"), before, { before + 30, before + 30 });
        offset = c.offsetNow;
        const uint32_t cutAt = uint32_t(CRecordClock::Now());
        const QStringList cut = RecordTogether(disk, QStringLiteral("cut"), cutAt, { cutAt + 30, cutAt + 36 });
        for (int pass = 0; pass < 3; ++pass) {
            module->DiskPass();
            module->WaitOverwrite();
        }
        for (const QString &path : older)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        for (const QString &path : cut)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        // Still found by the search.
        std::list<RecordFileEntry> rows;
        std::list<QString> paths;
        CStorageManager::Instance()->queryRecordsOfChannel(3, 1, cutAt, cutAt + 36, &rows, 0, &paths);
        EXPECT_NE(std::find(paths.begin(), paths.end(), cut[1]), paths.end());
    }
}

// The schedule program's disk, overwrite on: a file that is no recording
// takes its room, 100 MiB below the reserve of 1 GiB. Where deleting the
// recordings the overwrite may take cannot give room, none is deleted, and
// the host hears once which disk it is and how many recordings there the
// account does not own (another machine's, one without a tag). Where it can,
// they are deleted, and once none is left to take and the disk has no room
// still, the host hears it too.
TEST_F(DiskWorker, TheOverwriteDeletesOnlyWhereThatGivesRoom)
{
    struct Case
    {
        const char *name;
        uint32_t recordingMiB;
        bool deleted;
    };
    const Case cases[]
        = { { "recordings too small to make room", 40, false }, { "recordings that make room", 80, true } };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = home.FilePath(QStringLiteral("disk%1").arg(index++));
        UseScheduleProgram("DiskReserveSpace=1\nDiskNo=" + disk.toUtf8() + "\nOverWrite=true\n");
        {
            // The rows filed below name the disk.
            QMutexLocker lock(&store->SettingsMutex());
            store->LoadConfig();
        }
        totalMiB = { { disk, 100 << 10 } };
        freeMiB = { { disk, 1024 - 100 } };
        const QString folder = disk + QStringLiteral("/Records/Skedra/Ch1_Gate/");
        QDir().mkpath(folder);
        const auto make = [&](const QString &name) {
            QFile file(folder + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'r'));
            return folder + name;
        };
        RecordTag::Tag tag;
        tag.deviceId = 3;
        tag.recordType = 3;
        // Three of the account's, of the size their rows give.
        QStringList own;
        for (uint32_t begin : { 1000u, 2000u, 3000u }) {
            own.append(make(QStringLiteral("%1.avi").arg(begin)));
            ASSERT_TRUE(RecordTag::Write(own.last(), tag));
            RecordFileEntry entry;
            entry.deviceId = 3;
            entry.recordType = 3;
            entry.beginTime = begin;
            entry.endTime = begin + 600;
            entry.fileSize = c.recordingMiB << 10;
            ASSERT_TRUE(CStorageManager::Instance()->insertRecord(&entry, own.last()));
        }
        const QString untagged = make(QStringLiteral("500.avi"));
        const QString theirs = make(QStringLiteral("4000.avi"));
        tag.machine = QStringLiteral("another machine");
        ASSERT_TRUE(RecordTag::Write(theirs, tag));

        for (int pass = 0; pass < 3; ++pass) {
            module->DiskPass();
            module->WaitOverwrite();
        }
        EXPECT_EQ(QFileInfo::exists(own[0]), !c.deleted);
        EXPECT_EQ(QFileInfo::exists(own[1]), !c.deleted);
        for (const QString &path : { own[2], untagged, theirs })
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(host->TakeUnfreed(), (std::vector<std::pair<int, QString>> { { 2, disk } }));
    }
}

// A disk below its reserve that overwriting cannot free: the host hears what
// fills it, counted as the index and the tags agree. Two recordings of the
// account being made, whose tags the full disk did not take, are its own:
// they need more than the disk holds. Beside them, the account's recording
// from a machine id of before (the system was installed anew) is told with
// whose it is. At a start, with nothing being made, the account's own
// newest recordings are told as such, not as files that are none of its.
TEST_F(DiskWorker, WhatFillsADiskTheOverwriteCannotFreeIsTold)
{
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    struct Case
    {
        const char *name;
        bool earlierMachine;
        int count;
        QString text;
        bool open = true;
    };
    const Case cases[] = {
        { "only the recordings being made", false, 0,
            "the recordings being made need more than the disk holds beyond its reserve" },
        { "and a recording of the machine id before", true, 1,
            "other files fill it, among them 1 recordings this account does not own: 1 of account %1, machine "
            "pc-before (another machine id or application folder), installation 0b7c1e52, made 2024-03-01, 4.0 "
            "KiB" },
        { "the account's newest recordings at a start", false, 0,
            "this account's recordings there (2, 8.0 KiB), the newest of which the overwrite keeps, and files that "
            "are no recordings fill it",
            false },
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = home.FilePath(QStringLiteral("disk%1").arg(index++));
        store->SetRecordSettings(1000, 30, true, { disk.toStdString() });
        totalMiB = { { disk, 100 << 10 } };
        freeMiB = { { disk, 1000 - 10 } };
        const QString folder = disk + QStringLiteral("/Records/Local Records/Ch1_Gate/");
        QDir().mkpath(folder);
        for (const char *name : { "20240301100000000.avi", "20240301100000001.avi" }) {
            QFile file(folder + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'r'));
            file.close();
            RecordFileEntry entry;
            entry.deviceId = 3;
            entry.recordType = 4;
            entry.beginTime = 1709287200;
            entry.endTime = 1709287200;
            const QString path = folder + QLatin1String(name);
            ASSERT_TRUE(c.open ? CStorageManager::Instance()->openRecord(&entry, path)
                               : CStorageManager::Instance()->insertRecord(&entry, path));
        }
        if (c.earlierMachine) {
            const QString before = folder + QStringLiteral("20240301090000000.avi");
            QFile file(before);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'r'));
            // Finished long ago: one written within the last minute is being recorded.
            ASSERT_TRUE(file.flush()
                && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            file.close();
            RecordTag::Tag tag;
            tag.deviceId = 3;
            tag.recordType = 4;
            tag.machine = QStringLiteral("the machine id before");
            tag.host = QStringLiteral("pc-before");
            tag.installation = QStringLiteral("0b7c1e52-8f0d-4c1a-9d0e-3a5b6c7d8e9f");
            ASSERT_TRUE(RecordTag::Write(before, tag));
        }
        module->DiskPass();
        module->WaitOverwrite();
        EXPECT_EQ(host->TakeUnfreed(), (std::vector<std::pair<int, QString>> { { c.count, disk } }));
        EXPECT_EQ(host->TakeUnfreedTexts(),
            (std::vector<std::pair<QString, int>> {
                { QString(c.text).replace(QLatin1String("%1"), RecordTag::AccountOf(home.Path())), c.count } }));
    }
}

// A disk with less free room than the reserve: every pass stops all recording
// and says there is no room; the first pass that finds room again says so
// once, and recording goes on in the disk's folder.
TEST_F(DiskWorker, NoRoomBeyondTheReserveAndRoomAgainAreTold)
{
    const QString disk = QStringLiteral("/disks/c");
    store->SetRecordSettings(2000, 30, false, { disk.toStdString() });
    const auto passes = [&](int count) {
        for (int pass = 0; pass < count; ++pass)
            module->DiskPass();
    };
    // The first of them is the change the host hears of.
    const std::vector<std::pair<int, int>> noRoom { { NoDiskNote::kNoRoom, 1 }, { NoDiskNote::kNoRoom, 0 } };
    const std::vector<std::pair<int, int>> roomAgain { { NoDiskNote::kRoomAgain, 1 } };
    freeMiB = { { disk, 1500 } };
    passes(2);
    EXPECT_EQ(NoDiskStates(), noRoom);
    EXPECT_EQ(std::exchange(marginOnly, {}), (std::vector<int> { 0, 0 })) << "no room beyond the reserve";
    EXPECT_EQ(host->stops.load(), 2);
    EXPECT_TRUE(store->RecordFolder().isEmpty());
    EXPECT_FALSE(store->DiskReady());

    freeMiB[disk] = 5000;
    passes(2);
    EXPECT_EQ(NoDiskStates(), roomAgain);
    EXPECT_EQ(store->RecordFolder(), disk + QStringLiteral("/Records/Local Records"));
    EXPECT_TRUE(store->DiskReady());

    // Short of room again, and back.
    freeMiB[disk] = 2000;
    passes(2);
    EXPECT_EQ(NoDiskStates(), noRoom);
    freeMiB[disk] = 5000;
    passes(1);
    EXPECT_EQ(NoDiskStates(), roomAgain);
}

namespace {

// The rows the index holds, as (path, open by) pairs.
QList<QStringList> IndexRows(const QString &dbFile)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index-rows"));
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT FilePath, OpenBy FROM ManualRecord ORDER BY ID"));
            while (q.next())
                rows.append({ q.value(0).toString(), q.value(1).toString() });
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("index-rows"));
    return rows;
}

bool SetOpenBy(const QString &dbFile, qint64 pid)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("index-owner"));
        db.setDatabaseName(dbFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE ManualRecord SET OpenBy=?"));
            q.addBindValue(pid);
            done = q.exec();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("index-owner"));
    return done;
}

} // namespace

// A program was killed while it recorded; before the next start its window
// folder was replaced by a link to a folder elsewhere that holds a file of
// the recording's name. The start-up close of the open row touches nothing
// there (neither repairs nor deletes through the link) and drops the row.
TEST_F(DiskWorker, TheStartUpCloseNeverGoesThroughALinkInTheRecordFolder)
{
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(home.Path(), 0, 0, nullptr));
    const QString disk = home.FilePath(QStringLiteral("disk"));
    const QString elsewhere = home.FilePath(QStringLiteral("elsewhere"));
    store->SetRecordSettings(0, 30, true, { disk.toStdString() });
    const QString window = disk + QStringLiteral("/Records/Local Records/Ch1_Gate");
    ASSERT_TRUE(QDir().mkpath(window));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        // Too small to keep: the close would delete it.
        { "small.h264", QByteArray(100, 's') },
        // A stream file: the close would keep it and file it.
        { "large.h264", QByteArray(8000, 'l') },
        // No AVI that can be closed: the close would delete it.
        { "broken.avi", QByteArray(100, 'b') },
    };
    const QString dbFile = CStoreSession::Current()->UserFolder() + QStringLiteral("/storage.db");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        RecordFileEntry entry;
        entry.deviceId = 3;
        entry.recordType = 4;
        entry.beginTime = entry.endTime = 1000;
        ASSERT_TRUE(CStorageManager::Instance()->openRecord(&entry, window + QLatin1Char('/') + name));
        CStorageManager::UnInstance();
        // The program that wrote it is gone.
        ASSERT_TRUE(SetOpenBy(dbFile, 999999999));
        ASSERT_TRUE(QDir(window).removeRecursively());
        ASSERT_TRUE(QFile::link(elsewhere, window));
        QFile outside(elsewhere + QLatin1Char('/') + name);
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write(c.bytes);
        outside.close();

        // The next start opens the index.
        CStorageManager::Instance();
        ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
        EXPECT_EQ(outside.readAll(), c.bytes);
        outside.close();
        EXPECT_TRUE(IndexRows(dbFile).isEmpty());
        CStorageManager::UnInstance();
        ASSERT_TRUE(QFile::remove(window));
        ASSERT_TRUE(QDir().mkpath(window));
    }
}
