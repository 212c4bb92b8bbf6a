// Skedra's facade over TesraLink. Creating it initialises the library as the
// schedule client (client type 1), which then logs in the schedule's devices
// and records by the weekly schedule by itself; deleting it shuts the
// library down.
//
// Of the library's events it acts on six: device on/off line (reopens the
// windows closed when the device dropped), live video state (nothing),
// video closed by a device drop (remembers the window), reboot results and
// alarms (a toast; an alarm recording of the channel), and the room of the
// recording disks (recordDiskRoom, for the dialog to tell); it shows the
// toasts of library texts and failed pictures.
//
// stopAllRecord is final: the library's schedule stops with it, and alarms
// that arrive afterwards (while the program ends) start no recording.
//
// Alarm recording follows the shared alarm-start rule (isAlarmStart): an
// alarm that starts records the channel from now minus AlarmGlobal/
// PreRecordTime to now plus 15 s, one that ends stops it; a user without
// the record right records nothing.
//
// Threads: the event callback runs on library threads and only emits
// signals, which reach the facade queued on the GUI thread; every library
// call is made on the GUI thread.
#pragma once

#include "tesralink/TesraLink.h"

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

Q_DECLARE_METATYPE(Tesra_LogInfo)
Q_DECLARE_METATYPE(Tesra_DeviceInfo)

class CGlobalLogic : public QObject
{
    Q_OBJECT

public:
    static CGlobalLogic *Instance();
    static void UnInstance();

    // The event callback given to Tesra_Client_Init; user is the facade.
    static void eventCallback(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
        intptr_t v6, intptr_t user);
    // The text of a result code (reboot results).
    static QString errorText(int code);

    // Where toasts go (tests); the default shows Skedra's toast.
    void setToastSink(std::function<void(const QString &)> sink);
    // Shows a toast through the sink; from any thread.
    void toast(const QString &text);

    int createPlayWindow(int window, uintptr_t nativeWindow, int kind);
    int userLogin(const QString &name, const QString &password, int accountType, const char *server);
    int getUserPower(int right);
    int getLoginedUser(Tesra_UserInfo *user);
    int getDeviceInfo(long device, Tesra_DeviceInfo *info);
    int stopAllRecord();
    int startAlarmRecord(long device, int channel, int alarmType);
    int stopAlarmRecord(long device, int channel, int alarmType);
    int startPreview(long device, int channel, int window, int stream);
    int stopPreviewByWnd(int window, int userSource);
    bool isWindowPlaying(int window);
    // Reopens the windows of the device's channels that were closed when it dropped.
    void reconnectRealPlay(long device);

Q_SIGNALS:
    void updateDeviceStatus(long device, int status);
    void updateRealPlayStatus(long device, int channel, int state);
    void closeVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void notifyRebootResult(long device, int result);
    void alarmInfo(Tesra_LogInfo record);
    void deviceConnected(long device);
    void deviceDisconected(long device);
    void updateDeviceDisconnectStatus(long device, int status);
    // The library stopped recording because no disk has room beyond the
    // reserve (false), or has room again (true); each change once.
    // `marginOnly`: the disks have room beyond the reserve, but none the
    // margin a new recording needs; what records goes on.
    void recordDiskRoom(bool room, bool marginOnly = false);

public Q_SLOTS:
    void onUpdateDeviceStatus(long device, int status);
    void onUpdateRealPlayStatus(long device, int channel, int state);
    void onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream);
    void onAlarmInfo(Tesra_LogInfo record);
    void onNotifyRebootResult(long device, int result);

private:
    CGlobalLogic();
    ~CGlobalLogic() override;
    void handleEvent(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6);

    static CGlobalLogic *s_instance;
    // Set by stopAllRecord (GUI thread).
    bool m_recordingStopped = false;
    QMutex m_sinkLock;
    std::function<void(const QString &)> m_toastSink;
};
