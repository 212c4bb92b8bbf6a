// The vehicle-shape detection page (config id 361, the human detection
// record type): per analog channel the on/off switch, the sensitivity, the
// week plan and the linkage the device shows (alarm outputs, tour, PTZ,
// e-mail, log, phone report). The wandering time, interval, alarm lights,
// record, snapshot, FTP, message and buzzer settings stay in hidden widgets
// and go back as they came, within the widgets' ranges; the record delay,
// whose row is always hidden, is neither checked nor rewritten.
//
// The configuration library carries only the asked channel's vehicle-shape
// part (the first 2570 bytes of an entry, kept by the device as named JSON)
// and puts it at the start of the record. The page keeps the record's layout
// in its own copy and moves that part into the current channel's entry when
// it arrives and back to the start of the record when it is saved. Nothing of
// the record's head travels, so the alarm-output count, like the channel
// counts, is the current device's.
#pragma once

#include <memory>

#include "HumanDetectForm.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct HUMAN_MOTION_DETECT_CONFIG;
struct Tesra_HumanDetectEntry;
class CAlarmLinkagePanel;

class CCarShapeDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kCarShapeDetect;
    static constexpr int kLength = tesraconfig::kCarShapeDetectLength;

    explicit CCarShapeDetect(QWidget *parent = nullptr);
    ~CCarShapeDetect() override;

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
    Tesra_HumanDetectEntry *entry() const;

    // The record as it travels; the page's copy with the channel's entry.
    char *m_wire = nullptr;
    std::unique_ptr<HUMAN_MOTION_DETECT_CONFIG> m_view;
    HUMAN_MOTION_DETECT_CONFIG *m_record = nullptr;
    HumanDetectForm m_form;
    CAlarmLinkagePanel *m_linkage = nullptr;
};
