// One alarm-linked recording of a device channel: asks the device to record
// from the pre-record time before now to `seconds` after, and sends the stop
// on the one-second tick after `seconds` full ticks. Kept and reused by
// CAlarmRecordHandle. GUI thread only.
#pragma once

#include <QObject>

class CAlarmRecord : public QObject
{
    Q_OBJECT

public:
    CAlarmRecord(long device, int channel, int alarmType, int seconds, int extra);
    ~CAlarmRecord() override;

    // Starts the recording unless one runs (a running one is not extended).
    void start();
    // Takes new values while idle; the extra value stays.
    void reset(long device, int channel, int alarmType, int seconds);

    bool isIdle() const;
    int timerId() const;
    long device() const;
    int channel() const;
    int alarmType() const;
    int seconds() const;
    int extra() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    long m_device;
    int m_channel;
    int m_timer = -1;
    int m_seconds;
    int m_ticks = 0;
    int m_alarmType;
    int m_extra;
};
