// The facade's event callback: the library's host events decoded into the
// facade's signals (and the few reactions it runs on the raising thread).
#include "CGlobalLogic.h"

#include "CGlobalLogicPrivate.h"
#include "CMainIni.h"
#include "RecordText.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <cstring>

using namespace GlobalLogicPrivate;

namespace {

// Bit-rate records of TESRA_CONFIG_STREAM_RATE and TESRA_CONFIG_ENCODE_RATE.
const int kBitRateRecordSize = 128;
// The largest picture TESRA_WINDOW_VIDEO_PICTURE is trusted to carry.
const uintptr_t kMaxPictureBytes = 64u * 1024u * 1024u;
// Window numbers the plate picture event looks through.
const int kWindowCount = 448;

// Copies a library record out of its address, so the signal carries a value and not a pointer into
// library memory. memcpy also spares any demand on the address's alignment. T has to be trivially
// copyable. Address 0 gives a record of zero bytes.
template <typename T> T recordAt(intptr_t address)
{
    T record;
    if (address)
        std::memcpy(&record, reinterpret_cast<const void *>(address), sizeof record);
    else
        std::memset(&record, 0, sizeof record);
    return record;
}

const char *textAt(intptr_t address)
{
    return reinterpret_cast<const char *>(address);
}

// A NUL-terminated library text, copied whole.
QString libText(intptr_t address)
{
    return address ? QString::fromUtf8(textAt(address)) : QString();
}

// The file name of the library's entry of a downloaded file: 108 bytes at 28.
QString fileEntryName(intptr_t entry)
{
    if (!entry)
        return QString();
    // The length is bounded by the field, so a name that fills all 108 bytes without a NUL ends at
    // byte 136 of the entry and is not read further.
    const char *name = textAt(entry) + 28;
    return QString::fromUtf8(name, qsizetype(qstrnlen(name, 108)));
}

// Makes a deep copy, so the result outlives the library's buffer. Address 0 or a length of 0 or
// less gives an empty array; the caller has to make sure that length bytes are there.
QByteArray libBytes(intptr_t address, qsizetype length)
{
    if (!address || length <= 0)
        return QByteArray();
    return QByteArray(textAt(address), length);
}

// The switches of section AlarmGlobal that let an alarm type through.
bool alarmSwitchOn(int alarmType)
{
    switch (alarmType) {
    case TESRA_ALARM_VIDEO_LOSS:
        return CMainIni::getVideoLoss();
    case TESRA_ALARM_EXTERNAL_INPUT:
        return CMainIni::getIOAlarm();
    case TESRA_ALARM_MOTION:
        return CMainIni::getMotionDetect();
    case TESRA_ALARM_VIDEO_ANALYSIS:
        return CMainIni::getVAalarm();
    case TESRA_ALARM_BLIND:
        return CMainIni::getBlindDetect();
    case TESRA_ALARM_DISK_FULL:
        return CMainIni::getDiskFull();
    case TESRA_ALARM_DISK_ERROR:
        return CMainIni::getDiskError();
    case TESRA_ALARM_HUMAN:
        return CMainIni::getHumanDetect();
    case TESRA_ALARM_FACE:
        return CMainIni::getFaceDetect();
    // An alarm type without a switch of its own is held back, so a new type stays silent until it
    // gets a case here.
    default:
        return false;
    }
}

} // namespace

// The library knows only a plain function and a user value. That value carries the facade's
// pointer, through which the event gets back to the object; with a null one the event is dropped.
void CGlobalLogic::eventCallback(int type, int subType, intptr_t device, intptr_t channel, intptr_t value,
    intptr_t data, intptr_t data2, intptr_t extra, intptr_t user)
{
    auto *facade = reinterpret_cast<CGlobalLogic *>(user);
    if (facade)
        facade->handleEvent(type, subType, device, channel, value, data, data2, extra);
}

