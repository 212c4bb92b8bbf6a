// The "DAS" tab: the device's DAS service (config id 3, 264 bytes): on or
// off, the server's address and port, a user name, a password and a serial
// number. The four texts are UTF-8 both ways and fill their 64-byte fields
// (NUL-padded; a text of 64 bytes or more fills the field without a NUL, cut
// at a character boundary). The serial number edit takes 63 characters: a
// device's longer one shows cut and goes back as read unless the operator
// changes it. The texts and the port are saved whether the service is on or
// not.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;

class CNetDASConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetDas;
    static constexpr int kLength = tesraconfig::kNetDasLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kServerAddr = 1;
    static constexpr int kPort = 68;
    static constexpr int kUserName = 72;
    static constexpr int kPassword = 136;
    static constexpr int kSerialNo = 200;
    static constexpr int kTextWidth = 64;

    explicit CNetDASConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *serialNoEdit() const { return m_serialNo; }
    QLineEdit *serverAddrEdit() const { return m_serverAddr; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    void setEditsEnabled(bool enabled);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_serialNo = nullptr;
    QLineEdit *m_serverAddr = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
};
