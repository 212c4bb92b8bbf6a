/*
 * Holds the settings and window plans that local recording depends on, and decides from them
 * whether a channel or a window should be recording at a given moment. Host settings arrive
 * through SetRecordSettings and the schedule program's through LoadConfig; the getters that take a
 * client type choose between the two sets. CheckSchedule and CheckWindowPlan turn the current time
 * into a start or stop call on the recorder. Where both locks are needed, the settings mutex comes
 * first and a plan's own mutex second.
 */
#include "CRecordSettingsStore.h"

#include "CStoreSession.h"
#include "IPlanRecorder.h"
#include "SkedraWeekInfo.h"
#include "platform/CIniFile.h"
#include "platform/PathBytes.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QStringList>

#include <cstring>

namespace {
CSingletonHolder<CRecordSettingsStore> g_holder;
}

WndPlanEntry::WndPlanEntry(int wnd)
{
    CRecordSettingsStore::InitPlan(&plan, wnd);
}

std::shared_ptr<CRecordSettingsStore> CRecordSettingsStore::Instance()
{
    // The constructor is private, so the object is made by a lambda inside this member, which has
    // access to it.
    return g_holder.Get([] { return new CRecordSettingsStore; });
}

void CRecordSettingsStore::UnInstance()
{
    g_holder.Release();
}

void CRecordSettingsStore::InitPlan(Tesra_WndRecordSchedule *plan, int wnd)
{
    // Zeroing first is what gives Enable and Begin their 0; the lines below set only the fields
    // that start with another value.
    std::memset(plan, 0, sizeof(*plan));
    plan->Wnd = wnd;
    plan->DaysOfWeek = 1;
    // 86399 is 24 * 3600 - 1, the last second of the day, 23:59:59. CheckWindowPlan counts End as
    // inside the plan, so the default covers the whole day.
    plan->End = 86399;
    plan->bDaysWeek = 1;
    plan->bMon = plan->bTue = plan->bWedn = plan->bThur = plan->bFri = plan->bSat = plan->bSun = 1;
}

WndPlanEntry *CRecordSettingsStore::FindPlan(int wnd) const
{
    auto it = m_plans.find(wnd);
    return it == m_plans.end() ? nullptr : it->second.get();
}

WndPlanEntry *CRecordSettingsStore::FindOrAddPlan(int wnd, bool *added)
{
    // operator[] puts an empty pointer under a new window number, so a null slot here means that
    // the window had no plan until now.
    auto &slot = m_plans[wnd];
    if (added)
        *added = !slot;
    if (!slot)
        slot = std::make_unique<WndPlanEntry>(wnd);
    return slot.get();
}

void CRecordSettingsStore::ResetPlans()
{
    for (auto &entry : m_plans) {
        // The plan's own lock keeps a reader that holds only that lock from seeing a half-reset
        // plan.
        QMutexLocker lock(&entry.second->mutex);
        InitPlan(&entry.second->plan, entry.first);
    }
}

void CRecordSettingsStore::SetRecordSettings(
    int reservedSpace, int packageTime, bool cover, const std::list<std::string> &disks)
{
    QMutexLocker lock(&m_mutex);
    m_reservedSpace = reservedSpace;
    m_packageTime = packageTime;
    m_cover = cover;
    m_disks = disks;
}

std::list<std::string> CRecordSettingsStore::Disks() const
{
    QMutexLocker lock(&m_mutex);
    return m_disks;
}

int CRecordSettingsStore::ReservedSpace() const
{
    QMutexLocker lock(&m_mutex);
    return m_reservedSpace;
}

int CRecordSettingsStore::PackageTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_packageTime;
}

bool CRecordSettingsStore::Cover() const
{
    QMutexLocker lock(&m_mutex);
    return m_cover;
}

void CRecordSettingsStore::LoadConfig()
{
    const std::shared_ptr<CStoreSession> session = CStoreSession::Current();
    // For another client type or an empty user folder the values already held stay as they are.
    if (session->ClientType() != 1)
        return;
    const QString folder = session->UserFolder();
    if (folder.isEmpty())
        return;
    const CIniFile ini(CLibSettings::ConfigPathIn(folder));
    std::list<std::string> disks;
    const QStringList parts = ini.String(QStringLiteral("Skedra/DiskNo")).split(QLatin1Char(','));
    for (const QString &part : parts) {
        // Splitting an empty value still yields one empty part, and doubled commas yield more;
        // skipping them means "a,,b" gives two disks and an empty value gives none.
        if (!part.isEmpty())
            disks.push_back(pathBytes(part).toStdString());
    }
    QMutexLocker lock(&m_mutex);
    // The fallbacks 5, 60, true and 10 equal the members' initial values in the header; keep the
    // two in step.
    m_scheduleReserveSpace = ini.Int(QStringLiteral("Skedra/DiskReserveSpace"), 5);
    m_schedulePacketTime = ini.Int(QStringLiteral("Skedra/FilePacketTime"), 60);
    m_scheduleOverwrite = ini.Bool(QStringLiteral("Skedra/OverWrite"), true);
    m_alarmRecordDelay = ini.Int(QStringLiteral("Skedra/AlarmRecordDelayTime"), 10);
    m_scheduleDisks = disks;
}

