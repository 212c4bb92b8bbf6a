// The host's local record settings and the recording plan of each window.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/PathBytes.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "util/CLibSettings.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>

namespace {

// The plan's 24 bytes (the record without its unused tail).
const size_t kPlanBytes = offsetof(Tesra_WndRecordSchedule, Unused);

void CopyPlanFields(Tesra_WndRecordSchedule *to, const Tesra_WndRecordSchedule &from)
{
    std::memcpy(to, &from, kPlanBytes);
}

} // namespace

int Tesra_Client_SetRecordSettings(const Tesra_RecordSettingsInfo *settings)
{
    if (!settings)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto store = CRecordSettingsStore::Instance();
    std::list<std::string> former;
    {
        QMutexLocker lock(&store->SettingsMutex());
        former = store->Disks();
        store->SetRecordSettings(settings->ReservedSpace, settings->PackTime, settings->Cover != 0, settings->Disks);
    }
    QString folder = CDataCenter::UserFolder();
    if (folder.isEmpty())
        folder = CAppFolder::Path();
    QStringList disks;
    for (const std::string &disk : settings->Disks)
        disks.append(pathFromBytes(QByteArray::fromStdString(disk)));
    // One write: the file holds all of them or none.
    const bool saved
        = CIniFile(CLibSettings::ConfigPathIn(folder))
              .SetRaw({ { QStringLiteral("Record/IsCover"), QLatin1String(settings->Cover ? "true" : "false") },
                  { QStringLiteral("Record/LeaveSpace"), QString::number(settings->ReservedSpace) },
                  { QStringLiteral("Record/PackageTime"), QString::number(settings->PackTime) },
                  { QStringLiteral("Record/Disks"), CIniFile::FormatList(disks) } });
    // Recordings on a disk new to the list (a disk's folder moved there) are
    // found from now on, not only from the next start.
    for (const std::string &disk : settings->Disks) {
        if (disk.empty() || std::find(former.begin(), former.end(), disk) != former.end())
            continue;
        const QString folder = pathFromBytes(QByteArray::fromStdString(disk));
        CRecordIndexRebuild::StartFilingFolder(folder + QStringLiteral("/Records/Local Records"));
        CRecordIndexRebuild::StartFilingFolder(folder + QStringLiteral("/Records/Skedra"));
    }
    return saved ? 1 : TESRA_CLIENT_ERROR_NOT_SAVED;
}

int Tesra_Client_TakeOthersRecordings(const char *disk, int action)
{
    if (!disk || !*disk || (action != 0 && action != 1))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const QString userFolder = CDataCenter::UserFolder();
    if (userFolder.isEmpty())
        return TESRA_CLIENT_ERROR_USER_NOTEXIST;
    // Other accounts' recordings (this installation's included) are theirs:
    // only an account that may configure the client takes or deletes them.
    if (const int refused = ExportHelpers::RightRefusal(TESRA_RIGHT_CLIENT_CONFIG))
        return refused;
    return CRecordIndexRebuild::TakeNotOwn(pathFromBytes(QByteArray(disk)), userFolder, action == 1);
}

int Tesra_Client_GetRecordSettings(Tesra_RecordSettingsInfo *settings)
{
    if (!settings)
        return 0;
    const auto store = CRecordSettingsStore::Instance();
    QMutexLocker lock(&store->SettingsMutex());
    settings->Cover = store->Cover() ? 1 : 0;
    settings->Disks = store->Disks();
    settings->ReservedSpace = store->ReservedSpace();
    settings->PackTime = store->PackageTime();
    return 1;
}

int Tesra_Client_SetSkedra(const Tesra_WndRecordSchedule *plan)
{
    if (!plan)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // Opened before the lock: opening may raise an event.
    const auto storage = CStorageManager::Instance();
    const auto store = CRecordSettingsStore::Instance();
    QMutexLocker lock(&store->SettingsMutex());
    bool added = false;
    WndPlanEntry *entry = store->FindOrAddPlan(plan->Wnd, &added);
    QMutexLocker planLock(&entry->mutex);
    // Every field counts: a change of the days alone is a change too.
    if (!added && std::memcmp(&entry->plan, plan, kPlanBytes) == 0)
        return 1;
    CopyPlanFields(&entry->plan, *plan);
    const Tesra_WndRecordSchedule stored = entry->plan;
    planLock.unlock();
    lock.unlock();
    if (!added)
        storage->updatePlan(&stored);
    else if (stored.Enable)
        storage->insertPlan(&stored);
    return 1;
}

int Tesra_Client_GetSkedra(int wnd, Tesra_WndRecordSchedule *plan)
{
    if (!plan)
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    const auto store = CRecordSettingsStore::Instance();
    QMutexLocker lock(&store->SettingsMutex());
    WndPlanEntry *entry = store->FindPlan(wnd);
    if (!entry)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    QMutexLocker planLock(&entry->mutex);
    CopyPlanFields(plan, entry->plan);
    return 1;
}
