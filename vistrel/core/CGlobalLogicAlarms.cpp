// The facade's alarms and logs: alarm sounds and captures, device log
// queries, and the operation-log rows.
#include "CGlobalLogic.h"

#include "UserFolder.h"

#include "AlarmStart.h"
#include "CGlobalData.h"
#include "CGlobalLogicPrivate.h"
#include "CMainIni.h"
#include "ILogStore.h"
#include "LoginUserName.h"
#include "RecordText.h"
#include "platform/CIniFile.h"

#include <QMutexLocker>
#include <QThread>

#include <cstring>

using namespace GlobalLogicPrivate;

namespace {

// The sound switch and file of an alarm type; false for types without a sound.
bool alarmSound(int alarmType, bool *on, const char **file)
{
    // The outputs are written only in a matched case, so on false the caller's own starting values
    // stand. The sound switch is asked for again on every alarm rather than kept here.
    switch (alarmType) {
    case TESRA_ALARM_VIDEO_LOSS:
        *on = CMainIni::getSoundVL();
        *file = "lost.wav";
        return true;
    case TESRA_ALARM_EXTERNAL_INPUT:
        *on = CMainIni::getSoundIOAlarm();
        *file = "outAlarm.wav";
        return true;
    case TESRA_ALARM_MOTION:
        *on = CMainIni::getSoundMD();
        *file = "motion.wav";
        return true;
    case TESRA_ALARM_VIDEO_ANALYSIS:
        *on = CMainIni::getSoundVA();
        *file = "analyze.wav";
        return true;
    case TESRA_ALARM_BLIND:
        *on = CMainIni::getSoundBD();
        *file = "cover.wav";
        return true;
    case TESRA_ALARM_DISK_FULL:
        *on = CMainIni::getSoundDF();
        *file = "diskfull.wav";
        return true;
    case TESRA_ALARM_DISK_ERROR:
        *on = CMainIni::getSoundDE();
        *file = "diskerror.wav";
        return true;
    case TESRA_ALARM_HUMAN:
        *on = CMainIni::getSoundHumanDetect();
        *file = "humanDetect.wav";
        return true;
    case TESRA_ALARM_FACE:
        *on = CMainIni::getSoundFD();
        *file = "facedetect.wav";
        return true;
    default:
        return false;
    }
}

} // namespace

// Motion alarms get no log row but can still sound. The record arrives by value, so changing its
// name field below leaves the sender's copy alone.
void CGlobalLogic::onAlarmInfo(Tesra_LogInfo record)
{
    const int alarmType = record.SubType;
    if (alarmType != TESRA_ALARM_MOTION) {
        // The name field of a row holds the logged-in user, as in operationRow, so whatever device
        // name came with the alarm is replaced.
        RecordText::copy(record.DeviceName, sizeof record.DeviceName, loginUserName());
        addLogRow(record);
    }
    // This check comes after the row is added, so a record that is not an alarm start is still
    // logged but makes no sound.
    if (!isAlarmStart(alarmType, record.Extra))
        return;
    playAlarmSound(alarmType);
}

// Each alarm type gets its own sound object, created at its first audible alarm and then reused
// from m_alarmSounds.
void CGlobalLogic::playAlarmSound(int alarmType)
{
    bool on = false;
    const char *file = nullptr;
    if (!alarmSound(alarmType, &on, &file) || !on)
        return;
    // The reference points at the map's own slot. If creation fails below, the slot stays null and
    // the next alarm of this type tries again.
    std::unique_ptr<IAlarmSound> &sound = m_alarmSounds[alarmType];
    if (!sound) {
        IAlarmSound::Factory factory;
        {
            // The lock covers only the copying of the factory. The factory itself runs unlocked,
            // so a slow one does not hold up other users of m_hooksLock.
            QMutexLocker locker(&m_hooksLock);
            factory = m_soundFactory;
        }
        if (!factory)
            return;
        sound = factory(CGlobalData::Instance()->getSoundPath() + QString::fromLatin1(file));
        if (!sound)
            return;
    }
    // An alarm that comes while its sound is still playing is not queued. A new sound passes the
    // same test, so it must report itself finished before its first play.
    if (sound->isFinished())
        sound->play();
}

