/*
 * Keeps recording within the room on the disks, with three workers. The disk worker runs DiskPass,
 * which picks the recording folder, has all recording stopped when no disk has room, and starts
 * the other two workers. The record worker hands the schedules to the settings store while a disk
 * is ready, and the overwrite worker deletes old recordings or tells why that cannot help. They
 * share the settings store under its mutex, and the stop flag with its condition cuts short the
 * pauses of the first two.
 */
#include "CRecordMdl.h"

#include "LogicMsgViews.h"
#include "TesraLink.h"
#include "platform/PathBytes.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/CStoreSession.h"
#include "stores/IPlanRecorder.h"
#include "stores/SkedraWeekInfo.h"
#include "util/CMyThread.h"
#include "util/CRecordClock.h"
#include "util/CWriteLogThread.h"
#include "util/IModuleHost.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pauses in milliseconds: between disk passes, between disk passes while no disk is listed, and
// between the record worker's turns, of which every fourth looks at the schedules.
constexpr int kDiskPassMs = 1000;
constexpr int kNoDiskListMs = 5000;
constexpr int kRecordPassMs = 500;
// The most that a disk must have free beyond its reserve, 1 GiB; small disks need less, see
// ShortMarginMiB.
constexpr int kRoomyMarginMiB = 1024;

} // namespace

CRecordMdl::CRecordMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
    , m_diskThread(std::make_unique<CMyThread>())
    , m_recordThread(std::make_unique<CMyThread>())
    , m_overwriteThread(std::make_unique<CMyThread>())
{
    // The workers get this object as a bare pointer, so it must outlive them; the destructor waits
    // for all three.
    m_diskThread->SetCallback(&CRecordMdl::CheckDiskProcess, this);
    m_recordThread->SetCallback(&CRecordMdl::RecordProcess, this);
    m_overwriteThread->SetCallback(&CRecordMdl::OverwriteProcess, this);
}

CRecordMdl::~CRecordMdl()
{
    // The disk worker has to end first, as it starts the overwrite worker. That one does not look
    // at the stop flag, so its deletion is waited for to the end.
    stopRecordThread();
    m_overwriteThread->wait();
}

void CRecordMdl::startRecordThread()
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stop = false;
    }
    // Only a flag is set here: the next DiskPass takes it and clears m_noRoom itself, also when
    // the disk worker is already running.
    m_forgetNoRoom = true;
    if (!m_diskThread->isRunning())
        m_diskThread->start(QThread::InheritPriority);
}

void CRecordMdl::stopRecordThread()
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stop = true;
        m_stopWake.wakeAll();
    }
    // The disk worker is waited for first: while it runs it could still start the record worker.
    m_diskThread->wait();
    m_recordThread->wait();
}

bool CRecordMdl::IsDiskWorkerRunning() const
{
    return m_diskThread->isRunning();
}

bool CRecordMdl::IsRecordWorkerRunning() const
{
    return m_recordThread->isRunning();
}

bool CRecordMdl::IsOverwriteWorkerRunning() const
{
    return m_overwriteThread->isRunning();
}

void CRecordMdl::WaitOverwrite()
{
    m_overwriteThread->wait();
}

bool CRecordMdl::WaitStop(int ms)
{
    QMutexLocker lock(&m_stopMutex);
    // Tested under the mutex the stop is set under, so a stop that came before the wait is not
    // slept through. A wake without a stop returns false and merely brings the next turn sooner.
    if (!m_stop)
        m_stopWake.wait(&m_stopMutex, ms);
    return m_stop;
}

bool CRecordMdl::Stopping()
{
    QMutexLocker lock(&m_stopMutex);
    return m_stop;
}

bool CRecordMdl::GetDiskSpace(int *out, const QString &path, int mode)
{
    *out = 0;
    // Other modes succeed with 0.
    if (mode != 0 && mode != 1)
        return true;
    // Mode 0 gives the total in whole GiB, mode 1 the free space in whole MiB, both rounded down:
    // 1610612736 free bytes give 1536. On failure the result stays 0.
    int64_t freeBytes = 0;
    int64_t totalBytes = 0;
    if (!CRecordClock::DiskSpace(path, &freeBytes, &totalBytes))
        return false;
    *out = mode == 0 ? int(totalBytes >> 30) : int(freeBytes >> 20);
    return true;
}

