// The plate detection page (config id 72): for the current channel the
// on/off switch, the plate area and prefix edited in the plate dialog over a
// picture captured from the channel, the week plan, the alarm interval and
// the linkage as lists. A tab of the smart-alert container, which relays its
// picture requests and drives it with its own buttons; the page's own
// buttons stay hidden.
//
// Rows the device hides are neither checked nor rewritten: with no outputs
// the output flags, their on byte and delay go back as read, and without
// record linkage the record delay is not checked. Lists stop at 64
// channels, as many as the record's PTZ table holds.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <functional>

struct PLATE_CHECK_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class CLPRConfig;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

class CLPRDetectConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kPlateCheck;
    static constexpr int kLength = tesraconfig::kPlateCheckLength;
    static constexpr int kMaxChannels = 64;

    explicit CLPRDetectConfig(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    CLPRConfig *plateDialog() const { return m_plate; }
    // Both "Setting" buttons carry the style's name "CommonToolButton".
    QToolButton *lprInfoButton() const { return m_lprInfo; }
    QToolButton *periodButton() const { return m_period; }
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

    PLATE_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    CLPRConfig *m_plate = nullptr;
    std::function<void(QWidget *)> m_runDialog;

    QCheckBox *m_enable = nullptr;
    QComboBox *m_sensitivity = nullptr;
    QLineEdit *m_interval = nullptr;
    QToolButton *m_lprInfo = nullptr;
    QToolButton *m_period = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
