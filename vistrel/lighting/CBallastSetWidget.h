// The right-hand side of the lighting page: for the bound device it reads
// the whole lighting configuration (308), shows the device clock, version and
// sensors, hosts the four channel panels and writes their changes back, and
// polls the live state (309) every 2 seconds on its status worker.
//
// Records handed to the library: each configuration read and each status
// poll gets a buffer of its own, which the library fills on its thread; the
// answer (on the GUI thread) copies it into the panel's record and frees it.
// A save hands the panel's own configuration, which lives as long as the
// panel. The status worker waits on a condition between polls, so a stop
// never waits out a poll interval, and the GUI thread never sleeps: the
// short pauses after an answer are single-shot timers.
#pragma once

#include "tesralink/TesraDeviceRecords.h"

#include <QMutex>
#include <QWaitCondition>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>

class CBallastChannelSetWidget;
class CGlobalLogic;
class CLiveRequestBook;
class CVistrelThread;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

class CBallastSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CBallastSetWidget(QWidget *parent = nullptr);
    ~CBallastSetWidget() override;

    CBallastChannelSetWidget *channelPanel(int index) const { return m_channels[index]; }
    const Tesra_EBM_CfgAll &config() const { return m_cfg; }
    const Tesra_EBMSensorInfo &sensors() const { return m_status; }
    int timeOffset() const { return m_timeOffset; }
    long boundDevice() const { return m_device.load(); }
    bool isFahrenheit() const { return m_fahrenheit; }
    // Whether the status loop is running (or starting).
    bool isPolling() const;
    QWidget *loadingOverlay() const { return m_loading; }

    void StartBallastStatusThread();
    void StopBallastStatusThread();

    // The form.
    QLabel *label_WndTitle = nullptr;
    QLabel *label_Version = nullptr;
    QLabel *label_temp1 = nullptr;
    QLabel *label_temp_1 = nullptr;
    QLabel *label_temp2 = nullptr;
    QLabel *label_temp_2 = nullptr;
    QLabel *label_humidity = nullptr;
    QLabel *label_hum_1 = nullptr;
    QLabel *label_485Status = nullptr;
    QLabel *label_ill1 = nullptr;
    QLabel *label_ill_1 = nullptr;
    QLabel *label_ill2 = nullptr;
    QLabel *label_ill_2 = nullptr;
    QLabel *label_time = nullptr;
    QFrame *frame1 = nullptr;
    QFrame *frame2 = nullptr;
    QFrame *frame3 = nullptr;
    QFrame *frame4 = nullptr;
    QPushButton *btnApply = nullptr;

Q_SIGNALS:
    void deviceChange(Tesra_EBM_CfgAll *cfg);
    void showLoading();
    void hideLoading();

public Q_SLOTS:
    void save();
    void timerUpdate();
    void deviceChanged(long device, int channel);
    void onDeviceConfigUpdate(long device, int channel, int command, const char *buffer, int length, int result);
    void onDeviceConfigSaved(long device, int channel, int command, int result);
    void ballastSetUpdate(Tesra_EBM_Cfg *cfg, int index, int offset, int powerOnly);
    void updateBallastStatus();
    void refreshChannel(int index);
    void updateBallastStatusThread(bool bStart);
    void paintEvent(QPaintEvent *event) override;

private:
    static int statusLoop(void *self);
    void runStatusLoop();
    // Asks the loop to end without waiting for it.
    void raiseStop();
    void buildForm();
    void readConfig();
    void setTimeOffset(int offset);

    CBallastChannelSetWidget *m_channels[4] = {};
    Tesra_EBM_CfgAll m_cfg {};
    Tesra_EBMSensorInfo m_status {};
    int m_timeOffset = 0;
    // Read by the status loop at each poll.
    std::atomic<long> m_device { 0 };
    CVistrelThread *m_thread = nullptr;
    int m_pendingIndex = -1;
    bool m_fahrenheit = false;
    QWidget *m_loading = nullptr;
    QTimer *m_clockTimer = nullptr;
    // The pause after a configuration answer before polling resumes; a stop
    // asked for meanwhile cancels it.
    QTimer *m_resumeTimer = nullptr;
    CGlobalLogic *m_facade = nullptr;

    // The status loop's state, under m_lock.
    mutable QMutex m_lock;
    QWaitCondition m_wake;
    bool m_stop = false;
    bool m_looping = false;
    // Each poll's buffer until its answer.
    std::map<const void *, std::unique_ptr<char[]>> m_pendingPolls;
    // Configuration read copies awaiting their answer (GUI thread only); the
    // book goes on to free what is unanswered when the panel goes.
    CLiveRequestBook *m_book = nullptr;
};
