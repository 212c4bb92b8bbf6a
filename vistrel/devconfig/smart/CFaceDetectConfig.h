// The face detection page (config id 74): for the current channel the
// on/off switch, the detection rectangle drawn over a picture captured from
// the channel, the week plan, the alarm interval, the linkage as lists and
// the alarm sound. A tab of the smart-alert container, which relays its
// picture requests and drives it with its own buttons; the page's own
// buttons stay hidden.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <functional>

struct FACE_CHECK_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class CFaceDetectSelectAreaConfig;
class QCheckBox;
class QLineEdit;
class QToolButton;

class CFaceDetectConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kFaceCheck;
    static constexpr int kLength = tesraconfig::kFaceCheckLength;

    explicit CFaceDetectConfig(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    CFaceDetectSelectAreaConfig *areaDialog() const { return m_area; }
    // Carries the style's name "CommonToolButton" once the form is built.
    QToolButton *areaButton() const { return m_areaButton; }
    // Runs a modal dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner);

Q_SIGNALS:
    void catchPicture();
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onBtnLprInfoSetting();
    void onUpdateCapturePic(QString path);
    void onOK();
    void onApply();

private:
    void buildForm();
    void setChildrenEnabled(bool enabled);
    void runDialog(QWidget *dialog);

    FACE_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    CFaceDetectSelectAreaConfig *m_area = nullptr;
    std::function<void(QWidget *)> m_runDialog;

    QCheckBox *m_enable = nullptr;
    QLineEdit *m_interval = nullptr;
    QToolButton *m_areaButton = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
