// The "TCP/IP" tab, present for every device: the wired IPv4 settings, the
// automatic-addressing switches, the TCP, HTTP and ONVIF ports, the
// transmission policy and the MAC address of the network-common record
// (config id 2). It ignores an answer equal to the record it shows while it
// stays visible, checks the addresses in a fixed order and refuses reserved
// or equal ports before a save.
#pragma once

#include "CNetPageBase.h"

#include <QByteArray>

class CMyIpAddrEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetTCPIPConfig : public CNetPageBase
{
    Q_OBJECT

public:
    explicit CNetTCPIPConfig(QWidget *parent = nullptr);

    bool checkPortConflict();

    QComboBox *interfaceCombo() const { return m_interfaces; }
    QCheckBox *dhcpCheck() const { return m_dhcp; }
    QCheckBox *adapCheck() const { return m_adap; }
    QCheckBox *onvifProtectCheck() const { return m_onvifProtect; }
    QCheckBox *highSpeedCheck() const { return m_highSpeed; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }
    CMyIpAddrEdit *maskEdit() const { return m_mask; }
    CMyIpAddrEdit *gatewayEdit() const { return m_gateway; }
    CMyIpAddrEdit *primaryDnsEdit() const { return m_primaryDns; }
    CMyIpAddrEdit *secondaryDnsEdit() const { return m_secondaryDns; }
    QLineEdit *tcpPortEdit() const { return m_tcpPort; }
    QLineEdit *httpPortEdit() const { return m_httpPort; }
    QLineEdit *onvifPortEdit() const { return m_onvifPort; }
    QLabel *onvifPortLabel() const { return m_onvifPortLabel; }
    QLineEdit *macEdit() const { return m_mac; }
    QComboBox *policyCombo() const { return m_policy; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onEnableDHCP(int state);
    void onEnableADAP(int state);
    void onTCPPortChanged(const QString &text);
    void onHttpPortChanged(const QString &text);
    void onOnvifPortChanged(const QString &text);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setAddressFieldsEnabled(bool enabled);
    static void clampPort(QLineEdit *edit, const QString &text);

    char *m_record = nullptr;
    QByteArray m_lastShown; // the record last filled in, zeroed on every hide
    QComboBox *m_interfaces = nullptr;
    QCheckBox *m_dhcp = nullptr;
    QCheckBox *m_adap = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
    CMyIpAddrEdit *m_mask = nullptr;
    CMyIpAddrEdit *m_gateway = nullptr;
    CMyIpAddrEdit *m_primaryDns = nullptr;
    CMyIpAddrEdit *m_secondaryDns = nullptr;
    QLineEdit *m_tcpPort = nullptr;
    QLineEdit *m_httpPort = nullptr;
    QLabel *m_onvifPortLabel = nullptr;
    QLineEdit *m_onvifPort = nullptr;
    QLineEdit *m_mac = nullptr;
    QCheckBox *m_onvifProtect = nullptr;
    QCheckBox *m_highSpeed = nullptr;
    QComboBox *m_policy = nullptr;
};
