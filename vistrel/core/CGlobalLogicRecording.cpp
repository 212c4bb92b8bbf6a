// The facade's recording: manual and alarm recording, the window record
// schedules, and the recorder's per-channel week schedules.
#include "CGlobalLogic.h"

#include "CGlobalLogicPrivate.h"
#include "CMainIni.h"
#include "SkedraWeekTime.h"
#include "core/VistrelLog.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cstring>

using namespace GlobalLogicPrivate;

int CGlobalLogic::setAlarmRecordPath(const QString &folder)
{
    // The flag 1 hands the folder in; getAlarmRecordPath passes 0 to the same function to read it
    // back. The bytes sit in a local because data() needs a buffer that lives through the call.
    QByteArray folder8 = local8(folder);
    return Tesra_Client_AlarmRecordPath(folder8.data(), 1);
}

QString CGlobalLogic::getAlarmRecordPath()
{
    // The library's result is not looked at. Because the buffer starts zeroed, a call that writes
    // nothing gives an empty string rather than stray bytes.
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_AlarmRecordPath(buffer, 0);
    return folderText(buffer);
}

int CGlobalLogic::getRecordSettings(Tesra_RecordSettingsInfo *settings)
{
    return Tesra_Client_GetRecordSettings(settings);
}

int CGlobalLogic::takeOthersRecordings(const QString &disk, bool remove)
{
    return Tesra_Client_TakeOthersRecordings(disk.toUtf8().constData(), remove ? 1 : 0);
}

bool CGlobalLogic::takeOthersRecordingsNotice(OthersRecordingsNotice *notice)
{
    // Takes one notice per call from the front of the queue, under the lock, so a caller repeats
    // the call until it returns false. On false, *notice is left as it was.
    QMutexLocker lock(&m_othersNoticesLock);
    if (m_othersNotices.empty())
        return false;
    *notice = m_othersNotices.front();
    m_othersNotices.pop_front();
    return true;
}

char CGlobalLogic::isRecording(int window)
{
    return char(Tesra_Client_isRecording(window));
}

Tesra_WndRecordSchedule CGlobalLogic::defaultRecordSchedule()
{
    Tesra_WndRecordSchedule plan;
    std::memset(&plan, 0, sizeof plan);
    plan.Wnd = 0;
    plan.Enable = 0;
    plan.DaysOfWeek = 1;
    plan.Begin = 0;
    // 86399 is 24 * 3600 - 1, so together with Begin 0 the plan spans every second of a day. All
    // the weekday flags are on as well, but Enable stays 0: the plan does nothing until a caller
    // such as startRecordByWnd switches it on.
    plan.End = 86399;
    plan.bDaysWeek = 1;
    plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = plan.bSat = plan.bSun = 1;
    return plan;
}

QString CGlobalLogic::noRecordDiskRoomText(bool marginOnly)
{
    if (marginOnly)
        return tr("No recording disk chosen in Record Settings has room for a new recording: each has room beyond its "
                  "reserve, but not the margin a new recording needs there (1 GiB, or a tenth of a smaller disk), "
                  "which overwriting cannot give. What records goes on; no new recording starts until room is made "
                  "there, another disk is chosen or the reserve lowered");
    return tr("No recording disk chosen in Record Settings has room for a new recording beyond its reserve: nothing "
              "is recorded until room is made there, another disk is chosen or the reserve lowered");
}

int CGlobalLogic::switchManualRecord(int window)
{
    const bool recording = isRecording(window) != 0;
    // Windows below 256 are switched through their stored schedule, the others through the
    // library's manual recording. Window 255, when idle, gets its schedule enabled; window 256
    // goes to Tesra_Client_StartManualRecord.
    if (window < 256)
        return recording ? stopRecordByWnd(window) : startRecordByWnd(window);
    return recording ? Tesra_Client_StopManualRecord(window) : Tesra_Client_StartManualRecord(window, 0, "");
}

int CGlobalLogic::startRecordByWnd(int window)
{
    // The defaults go in first so that every field has a usable value even if the library fills
    // nothing. The window's own schedule is then read over them, which keeps its days and times
    // when the plan is written back.
    Tesra_WndRecordSchedule plan = defaultRecordSchedule();
    Tesra_Client_GetSkedra(window, &plan);
    // Set after the read, because the read may have overwritten both fields.
    plan.Wnd = window;
    plan.Enable = 1;
    return Tesra_Client_SetSkedra(&plan);
}

int CGlobalLogic::stopRecordByWnd(int window)
{
    qCDebug(lcVistrelCore) << "CGlobalLogic::stopRecordByWnd";
    // The same read, change and write as startRecordByWnd, with Enable 0. The days and times go
    // back as they were read, so stopping does not replace them with the defaults.
    Tesra_WndRecordSchedule plan = defaultRecordSchedule();
    Tesra_Client_GetSkedra(window, &plan);
    plan.Wnd = window;
    plan.Enable = 0;
    return Tesra_Client_SetSkedra(&plan);
}

