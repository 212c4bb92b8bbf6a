// The camera masking tab of the video-detect window (config id 48): whether
// the device raises an alarm when a camera's view is masked, how sensitive
// it is, and the alarm linkage panel. Edits the record in place: every byte
// it does not show goes back as the device sent it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct SHELTER_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class QCheckBox;
class QComboBox;

class CVDBlindDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kShelterAlarm;
    static constexpr int kLength = tesraconfig::kShelterAlarmLength;

    explicit CVDBlindDetect(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;

Q_SIGNALS:
    void updateConfigByChannelChanged(long device, int channel);

private:
    void buildForm();

    SHELTER_ALARM_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_sensitivity = nullptr;
    // The stored level could not be shown (outside 1 to 6): it goes back as
    // read unless the operator picks one.
    bool m_levelShown = true;
};
