// The "3G" tab: the device's cellular dial-up (config id 18, 472 bytes): the
// switch, the network type, the access point, the dial number, the account,
// and the address the device holds on that link, which is shown only and
// goes back as read. A type the operator picks brings its access point and
// dial number. "4G" is offered only to a device with that ability; a stored
// type the list cannot show goes back as read.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class CMyIpAddrEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CNet3GConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNet3g;
    static constexpr int kLength = tesraconfig::kNet3gLength;
    static constexpr int kEnable = 0;
    static constexpr int kType = 4;
    static constexpr int kAccessPoint = 8;
    static constexpr int kDialNumber = 72;
    static constexpr int kUser = 136;
    static constexpr int kPassword = 200;
    static constexpr int kTextWidth = 64;
    static constexpr int kAddress = 264;
    static constexpr int k4GAbility = 90;

    explicit CNet3GConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QComboBox *typeCombo() const { return m_type; }
    QLineEdit *accessPointEdit() const { return m_accessPoint; }
    QLineEdit *dialNumberEdit() const { return m_dialNumber; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onstateChanged(int state);
    void onCurrentIndexChanged(int nIndex);

private:
    void setFieldsEnabled(bool enabled);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_accessPoint = nullptr;
    QLineEdit *m_dialNumber = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
};