int CRecordMdl::ShortMarginMiB(int64_t totalBytes)
{
    // A disk of unknown size gets the whole floor.
    if (totalBytes <= 0)
        return kRoomyMarginMiB;
    // A tenth of the disk, at most 1024 MiB: 500 GiB gives 1024, while 4 GiB gives 409.
    return int(std::min<int64_t>(kRoomyMarginMiB, (totalBytes / 10) >> 20));
}

int CRecordMdl::GetDiskMargin(const QString &disk, int reserveMiB)
{
    // Stays 0 when the space cannot be read, so such a disk comes out at minus the reserve, as one
    // without room. With 3000 MiB free and a reserve of 2048 the margin is 952.
    int freeMiB = 0;
    GetDiskSpace(&freeMiB, disk, 1);
    return freeMiB - reserveMiB;
}

CRecordMdl::DiskRoom CRecordMdl::RoomOf(const QString &disk, int reserveMiB)
{
    DiskRoom room;
    room.marginMiB = GetDiskMargin(disk, reserveMiB);
    // Short of room below 1 GiB beyond the reserve, or below a tenth of a
    // disk smaller than 10 GiB.
    int64_t totalBytes = 0;
    CRecordClock::DiskSpace(disk, nullptr, &totalBytes);
    room.floorMiB = ShortMarginMiB(totalBytes);
    return room;
}

QString CRecordMdl::RecordFolderOf(const QString &disk, int clientType)
{
    QString folder = disk;
    // A disk given with or without its separator must yield the same text, because DiskPass
    // compares folders as strings: "D:" and "D:/" both give "D:/Records/Local Records".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + (clientType == 1 ? QStringLiteral("Records/Skedra") : QStringLiteral("Records/Local Records"));
}

