/*
 * Turns the library's raw event numbers into Qt signals and answers most of them in slots of the
 * same object. An event enters through the static callback, is decoded in handleEvent, and reaches
 * its slot through the connections made in the constructor; the slots then call the thin wrappers
 * around the library further down. A dropped video and a returning device are linked through
 * CGlobalData: one slot stores the window there, and reconnectRealPlay later takes it out and
 * starts it again. Toasts go directly to a replaceable sink guarded by its own lock.
 */
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "FancyMessageBox.h"
#include "SkedraLog.h"
#include "core/AlarmStart.h"
#include "core/CMainIni.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <cstring>

CGlobalLogic *CGlobalLogic::s_instance = nullptr;

namespace {

const int kClientTypeSkedra = 1;
const int kRecordRight = 9;
const int kAlarmRecordAfter = 15;

// Address 0 gives a null string. Otherwise the text is copied, so the result no longer depends on
// the library's buffer.
QString libText(intptr_t address)
{
    return address ? QString::fromUtf8(reinterpret_cast<const char *>(address)) : QString();
}

// Reads at most size bytes, so a field filled to its end without a terminating zero is not
// overrun.
QString fixedText(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, size)));
}

// onAlarmInfo reads the struct without checking whether the lookup succeeded, so it has to be
// initialised before it is passed on.
Tesra_DeviceInfo defaultDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

} // namespace

CGlobalLogic *CGlobalLogic::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalLogic;
    return s_instance;
}

void CGlobalLogic::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CGlobalLogic::CGlobalLogic()
    : QObject(nullptr)
    , m_toastSink(showFancyMessage)
{
    // Library threads may ask for a toast at once; it must live on this thread.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        FancyMessageBox::instance();
    // The object's own address goes in as the user value and comes back with each event; that is
    // how the static callback finds the facade. The toast sink is set in the initialiser list, so
    // it is in place before an event can arrive.
    Tesra_Client_Init(0, &CGlobalLogic::eventCallback, reinterpret_cast<intptr_t>(this), kClientTypeSkedra);

    // A queued signal copies its arguments through the meta type system, so the struct that
    // alarmInfo carries must be registered to cross threads.
    qRegisterMetaType<Tesra_DeviceInfo>("Tesra_DeviceInfo");
    qRegisterMetaType<Tesra_LogInfo>("Tesra_LogInfo");
    // These connections have the default type: a signal emitted on another thread is queued to
    // this object's thread, while one emitted on that thread runs its slot at once.
    connect(this, &CGlobalLogic::updateDeviceStatus, this, &CGlobalLogic::onUpdateDeviceStatus);
    connect(this, &CGlobalLogic::updateRealPlayStatus, this, &CGlobalLogic::onUpdateRealPlayStatus);
    connect(this, &CGlobalLogic::closeVideoByDeviceDisConnect, this, &CGlobalLogic::onCloseVideoByDeviceDisConnect);
    connect(this, &CGlobalLogic::alarmInfo, this, &CGlobalLogic::onAlarmInfo);
    connect(this, &CGlobalLogic::notifyRebootResult, this, &CGlobalLogic::onNotifyRebootResult);
}

CGlobalLogic::~CGlobalLogic()
{
    // Runs before the members are destroyed, so the sink and its lock still exist for events that
    // arrive up to the shutdown.
    Tesra_Client_UnInit();
}

void CGlobalLogic::setToastSink(std::function<void(const QString &)> sink)
{
    QMutexLocker locker(&m_sinkLock);
    m_toastSink = std::move(sink);
}

void CGlobalLogic::toast(const QString &text)
{
    // The sink is copied under the lock but called outside it. A slow sink then blocks no other
    // thread, and a sink that itself calls toast or setToastSink does not deadlock on the
    // non-recursive mutex.
    std::function<void(const QString &)> sink;
    {
        QMutexLocker locker(&m_sinkLock);
        sink = m_toastSink;
    }
    if (sink)
        sink(text);
}

// ---------------------------------------------------------------- events

void CGlobalLogic::eventCallback(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t user)
{
    if (auto *facade = reinterpret_cast<CGlobalLogic *>(user))
        facade->handleEvent(type, subType, v1, v2, v3, v4, v5, v6);
}