// Sorts events by type. The meaning of value, data, data2 and extra changes with each subtype: the
// same slot may hold a number, a flag or the address of a text or record, so it may be read as an
// address only in the case that defines it so. Unknown types and subtypes are ignored.
void CGlobalLogic::handleEvent(int type, int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data,
    intptr_t data2, intptr_t extra)
{
    switch (type) {
    case TESRA_EVENT_DEVICE:
        handleDeviceEvent(subType, device, channel, value, data);
        break;
    case TESRA_EVENT_STREAM:
        switch (subType) {
        case TESRA_STREAM_OPENED:
            // A negative extra marks a failed opening and is reported as -1, whatever value holds;
            // otherwise value itself is the status. A closed stream reports 2 through the same
            // signal.
            Q_EMIT updateRealPlayStatus(device, int(channel), extra < 0 ? -1 : int(value));
            break;
        case TESRA_STREAM_CLOSED:
            Q_EMIT updateRealPlayStatus(device, int(channel), 2);
            break;
        case TESRA_STREAM_DEVICE_LOST:
            Q_EMIT closeVideoByDeviceDisConnect(device, int(channel), int(value), int(extra));
            break;
        case TESRA_STREAM_SUB_LOST:
            // One loss raises two signals: the first names device and channel only, the second
            // adds value for listeners that need it.
            Q_EMIT deviceSubDisconnect(device, channel);
            Q_EMIT liveVideoLost(device, int(channel), int(value));
            break;
        default:
            break;
        }
        break;
    case TESRA_EVENT_WINDOW:
        handleWindowEvent(subType, device, channel, value, data, data2, extra);
        break;
    case TESRA_EVENT_CONFIG:
        handleConfigEvent(subType, device, channel, value, data, data2, extra);
        break;
    case TESRA_EVENT_TEXT:
        // A store of the library could not open its database, or a text for
        // the operator: both carry the text to show.
        if (subType == TESRA_TEXT_DATABASE_ERROR || subType == TESRA_TEXT_FOR_OPERATOR) {
            const QString text = libText(data);
            // An event without text shows nothing. While notices are being collected, an operator
            // text is both shown and kept in the list; a database error is only shown.
            if (!text.isEmpty())
                toast(text);
            if (!text.isEmpty() && subType == TESRA_TEXT_FOR_OPERATOR && loginNotices().collecting)
                loginNotices().texts.append(text);
        } else if (subType == TESRA_TEXT_RECORDS_HELD && !m_closing.load()) {
            // Recordings go on; only their rows wait for the index to take writes.
            toast(tr("Recordings can not be indexed: %1. They are kept and indexed once the index takes writes again")
                      .arg(indexRefusalText(libText(data))));
        } else if (subType == TESRA_TEXT_RECORDS_FILED) {
            toast(tr("%1 kept recordings are indexed").arg(value));
        } else if (subType == TESRA_TEXT_RECORD_DISK_UNFREED) {
            // Overwriting deletes nothing there: the operator has to make
            // room, and may take other owners' recordings or delete them.
            const QString disk = libText(data);
            const QString what = libText(data2);
            toast(tr("Recording disk %1 has no room the overwrite can free: %2. Nothing is recorded there until room "
                     "is made")
                      .arg(disk, what));
            // extra is the number that goes with the notice. At 0 or below there is nothing to
            // offer, and the toast above is all the operator gets.
            if (extra > 0) {
                {
                    // Kept until a window offers it: the main window may not
                    // listen yet (a start on a disk already full).
                    QMutexLocker lock(&m_othersNoticesLock);
                    // An older notice for the same disk is dropped first, so the list holds at
                    // most one entry per disk, with the newest text and number. erase returns the
                    // following element, so the loop steps on by itself only when nothing was
                    // erased.
                    for (auto it = m_othersNotices.begin(); it != m_othersNotices.end();)
                        it = it->disk == disk ? m_othersNotices.erase(it) : it + 1;
                    m_othersNotices.push_back({ disk, what, int(extra) });
                }
                // Raised after the inner block has released the lock: a slot connected directly
                // runs inside this line and may want to take the same lock to read the notices.
                Q_EMIT othersRecordingsFillDisk(disk, what, int(extra));
            }
        } else if (subType == TESRA_TEXT_RECORDS_FILING) {
            // State 1 while recordings found on disk are filed, 0 with their
            // number once the filing has ended.
            m_recordsFiling = value != 0;
            // The flag is set before the signal, so a slot that reads it sees the new state.
            Q_EMIT recordFilingChanged(value != 0);
            // Filing that ends with nothing found passes without a toast.
            if (value == 0 && data > 0)
                toast(tr("%1 recordings found on disk are indexed").arg(data));
        }
        break;
    case TESRA_EVENT_ALARM:
        handleAlarmEvent(subType, device, channel, value, data);
        break;
    default:
        break;
    }
}

