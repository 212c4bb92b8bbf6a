// The blur-check page (config id 73): whether the device checks the current
// channel's picture for blur, at which level and check frequency, in which
// weekly periods, and what the alarm triggers (the linkage as lists). A tab
// of the smart-alert container, which drives it with its own buttons; the
// page's own buttons stay hidden.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct BLUR_CHECK_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class QCheckBox;
class QLineEdit;
class QToolButton;

class CBlurCheckAlarmConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kBlurCheck;
    static constexpr int kLength = tesraconfig::kBlurCheckLength;

    explicit CBlurCheckAlarmConfig(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onStateChanged(int state);
    void onEnableCheckStatusChanged(int state);

private:
    void buildForm();
    void setChildrenEnabled(bool enabled);

    BLUR_CHECK_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_level = nullptr;
    QLineEdit *m_frequency = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