// One look at the disks, returning the pause until the next. What has to be done is only noted in
// flags while the settings are locked, and carried out afterwards.
int CRecordMdl::DiskPass()
{
    const int clientType = IModuleHost::Current()->GetClientType();
    const auto store = CRecordSettingsStore::Instance();
    bool stopAll = false;
    bool noDisk = false;
    bool roomAgain = false;
    // A new log-in hears of a disk without room again.
    if (m_forgetNoRoom.exchange(false))
        m_noRoom = NoRoom::None;
    // What the host heard last, saved because m_noRoom is overwritten below before the notes are
    // decided.
    const NoRoom told = m_noRoom;
    bool startOverwrite = false;
    bool startRecord = false;
    bool overwrite = false;
    int reserve = 0;
    std::list<std::string> disks;
    int pause = kDiskPassMs;
    // The disks looked at before one was chosen, with their room.
    std::vector<std::pair<QString, DiskRoom>> shortOnes;
    // Set when the disks have room beyond the reserve but none was fit to be chosen.
    bool noneChosen = false;
    {
        QMutexLocker lock(&store->SettingsMutex());
        // Loaded again in every pass for this client type, before the list, the overwrite switch
        // and the reserve are read.
        if (clientType == 1)
            store->LoadConfig();
        disks = store->RecordingDisks(clientType);
        overwrite = store->Overwrite(clientType);
        if (disks.empty()) {
            // An emptied list stops the recordings once; later passes only wait longer. A list
            // that was empty from the start stops nothing.
            if (m_seenDisk) {
                store->SetDiskReady(false);
                stopAll = true;
                m_seenDisk = false;
            }
            pause = kNoDiskListMs;
        } else {
            reserve = store->ReserveMiB(clientType);
            QString chosen;
            // Margin and floor that stand for the whole list: those of the chosen disk, else of
            // the last disk that has some room, else of the last one looked at.
            int passValue = 0;
            int passFloor = kRoomyMarginMiB;
            int smallMargin = 0;
            int smallFloor = kRoomyMarginMiB;
            for (const std::string &disk : disks) {
                m_seenDisk = true;
                // The folder's name byte for byte, also where it is no UTF-8.
                const QString text = pathFromBytes(QByteArray::fromStdString(disk));
                const DiskRoom room = RoomOf(text, reserve);
                passValue = room.marginMiB;
                passFloor = room.floorMiB;
                shortOnes.emplace_back(text, room);
                if (room.Roomy()) {
                    chosen = text;
                    // The list's order decides: the first roomy disk is taken and the later ones
                    // are not looked at.
                    break;
                }
                if (room.HasRoom()) {
                    smallMargin = room.marginMiB;
                    smallFloor = room.floorMiB;
                }
            }
            // Without this a full last disk would hide an earlier one with some room. Margins of
            // 500 and then 0 leave passValue at 0; the 500 is put back, so recording is not
            // stopped.
            if (chosen.isEmpty() && smallMargin > 0) {
                passValue = smallMargin;
                passFloor = smallFloor;
            }
            // No disk has anything beyond the reserve: running recordings are stopped too, not
            // just new ones held back.
            if (passValue <= 0) {
                store->SetDiskReady(false);
                store->SetRecordFolder(QString());
                stopAll = true;
                noDisk = true;
                m_noRoom = NoRoom::BeyondReserve;
            }
            // Overwriting starts before the reserve is touched: with a floor of 1024 a margin of
            // 1024 starts it, 1025 does not.
            startOverwrite = overwrite && passValue <= passFloor;
            if (chosen.isEmpty()) {
                // With some margin left, the ready flag stays as it was and nothing is stopped.
                // The emptied folder makes the next chosen disk count as a change, which asks for
                // the record worker again.
                store->SetRecordFolder(QString());
                noneChosen = passValue > 0;
            } else {
                const QString folder = RecordFolderOf(chosen, clientType);
                if (folder != store->RecordFolder()) {
                    store->SetRecordFolder(folder);
                    startRecord = true;
                }
                store->SetDiskReady(true);
                // Recording that stopped for lack of room can go on.
                roomAgain = told != NoRoom::None;
                m_noRoom = NoRoom::None;
            }
        }
    }
    // Live view, the dispatcher and new threads are reached with no lock held.
    if (stopAll)
        StopAllRecord();
    // What the host was told follows the disks: each change between no room
    // beyond the reserve and room short of the margin is told anew.
    if (noDisk) {
        // The warning is logged at the change only, while the note below goes out in every pass
        // without room, with its second argument telling whether it is news.
        if (told != NoRoom::BeyondReserve)
            qCWarning(lcModules).noquote()
                << QStringLiteral("No recording disk has room beyond the reserve of %1 MiB: recording stopped")
                       .arg(reserve);
        NotifyNoDisk(NoDiskNote::kNoRoom, told != NoRoom::BeyondReserve);
    }
    // Every disk has room beyond the reserve, but none more than the margin
    // a new recording needs: unless overwriting can give one that margin,
    // no recording starts, and the host hears it as it hears of no room.
    if (noneChosen && told != NoRoom::Margin && NoDiskTakesRecordings(shortOnes, reserve, overwrite)) {
        // The check has written its reasons to the log by now, so it stands last in the condition
        // and is skipped once the host knows. While it returns false the state stays, and the next
        // pass asks again.
        m_noRoom = NoRoom::Margin;
        NotifyNoDisk(NoDiskNote::kNoRoom, true, true);
    }
    if (roomAgain) {
        qCInfo(lcModules).noquote() << QStringLiteral("A recording disk has room again: recording goes on");
        NotifyNoDisk(NoDiskNote::kRoomAgain, true);
    }
    // A disk with room was chosen, but a recording (a manual one, into a
    // folder of the operator's) may still write to another disk of the list
    // that is short of room: that disk alone is freed, oldest files first.
    QStringList shortDisks;
    // When startOverwrite is set the worker takes the whole list anyway, so single disks are
    // looked for only without it.
    if (overwrite && !startOverwrite && !disks.empty() && !m_overwriteThread->isRunning()) {
        for (const QString &disk : CStorageManager::diskFolders(disks)) {
            if (!RoomOf(disk, reserve).Roomy())
                shortDisks.append(disk);
        }
        if (!shortDisks.isEmpty()) {
            // A short disk that nothing is writing to keeps its recordings.
            const QStringList written = CStorageManager::Instance()->disksBeingWritten();
            shortDisks.erase(std::remove_if(shortDisks.begin(), shortDisks.end(),
                                 [&](const QString &disk) { return !written.contains(disk); }),
                shortDisks.end());
        }
    }
    // No disk short of room any more: a full disk is told again when it comes back.
    if (!startOverwrite && shortDisks.isEmpty() && !m_overwriteThread->isRunning()) {
        // Left alone while the overwrite worker runs, as that worker changes both records itself.
        m_fullReported = false;
        QMutexLocker lock(&m_overwriteMutex);
        m_toldUnfreed.clear();
    }
    if ((startOverwrite || !shortDisks.isEmpty()) && !m_overwriteThread->isRunning()) {
        {
            QMutexLocker lock(&m_overwriteMutex);
            // An empty list tells the worker to take all recording disks. It must be in place
            // before the start, as the worker copies it first thing.
            m_overwriteDisks = startOverwrite ? QStringList() : shortDisks;
        }
        ++m_overwriteStarts;
        m_overwriteThread->start(QThread::InheritPriority);
    }
    // A stop that came during this pass must not be followed by a new record worker.
    if (startRecord && !m_recordThread->isRunning() && !Stopping())
        m_recordThread->start(QThread::InheritPriority);
    return pause;
}

