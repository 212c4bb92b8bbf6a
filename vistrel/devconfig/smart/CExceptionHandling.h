// The abnormality page (config id 46): for each abnormal event the device
// offers (storage device missing, storage space low, storage failure, IP
// conflict, network disconnection) whether the device raises it and what it
// does then. One record covers the whole device; the page has no channel
// choice. The event combo's item data is the event number (0 to 4); the
// record stores the entries in the order 0, 2, 1, 4, 3.
//
// Edits live in the widgets of the event shown: choosing another event
// refills them from the record, and a save writes only the entry of the
// event shown, every other byte as read. With no event offered nothing is
// saved. The network event's record channels go back as read unless its
// channel list was filled from the record now shown.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct ABNORMAL_ALARM_CONFIG_INFO;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CExceptionHandling : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kAbnormalAlarm;
    static constexpr int kLength = tesraconfig::kAbnormalAlarmLength;
    // Event numbers (the combo's item data).
    enum Event { StorageMissing = 0, StorageLack = 1, StorageFailure = 2, IpConflict = 3, NetAbort = 4 };

    explicit CExceptionHandling(QWidget *parent = nullptr);

    // The form's toolButtonOK, toolButtonApply and toolButtonCancel (all
    // named "CommonToolButton" for the style sheet).
    QToolButton *okButton() const { return m_ok; }
    QToolButton *applyButton() const { return m_apply; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onEventSelected(int index);
    void onSelectRecordChannel(int index);
    void onEnableChannelRecord(int state);
    void onEnableFunction(int state);
    void onTimedAlarmIntervalChanged(int state);
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();

private:
    void buildForm();
    void fillRecordChannels(const unsigned char *channels);
    // The linkage flags of an event's entry and its enabled byte.
    unsigned char *linkageOf(int event) const;
    unsigned char *enableOf(int event) const;

    ABNORMAL_ALARM_CONFIG_INFO *m_record = nullptr;
    // The network event's channel list was filled from the record now held.
    bool m_recordChannelsFilled = false;

    QLabel *m_eventTag = nullptr;
    QComboBox *m_event = nullptr;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_screenTip = nullptr;
    QCheckBox *m_buzzer = nullptr;
    QCheckBox *m_email = nullptr;
    QCheckBox *m_phone = nullptr;
    QCheckBox *m_writeLog = nullptr;
    QCheckBox *m_timedAlarm = nullptr;
    QLineEdit *m_interval = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QLabel *m_lowerLimitLabel = nullptr;
    QLineEdit *m_lowerLimit = nullptr;
    QLabel *m_percent = nullptr;
    QCheckBox *m_autoReboot = nullptr;
    QLabel *m_recordLabel = nullptr;
    QComboBox *m_recordChannel = nullptr;
    QCheckBox *m_enableRecord = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_cancel = nullptr;
};
