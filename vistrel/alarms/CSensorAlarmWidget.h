// The sensor alarm window, one for the program: an always-on-top pop-up that
// collects external (sensor) alarms per device channel, rings the external
// alarm sound until the operator reacts, steps through the pending alarms,
// previews a channel in live view or stops its alarm, and drops alarms older
// than GUI/DiscardAlarmInfoTime. Its feed is CGlobalLogic::newSensorAlarmInfo.
//
// The window refuses Escape, Alt+F4 and closing while alarms are pending; it
// leaves through hideWidget() when the last alarm is gone.
//
// The expiry thread only wakes every m_expiryPeriodMs (a condition wait, so
// the destructor returns at once) and hands the pass to the GUI thread: the
// pass touches the alarm list model, which lives there. The list lock guards
// the two maps, the flags and the key on display.
#pragma once

#include "core/CGlobalLogic.h"
#include "core/IAlarmSound.h"
#include "ui/CDialogWidget.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QWaitCondition>

#include <functional>
#include <memory>

class CVistrelThread;
class QComboBox;
class QFrame;
class QLabel;
class QToolButton;

class CSensorAlarmWidget : public CDialogWidget
{
    Q_OBJECT

public:
    static CSensorAlarmWidget *Instance();
    static void UnInstance();

    // Tests: the sound players and the clock of the next instance.
    static void setSoundFactory(IAlarmSound::Factory factory);
    static void setClock(std::function<QDateTime()> clock);

    ~CSensorAlarmWidget() override;

    // The expiry pass (GUI thread): drops alarms older than the discard time
    // except the one on display.
    void checkTimeouts(bool fromThread);
    int pendingCount() const;
    QComboBox *alarmBox() const { return m_comboBox; }
    QToolButton *previewButton() const { return m_btnPreview; }
    QToolButton *stopButton() const { return m_btnProcess; }
    QLabel *valueLabel(const char *name) const;
    bool soundOn() const;

public Q_SLOTS:
    void addAlarmInfo(Tesra_LogInfo record);
    void onStopAlarmByKey(QString key);
    void onClearFinishedAlarmDevice(QString key);
    void onUpdataAfterClearFnishiedDevices();
    void checkAlarmInfo();
    void keyChanged(int index);
    void setComboBoxIndex(QString key);
    void preview();
    void onPreviewDevice(QString key);
    void onChangeComboBox();
    void onHideWidget();

Q_SIGNALS:
    void realPlaySensorAlarm(long device, int channel, QString key);
    void restoreStatusbeforePreview(long device, int channel, QString key);
    void changeComboBox();
    void hideWidget();
    void addSensorAlarmDevice(QString deviceName, QString key);
    void alarmInfoNumChanged(int count);
    void clearAlarmInfoDevice();
    void searchBtnToStopFlash(QString key);
    void clearBtnStateMap();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CSensorAlarmWidget();
    static int sensorAlarmThreadProc(void *widget);
    // Lock held.
    void rebuildSortedList();
    void playAlarmSound(bool on);
    QString sortKey(const Tesra_LogInfo &record) const;
    QDateTime now() const;
    QString deviceName(long device, bool *found);

    static QPointer<CSensorAlarmWidget> s_instance;

    QFrame *m_frame = nullptr;
    QComboBox *m_comboBox = nullptr;
    QToolButton *m_btnPreview = nullptr;
    QToolButton *m_btnProcess = nullptr;
    QLabel *m_alarmType = nullptr;
    QLabel *m_alarmTime = nullptr;
    QLabel *m_deviceName = nullptr;
    QLabel *m_channel = nullptr;
    QLabel *m_alarmInfoNum = nullptr;
    QLabel *m_intervalTip = nullptr;

    mutable QMutex m_lock;
    QMap<QString, Tesra_LogInfo> m_SensorAlarmInfo;
    QMap<QString, QString> m_sortAlarmInfo;
    QString m_keyOnDisplay;
    bool m_closeAllowed = false;
    bool m_saveLayout = false;
    bool m_soundOn = true;
    QStringList m_stateTexts;
    std::unique_ptr<IAlarmSound> m_sound;
    std::function<QDateTime()> m_clock;

    // The expiry thread and its wake-up.
    CVistrelThread *m_thread = nullptr;
    QMutex m_threadLock;
    QWaitCondition m_wake;
    bool m_running = true;
    unsigned long m_expiryPeriodMs = 1000000;
};