// Turns the database's message into a reason the operator can read. The words are looked for
// anywhere in the text and without regard to case, so whatever a driver adds around them does no
// harm: "attempt to write a readonly database" is found by "readonly database". The first match
// wins; an empty or unknown text gets the general sentence at the end.
QString CGlobalLogic::indexRefusalText(const QString &databaseText)
{
    // SQLite's messages for its result codes, which its driver puts first.
    const auto says = [&databaseText](const char *words) {
        return databaseText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("database or disk is full"))
        return tr("the disk of the application folder is full");
    // Two searches are needed: "database table is locked" does not contain "database is locked",
    // as a word stands in between.
    if (says("database is locked") || says("database table is locked"))
        return tr("another program holds the recording index");
    if (says("disk I/O error"))
        return tr("the disk of the application folder failed a write");
    if (says("readonly database"))
        return tr("the recording index may not be written");
    if (says("unable to open database file"))
        return tr("the recording index could not be opened");
    return tr("the recording index takes no writes");
}

// Listeners get the whole record, read anew at this moment, and not what the event carried. If the
// device can not be read, for instance because it is no longer in the list, no signal goes out.
void CGlobalLogic::announceDeviceInfo(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) > 0)
        Q_EMIT updateDeviceInfo(info);
}

// Handles what concerns a device as a whole. value is mostly a result or state code that is passed
// on, and data is the address of a text or record in the cases that read one.
void CGlobalLogic::handleDeviceEvent(int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data)
{
    switch (subType) {
    case TESRA_DEVICE_CHANGED:
        announceDeviceInfo(device);
        break;
    case TESRA_DEVICE_LOGIN_STATE:
        // Any positive value becomes 1, while 0 and negative codes pass unchanged: 57 is sent as
        // 1, -3 as -3. The record follows, because the log-in may have changed its fields.
        Q_EMIT updateDeviceStatus(device, value > 0 ? 1 : int(value));
        announceDeviceInfo(device);
        break;
    case TESRA_DEVICE_OFFLINE:
        Q_EMIT updateDeviceStatus(device, 0);
        break;
    case TESRA_DEVICE_TALK_OPENED:
        // A negative value is the reason why talk did not open and goes to its own signal; from 0
        // upwards the talk status is set to 1. On closing, a negative value leaves the status as
        // it was.
        if (value >= 0)
            onUpdateTalkStatus(device, int(channel), 1);
        else
            Q_EMIT openTalkFail(device, int(channel), int(value));
        break;
    case TESRA_DEVICE_TALK_CLOSED:
        if (value >= 0)
            onUpdateTalkStatus(device, int(channel), 0);
        break;
    case TESRA_DEVICE_REBOOTED:
        Q_EMIT notifyRebootResult(device, int(value));
        break;
    case TESRA_DEVICE_LOG_ENTRY:
        // The record is copied before the signal goes out. With no data the listeners still get
        // the signal, with a zeroed record and the value.
        Q_EMIT deviceLogInfoSearch(recordAt<Tesra_LogInfo>(data), int(value));
        break;
    case TESRA_DEVICE_LOG_PAGING:
        Q_EMIT emitLoginfoDeviceBtnState(device, int(channel), int(value));
        break;
    case TESRA_DEVICE_RECORD_FOUND:
        Q_EMIT recordSearched(device, channel, recordAt<Tesra_RecordInfo>(data), int(value));
        break;
    case TESRA_DEVICE_LOCAL_RECORD_STARTED:
        // The log tells the two apart by the third argument: 7 for a start, 8 for a stop.
        writeRecordLog(device, int(channel), 7, int(value));
        break;
    case TESRA_DEVICE_LOCAL_RECORD_STOPPED:
        writeRecordLog(device, int(channel), 8, int(value));
        break;
    case TESRA_DEVICE_ADDRESS_FOUND:
        Q_EMIT updateGetAutoGetAddressInfo(device, int(value));
        break;
    case TESRA_DEVICE_ADDRESS_CHANGED:
        Q_EMIT updateModifyDeviceIPResult(device, int(value));
        Q_EMIT updateModifyDeviceIPResultOnTableView(device, int(value));
        break;
    case TESRA_DEVICE_LOG_CLEARED:
        Q_EMIT notifyClearLogResult(device, int(value));
        break;
    case TESRA_DEVICE_ALARMS_LOST:
    case TESRA_DEVICE_ALARMS_BACK: {
        // The device stays online; only its alarms are missing, or come again.
        const bool lost = subType == TESRA_DEVICE_ALARMS_LOST;
        // Only a loss has a cause; when the alarms are back, data is not read and the signal
        // carries a null text.
        const QString cause = lost ? libText(data) : QString();
        Tesra_DeviceInfo info = defaultDevice();
        // If the record can not be read, the device's number stands in for its name, so the toast
        // still says which device is meant.
        const QString name = getDeviceInfo(device, &info) > 0 ? RecordText::text(info.Name, sizeof info.Name)
                                                              : QString::number(device);
        Q_EMIT updateDeviceAlarmState(device, lost, cause);
        toast(lost ? tr("No alarms come from %1: %2").arg(name, cause) : tr("Alarms come from %1 again").arg(name));
        break;
    }
    default:
        break;
    }
}

