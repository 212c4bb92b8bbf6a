// One lamp channel of a device's ballast bus: its name, normal or abnormal
// state, output with the four preset gears A to D and an off button, switch
// times, control mode and its protect temperature or illumination value.
// "Set" re-reads the channel through the settings panel and then opens the
// light control dialog on the fresh record.
//
// The panel never talks to the device: it keeps its own copy of the whole
// configuration, works on the record of its channel and emits its changes
// (ballastCfgChange) and its requests (refreshBtnClicked,
// ballastStatusThreadControl) for the settings panel to carry out. The
// settings panel writes m_timeOffset and m_fahrenheit directly.
#pragma once

#include "tesralink/TesraDeviceRecords.h"

#include <QString>
#include <QWidget>

#include <memory>

class CLightControlDialog;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class CBallastChannelSetWidget : public QWidget
{
    Q_OBJECT

public:
    // number: the channel number, 1 to 4.
    CBallastChannelSetWidget(QWidget *parent, int number);
    ~CBallastChannelSetWidget() override;

    int index() const { return m_index; }
    CLightControlDialog *dialog() const { return m_dialog.get(); }
    // The record of this panel's channel in its copy of the configuration.
    Tesra_EBM_Cfg *channelRecord() { return &m_cfg.channels[m_index]; }
    QTimer *blinkTimer() const { return m_blinkTimer; }
    bool isAbnormal() const { return m_abnormal; }
    bool isAlarmBlinking() const { return m_alarmBlink; }
    bool isScheduledRefresh() const { return m_scheduledRefresh; }
    int gear(int which) const;

    int m_timeOffset = 0;
    bool m_fahrenheit = false;

    // The form.
    QLabel *label_title = nullptr;
    QLabel *label_channelStatus = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnA = nullptr;
    QPushButton *btnB = nullptr;
    QPushButton *btnC = nullptr;
    QPushButton *btnD = nullptr;
    QLabel *label_status = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnSet = nullptr;
    QSlider *horizontalSlider = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *label_bootTime = nullptr;
    QLabel *label_shutdownTime = nullptr;
    QLabel *label_Ctype = nullptr;
    QLabel *label_tempcontrol = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_runstatus = nullptr;

Q_SIGNALS:
    void powerChange(int power);
    void ballastCfgChange(Tesra_EBM_Cfg *cfg, int index, int offset, int powerOnly);
    void refreshBtnClicked(int index);
    void ballastStatusThreadControl(bool start);

public Q_SLOTS:
    void setDialog();
    void btnAClicked();
    void btnBClicked();
    void btnCClicked();
    void btnDClicked();
    void btnOpenClicked();
    void btnReFreshClicked();
    void powerStatusChange(int power);
    void powerSave();
    void updateData();
    void decInfoChange(Tesra_EBM_CfgAll *all);
    void updateDevInfo(Tesra_EBM_Cfg cfg);
    void updateChannelStatus(uint channelStatus);
    void blinkStatus();
    void updateBallastStatus(Tesra_EBMSensorInfo *status);
    void clearBallastCfg();

private:
    void buildForm();
    void gearClicked(int gearValue, QPushButton *button);
    void sendPower();
    // Moves the slider without taking its value as the operator's output.
    void moveSlider(int value);
    void showPower(int power);
    void showMode(int mode, int protectTemp, int illumSet, int status, const QString &boot, const QString &shutdown);
    void checkOnly(QPushButton *button);

    std::unique_ptr<CLightControlDialog> m_dialog;
    int m_gearA = 100;
    int m_gearB = 80;
    int m_gearC = 50;
    int m_gearD = 20;
    QString m_runStatus;
    QString m_title;
    bool m_alarmBlink = false;
    bool m_abnormal = false;
    bool m_scheduledRefresh = false;
    bool m_openDialog = false;
    bool m_valuePhase = false;
    bool m_abnormalPhase = true;
    int m_index = 0;
    Tesra_EBM_CfgAll m_cfg {};
    QTimer *m_blinkTimer = nullptr;
};
