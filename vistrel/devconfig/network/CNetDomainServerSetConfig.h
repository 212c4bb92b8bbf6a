// The "Domain Server" tab: the device's use of a domain server (config id 28,
// 228 bytes): on or off, the server's name and port, a user name and a
// password. Texts are UTF-8, each written with its NUL inside its 64 bytes
// (cut at a character boundary). The "Heart" row carries no field of the
// record: it is shown read-only and never loaded or saved.
//
// The load applies the switch to the four edits only through the box's own
// change notification: a load that leaves the box as it was leaves them as
// the answer's result left them.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;

class CNetDomainServerSetConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetDomainServer;
    static constexpr int kLength = tesraconfig::kNetDomainServerLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kServerName = 8;
    static constexpr int kPort = 72;
    static constexpr int kUserName = 76;
    static constexpr int kPassword = 140;
    static constexpr int kTextWidth = 64;

    explicit CNetDomainServerSetConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *serverNameEdit() const { return m_serverName; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *heartEdit() const { return m_heart; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_serverName = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_heart = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
};
