// The face detection page (config id 74): for the current channel the
// on/off switch, the detection rectangle drawn over a picture captured from
// the channel, the week plan, the alarm interval, the linkage as lists and
// the alarm sound. A tab of the smart-alert container, which relays its
// picture requests and drives it with its own buttons; the page's own
// buttons stay hidden.
#pragma once

#include "devconfig/frame/CConfigPageBase.h"

#include <functional>

struct FACE_CHECK_ALARM_CONFIG_INFO;
class CAlarmComboLinkage;
class CFaceDetectSelectAreaConfig;
class CSetSoundPlayType;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CFaceDetectConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = 74;
    static constexpr int kLength = 18208;

    explicit CFaceDetectConfig(QWidget *parent = nullptr);
    ~CFaceDetectConfig() override;

    CAlarmComboLinkage *linkage() const { return m_linkage; }
    CFaceDetectSelectAreaConfig *areaDialog() const { return m_area; }
    CSetSoundPlayType *soundDialog() const { return m_soundDialog; }
    // Both carry the style's name "CommonToolButton" once the form is built.
    QToolButton *areaButton() const { return m_areaButton; }
    QPushButton *setSoundButton() const { return m_setSound; }
    // Runs a modal dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner);

Q_SIGNALS:
    void catchPicture();
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onRecordChannelSelected(int index);
    void onAlarmOutChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onRecordEnableStatusChanged(int state);
    void onAlarmOutEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int index);
    void onPTZActivitionParamEdit(const QString &text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();
    void onEnableCheckStatusChanged(int state);
    void onBtnLprInfoSetting();
    void onUpdateCapturePic(QString path);
    void onAlarmSoundSelected(int index);
    void onSoundPlayTypeChanged(int index);
    void on_btnSetSound_clicked();
    void onOK();
    void onApply();

private:
    void buildForm();
    void setChildrenEnabled(bool enabled);
    bool beepOffered() const;
    bool isVoiceIndex(int index) const;
    void setVoiceWidgetsVisible(bool visible);
    void fillSound();
    void readSound();
    void runDialog(QWidget *dialog);

    FACE_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmComboLinkage *m_linkage = nullptr;
    CFaceDetectSelectAreaConfig *m_area = nullptr;
    CSetSoundPlayType *m_soundDialog = nullptr;
    std::function<void(QWidget *)> m_runDialog;
    // The voice the list shows is the stored one (or the operator's pick);
    // otherwise the stored voice id goes back as read.
    bool m_voiceIdShown = true;
    bool m_soundShown = false;

    QCheckBox *m_enable = nullptr;
    QLineEdit *m_interval = nullptr;
    QComboBox *m_alarmSound = nullptr;
    QComboBox *m_soundPlayType = nullptr;
    QLabel *m_soundPlayTypeLabel = nullptr;
    QPushButton *m_setSound = nullptr;
    QToolButton *m_areaButton = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
