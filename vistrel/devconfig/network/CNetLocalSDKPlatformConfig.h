// The "LocalSDKPlatForm" tab: the device's access to a platform server (config
// id 31, 144 bytes): on or off, the line's network operator, the server's
// address and port, an identifier, a user name, a password and a service
// name. The server address is a plain line edit; a text that is no IPv4
// address is saved as 0.0.0.0. Texts are UTF-8 and cut at a character
// boundary to 31 bytes and their NUL; the edits take 16 characters, so a
// device's longer text shows cut and goes back as read unless the operator
// changes it. An operator value the list does not know shows no item and
// goes back as read.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CNetLocalSDKPlatformConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetLocalSdkPlatform;
    static constexpr int kLength = tesraconfig::kNetLocalSdkPlatformLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kIsp = 4;
    static constexpr int kNetService = 8;
    static constexpr int kId = 40;
    static constexpr int kUserName = 72;
    static constexpr int kPassword = 104;
    static constexpr int kTextWidth = 32;
    static constexpr int kServerIp = 136;
    static constexpr int kPort = 140;

    explicit CNetLocalSDKPlatformConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QComboBox *ispCombo() const { return m_isp; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *idEdit() const { return m_id; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *netServiceEdit() const { return m_netService; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_isp = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_netService = nullptr;
    // Kept on the form but never shown, loaded or saved.
    QLineEdit *m_deviceName = nullptr;
    QLineEdit *m_domionId = nullptr;
    QRadioButton *m_mediaUdp = nullptr;
    QRadioButton *m_mediaTcp = nullptr;
    QRadioButton *m_playbackTcp = nullptr;
    QRadioButton *m_playbackUdp = nullptr;
};
