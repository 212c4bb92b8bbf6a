// The "Alarm Center" tab: the device's reporting to an alarm centre (config
// id 23, 1380 bytes, five protocol entries of 276 bytes). The list names the
// protocols the device offers (an entry named "NONE" is not offered); each
// item carries its entry number. The widgets edit one entry at a time and a
// switch stores them into the entry they showed, so the edits of every
// protocol visited reach the device with the next save. Protocol names are
// the device's and are never written.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CNetAlarmCenterConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetAlarmCenter;
    static constexpr int kLength = tesraconfig::kNetAlarmCenterLength;
    static constexpr int kEntries = 5;
    static constexpr int kEntryLength = 276;
    // Offsets inside an entry.
    static constexpr int kEnable = 0;
    static constexpr int kName = 1;
    static constexpr int kNameWidth = 67;
    static constexpr int kServer = 68;
    static constexpr int kServerWidth = 68;
    static constexpr int kPort = 136;
    static constexpr int kAlarmReport = 272;
    static constexpr int kLogReport = 273;

    explicit CNetAlarmCenterConfig(QWidget *parent = nullptr);

    QComboBox *protocolCombo() const { return m_protocol; }
    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *portEdit() const { return m_port; }
    QCheckBox *alarmReportCheck() const { return m_alarmReport; }
    QCheckBox *logReportCheck() const { return m_logReport; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void updateChangedType(int index);
    void onstateChanged(int state);

private:
    int entryAt(int index) const;
    void showEntry(int entry);
    void storeEntry(int entry);
    void setEntryFieldsEnabled(bool enabled);

    char *m_record = nullptr;
    QComboBox *m_protocol = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_alarmReport = nullptr;
    QCheckBox *m_logReport = nullptr;
    int m_shown = 0; // list position of the entry the widgets hold
};
