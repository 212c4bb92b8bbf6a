#include "CRecordSettingsStore.h"

#include "CStoreSession.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"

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
    return g_holder.Get([] { return new CRecordSettingsStore; });
}

void CRecordSettingsStore::UnInstance()
{
    g_holder.Release();
}

void CRecordSettingsStore::InitPlan(Tesra_WndRecordSchedule *plan, int wnd)
{
    std::memset(plan, 0, sizeof(*plan));
    plan->Wnd = wnd;
    plan->DaysOfWeek = 1;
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

int CRecordSettingsStore::ScheduleReserveSpace() const
{
    QMutexLocker lock(&m_mutex);
    return m_scheduleReserveSpace;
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
    if (session->ClientType() != 1)
        return;
    const QString folder = session->UserFolder();
    if (folder.isEmpty())
        return;
    const CIniFile ini(CLibSettings::ConfigPathIn(folder));
    std::list<std::string> disks;
    const QStringList parts = ini.String(QStringLiteral("Skedra/DiskNo")).split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!part.isEmpty())
            disks.push_back(part.toStdString());
    }
    QMutexLocker lock(&m_mutex);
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