void CGlobalLogic::handleEvent(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    switch (type) {
    case 1:
        // Positive values collapse to 1, the only status that onUpdateDeviceStatus takes as
        // connected; the rest pass unchanged. So v3 = 7 is sent as 1, while v3 = -7 stays -7 and
        // counts as disconnected.
        if (subType == 3)
            Q_EMIT updateDeviceStatus(v1, v3 > 0 ? 1 : int(v3));
        else if (subType == 4)
            Q_EMIT updateDeviceStatus(v1, 0);
        else if (subType == 7)
            Q_EMIT notifyRebootResult(v1, int(v3));
        break;
    case 2:
        // A negative v6 overrides the state in v3: v3 = 1 with v6 = -3 is sent as -1.
        if (subType == 0)
            Q_EMIT updateRealPlayStatus(v1, int(v2), v6 < 0 ? -1 : int(v3));
        else if (subType == 1)
            Q_EMIT updateRealPlayStatus(v1, int(v2), 2);
        else if (subType == 3)
            Q_EMIT closeVideoByDeviceDisConnect(v1, int(v2), int(v3), int(v6));
        break;
    case TESRA_EVENT_WINDOW:
        // A picture that could not be taken, and the room to record in;
        // Skedra has no use for the others.
        if (subType == TESRA_WINDOW_CAPTURED && !v4)
            toast(tr("Capture Failed!"));
        else if (subType == TESRA_WINDOW_RECORD_DISK_ROOM)
            Q_EMIT recordDiskRoom(v3 == 0, v3 != 0 && v4 != 0);
        break;
    case 7:
        if (subType == 0 || subType == 1) {
            // The values are text addresses only for the subtypes handled here. They are turned
            // into strings inside the callback, not passed on as addresses through a signal.
            const QString text = libText(v4);
            if (!text.isEmpty())
                toast(text);
        } else if (subType == TESRA_TEXT_RECORD_DISK_UNFREED) {
            // The two-argument arg() fills both places in one pass, so a "%2" inside the first
            // text is not replaced by the second.
            toast(tr("Recording disk %1 has no room the overwrite can free: %2. Nothing is recorded there until room "
                     "is made")
                      .arg(libText(v4), libText(v5)));
        }
        break;
    case 8: {
        // Every alarm type goes on: no AlarmGlobal switch applies here.
        Tesra_LogInfo record;
        // Clears the fields that are not set below, so the record carries no leftover stack
        // contents.
        std::memset(&record, 0, sizeof record);
        record.LogType = 1;
        record.SubType = subType;
        const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(v3)).toLocalTime();
        record.Year = time.date().year();
        record.Month = time.date().month();
        record.Day = time.date().day();
        record.Hour = time.time().hour();
        record.Minute = time.time().minute();
        record.Second = time.time().second();
        record.DeviceID = int(v1);
        record.Channel = int(v2);
        record.State = -1;
        record.Extra = int(v4);
        Q_EMIT alarmInfo(record);
        break;
    }
    default:
        break;
    }
}

void CGlobalLogic::onUpdateDeviceStatus(long device, int status)
{
    if (status == 1) {
        Q_EMIT deviceConnected(device);
        reconnectRealPlay(device);
    } else {
        Q_EMIT deviceDisconected(device);
    }
    // Sent for both outcomes, despite its name, and after the more specific signal and the
    // reopening of windows.
    Q_EMIT updateDeviceDisconnectStatus(device, status);
}

void CGlobalLogic::onUpdateRealPlayStatus(long, int, int) { }

// Stopping the preview drops the window from the play list, so what is needed to reopen it is
// built from the event's arguments and kept in the separate reconnect list.
void CGlobalLogic::onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream)
{
    stopPreviewByWnd(window, 0);
    PlayWindowInfo info;
    info.device = int(device);
    info.channel = channel;
    info.window = window;
    info.stream = stream;
    CGlobalData::Instance()->addReconnectWindow(info);
}

void CGlobalLogic::onAlarmInfo(Tesra_LogInfo record)
{
    Tesra_DeviceInfo info = defaultDevice();
    getDeviceInfo(record.DeviceID, &info);
    const int alarmType = record.SubType;
    qCDebug(lcSkedra).noquote() << "Skedra CGlobalLogic::onAlarmInfo " << record.DeviceID
                                << fixedText(info.Address, sizeof info.Address) << record.Channel << alarmType
                                << record.Extra;
    // Recording is the record right's business, and over once all of it stopped.
    if (getUserPower(kRecordRight) == 0 || m_recordingStopped)
        return;
    if (isAlarmStart(alarmType, record.Extra))
        startAlarmRecord(record.DeviceID, record.Channel, alarmType);
    else
        stopAlarmRecord(record.DeviceID, record.Channel, alarmType);
}

// A result of 0 counts as a failure and reads "Unknown Error"; -4 gives "Reboot error,Timeout".
void CGlobalLogic::onNotifyRebootResult(long, int result)
{
    if (result > 0)
        toast(tr("Reboot device success"));
    else
        toast(tr("Reboot error") + QLatin1Char(',') + errorText(result));
}

