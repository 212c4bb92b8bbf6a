// The "God Eye" tab: the device's God Eye platform settings (config id 29,
// 140 bytes): on or off, a main and an extra server, each an address and a
// port. An address is UTF-8, written with one NUL when shorter than its 64
// bytes (the bytes behind the NUL keep what they held) and filling the field
// without a NUL otherwise, cut at a character boundary. Ports are any signed
// integer. Everything is saved whether the switch is on or not.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;

class CNetGodEyeConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetGodEye;
    static constexpr int kLength = tesraconfig::kNetGodEyeLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kMainAddress = 1;
    static constexpr int kMainPort = 68;
    static constexpr int kExtraAddress = 72;
    static constexpr int kExtraPort = 136;
    static constexpr int kAddressWidth = 64;

    explicit CNetGodEyeConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *mainAddressEdit() const { return m_mainAddress; }
    QLineEdit *mainPortEdit() const { return m_mainPort; }
    QLineEdit *extraAddressEdit() const { return m_extraAddress; }
    QLineEdit *extraPortEdit() const { return m_extraPort; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_mainAddress = nullptr;
    QLineEdit *m_mainPort = nullptr;
    QLineEdit *m_extraAddress = nullptr;
    QLineEdit *m_extraPort = nullptr;
};
