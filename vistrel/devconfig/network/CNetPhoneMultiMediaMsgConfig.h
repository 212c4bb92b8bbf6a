// The "PhoneMultiMsg" tab: multimedia messages to up to three phone numbers
// (config id 27, 140 bytes), with the gateway and the multimedia message
// service centre, each a domain and a port.
#pragma once

#include "CNetPhoneMsgPage.h"
#include "tesralink/TesraConfigRecords.h"

class CNetPhoneMultiMediaMsgConfig : public CNetPhoneMsgPage
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetPhoneMms;
    static constexpr int kLength = tesraconfig::kNetPhoneMmsLength;
    // Record offsets: phone number n (0 to 2) at kPhone + n * kPhoneWidth.
    static constexpr int kEnable = 0;
    static constexpr int kPhone = 1;
    static constexpr int kPhoneWidth = 16;
    static constexpr int kGateWayDomain = 49;
    static constexpr int kGateWayDomainWidth = 43;
    static constexpr int kGateWayPort = 92;
    static constexpr int kMmscDomain = 96;
    static constexpr int kMmscDomainWidth = 40;
    static constexpr int kMmscPort = 136;

    explicit CNetPhoneMultiMediaMsgConfig(QWidget *parent = nullptr);

    QLineEdit *phoneEdit(int n) const { return n >= 0 && n < 3 ? m_phones[n] : nullptr; }
    QLineEdit *gateWayDomainEdit() const { return m_gateWayDomain; }
    QLineEdit *gateWayPortEdit() const { return m_gateWayPort; }
    QLineEdit *mmscDomainEdit() const { return m_mmscDomain; }
    QLineEdit *mmscPortEdit() const { return m_mmscPort; }

private:
    QLineEdit *m_phones[3] = {};
    QLineEdit *m_gateWayDomain = nullptr;
    QLineEdit *m_gateWayPort = nullptr;
    QLineEdit *m_mmscDomain = nullptr;
    QLineEdit *m_mmscPort = nullptr;
};
