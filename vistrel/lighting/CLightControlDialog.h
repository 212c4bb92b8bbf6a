// The modal dialog that edits every setting of one lamp channel: name,
// control mode, the four power gears, switch-on and switch-off times,
// protect temperature with its unit and model, illumination set value with
// its model, and the device clock. It works on a copy of the channel record
// (m_cfg) and never talks to the device; its channel panel loads it with
// initLightSet, runs it and, when it was accepted, takes m_cfg and
// m_timeOffset back.
//
// The caller sets m_controlName and m_systemTime before initLightSet.
#pragma once

#include "tesralink/TesraDeviceRecords.h"
#include "ui/CBoxDialog.h"

#include <QDateTime>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class CLightControlDialog : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CLightControlDialog(int channel, QWidget *parent = nullptr);
    ~CLightControlDialog() override;

    int m_channel = 0;
    Tesra_EBM_Cfg m_cfg {};
    int m_timeOffset = 0;
    QDateTime m_systemTime;
    int m_gearA = 100;
    int m_gearB = 75;
    int m_gearC = 50;
    int m_gearD = 20;
    QString m_modeText;
    QString m_valueText;
    QString m_controlName;
    QString m_bootTimeText;
    QString m_shutdownTimeText;
    int m_illumControl = 0;
    int m_timeControl = 0;
    int m_fahrenheit = 0;

    // The form.
    QDateTimeEdit *dateTimeEdit_system = nullptr;
    QComboBox *comboBox_temp = nullptr;
    QLabel *label_channelNum = nullptr;
    QLabel *label_Set = nullptr;
    QLineEdit *lineEdit_CName = nullptr;
    QCheckBox *checkBox_remote = nullptr;
    QCheckBox *checkBox_time = nullptr;
    QCheckBox *checkBox_temp = nullptr;
    QCheckBox *checkBox_lllumination = nullptr;
    QLineEdit *lineEdit_A = nullptr;
    QLineEdit *lineEdit_B = nullptr;
    QLineEdit *lineEdit_C = nullptr;
    QLineEdit *lineEdit_D = nullptr;
    QTimeEdit *timeEdit_Open = nullptr;
    QTimeEdit *timeEdit_Close = nullptr;
    QLineEdit *lineEdit_temp = nullptr;
    QLabel *label_temp = nullptr;
    QComboBox *comboBox_tempSet = nullptr;
    QLineEdit *lineEdit_lllumination = nullptr;
    QComboBox *comboBox_llluminationSet = nullptr;
    QPushButton *BtnSet = nullptr;
    QPushButton *cancelButton = nullptr;

    // A field's text as a decimal whole number (blanks around it allowed);
    // anything else reads as 0.
    static int numberOf(const QString &text);

Q_SIGNALS:
    void dialogExit();

public Q_SLOTS:
    void initLightSet(Tesra_EBM_Cfg cfg);
    void setBtnClicked();
    void setPower();
    void getPower();
    void tempModeChanged(int index);
    void tempControlModelChange(int index);
    void lightControlModelChange(int index);
    void checkBtnRemoteClicked();
    void checkBtnTimeClicked();
    void checkBtnTempClicked();
    void checkBtnLlluminationClicked();
    void OnControlNameChange();
    void updateTime();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();

    // Set while initLightSet selects the unit: the number it loaded is
    // already in that unit.
    bool m_loadingUnit = false;
    // The clock editor's value as loaded: left so, a save keeps the caller's
    // offset instead of moving the clock back by the time the dialog was open.
    QDateTime m_loadedSystemTime;
};
