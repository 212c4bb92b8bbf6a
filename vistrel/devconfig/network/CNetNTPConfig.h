// The "NTP" tab: how the device sets its clock from a time server (config id
// 16, 216 bytes): on or off, a server the operator names ("Custom") or one
// the device picks ("Auto Select Server"), the server's address and port and
// the update interval in minutes.
//
// The record's last field indexes a hidden list of 33 time zones; the two
// radio buttons store their choice there ("Custom" 13, "Auto Select Server"
// 14). A stored value the list cannot show goes back as read unless a radio
// button is clicked.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CNetNTPConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetNtp;
    static constexpr int kLength = tesraconfig::kNetNtpLength;
    static constexpr int kEnable = 0;
    static constexpr int kServer = 4;
    static constexpr int kServerWidth = 64;
    static constexpr int kPort = 72;
    static constexpr int kInterval = 208;
    static constexpr int kZone = 212;
    static constexpr int kCustomZone = 13;
    static constexpr int kAutoZone = 14;

    explicit CNetNTPConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QRadioButton *customRadio() const { return m_custom; }
    QRadioButton *autoRadio() const { return m_auto; }
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QComboBox *zoneCombo() const { return m_zone; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onstateChanged(int state);
    void on_radioButton_clicked(int id);

private:
    void setServerRowsShown(bool shown);
    void setFieldsEnabled(bool enabled);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QRadioButton *m_custom = nullptr;
    QRadioButton *m_auto = nullptr;
    QButtonGroup *m_serverChoice = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_portLabel = nullptr;
    QLineEdit *m_port = nullptr;
    QComboBox *m_zone = nullptr;
    QLineEdit *m_interval = nullptr;
};
