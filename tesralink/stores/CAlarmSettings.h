// The alarm reaction settings of every device channel in memory, filled from
// alarmSetting.db at load (CAlarmManager) and changed by the alarm exports.
//
// Holders are keyed by the (device, channel) pair, so channels from 100 up
// never share a holder with another device's channels. Lookups and creation
// happen under Mutex(); the holder's fields are then read and written under
// the holder's own mutex. Holders are shared: one taken out of the table (its
// device was removed, another user logged in) stays with whoever still holds
// it and goes with its last holder.
#pragma once

#include "TesraLink.h"

#include <QMutex>

#include <map>
#include <memory>
#include <utility>

template <typename T> class CSingletonHolder;

// One channel's settings followed by a lock of their own.
struct AlarmSettingsHolder
{
    AlarmSettingsHolder(int deviceId, int channel);

    Tesra_AlarmSettingsInfo info;
    QMutex mutex;
};

using AlarmSettingsHolderPtr = std::shared_ptr<AlarmSettingsHolder>;

class CAlarmSettings
{
public:
    static std::shared_ptr<CAlarmSettings> Instance();
    static void UnInstance();

    // The values of a new record: block i has Type i, Sound 1, ShowTime 20,
    // RecordTime 20, IgnoredSecond 5, _nEndTime 86399, all else 0 or empty.
    static void InitAlarmSettings(Tesra_AlarmSettingsInfo *info);

    QMutex &Mutex() { return m_mutex; }

    // The calls below expect Mutex() to be held.
    AlarmSettingsHolderPtr Find(int deviceId, int channel) const;
    // The holder of the channel, made with the defaults when there is none.
    AlarmSettingsHolderPtr FindOrAdd(int deviceId, int channel, bool *added = nullptr);
    void Remove(int deviceId, int channel);
    void RemoveDevice(int deviceId);
    void Clear();
    int Count() const { return static_cast<int>(m_holders.size()); }

private:
    friend class CSingletonHolder<CAlarmSettings>;
    CAlarmSettings() = default;
    ~CAlarmSettings() = default;
    CAlarmSettings(const CAlarmSettings &) = delete;
    CAlarmSettings &operator=(const CAlarmSettings &) = delete;

    QMutex m_mutex;
    std::map<std::pair<int, int>, AlarmSettingsHolderPtr> m_holders;
};
