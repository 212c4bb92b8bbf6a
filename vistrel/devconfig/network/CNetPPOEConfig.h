// The "PPPoE" tab: the device's dial-up switch and account (config id 11,
// 212 bytes) and the address the device reports for the link, shown but
// never edited: a save leaves that address as the device sent it. The user
// name and password are UTF-8 both ways, so a text left alone goes back as
// it came.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class CMyIpAddrEdit;
class QCheckBox;
class QLineEdit;

class CNetPPOEConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetPppoe;
    static constexpr int kLength = tesraconfig::kNetPppoeLength;
    static constexpr int kEnable = 0;
    static constexpr int kUserName = 76;
    static constexpr int kPassword = 140;
    static constexpr int kTextWidth = 64;
    static constexpr int kAddress = 208;

    explicit CNetPPOEConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
};
