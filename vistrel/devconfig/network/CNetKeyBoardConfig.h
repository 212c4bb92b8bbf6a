// The "Key Board" tab: how the device works with a network keyboard (config
// id 30, 2104 bytes): a switch, the transfer protocol, a port, the keyboard
// protocol and an address. The device supplies both lists of protocol names
// (at most 32 each); the selections are stored as names. The lists and their
// counts go back as read, and so does a stored name that no item matches
// until the operator picks one. The transfer protocol field holds 6 bytes and
// its NUL: a longer name is refused.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CNetKeyBoardConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetKeyboard;
    static constexpr int kLength = tesraconfig::kNetKeyboardLength;
    static constexpr int kEnable = 0;
    static constexpr int kTransfer = 1;
    static constexpr int kTransferWidth = 7;
    static constexpr int kPort = 8;
    static constexpr int kProtocol = 12;
    static constexpr int kProtocolWidth = 32;
    static constexpr int kAddress = 44;
    static constexpr int kTransferCount = 48;
    static constexpr int kTransferNames = 52;
    static constexpr int kProtocolCount = 1076;
    static constexpr int kProtocolNames = 1080;
    static constexpr int kNames = 32;
    static constexpr int kNameWidth = 32;

    explicit CNetKeyBoardConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QComboBox *transferCombo() const { return m_transfer; }
    QLineEdit *portEdit() const { return m_port; }
    QComboBox *protocolCombo() const { return m_protocol; }
    QLineEdit *addressEdit() const { return m_address; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    void fillList(QComboBox *combo, int countOffset, int namesOffset, int selectedOffset, int selectedWidth);

    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_transfer = nullptr;
    QLineEdit *m_port = nullptr;
    QComboBox *m_protocol = nullptr;
    QLineEdit *m_address = nullptr;
};
