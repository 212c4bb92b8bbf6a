// The "Phone" tab: short messages to up to three phone numbers (config id 26,
// 56 bytes) and the number of times a message is sent. A number takes at
// most 16 characters; one of 16 bytes fills its field and the next follows
// it directly.
#pragma once

#include "CNetPhoneMsgPage.h"
#include "tesralink/TesraConfigRecords.h"

class CNetPhoneConfig : public CNetPhoneMsgPage
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetPhoneMsg;
    static constexpr int kLength = tesraconfig::kNetPhoneMsgLength;
    // Record offsets: phone number n (0 to 2) at kPhone + n * kPhoneWidth.
    static constexpr int kEnable = 0;
    static constexpr int kPhone = 1;
    static constexpr int kPhoneWidth = 16;
    static constexpr int kSendTimes = 52;

    explicit CNetPhoneConfig(QWidget *parent = nullptr);

    QLineEdit *phoneEdit(int n) const { return n >= 0 && n < 3 ? m_phones[n] : nullptr; }
    QLineEdit *sendTimesEdit() const { return m_sendTimes; }

private:
    QLineEdit *m_phones[3] = {};
    QLineEdit *m_sendTimes = nullptr;
};
