// The "IPV6" tab: the device's static IPv6 address with its prefix length and
// its default gateway (config id 34, 168 bytes), both kept as texts. A save
// checks the address, the gateway and that the gateway lies inside the
// prefix before anything is sent. The link-local row shows nothing: the page
// reads nothing of the record's first 33 bytes. The DNS rows are hidden.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QLabel;
class QLineEdit;

class CNetIpv6Config : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetIpv6;
    static constexpr int kLength = tesraconfig::kNetIpv6Length;
    static constexpr int kAddress = 33;
    static constexpr int kGateway = 97;
    static constexpr int kTextWidth = 64;
    static constexpr int kPrefix = 164;

    explicit CNetIpv6Config(QWidget *parent = nullptr);

    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *prefixEdit() const { return m_prefix; }
    QLineEdit *gatewayEdit() const { return m_gateway; }
    QLabel *linkAddressLabel() const { return m_linkAddress; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;

private:
    char *m_record = nullptr;
    QLabel *m_linkAddress = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_gateway = nullptr;
};
