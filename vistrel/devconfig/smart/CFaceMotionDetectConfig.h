// The face-motion detection page (config id 344, 33,844 bytes per channel):
// detection on or off, the week plan, the tour grid, a PTZ action per
// channel, the notification switches and the alarm sound (a beep, or one of
// the device's voice files, with the custom voice dialog for the two custom
// voice ids).
//
// The linkage rows come from the shared linkage controls over the block at
// byte 72; only the tour, PTZ and switch rows show. The voice list the page
// offers is list A for devices of device type 2 and list B for the others,
// each switched on by its own flag byte. A stored voice id the list cannot
// show (no entry with it, or no list at all) goes back as read unless the
// operator picks a voice. Every byte the page does not show goes back to
// the device as it was read.
//
// Its object name is the face detection page's as well: look pages up by
// function id, never by name.
#pragma once

#include "devconfig/frame/CConfigPageBase.h"

#include <functional>

struct FACEMOTION_CHECK_ALARM_CONFIG_INFO;
class CAlarmLinkageControls;
class CSetSoundPlayType;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class CFaceMotionDetectConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = 344;
    static constexpr int kLength = 33844;
    static constexpr int kLinkageBase = 72;

    explicit CFaceMotionDetectConfig(QWidget *parent = nullptr);
    ~CFaceMotionDetectConfig() override;

    CAlarmLinkageControls *linkage() const { return m_linkage; }
    // Null until "Setting" of the sound row is first clicked.
    CSetSoundPlayType *soundDialog() const { return m_soundDialog; }
    // The channel of the last accepted answer, -1 before the first.
    int pageChannel() const { return m_channel; }
    // Runs a modal dialog (the week plan and the voice dialog); tests
    // replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner);

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onAlarmSoundSelected(int index);
    void onSoundPlayTypeChanged(int nIndex);
    void on_btnSetSound_clicked();
    void onOK();
    void onApply();

private:
    bool beepOffered() const;
    bool voiceFlag() const;
    // Whether the Alarm Sound item `index` is "Voice".
    bool voiceChosen(int index) const;
    void setSoundRowVisible(bool visible);
    void fillSound();
    void runDialog(QWidget *dialog);

    FACEMOTION_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    int m_channel = -1;
    CAlarmLinkageControls *m_linkage = nullptr;
    CSetSoundPlayType *m_soundDialog = nullptr;
    std::function<void(QWidget *)> m_runDialog;
    // The sound file list shows the stored voice id (or the operator's
    // pick); otherwise a save keeps the stored id.
    bool m_voiceIdShown = false;
    // The Alarm Sound row shows (beep or voices offered).
    bool m_soundShown = false;

    QCheckBox *m_enable = nullptr;
    QLabel *m_alarmSoundLabel = nullptr;
    QComboBox *m_alarmSound = nullptr;
    QLabel *m_soundPlayTypeLabel = nullptr;
    QComboBox *m_soundPlayType = nullptr;
    QToolButton *m_setSound = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