std::list<std::string> CRecordSettingsStore::ScheduleDisks() const
{
    QMutexLocker lock(&m_mutex);
    return m_scheduleDisks;
}

void CRecordSettingsStore::SetScheduleDisks(const std::list<std::string> &disks)
{
    QMutexLocker lock(&m_mutex);
    m_scheduleDisks = disks;
}

std::list<std::string> CRecordSettingsStore::RecordingDisks(int clientType) const
{
    return clientType == 1 ? ScheduleDisks() : Disks();
}

int CRecordSettingsStore::ScheduleReserveSpace() const
{
    QMutexLocker lock(&m_mutex);
    return m_scheduleReserveSpace;
}

int CRecordSettingsStore::ScheduleReserveMiB() const
{
    QMutexLocker lock(&m_mutex);
    // The default of 5 becomes 5 * 1024 = 5120.
    return m_scheduleReserveSpace * 1024;
}

int CRecordSettingsStore::SchedulePacketTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_schedulePacketTime;
}

bool CRecordSettingsStore::ScheduleOverwrite() const
{
    QMutexLocker lock(&m_mutex);
    return m_scheduleOverwrite;
}

int CRecordSettingsStore::AlarmRecordDelay() const
{
    QMutexLocker lock(&m_mutex);
    return m_alarmRecordDelay;
}

int CRecordSettingsStore::ReserveMiB(int clientType) const
{
    // Only the schedule value is converted; the host's reserve is returned as it was set.
    return clientType == 1 ? ScheduleReserveMiB() : ReservedSpace();
}

bool CRecordSettingsStore::Overwrite(int clientType) const
{
    return clientType == 1 ? ScheduleOverwrite() : Cover();
}

QString CRecordSettingsStore::RecordFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_recordFolder;
}

void CRecordSettingsStore::SetRecordFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_recordFolder = folder;
}

bool CRecordSettingsStore::DiskReady() const
{
    QMutexLocker lock(&m_mutex);
    return m_diskReady;
}

void CRecordSettingsStore::SetDiskReady(bool ready)
{
    QMutexLocker lock(&m_mutex);
    m_diskReady = ready;
}

std::vector<WndPlanEntry *> CRecordSettingsStore::Plans() const
{
    // The list is a snapshot in window order. The lock ends with this call, so take an entry's own
    // mutex before reading its plan.
    QMutexLocker lock(&m_mutex);
    std::vector<WndPlanEntry *> plans;
    plans.reserve(m_plans.size());
    for (const auto &entry : m_plans)
        plans.push_back(entry.second.get());
    return plans;
}

namespace {

int SecondOfDay(const QDateTime &now)
{
    const QTime time = now.time();
    // 14:30:05 gives 50400 + 1800 + 5 = 52205. Milliseconds are dropped, so a valid time stays
    // within 0 to 86399.
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

void CRecordSettingsStore::CheckSchedule(const SkedraWeekInfo &week, const QDateTime &now, IPlanRecorder &recorder)
{
    // Qt counts Monday 1 ... Sunday 7; the week starts on Sunday (0).
    const int day = now.date().dayOfWeek() % 7;
    const int second = SecondOfDay(now);
    for (const Tesra_SkedraPeriod &period : week.Day[day].Period) {
        // The end is exclusive, so with periods 0-3600 and 3600-7200 second 3600 belongs to the
        // second one alone. The first match returns, so overlapping periods still give one start
        // call.
        if ((period.RecordType & 4) != 0 && second >= period.StartTime && second < period.EndTime) {
            recorder.StartPlanRecordByChannel(week.DeviceID, week.Channel, RecordFolder());
            return;
        }
    }
    recorder.StopPlanRecordByChannel(week.DeviceID, week.Channel);
}

void CRecordSettingsStore::CheckWindowPlan(WndPlanEntry &entry, const QDateTime &now, IPlanRecorder &recorder)
{
    bool match = false;
    int window = 0;
    {
        QMutexLocker lock(&entry.mutex);
        const Tesra_WndRecordSchedule &plan = entry.plan;
        // The number is copied under the lock because the recorder calls below run after it is
        // released.
        window = plan.Wnd;
        if (plan.Enable) {
            const int second = SecondOfDay(now);
            match = (plan.Begin <= second && second <= plan.End) || (plan.Begin == 0 && plan.End == 0);
            // A nonzero bDaysWeek allows every day, and the separate day flags are then not looked
            // at.
            if (match && !plan.bDaysWeek) {
                const uint8_t days[7]
                    = { plan.bMon, plan.bTue, plan.bWedn, plan.bThur, plan.bFri, plan.bSat, plan.bSun };
                const int day = now.date().dayOfWeek(); // Monday 1 ... Sunday 7, 0 for no date
                // Wednesday is 3 and reads days[2], bWedn. The test for 1 comes first so that a
                // missing date never indexes days[-1].
                match = day >= 1 && days[day - 1] != 0;
            }
        }
    }
    // The plan's lock is not held while live view is asked.
    if (match)
        recorder.StartPlanRecordByWnd(window, RecordFolder());
    else
        recorder.StopPlanRecordByWnd(window);
}
