/*
 * Sends one start request for a device channel, counts one-second timer events, then sends the
 * matching stop request. m_timer is both the timer id and the state: -1 means idle, and start()
 * does nothing otherwise. reset() loads the values for the next run.
 */
#include "CAlarmRecord.h"

#include "CGlobalLogic.h"

#include <QTimerEvent>

CAlarmRecord::CAlarmRecord(long device, int channel, int alarmType, int seconds, int extra)
    : QObject(nullptr)
    , m_device(device)
    , m_channel(channel)
    , m_seconds(seconds)
    , m_alarmType(alarmType)
    , m_extra(extra)
{ }

CAlarmRecord::~CAlarmRecord()
{
    if (m_timer != -1)
        killTimer(m_timer);
}

void CAlarmRecord::start()
{
    if (m_timer != -1)
        return;
    m_ticks = 0;
    CGlobalLogic::Instance()->startDevAlarmRecord(m_device, m_channel, m_alarmType, m_seconds, m_extra);
    m_timer = startTimer(1000);
}

void CAlarmRecord::reset(long device, int channel, int alarmType, int seconds)
{
    if (m_timer != -1)
        killTimer(m_timer);
    m_device = device;
    m_channel = channel;
    m_alarmType = alarmType;
    m_seconds = seconds;
    m_timer = -1;
    m_ticks = 0;
}

bool CAlarmRecord::isIdle() const
{
    return m_timer == -1;
}

int CAlarmRecord::timerId() const
{
    return m_timer;
}

long CAlarmRecord::device() const
{
    return m_device;
}

int CAlarmRecord::channel() const
{
    return m_channel;
}

int CAlarmRecord::alarmType() const
{
    return m_alarmType;
}

int CAlarmRecord::seconds() const
{
    return m_seconds;
}

int CAlarmRecord::extra() const
{
    return m_extra;
}

void CAlarmRecord::timerEvent(QTimerEvent *event)
{
    if (m_timer == -1 || event->timerId() != m_timer)
        return;
    // The old count is compared: with m_seconds 20, ticks 1 to 20 return here and tick 21 sends
    // the stop.
    if (m_ticks++ < m_seconds)
        return;
    CGlobalLogic::Instance()->stopDevAlarmRecord(m_device, m_channel, m_alarmType, m_extra);
    killTimer(m_timer);
    // Back to -1, so isIdle() holds and the object can be started again.
    m_timer = -1;
}
