// The "VPN" tab: the device's VPN client (config id 33, 212 bytes): a
// switch, the account and the server, given by name and port or by IPv4
// address as the device's record says (byte 0, never written). The port of a
// named server is shown, not edited; the second address is the device's
// report. The "IP" address is saved where it was loaded from (offset 8).
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CNetVPNConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetVpn;
    static constexpr int kLength = tesraconfig::kNetVpnLength;
    static constexpr int kByName = 0;
    static constexpr int kEnable = 4;
    static constexpr int kServerIp = 8;
    static constexpr int kUserName = 12;
    static constexpr int kPassword = 76;
    static constexpr int kAddress = 140;
    static constexpr int kServerName = 144;
    static constexpr int kPort = 208;
    static constexpr int kTextWidth = 64;

    explicit CNetVPNConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *serverNameEdit() const { return m_serverName; }
    QLineEdit *hostIpEdit() const { return m_hostIp; }
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *portEdit() const { return m_port; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_serverNameLabel = nullptr;
    QLineEdit *m_serverName = nullptr;
    QLabel *m_hostIpLabel = nullptr;
    QLineEdit *m_hostIp = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_portLabel = nullptr;
    QLineEdit *m_port = nullptr;
};
