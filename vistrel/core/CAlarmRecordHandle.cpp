/*
 * Turns alarm events into timed recordings. An event passes a type filter and the channel's
 * linkage settings, then gets a CAlarmRecord: the one under its channel key, else an idle one
 * moved to that key, else a new one while the limit allows. The map owns the timers, and stopping
 * is left to each timer.
 */
#include "CAlarmRecordHandle.h"

#include "CAlarmRecord.h"
#include "CGlobalLogic.h"
#include "core/VistrelLog.h"

#include <QDebug>

#include <cstring>

CAlarmRecordHandle *CAlarmRecordHandle::s_instance = nullptr;

namespace {

bool recordsAlarmType(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

// The default alarm linkage settings every reader starts from.
void defaultSettings(Tesra_AlarmSettingsInfo *settings)
{
    std::memset(settings, 0, sizeof *settings);
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        Tesra_AlarmTypeSetting &block = settings->Setting[i];
        block.Type = i;
        block.Sound = 1;
        block.ShowTime = 20;
        block.RecordTime = 20;
        block.IgnoredSecond = 5;
        block._nEndTime = 86399;
    }
}

} // namespace

CAlarmRecordHandle *CAlarmRecordHandle::Instance()
{
    if (!s_instance)
        s_instance = new CAlarmRecordHandle;
    return s_instance;
}

void CAlarmRecordHandle::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAlarmRecordHandle::CAlarmRecordHandle()
    : QObject(nullptr)
{ }

CAlarmRecordHandle::~CAlarmRecordHandle()
{
    // The map holds plain pointers, so the timers are deleted here.
    qDeleteAll(m_timers);
}

QString CAlarmRecordHandle::key(long device, int channel)
{
    return QStringLiteral("%1:%2").arg(device).arg(channel);
}

CAlarmRecord *CAlarmRecordHandle::timer(const QString &key) const
{
    return m_timers.value(key, nullptr);
}

QStringList CAlarmRecordHandle::keys() const
{
    return m_timers.keys();
}

void CAlarmRecordHandle::onAlarmInfo(Tesra_LogInfo record)
{
    const int alarmType = record.SubType;
    if (!recordsAlarmType(alarmType))
        return;
    Tesra_AlarmSettingsInfo settings;
    // The defaults leave RecordEnable at 0, so an alarm whose settings the call below does not
    // fill in starts no recording.
    defaultSettings(&settings);
    CGlobalLogic::Instance()->getDeviceAlarmSettingConfig(record.DeviceID, record.Channel, &settings);
    // The type filter above has already limited this index to 1, 2, 3, 7, 8 or 9.
    const Tesra_AlarmTypeSetting &block = settings.Setting[alarmType];
    if (block.RecordEnable == 0)
        return;

    const QString channelKey = key(record.DeviceID, record.Channel);
    CAlarmRecord *chosen = m_timers.value(channelKey, nullptr);
    if (!chosen) {
        // Reuse the first idle timer; it moves to this channel's key, so a
        // later alarm of its old channel does not find it busy elsewhere.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it.value()->isIdle()) {
                chosen = it.value();
                // erase() invalidates the iterator, so the timer is taken out before it and the
                // loop is left right after the insert.
                m_timers.erase(it);
                m_timers.insert(channelKey, chosen);
                break;
            }
        }
        if (chosen) {
            chosen->reset(record.DeviceID, record.Channel, alarmType, block.RecordTime);
        } else {
            if (m_timers.size() >= kTimerLimit) {
                qCDebug(lcVistrelCore) << "no alarm record window left for" << channelKey;
                return;
            }
            // Timers are moved between keys but not dropped, so the map size gives the next free
            // number: 394 for the first timer, 431 for the 38th.
            chosen = new CAlarmRecord(
                record.DeviceID, record.Channel, alarmType, block.RecordTime, kFirstWindow + int(m_timers.size()));
            m_timers.insert(channelKey, chosen);
        }
    } else if (chosen->isIdle()) {
        chosen->reset(record.DeviceID, record.Channel, alarmType, block.RecordTime);
    }
    // A timer still running for this channel skipped reset() and ignores this call, so its
    // recording keeps its first end time.
    chosen->start();
}