QString CGlobalLogic::errorText(int code)
{
    switch (code) {
    case 1:
        return tr("Success");
    case 0:
        return tr("Unknown Error");
    case -1:
        return tr("Invalid Param");
    case -2:
        return tr("Device Not Exist");
    case -3:
        return tr("Offline");
    case -4:
        return tr("Timeout");
    case -5:
        return tr("Connect Server Error!");
    case -6:
        return tr("Group Not Exist");
    case -7:
        return tr("Invalid Password");
    case -8:
        return tr("User Not Exist");
    case -12:
        return tr("Device Name Is Exist");
    case -13:
        return tr("Device IP Is Exist");
    case -14:
        return tr("Group Is Exist");
    case -15:
        return tr("No power");
    case -25:
        return tr("Function is not supported");
    case -27:
        return tr("User is Locked");
    case -28:
        return tr("In BlackList");
    case -100:
        return tr("Success") + QLatin1Char(',') + tr("Take effect affter reboot device");
    default:
        return tr("Unknown Error");
    }
}

// ---------------------------------------------------------------- calls

int CGlobalLogic::createPlayWindow(int window, uintptr_t nativeWindow, int kind)
{
    return Tesra_Client_CreatePlayWindow(window, nativeWindow, kind);
}

int CGlobalLogic::userLogin(const QString &name, const QString &password, int accountType, const char *server)
{
    // The UTF-8 temporaries live until the end of this statement, so the pointers are valid for
    // the duration of the call only.
    return Tesra_Client_UserLogin(name.toUtf8().constData(), password.toUtf8().constData(), accountType, server);
}

int CGlobalLogic::getUserPower(int right)
{
    return Tesra_Client_GetUserPower(right);
}

int CGlobalLogic::getLoginedUser(Tesra_UserInfo *user)
{
    return Tesra_Client_GetLoginedUser(user);
}

int CGlobalLogic::getDeviceInfo(long device, Tesra_DeviceInfo *info)
{
    // The same code that errorText shows as "Invalid Param".
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceInfo(int(device), info);
}

int CGlobalLogic::stopAllRecord()
{
    // Nothing clears this flag again, so it holds for the life of the object.
    m_recordingStopped = true;
    return Tesra_Client_StopAllRecord();
}

int CGlobalLogic::startAlarmRecord(long device, int channel, int alarmType)
{
    // With a pre-record time of 10 and now at 1000, the range asked for is 990 to 1015.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    return Tesra_Client_StartAlarmRecord(
        int(device), channel, alarmType, now - CMainIni::getPreRecordTime(), now + kAlarmRecordAfter);
}

int CGlobalLogic::stopAlarmRecord(long device, int channel, int alarmType)
{
    return Tesra_Client_StopAlarmRecord(int(device), channel, alarmType, 0, 0);
}

int CGlobalLogic::startPreview(long device, int channel, int window, int stream)
{
    CGlobalData *data = CGlobalData::Instance();
    data->removePlayWindow(window);
    PlayWindowInfo info;
    info.device = int(device);
    info.channel = channel;
    info.window = window;
    info.stream = stream;
    // The entry is made before the library call and stays whatever that returns. The list
    // therefore tells which windows were asked to play; isWindowPlaying asks the library itself.
    data->addPlayWindow(info);
    return Tesra_Client_StartPreview(int(device), window, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int window, int userSource)
{
    CGlobalData::Instance()->removePlayWindow(window);
    return Tesra_Client_StopPreviewByWnd(window, userSource);
}

bool CGlobalLogic::isWindowPlaying(int window)
{
    return Tesra_Client_IsWindowPlaying(window);
}

void CGlobalLogic::reconnectRealPlay(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    // A failed lookup gives 0 channels, so nothing is reopened and the stored entries wait for the
    // next connect. With 4 analog and 2 digital channels the loop tries 0 to 5.
    const int channels = getDeviceInfo(device, &info) > 0 ? info.AnalogChan + info.DigitalChan : 0;
    CGlobalData *data = CGlobalData::Instance();
    for (int channel = 0; channel < channels; ++channel) {
        int window = -1;
        int stream = 0;
        const bool found = data->findReconnectWindow(int(device), channel, &window, &stream);
        if (!found)
            continue;
        qCDebug(lcSkedra) << "device " << device << "channel " << channel << "WndNo " << window
                          << "need reconnect real play = " << found;
        // The entry is used up in either case: a window that is already playing is left as it is
        // and is not tried again on a later connect.
        data->removeReconnectWindow(int(device), channel);
        if (isWindowPlaying(window)) {
            qCDebug(lcSkedra) << "window playing " << window;
        } else {
            startPreview(device, channel, window, stream);
            qCDebug(lcSkedra) << "start real play window no = " << window;
        }
    }
}