bool CRecordMdl::NoDiskTakesRecordings(
    const std::vector<std::pair<QString, DiskRoom>> &disks, int reserveMiB, bool overwrite)
{
    // Gathered first and written only after the loop, since a later disk may still take recordings
    // and then nothing is to be told.
    QStringList reasons;
    for (const auto &[disk, room] : disks) {
        if (room.Roomy())
            return false;
        if (overwrite) {
            // What the overwrite may delete there: this account's recordings.
            const QStringList folder = CStorageManager::diskFolders({ pathBytes(disk).toStdString() });
            // KiB turned into MiB to match the margin. With a margin of 300 and a floor of 1024,
            // 800000 KiB give 781, and 1081 is enough; 700000 KiB give 683, and 983 is not.
            const qint64 freeable
                = folder.isEmpty() ? 0 : CStorageManager::Instance()->overwritableKiB(folder.front()) >> 10;
            if (room.marginMiB + freeable > room.floorMiB)
                return false;
        }
        reasons.append(QStringLiteral("%1 has %2 MiB free beyond the reserve of %3 MiB, a new recording needs more "
                                      "than %4 MiB there, and %5")
                           .arg(disk)
                           .arg(room.marginMiB)
                           .arg(reserveMiB)
                           .arg(room.floorMiB)
                           .arg(overwrite ? QStringLiteral("overwriting this account's recordings cannot free that "
                                                           "(other files fill it)")
                                          : QStringLiteral("overwriting is off")));
    }
    for (const QString &reason : qAsConst(reasons)) {
        const QString text = QStringLiteral("No recording starts: disk %1").arg(reason);
        qCWarning(lcModules).noquote() << text;
        CWriteLogThread::Instance()->WriteLog(text);
    }
    // An empty list gives no reasons and therefore false: there is no disk to complain of.
    return !reasons.isEmpty();
}

void CRecordMdl::CheckDiskProcess(void *user)
{
    auto *self = static_cast<CRecordMdl *>(user);
    qCDebug(lcModules) << "CRecordMdl::CheckDiskProcess Start";
    while (!self->Stopping()) {
        // The pass runs before the pause, so the disks are looked at right after the start, and a
        // stop ends the pause early.
        if (self->WaitStop(self->DiskPass()))
            break;
    }
    qCDebug(lcModules) << "CRecordMdl::CheckDiskProcess End";
}

// Hands each schedule to the settings store together with the host's recorder: per device and
// channel for client type 1, else per window plan.
void CRecordMdl::CheckSchedules()
{
    const auto host = IModuleHost::Current();
    IPlanRecorder *recorder = host->PlanRecorder();
    // Without a recorder this round is skipped; the next one asks the host again.
    if (!recorder)
        return;
    const auto store = CRecordSettingsStore::Instance();
    if (host->GetClientType() == 1) {
        const auto devices = CDeviceInfoManager::Instance();
        const auto schedule = CSkedraManager::Instance();
        for (const DeviceInfoPtr &device : devices->allDevices()) {
            if (Stopping())
                return;
            // Channels count from 0 through the analog and then the digital ones: 4 and 2 give 0
            // to 5.
            const int channels = device->AnalogChan + device->DigitalChan;
            for (int channel = 0; channel < channels; ++channel) {
                if (schedule->getDeviceChannel(device->DeviceID, channel, 1) <= 0)
                    continue;
                SkedraWeekInfo week;
                // Whatever getSkedraTime leaves unset then reads as 0 and not as leftover memory.
                std::memset(&week, 0, sizeof(week));
                if (schedule->getSkedraTime(&week, device->DeviceID, channel, 1) <= 0)
                    continue;
                const QDateTime now = CRecordClock::LocalNow();
                // Locked for one channel at a time, so the disk pass and other users of the
                // settings get their turn during a long device list.
                QMutexLocker lock(&store->SettingsMutex());
                store->CheckSchedule(week, now, *recorder);
            }
        }
        return;
    }
    for (WndPlanEntry *plan : store->Plans()) {
        const QDateTime now = CRecordClock::LocalNow();
        QMutexLocker lock(&store->SettingsMutex());
        store->CheckWindowPlan(*plan, now, *recorder);
    }
}