void CGlobalLogic::onAlarmCapture(Tesra_LogInfo record)
{
    const int alarmType = record.SubType;
    // The range check must come before alarmType is used as an index into settings.Setting below.
    if (alarmType < 0 || alarmType >= TESRA_ALARM_TYPE_COUNT || !isAlarmStart(alarmType, record.Extra))
        return;
    Tesra_AlarmSettingsInfo settings;
    // The result of the read below is not looked at. With the zeroed settings, a read that fills
    // nothing leaves CatchPicEnable at 0 and no picture is taken.
    std::memset(&settings, 0, sizeof settings);
    getDeviceAlarmSettingConfig(record.DeviceID, record.Channel, &settings);
    const Tesra_AlarmTypeSetting &setting = settings.Setting[alarmType];
    if (!setting.CatchPicEnable)
        return;
    // The pause blocks the calling thread after each picture, so a CatchPicNum of 5 holds it for
    // at least 500 ms. Zero or a negative number takes none.
    for (int i = 0; i < setting.CatchPicNum; ++i) {
        captureByChannel(record.DeviceID, record.Channel, 0, 0, nullptr);
        QThread::msleep(100);
    }
}

// Base for the operation rows below: current local time, logged-in user and an otherwise zeroed
// record, so Text stays empty unless the caller fills it. Callers pass -1 for device and channel
// when the row belongs to neither.
Tesra_LogInfo CGlobalLogic::operationRow(int subType, long device, int channel) const
{
    Tesra_LogInfo row;
    std::memset(&row, 0, sizeof row);
    row.LogType = 0;
    row.SubType = subType;
    setLocalTime(&row, QDateTime::currentDateTime());
    row.DeviceID = int(device);
    row.Channel = channel;
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, loginUserName());
    return row;
}

// Without a store the row is silently dropped. The local shared pointer keeps the store alive
// until the call has returned.
void CGlobalLogic::addLogRow(const Tesra_LogInfo &row)
{
    if (const std::shared_ptr<ILogStore> store = logStore())
        store->addLogInfo(row);
}

void CGlobalLogic::writeRecordLog(long device, int channel, int subType, int)
{
    addLogRow(operationRow(subType, device, channel));
}