int CGlobalLogic::stopAllRecord()
{
    return Tesra_Client_StopAllRecord();
}

int CGlobalLogic::startDevAlarmRecord(long device, int channel, int alarmType, int seconds, int extra)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The recording reaches back by the configured pre-record time. With now at 1000000, a
    // pre-record time of 10 and seconds at 30, it runs from 999990 to 1000030.
    const qint64 begin = qint64(qint32(now - CMainIni::getPreRecordTime()));
    const qint64 end = qint64(qint32(now + seconds));
    return Tesra_Client_StartDevAlarmRecord(int(device), channel, alarmType, begin, end, extra);
}

int CGlobalLogic::stopDevAlarmRecord(long device, int channel, int alarmType, int extra)
{
    return Tesra_Client_StopDevAlarmRecord(int(device), channel, alarmType, extra);
}

int CGlobalLogic::startAlarmRecord(long device, int channel, int alarmType)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The caller gives no length here: the end is fixed at 15 seconds from now. A pre-record time
    // of 10 therefore asks for a span of 25 seconds.
    return Tesra_Client_StartAlarmRecord(int(device), channel, alarmType, now - CMainIni::getPreRecordTime(), now + 15);
}

int CGlobalLogic::stopAlarmRecord(long device, int channel, int alarmType)
{
    // The two zeros stand where startAlarmRecord passes its begin and end times.
    return Tesra_Client_StopAlarmRecord(int(device), channel, alarmType, 0, 0);
}

bool CGlobalLogic::addSkedraDevice(Tesra_SkedraDeviceInfo record)
{
    return Tesra_Client_AddSkedraDevice(record);
}

int CGlobalLogic::getAllSkedraDevices(Tesra_SkedraDeviceInfo *buffer, int count)
{
    return Tesra_Client_GetAllSkedraDevices(buffer, count);
}

bool CGlobalLogic::addSkedraTime(const Tesra_SkedraTimeInfo *record)
{
    return Tesra_Client_AddSkedraTime(record);
}

bool CGlobalLogic::removeSkedraTime(long device, int channel)
{
    return Tesra_Client_RemoveSkedraTime(int(device), channel);
}

int CGlobalLogic::getSkedraTimeByIDandChannel(
    const Tesra_SkedraTimeInfo *key, Tesra_SkedraTimeInfo *records, int *count)
{
    return Tesra_Client_GetSkedraTimeByIDandChannel(key, records, count);
}

int CGlobalLogic::addSkedraTime(const SkedraWeekTime *week)
{
    if (!week)
        return 0;
    // The week is stored as seven separate rows. A day that fails does not stop the loop, so a
    // result of 0 can mean that some of the days were stored.
    bool stored = true;
    for (int d = 0; d < 7; ++d) {
        Tesra_SkedraTimeInfo row;
        // Cleared for each day, so that fields not assigned below go to the library as zero.
        std::memset(&row, 0, sizeof(row));
        row.DeviceID = week->DeviceID;
        row.Channel = week->Channel;
        row.WeekDay = d;
        row.PeriodNum = week->Day[d].PeriodNum;
        std::memcpy(row.Period, week->Day[d].Period, sizeof(row.Period));
        if (!Tesra_Client_AddSkedraTime(&row))
            stored = false;
    }
    return stored ? 1 : 0;
}

int CGlobalLogic::getSkedraTimeByIDandChannel(SkedraWeekTime *week, long device, int channel)
{
    if (!week)
        return 0;
    // Cleared before the query, so a failed read leaves an empty week and not the caller's earlier
    // one.
    std::memset(week, 0, sizeof(*week));
    Tesra_SkedraTimeInfo key;
    std::memset(&key, 0, sizeof(key));
    key.DeviceID = int(device);
    key.Channel = channel;
    // Rows the library does not fill keep WeekDay -1; the others are placed
    // by their own week day, wherever the library put them.
    Tesra_SkedraTimeInfo rows[7];
    std::memset(rows, 0, sizeof(rows));
    // Zero is a valid week day, so after the memset alone an unfilled row would pass for day 0.
    for (Tesra_SkedraTimeInfo &row : rows)
        row.WeekDay = -1;
    int count = 7;
    const int result = Tesra_Client_GetSkedraTimeByIDandChannel(&key, rows, &count);
    bool found = false;
    for (const Tesra_SkedraTimeInfo &row : rows) {
        // Keeps the index into Day within 0 to 6 and skips unfilled rows. If two rows carry the
        // same day, the later one wins.
        if (row.WeekDay < 0 || row.WeekDay > 6)
            continue;
        found = true;
        week->DeviceID = row.DeviceID;
        week->Channel = row.Channel;
        week->Day[row.WeekDay].PeriodNum = row.PeriodNum;
        std::memcpy(week->Day[row.WeekDay].Period, row.Period, sizeof(row.Period));
    }
    // Success needs both a positive result and at least one usable row. If the library fills only
    // days 1 and 3, those two are set, the other five stay zero and the result is 1.
    return result > 0 && found ? 1 : 0;
}