void CRecordMdl::RecordProcess(void *user)
{
    auto *self = static_cast<CRecordMdl *>(user);
    qCDebug(lcModules) << "CRecordMdl::RecordProcess Start";
    const auto store = CRecordSettingsStore::Instance();
    // The turn runs 0, 1, 2, 3 and round again, so with 500 ms pauses the schedules are looked at
    // every two seconds, first at the start. A disk not ready on turn 0 puts the check off by a
    // full round.
    for (int pass = 0; !self->Stopping(); pass = (pass + 1) % 4) {
        if (pass == 0 && store->DiskReady())
            self->CheckSchedules();
        if (self->WaitStop(kRecordPassMs))
            break;
    }
    qCDebug(lcModules) << "CRecordMdl::RecordProcess End";
}

void CRecordMdl::OverwriteProcess(void *user)
{
    auto *self = static_cast<CRecordMdl *>(user);
    QStringList disks;
    {
        QMutexLocker lock(&self->m_overwriteMutex);
        disks = self->m_overwriteDisks;
    }
    const int clientType = IModuleHost::Current()->GetClientType();
    const auto settings = CRecordSettingsStore::Instance();
    int reserve = 0;
    {
        QMutexLocker lock(&settings->SettingsMutex());
        reserve = settings->ReserveMiB(clientType);
        // No disks named by DiskPass means all of the list.
        if (disks.isEmpty())
            disks = CStorageManager::diskFolders(settings->RecordingDisks(clientType));
    }
    const auto storage = CStorageManager::Instance();
    // Recordings are deleted for room: a disk without room beyond the
    // reserve that even every recording the overwrite may take would not
    // give any (other files fill it) keeps them, and the operator hears why.
    QStringList freed;
    QStringList unfreed;
    for (const QString &disk : qAsConst(disks)) {
        int freeMiB = 0;
        // A disk whose space cannot be read counts as having a margin of 1, so it is never
        // reported as filled by other files.
        const int margin = GetDiskSpace(&freeMiB, disk, 1) ? freeMiB - reserve : 1;
        // A margin of -500 MiB with 409600 KiB to overwrite ends at -100, so deleting would be for
        // nothing; with 614400 KiB it ends at 100 and the disk is worked on.
        if (margin <= 0 && margin + (storage->overwritableKiB(disk) >> 10) <= 0)
            unfreed.append(disk);
        else
            freed.append(disk);
    }
    // Gets the full list as well, so that disks which can be freed again are forgotten and told
    // anew next time.
    self->TellUnfreed(disks, unfreed);
    // Stays 0 when removeFile is not called, which ends the function below without a report of a
    // full disk.
    int left = 0;
    const int removed = freed.isEmpty() ? 0 : storage->removeFile(freed, &left);
    if (removed > 0) {
        // Something was deleted, so the next time nothing can be is news again.
        self->m_fullReported = false;
        return;
    }
    // Only the newest recordings are left, and they stay: the disk is full.
    // Told once, not at every pass that finds it so.
    if (left == 0 || self->m_fullReported.exchange(true))
        return;
    const QString text = QStringLiteral("Recording disk full, nothing left to overwrite but its newest recordings: %1")
                             .arg(freed.join(QLatin1String(", ")));
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    self->NotifyNoDisk(NoDiskNote::kFull, true);
}