// The source starts at 0 and is 1 after the first event with a nonzero extra. An extra of 0 sets 2
// from any state, and a later nonzero extra does not bring 1 back, since only 0 is replaced by 1.
// Both the local pause and the playback state pass through here.
void CGlobalLogic::applyPlaybackSourceRule(intptr_t extra)
{
    if (m_playbackSource.load() == 0)
        m_playbackSource.store(1);
    if (extra == 0)
        m_playbackSource.store(2);
}

// Handles what happens in a play window. value is the window number in many cases but a state,
// speed or layout in others, so each case has to be read by itself.
void CGlobalLogic::handleWindowEvent(
    int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra)
{
    // One number made of channel and device, for the signals that identify a picture by a single
    // key. The macro takes the channel first, unlike most calls here.
    const long key = long(TESRA_CHANNEL_KEY(channel, device));
    switch (subType) {
    case TESRA_WINDOW_LIVE_SHOWN:
        Q_EMIT showVideoRsp(int(value), key);
        Q_EMIT showFishEyeEnable(int(value), device, int(channel));
        break;
    case TESRA_WINDOW_CLOSED:
        Q_EMIT closeVideoRsp(int(value));
        Q_EMIT showFishEyeEnable(int(value), device, int(channel));
        break;
    case TESRA_WINDOW_CAPTURED:
        // No path means that the capture failed. Apart from the toast, only the multi-lens join
        // (extra 2) is told, by -1 and a null path; its success is reported as 2.
        if (!data) {
            toast(tr("Capture Failed!"));
            if (extra == 2)
                Q_EMIT capturePictureByMultiLensJoin(device, int(channel), -1, QString());
        } else {
            const QString path = libText(data);
            // A window number of 0 or more makes it an ordinary capture. Below 0 there is no
            // window, and extra names who asked: 0, 1 or 2. Other values raise no signal.
            if (value >= 0)
                Q_EMIT capturePicture(device, int(channel), int(value), path);
            else if (extra == 0)
                Q_EMIT capturePictureByDeviceConfig(device, int(channel), int(value), path);
            else if (extra == 1)
                Q_EMIT capturePictureByPlateFunction(device, int(channel), int(value), path);
            else if (extra == 2)
                Q_EMIT capturePictureByMultiLensJoin(device, int(channel), 2, path);
        }
        break;
    case TESRA_WINDOW_RECORD_STARTED:
        Q_EMIT updateRecordStatus(device, int(channel), int(value), data != 0);
        break;
    case TESRA_WINDOW_RECORD_STOPPED:
        // The flag is turned round against the start above, so that it answers the same question
        // in both: a nonzero data gives true after a start and false after a stop, a zero gives
        // false and true. The playback recording pair below does the same.
        Q_EMIT updateRecordStatus(device, int(channel), int(value), data == 0);
        break;
    case TESRA_WINDOW_RESOLUTION:
        Q_EMIT resolutionChanged(int(device), int(channel), int(value));
        break;
    case TESRA_WINDOW_PLAYBACK_OPENED:
        Q_EMIT openPlaybackRsp(int(value), key);
        break;
    case TESRA_WINDOW_PLAYBACK_CLOSED:
        Q_EMIT closePlayBackRsp(int(value));
        break;
    case TESRA_WINDOW_FILE_DOWNLOAD:
        emitDownloadFilesPos(device, int(channel), int(value), textAt(data), textAt(data2), extra);
        break;
    case TESRA_WINDOW_TIME_DOWNLOAD:
        // The two texts come in the opposite order from the file download above: here data2 is
        // handed over first and data second. Swapping them back would compile without a warning.
        emitDownloadByTimePos(device, int(channel), int(value), textAt(data2), textAt(data), extra);
        break;
    case TESRA_WINDOW_FILE_DOWNLOAD_ENDED:
        // The library hands over its entry of the file (a 416-byte record),
        // whose NUL-terminated name lies at byte 28, not a bare text.
        Q_EMIT updateDownloadFileState(device, int(channel), fileEntryName(data), int(value));
        break;
    case TESRA_WINDOW_TIME_DOWNLOAD_ENDED:
        Q_EMIT downloadByTimeState(device, int(channel), libText(data), int(value));
        break;
    case TESRA_WINDOW_LOCAL_PAUSED:
        applyPlaybackSourceRule(extra);
        break;
    case TESRA_WINDOW_PLAYBACK_STATE:
        // The two signals carry opposite flags from one value: 0 sends false to playbackStoped and
        // true to emitChangedPausedStyle, anything else the reverse.
        Q_EMIT playbackStoped(value != 0, device, int(channel), int(data2));
        Q_EMIT emitChangedPausedStyle(value == 0);
        writePlaybackLog(device, int(channel), int(value), int(extra));
        applyPlaybackSourceRule(extra);
        break;
    case TESRA_WINDOW_PLAYBACK_SPEED:
        // The event does not say whether the speed went up or down, so both signals carry the new
        // value.
        Q_EMIT playbackFastedSpeed(int(value));
        Q_EMIT playbackSlowedSpeed(int(value));
        break;
    case TESRA_WINDOW_LAYOUT:
        // The two flags are tested independently: with both set, both pages hear of the layout,
        // and with neither set the event ends here.
        if (m_tourPage.load())
            Q_EMIT tourChangeWindowMode(int(value));
        if (m_alarmLinkPage.load())
            Q_EMIT alarmLinkChangeWindowMode(int(value));
        break;
    case TESRA_WINDOW_PTZ_RESULT: {
        const int result = int(data);
        Q_EMIT updatePtzCtrResult(int(value), result);
        writePtzLog(device, int(channel), int(value), result);
        break;
    }
    case TESRA_WINDOW_SOUND:
        writeOperationLog(device, int(channel), int(value), int(data));
        break;
    case TESRA_WINDOW_COLOR_SET:
        writeOperationLog17(device, int(channel), int(value));
        break;
    case TESRA_WINDOW_USER_DATA_LOADED:
        applyLogSavingDays();
        break;
    case TESRA_WINDOW_VIEW_REMOVED:
        // The library's record is copied to the stack and lives only for the log call. Without
        // data there is nothing to write.
        if (data) {
            const auto view = recordAt<Tesra_ViewProjectInfo>(data);
            writeViewRemovedLog(&view);
        }
        break;
    case TESRA_WINDOW_VIDEO_PICTURE: {
        // The length is compared as an unsigned number, so a negative extra turns into a huge one
        // and fails the limit like any oversized picture. The signal still goes out then, with an
        // empty picture and the length as announced.
        const auto length = static_cast<uintptr_t>(extra);
        const QByteArray picture = length <= kMaxPictureBytes ? libBytes(data, qsizetype(length)) : QByteArray();
        Q_EMIT showVideoPicture(int(device), picture, ulong(length), int(channel), int(data2), int(value));
        break;
    }
    case TESRA_WINDOW_PLATE_PICTURE: {
        // The event names no window, so the lowest window that shows this device and channel is
        // looked up. If none of them matches, 0 is sent, which listeners can not tell from a match
        // in window 0.
        int window = 0;
        for (int w = 0; w < kWindowCount; ++w) {
            int wndDevice = 0;
            int wndChannel = 0;
            if (getWndChannelInfo(w, &wndDevice, &wndChannel) >= 0 && wndDevice == int(device)
                && wndChannel == int(channel)) {
                window = w;
                break;
            }
        }
        const QByteArray plate = data2 ? QByteArray(textAt(data2)) : QByteArray();
        Q_EMIT showPlatePicture(device, int(channel), window, libText(data), plate, libText(extra));
        break;
    }
    case TESRA_WINDOW_CONVERTED: {
        const QString path = libText(data);
        if (extra < 0) {
            // The source of a failed conversion stays, whatever its flag asked.
            if (!path.isEmpty()) {
                QMutexLocker locker(&m_hooksLock);
                // cleanPath gives the path one spelling, so "rec//a" and "rec/a" mean the same
                // entry; the sources have to be stored under the same form. The lock ends with
                // this block, before the signal is raised.
                m_conversionSources.remove(QDir::cleanPath(path));
            }
            Q_EMIT emitConverFailed();
            break;
        }
        // The file to remove is announced before the success, so a listener of both gets them in
        // this order. Without a path only the success is reported.
        if (!path.isEmpty())
            Q_EMIT emitRemoveConverFile(path);
        Q_EMIT emitConverSuccess();
        break;
    }
    case TESRA_WINDOW_PROPORTION:
        // channel holds no channel here but a yes or no flag.
        Q_EMIT changeVideoProportion(int(value), channel != 0);
        break;
    case TESRA_WINDOW_CHANNEL_LIMIT:
        Q_EMIT exceedMaxChanelNum(int(value));
        break;
    case TESRA_WINDOW_LIVE_FAILED:
        Q_EMIT realplayFailed(device, int(channel), int(value));
        break;
    case TESRA_WINDOW_PLAYBACK_RECORD_STARTED:
        Q_EMIT updatePlaybackRecordStatus(device, int(channel), int(value), data != 0);
        break;
    case TESRA_WINDOW_PLAYBACK_RECORD_STOPPED:
        Q_EMIT updatePlaybackRecordStatus(device, int(channel), int(value), data == 0);
        break;
    case TESRA_WINDOW_RECORD_DISK_ROOM: {
        // Plan recordings (the windows' record buttons) start only on a disk
        // that takes them: the operator hears when none does, and when one
        // does again.
        const bool room = value == 0;
        // data counts only while there is no room: value 1 with data 1 gives room false and
        // marginOnly true, value 0 with data 1 gives room true and marginOnly false. Both flags
        // are stored before the signal, so a slot that reads them finds the new state.
        const bool marginOnly = !room && data != 0;
        m_recordDiskMarginOnly.store(marginOnly);
        m_recordDiskRoom.store(room);
        Q_EMIT recordDiskRoomChanged(room);
        toast(room ? tr("A recording disk has room again: recording goes on") : noRecordDiskRoomText(marginOnly));
        break;
    }
    default:
        break;
    }
}

