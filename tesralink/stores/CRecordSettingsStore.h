// What local recording on the client's disks depends on: the host's record
// settings (disks, reserved space, file length, overwrite), the schedule
// program's settings from its user's config.ini, and the recording plan of
// each live window.
//
// One recursive settings mutex guards the settings and the plan table; each
// plan also has a lock of its own for its fields. Plans are never removed
// while the store lives, so a plan pointer stays valid.
#pragma once

#include "TesraLink.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IPlanRecorder;
class QDateTime;
struct SkedraWeekInfo;

// A window's plan followed by its own lock.
struct WndPlanEntry
{
    explicit WndPlanEntry(int wnd);

    Tesra_WndRecordSchedule plan;
    QMutex mutex;
};

template <typename T> class CSingletonHolder;

class CRecordSettingsStore
{
public:
    static std::shared_ptr<CRecordSettingsStore> Instance();
    static void UnInstance();

    // Window wnd, Enable 0, DaysOfWeek 1, Begin 0, End 86399, every day flag 1.
    static void InitPlan(Tesra_WndRecordSchedule *plan, int wnd);

    QRecursiveMutex &SettingsMutex() { return m_mutex; }

    // The plan calls expect SettingsMutex() to be held.
    WndPlanEntry *FindPlan(int wnd) const;
    // The window's plan, made with the initial values when there is none.
    WndPlanEntry *FindOrAddPlan(int wnd, bool *added = nullptr);
    int PlanCount() const { return static_cast<int>(m_plans.size()); }
    // Puts every plan back to its initial values (another user logged in);
    // the entries themselves stay, so pointers to them stay valid.
    void ResetPlans();

    // Host record settings (client type 0).
    void SetRecordSettings(int reservedSpace, int packageTime, bool cover, const std::list<std::string> &disks);
    std::list<std::string> Disks() const;
    int ReservedSpace() const;
    int PackageTime() const;
    bool Cover() const;

    // The schedule program's settings (client type 1 of the current store
    // session): Skedra/DiskReserveSpace, FilePacketTime, OverWrite,
    // AlarmRecordDelayTime and DiskNo of the user's config.ini. Nothing for
    // another client type.
    void LoadConfig();
    std::list<std::string> ScheduleDisks() const;
    void SetScheduleDisks(const std::list<std::string> &disks);

    // The disks recordings may go to and be overwritten on: the schedule list
    // for the schedule program, the host's list otherwise.
    std::list<std::string> RecordingDisks(int clientType) const;
    // Skedra/DiskReserveSpace is in GiB; every comparison takes it as MiB.
    int ScheduleReserveSpace() const;
    int ScheduleReserveMiB() const;
    int SchedulePacketTime() const;
    bool ScheduleOverwrite() const;
    int AlarmRecordDelay() const;
    // Reserve in MiB and overwrite flag of the client type.
    int ReserveMiB(int clientType) const;
    bool Overwrite(int clientType) const;

    // Kept by the disk worker: the folder new recordings go to (empty while
    // no disk has room) and whether a disk with room is chosen.
    QString RecordFolder() const;
    void SetRecordFolder(const QString &folder);
    bool DiskReady() const;
    void SetDiskReady(bool ready);

    // Every plan entry; entries live as long as the store.
    std::vector<WndPlanEntry *> Plans() const;

    // The checks; the caller holds SettingsMutex().
    // The channel's week: a period of today with bit 4 in its type and
    // StartTime <= second of the day < EndTime starts the channel's plan
    // recording in the record folder; none stops it.
    void CheckSchedule(const SkedraWeekInfo &week, const QDateTime &now, IPlanRecorder &recorder);
    // The window's plan: enabled, Begin <= second <= End (or both 0) and the
    // day allowed starts the window's plan recording; anything else stops it.
    void CheckWindowPlan(WndPlanEntry &entry, const QDateTime &now, IPlanRecorder &recorder);

private:
    friend class CSingletonHolder<CRecordSettingsStore>;
    CRecordSettingsStore() = default;
    ~CRecordSettingsStore() = default;
    CRecordSettingsStore(const CRecordSettingsStore &) = delete;
    CRecordSettingsStore &operator=(const CRecordSettingsStore &) = delete;

    int m_reservedSpace = 5000;
    int m_packageTime = 0;
    bool m_cover = false;
    std::list<std::string> m_disks;
    mutable QRecursiveMutex m_mutex;
    std::map<int, std::unique_ptr<WndPlanEntry>> m_plans;
    int m_scheduleReserveSpace = 5;
    int m_schedulePacketTime = 60;
    bool m_scheduleOverwrite = true;
    int m_alarmRecordDelay = 10;
    std::list<std::string> m_scheduleDisks;
    bool m_diskReady = false;
    QString m_recordFolder;
};
