// The "UPNP" tab: the device's UPnP port mapping switch (config id 20, 16
// bytes) and the HTTP, TCP and mobile ports the device reports for it, shown
// only while the mapping is on and up. Only the switch is ever written.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;
class QTextBrowser;

class CNetUPNPConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetUpnp;
    static constexpr int kLength = tesraconfig::kNetUpnpLength;

    explicit CNetUPNPConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *httpPortEdit() const { return m_httpPort; }
    QLineEdit *tcpPortEdit() const { return m_tcpPort; }
    QLineEdit *mobilePortEdit() const { return m_mobilePort; }
    QTextBrowser *tipBrowser() const { return m_tip; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnableStateChanged(int state);

private:
    void setPortsEnabled(bool enabled);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_httpPort = nullptr;
    QLineEdit *m_tcpPort = nullptr;
    QLineEdit *m_mobilePort = nullptr;
    QTextBrowser *m_tip = nullptr;
};
