// The human detection page (config id 302): per channel the on/off switch,
// sensitivity, wandering time, interval, alarm lights and the alarm linkage
// with its alarm sound. The record holds 64 channel entries and both voice
// lists; the page edits the current channel's entry in place and sends the
// whole record back, so every other byte goes back as the device sent it.
#pragma once

#include "HumanDetectForm.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct HUMAN_MOTION_DETECT_CONFIG;
struct Tesra_HumanDetectEntry;
class CAlarmLinkagePanel;

class CDVRHumanDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kHumanDetect;
    static constexpr int kLength = tesraconfig::kHumanDetectLength;

    explicit CDVRHumanDetect(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    const HumanDetectForm &form() const { return m_form; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();
    void updateConfigByChannelChanged(long device, int channel);

private:
    void setChildrenEnabled(bool enabled);
    // The entry of the page's channel; null for a channel past the record's 64.
    Tesra_HumanDetectEntry *entry() const;

    HUMAN_MOTION_DETECT_CONFIG *m_record = nullptr;
    HumanDetectForm m_form;
    CAlarmLinkagePanel *m_linkage = nullptr;
};
