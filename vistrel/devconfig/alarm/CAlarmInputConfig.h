// The alarm input page (config id 50): one alarm input at a time, either the
// device's own input of the chosen channel or the alarm input of the IPC
// camera on a digital channel, with its enable, sensor type and alarm
// linkage block. Edits the record in place: every byte it does not show goes
// back as the device sent it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct ALARM_IN_CONFIG_INFO;
struct ALARM_IN_INFO;
struct AlarmLinkageInputs;
class CAlarmLinkagePanel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CAlarmInputConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kAlarmIn;
    static constexpr int kLength = tesraconfig::kAlarmInLength;
    // The record holds this many IPC alarm inputs.
    static constexpr int kIpcInputs = 64;

    explicit CAlarmInputConfig(QWidget *parent = nullptr);

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    bool localOffered() const { return m_localOffered; }
    bool ipcOffered() const { return m_ipcOffered; }
    int ipcIndex() const { return m_ipcIndex; }
    // 0 local, 1 IPC: the kind last filled into the widgets.
    int kindInUse() const { return m_kindInUse; }

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onAlarmTypeSelected(int index);
    void onOK();
    void onApply();

private:
    void buildForm();
    // The block the week plan and the save use; null when none is.
    ALARM_IN_INFO *blockInUse() const;
    AlarmLinkageInputs linkageInputs(bool local) const;
    // Fills the widgets from one input; the alarm sound row only when
    // `withSound` (a change of kind keeps it).
    void blockFill(ALARM_IN_INFO *block, int kind, bool withSound);
    // What Enable means on this page besides the panel's rule.
    void applyEnableRules(int state);
    // Every direct child but Cancel.
    void setChildrenEnabled(bool enabled);

    ALARM_IN_CONFIG_INFO *m_record = nullptr;
    CAlarmLinkagePanel *m_linkage = nullptr;
    QComboBox *m_alarmType = nullptr;
    QLabel *m_alarmTypeLabel = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_sensorType = nullptr;
    QLineEdit *m_interval = nullptr;
    QComboBox *m_mobileMsg = nullptr;
    QComboBox *m_multiMedia = nullptr;
    QAbstractButton *m_apply = nullptr;
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_cancel = nullptr;
    bool m_localOffered = false;
    bool m_ipcOffered = false;
    int m_ipcIndex = 0;
    int m_kindInUse = 0;
};