void CRecordMdl::TellUnfreed(const QStringList &disks, const QStringList &unfreed)
{
    // What to tell is settled under the lock; the survey of the disk and the notes come after it.
    // A disk is told once and then stays silent until a run finds it can be freed, or DiskPass
    // clears the list.
    QStringList tell;
    {
        QMutexLocker lock(&m_overwriteMutex);
        for (const QString &disk : disks) {
            if (!unfreed.contains(disk))
                m_toldUnfreed.removeAll(disk);
            else if (!m_toldUnfreed.contains(disk))
                tell.append(disk);
        }
        m_toldUnfreed.append(tell);
    }
    if (tell.isEmpty())
        return;
    const QString userFolder = CStoreSession::Current()->UserFolder();
    const auto storage = CStorageManager::Instance();
    const QStringList written = storage->disksBeingWritten();
    for (const QString &disk : qAsConst(tell)) {
        // What fills the disk, as the index and the recordings' tags agree.
        const CRecordIndexRebuild::NotOwn others
            = CRecordIndexRebuild::SurveyNotOwn(disk, userFolder, storage->pathsOnDisk(disk));
        // This account's recordings there, whose newest the overwrite keeps
        // (the last filed, those open).
        int own = 0;
        // For the text only, shown in the largest unit that gives at least 1: 1610612736 bytes
        // read "1.5 GiB", 5242880 read "5.0 MiB", and anything under 1 MiB is given in KiB.
        qint64 ownBytes = 0;
        for (const QString &path : storage->pathsOnDisk(disk)) {
            const PathState state = pathState(path);
            // A listed recording whose file is gone takes no room and is not counted.
            if (state.file) {
                ++own;
                ownBytes += state.size;
            }
        }
        // The first cause that fits is the one named: recordings of others, then recordings in
        // progress, then this account's own, and last files of any other sort.
        QString what;
        if (others.Count() > 0)
            what = QStringLiteral("other files fill it, among them %1 recordings this account does not own: %2")
                       .arg(others.Count())
                       .arg(others.Text());
        else if (written.contains(disk))
            what = QStringLiteral("the recordings being made need more than the disk holds beyond its reserve");
        else if (own > 0)
            what = QStringLiteral("this account's recordings there (%1, %2), the newest of which the overwrite keeps, "
                                  "and files that are no recordings fill it")
                       .arg(own)
                       .arg(ownBytes >= qint64(1) << 30
                               ? QStringLiteral("%1 GiB").arg(double(ownBytes) / (qint64(1) << 30), 0, 'f', 1)
                               : ownBytes >= 1 << 20
                               ? QStringLiteral("%1 MiB").arg(double(ownBytes) / (1 << 20), 0, 'f', 1)
                               : QStringLiteral("%1 KiB").arg(double(ownBytes) / 1024, 0, 'f', 1));
        else
            what = QStringLiteral("files that are no recordings of this account fill it");
        const QString text = QStringLiteral("Recording disk %1 has no room beyond the reserve, and overwriting this "
                                            "account's recordings cannot give it any: %2")
                                 .arg(disk, what);
        qCWarning(lcModules).noquote() << text;
        CWriteLogThread::Instance()->WriteLog(text);
        // Both arrays are named variables because only pointers into them are handed on, good
        // until the end of this turn of the loop; a receiver that needs the text longer must copy
        // it. The folder is in the path's own bytes, the reason in UTF-8.
        const QByteArray folder = pathBytes(disk);
        const QByteArray reason = what.toUtf8();
        IModuleHost::Current()->NotifyUser(TESRA_EVENT_TEXT, TESRA_TEXT_RECORD_DISK_UNFREED, 0, 0, others.Count(),
            reinterpret_cast<intptr_t>(folder.constData()), reinterpret_cast<intptr_t>(reason.constData()),
            others.tagged);
    }
}

void CRecordMdl::StopAllRecord()
{
    IModuleHost::Current()->StopAllRecord();
}

// `changed` tells news from a repeat, and `marginOnly` marks disks that still have room beyond the
// reserve but too little for a new recording.
void CRecordMdl::NotifyNoDisk(int state, bool changed, bool marginOnly)
{
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_NO_DISK;
    NoDiskNote { state, changed ? 1 : 0, marginOnly ? 1 : 0 }.To(note.msg);
    // As a notification it gets no request id and no kept copy in PostMessage, and no answer is
    // matched to it.
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    // Without a target it goes to the parent's queue; the destination above only names the module
    // it is meant for.
    PostMessage(note);
}
