// The "TransFunction" tab: transparent transfer of a serial port over the
// network (config id 188, 84 bytes, a direct device command): on or off,
// the port passed through (RS485 or RS232), the protocol (TCP or UDP), and
// the server name and port at the far end. The name is UTF-8 and fills its
// 64 bytes (NUL-padded, cut at a character boundary). A port kind or a
// protocol the lists do not know shows no item and goes back as read.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CNetSerialTransConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kSerialTrans;
    static constexpr int kLength = tesraconfig::kSerialTransLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kSerialPort = 4;
    static constexpr int kProtocol = 8;
    static constexpr int kServerName = 12;
    static constexpr int kNameWidth = 64;
    static constexpr int kPort = 76;

    explicit CNetSerialTransConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QComboBox *funcCombo() const { return m_func; }
    QComboBox *typeCombo() const { return m_type; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *portEdit() const { return m_port; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_func = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_port = nullptr;
};
