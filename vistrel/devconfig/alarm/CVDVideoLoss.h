// The video loss tab of the video-detect window (config id 49): whether the
// device raises an alarm when a channel loses its video, and the alarm
// linkage panel. Edits the record in place: every byte it does not show
// goes back as the device sent it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct VIDEO_LOSS_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class QCheckBox;
class QComboBox;

class CVDVideoLoss : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kVideoLossAlarm;
    static constexpr int kLength = tesraconfig::kVideoLossAlarmLength;

    explicit CVDVideoLoss(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;

Q_SIGNALS:
    void updateConfigByChannelChanged(long device, int channel);

private:
    void buildForm();

    VIDEO_LOSS_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    QCheckBox *m_enable = nullptr;
};