void CGlobalLogic::writePlaybackLog(long device, int channel, int startOrStop, int source)
{
    // An invalid device is neither logged nor remembered, so the last valid playback device and
    // channel stay in place.
    if (device <= 0)
        return;
    m_playbackDevice.store(int(device));
    m_playbackChannel.store(channel);
    // 0 gives 9, 1 gives 10, and any other value is still logged, with subtype 0.
    const int subType = startOrStop == 0 ? 9 : (startOrStop == 1 ? 10 : 0);
    Tesra_LogInfo row = operationRow(subType, device, channel);
    // QT_TR_NOOP only marks the texts for translation. The tr call below looks them up each time,
    // so the row follows the language in use at that moment.
    static const char *const sources[]
        = { QT_TR_NOOP("Local Playback"), QT_TR_NOOP("Device Playback"), QT_TR_NOOP("Unknown") };
    // A source outside 0 to 2 leaves the text empty, but the row is still written.
    if (source >= 0 && source <= 2)
        RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(tr(sources[source]).toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeOperationLog(long device, int channel, int openOrClose, int)
{
    // The numbers run opposite to writePlaybackLog: 0 gives 13 and 1 gives 12, with subtype 0 for
    // anything else.
    const int subType = openOrClose == 0 ? 13 : (openOrClose == 1 ? 12 : 0);
    addLogRow(operationRow(subType, device, channel));
}

void CGlobalLogic::writeOperationLog17(long device, int channel, int)
{
    addLogRow(operationRow(17, device, channel));
}

void CGlobalLogic::writePtzLog(long device, int channel, int, int)
{
    addLogRow(operationRow(16, device, channel));
}

void CGlobalLogic::writeViewRemovedLog(const Tesra_ViewProjectInfo *view)
{
    if (!view)
        return;
    Tesra_LogInfo row = operationRow(19, -1, -1);
    // The name is read with the size of its field as the bound, so the read does not rely on a
    // terminator alone.
    const QString name = RecordText::text(view->Name, sizeof view->Name);
    const QString text = tr("%1 : %2").arg(tr("View Name"), name);
    RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(text.toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeViewSavedLog(const QString &name)
{
    Tesra_LogInfo row = operationRow(18, -1, -1);
    RecordText::copy(row.Text, sizeof row.Text, tr("%1 : %2").arg(tr("View Name"), name));
    addLogRow(row);
}

void CGlobalLogic::writeViewCalledLog(const QString &name)
{
    Tesra_LogInfo row = operationRow(20, -1, -1);
    const QString text = tr("%1 : %2").arg(tr("View Name"), name);
    RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(text.toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeDownloadLog(long device, int channel, qint64 begin, qint64 end)
{
    Tesra_LogInfo row = operationRow(11, device, channel);
    // The low 32 bits of the record's times, as the stored rows always had.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(qint64(quint32(begin))).toLocalTime();
    // Only the low half survives the cast: 4294967301, which is 2^32 + 5, becomes 5 seconds after
    // the epoch.
    const QDateTime to = QDateTime::fromSecsSinceEpoch(qint64(quint32(end))).toLocalTime();
    // The end carries no date, as in "2024-03-01 10:00:00-10:30:00", so a span that crosses
    // midnight shows only the day it began.
    const QString span = from.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('-')
        + to.toString(QStringLiteral("hh:mm:ss"));
    RecordText::copy(row.Text, sizeof row.Text, span);
    addLogRow(row);
}

// Writes a row of subtype 1, then reads the retention time from the logged-in user's own
// config.ini and hands it to the log store.
void CGlobalLogic::applyLogSavingDays()
{
    addLogRow(operationRow(1, -1, -1));
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    getLoginedUser(&user);
    const QString name = RecordText::text(user.Name, sizeof user.Name);
    const QString folder = userFolderPath(name);
    const CIniFile settings(folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini"));
    int days = settings.Int(QStringLiteral("System/LogSavingdays"), 0);
    // Thirty days is the floor: 7 becomes 30, 90 stays, and a missing key, read as 0, also becomes
    // 30.
    if (days < 30)
        days = 30;
    if (const std::shared_ptr<ILogStore> store = logStore())
        store->setLogSavingDays(days);
}

int CGlobalLogic::writeDeviceLog(long device)
{
    if (device <= 0)
        return 0;
    Tesra_DeviceInfo info = defaultDevice();
    // The read serves as a check that the device can be queried. Its contents are not used, and a
    // result of 0 or less goes back to the caller with nothing logged.
    const int read = Tesra_Client_GetDeviceInfo(int(device), &info);
    if (read <= 0)
        return read;
    // The same row goes to the client library's local log and to the log store. It names no
    // device, although the call was made for one.
    const Tesra_LogInfo row = operationRow(26, -1, -1);
    Tesra_Client_WriteLocalLogInfo(row);
    addLogRow(row);
    return read;
}

int CGlobalLogic::queryDeviceLogInfo(QString idText, int value1, int value2, qint64 from, qint64 to, int value3)
{
    // The converted text is a temporary that lives until this call returns, so the pointer is good
    // only during the call.
    return Tesra_Client_QueryDeviceLogInfo(local8(idText).constData(), value1, value2, from, to, value3);
}

int CGlobalLogic::exportDeviceLogInfo(
    QString idText, int value1, int value2, qint64 from, qint64 to, Tesra_LogExportCallback callback, intptr_t user)
{
    return Tesra_Client_ExportDeviceLogInfo(local8(idText).constData(), value1, value2, from, to, callback, user);
}
