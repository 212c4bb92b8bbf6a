// The "Pemra" tab: the device's five Pemra service slots (config id 17, 1720
// bytes, a slot of 344 bytes each). The list names the slots in use ("None"
// marks a free one, "NanRui" shows as "IPServer"); the widgets edit one slot
// at a time and a change of type stores them into the slot they showed, so
// every slot visited reaches the device with the next save. The type names
// are the device's and are never written.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class CMyIpAddrEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetPemraConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetPemra;
    static constexpr int kLength = tesraconfig::kNetPemraLength;
    static constexpr int kSlots = 5;
    static constexpr int kSlotLength = 344;
    // Offsets inside a slot.
    static constexpr int kEnable = 0;
    static constexpr int kTypeName = 1;
    static constexpr int kTypeNameWidth = 67;
    static constexpr int kInterval = 68;
    static constexpr int kAddress = 136;
    static constexpr int kAddressWidth = 68;
    static constexpr int kPort = 204;
    static constexpr int kUser = 208;
    static constexpr int kPassword = 272;
    static constexpr int kTextWidth = 64;

    explicit CNetPemraConfig(QWidget *parent = nullptr);

    QComboBox *typeCombo() const { return m_type; }
    QCheckBox *enableCheck() const { return m_enable; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onchangedDDNSType(int position);
    void onstateChanged(int state);

private:
    int slotAt(int position) const;
    void showSlot(int slot);
    void storeSlot(int slot);
    void setSlotFieldsEnabled(bool enabled);

    char *m_record = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_enable = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_interval = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_domain = nullptr;
    QLabel *m_domainLabel = nullptr;
    QLabel *m_tipLabel = nullptr;
    int m_shown = 0; // list position of the slot the widgets hold
    bool m_loaded = false; // the type switch runs after the first load
};
