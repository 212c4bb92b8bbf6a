// The face-motion detection page (config id 344, 33,844 bytes per channel):
// detection on or off, the week plan, the tour grid, a PTZ action per
// channel, the notification switches and the alarm sound (a beep, or one of
// the device's voice files, with the custom voice dialog for the two custom
// voice ids).
//
// The linkage rows are the alarm linkage panel's compact form over the block
// at byte 72; only the tour, PTZ and switch rows show, and the panel runs
// the alarm sound row the page places among them. The voice list offered is
// list A for devices of device type 2 and list B for the others, each
// switched on by its own flag byte. A stored voice id the list cannot
// show (no entry with it, or no list at all) goes back as read unless the
// operator picks a voice. Every byte the page does not show goes back to
// the device as it was read.
//
// Its object name is the face detection page's as well: look pages up by
// function id, never by name.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <functional>

struct FACEMOTION_CHECK_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class QCheckBox;
class QToolButton;

class CFaceMotionDetectConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kFaceMotionCheck;
    static constexpr int kLength = tesraconfig::kFaceMotionCheckLength;
    static constexpr int kLinkageBase = 72;

    explicit CFaceMotionDetectConfig(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    // Runs a modal dialog (the week plan and the voice dialog); tests
    // replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner);

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onOK();
    void onApply();

private:
    void runDialog(QWidget *dialog);

    FACEMOTION_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    std::function<void(QWidget *)> m_runDialog;

    QCheckBox *m_enable = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
