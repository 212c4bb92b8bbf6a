// The "SPVMN" tab: the device's registration with a SIP video-surveillance
// platform (config id 32, 9068 bytes): the server, the device's number and
// password, and one identifier and alarm level per video channel and per
// alarm input. Each kind has one pair of edits and a list of entry numbers
// ending in "All": a switch stores the edits into the entry they showed, and
// a save with "All" current writes them into every entry of the device's
// channels (or inputs) and no further. The lists hold at most the record's
// 64 entries. The "SipIP" row shows by the device's ability only; no field
// of the record carries it, so it is read-only.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetSPVMNConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetSpvmn;
    static constexpr int kLength = tesraconfig::kNetSpvmnLength;
    static constexpr int kEntries = 64;
    static constexpr int kTextWidth = 64;
    static constexpr int kLevelWidth = 4;
    static constexpr int kEnable = 0;
    static constexpr int kServerAddress = 1;
    static constexpr int kServerPort = 66;
    static constexpr int kLocalPort = 68;
    static constexpr int kServerNumber = 70;
    static constexpr int kServerDomain = 134;
    static constexpr int kDeviceNumber = 198;
    static constexpr int kPassword = 262;
    static constexpr int kHeartBeat = 328;
    static constexpr int kValidity = 332;
    static constexpr int kChannelIds = 336;
    static constexpr int kChannelLevels = 4432;
    static constexpr int kAlarmIds = 4688;
    static constexpr int kAlarmLevels = 8784;
    static constexpr int kSipAbility = 91;

    explicit CNetSPVMNConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *serverAddressEdit() const { return m_serverAddress; }
    QLineEdit *serverPortEdit() const { return m_serverPort; }
    QLineEdit *localPortEdit() const { return m_localPort; }
    QLineEdit *serverNumberEdit() const { return m_serverNumber; }
    QLineEdit *serverDomainEdit() const { return m_serverDomain; }
    QLineEdit *deviceNumberEdit() const { return m_deviceNumber; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *heartBeatEdit() const { return m_heartBeat; }
    QLineEdit *validityEdit() const { return m_validity; }
    QLineEdit *sipEdit() const { return m_sip; }
    QComboBox *channelCombo() const { return m_channels.list; }
    QLineEdit *channelIdEdit() const { return m_channels.id; }
    QLineEdit *channelLevelEdit() const { return m_channels.level; }
    QComboBox *alarmCombo() const { return m_alarms.list; }
    QLineEdit *alarmIdEdit() const { return m_alarms.id; }
    QLineEdit *alarmLevelEdit() const { return m_alarms.level; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onChangeCurrentIndexChannel(int index);
    void onChangeCurrentIndexAlarm(int index);

private:
    // One kind of entries: its list, its pair of edits and its arrays.
    struct Entries
    {
        QComboBox *list = nullptr;
        QLineEdit *id = nullptr;
        QLineEdit *level = nullptr;
        int idOffset = 0;
        int levelOffset = 0;
        int count = 0; // the device's channels or inputs, at most kEntries
        int current = -1; // the entry the edits show
    };

    void showEntry(Entries &e, int entry);
    void storeEntry(Entries &e, int entry);
    void changeEntry(Entries &e, int index);
    void reloadEntries(Entries &e, int count);
    void saveEntries(Entries &e);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_serverAddress = nullptr;
    QLineEdit *m_serverPort = nullptr;
    QLineEdit *m_localPort = nullptr;
    QLineEdit *m_serverNumber = nullptr;
    QLineEdit *m_serverDomain = nullptr;
    QLineEdit *m_deviceNumber = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_heartBeat = nullptr;
    QLineEdit *m_validity = nullptr;
    QLabel *m_sipLabel = nullptr;
    QLineEdit *m_sip = nullptr;
    QLabel *m_alarmLabel = nullptr;
    QLabel *m_alarmIdLabel = nullptr;
    QLabel *m_alarmLevelLabel = nullptr;
    Entries m_channels;
    Entries m_alarms;
};
