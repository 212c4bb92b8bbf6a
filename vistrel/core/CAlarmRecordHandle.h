// Alarm-linked recording timers, one CAlarmRecord per device channel under
// the key "<device>:<channel>". An alarm of a recording-enabled type (in the
// channel's alarm linkage settings) starts the channel's timer; idle timers
// are reused. Nothing in the program connects onAlarmInfo yet: alarm
// recording is Skedra's. Window numbers 394-431 are the timers' extra values;
// a timer past those is refused.
#pragma once

// The Tesra_LogInfo meta type is declared with the facade.
#include "CGlobalLogic.h"

#include <QMap>
#include <QObject>
#include <QString>

class CAlarmRecord;

class CAlarmRecordHandle : public QObject
{
    Q_OBJECT

public:
    static CAlarmRecordHandle *Instance();
    static void UnInstance();

    static constexpr int kFirstWindow = 394;
    static constexpr int kTimerLimit = 38;

    static QString key(long device, int channel);
    // The timer kept under a key, or null.
    CAlarmRecord *timer(const QString &key) const;
    QStringList keys() const;

public Q_SLOTS:
    void onAlarmInfo(Tesra_LogInfo record);

private:
    CAlarmRecordHandle();
    ~CAlarmRecordHandle() override;

    static CAlarmRecordHandle *s_instance;
    QMap<QString, CAlarmRecord *> m_timers;
};