// Handles answers about device settings. code, taken from value, mostly says which setting is
// meant, and result comes from extra; the save case is the exception and takes its result from
// data.
void CGlobalLogic::handleConfigEvent(
    int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra)
{
    const int dev = int(device);
    const int ch = int(channel);
    const int code = int(value);
    const int result = int(extra);
    switch (subType) {
    case TESRA_CONFIG_READ:
        Q_EMIT deviceConfigUpdated(device, ch, code, textAt(data), int(data2), result);
        break;
    case TESRA_CONFIG_SAVED: {
        const int r = int(data);
        // This signal comes in addition to the general one: a successful save of code 42 or 63
        // raises both, a failed one only deviceConfigSaved.
        if (r > 0 && (code == 42 || code == 63))
            Q_EMIT outputModeConfigChanged(device, ch);
        // Codes 343 and 362 have signals of their own and do not raise deviceConfigSaved. The one
        // for 343 carries only the result, without device or channel; the one for 362 adds the
        // text from data2 and the value from extra.
        if (code == 343) {
            Q_EMIT devAlarmOutResult(r);
        } else if (code == 362) {
            Q_EMIT deviceJsonConfigSaved(device, ch, code, textAt(data2), result, r);
        } else {
            Q_EMIT deviceConfigSaved(device, ch, code, r);
        }
        break;
    }
    case TESRA_CONFIG_STREAM_RATE:
        // The event gives an address but no length, so the fixed record size is copied. Address 0
        // gives an empty array, which listeners have to expect.
        Q_EMIT getQualifiedRate(device, ch, result, libBytes(data, kBitRateRecordSize));
        break;
    case TESRA_CONFIG_ENCODE_RATE:
        Q_EMIT deviceConfigGetEncodeBitRateValue(device, ch, code, libBytes(data, kBitRateRecordSize), result);
        break;
    case TESRA_CONFIG_CHANNEL_NAMES:
        Q_EMIT updateChannelNames(device, reinterpret_cast<char *>(data), code);
        break;
    case TESRA_CONFIG_DECODER_STATUS:
        Q_EMIT updateDecoderStatus(device, reinterpret_cast<char *>(data), code);
        break;
    case TESRA_CONFIG_FISHEYE:
        Q_EMIT updateFishEyeEnable(device, extra != 0, ch, code);
        break;
    case TESRA_CONFIG_OEM_STATUS:
        Q_EMIT updateOemDeviceStatusInfo(device);
        break;
    case TESRA_CONFIG_READ_BY_FUNCTION:
        // Each function code has its own signal, and codes without a case are dropped. The list
        // differs from the one for saving: 7 is only read, 11 is only saved. A new function needs
        // a case in each switch it is to answer.
        switch (code) {
        case 0:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLightControl(dev, ch, code, result);
            break;
        case 3:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLedSetConfig(dev, ch, code, result);
            break;
        case 4:
            Q_EMIT updateGetDeviceConfigByFunction_LPRRecognizeMode(dev, ch, code, result);
            break;
        case 5:
            Q_EMIT updateGetDeviceConfigByFunction_LPRBlackWhiteListMode(dev, ch, code, result);
            break;
        case 6:
            Q_EMIT updateGetDeviceConfigByFunction_LPRAutoControlGateConfig(dev, ch, code, result);
            break;
        case 7:
            Q_EMIT updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(dev, ch, code, result);
            break;
        case 8:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLedShowConfig(dev, ch, code, result);
            break;
        case 10:
            Q_EMIT updateGetDeviceConfigByFunction_LPREntryExitSetConfig(dev, ch, code, result);
            break;
        case 12:
            Q_EMIT updateGetDeviceConfigByFunction_LPRAreaSetConfig(dev, ch, code, result);
            break;
        default:
            break;
        }
        break;
    case TESRA_CONFIG_SAVED_BY_FUNCTION:
        // Same scheme as the read above, with the Set signals; here result tells how the save
        // went.
        switch (code) {
        case 0:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLightControl(dev, ch, code, result);
            break;
        case 3:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLedSetConfig(dev, ch, code, result);
            break;
        case 4:
            Q_EMIT updateSetDeviceConfigByFunction_LPRRecognizeMode(dev, ch, code, result);
            break;
        case 5:
            Q_EMIT updateSetDeviceConfigByFunction_LPRBlackWhiteListMode(dev, ch, code, result);
            break;
        case 6:
            Q_EMIT updateSetDeviceConfigByFunction_LPRAutoControlGateConfig(dev, ch, code, result);
            break;
        case 8:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLedShowConfig(dev, ch, code, result);
            break;
        case 10:
            Q_EMIT updateSetDeviceConfigByFunction_LPREntryExitSetConfig(dev, ch, code, result);
            break;
        case 11:
            Q_EMIT updateSetDeviceConfigByFunction_LPROpenGateConfig(dev, ch, code, result);
            break;
        case 12:
            Q_EMIT updateSetDeviceConfigByFunction_LPRAreaSetConfig(dev, ch, code, result);
            break;
        default:
            break;
        }
        break;
    case TESRA_CONFIG_UPGRADE:
        // Batch and single upgrades arrive as the same event with the same arguments; channel 2
        // alone marks the batch. extra is passed at full width here, not through the int copy in
        // result.
        if (channel == 2)
            Q_EMIT updateDeviceBatchUpgradeProgress(device, extra, ch, code, int(data), int(data2));
        else
            Q_EMIT updateDeviceUpgradeProgress(device, extra, ch, code, int(data), int(data2));
        break;
    default:
        break;
    }
}

// Turns a live alarm into a log record, so that listeners handle it in the same form as a logged
// one. An alarm whose switch is off ends here and raises no signal.
void CGlobalLogic::handleAlarmEvent(int alarmType, intptr_t device, intptr_t channel, intptr_t time, intptr_t status)
{
    if (!alarmSwitchOn(alarmType))
        return;
    Tesra_LogInfo record;
    // Clearing the record first gives each field not set below a defined value of zero, and its
    // texts a NUL at the start.
    std::memset(&record, 0, sizeof record);
    record.LogType = 1;
    record.SubType = alarmType;
    // The event's time is in seconds since 1970 UTC; the record takes local time, so 0 becomes
    // 01:00 on 1 January 1970 where the clock is one hour ahead of UTC.
    setLocalTime(&record, QDateTime::fromSecsSinceEpoch(qint64(time)).toLocalTime());
    record.DeviceID = int(device);
    record.Channel = int(channel);
    record.State = -1;
    record.Extra = int(status);
    Q_EMIT alarmInfo(record);
}
