// The "DDNS" tab: the device's dynamic-DNS types (config id 8, 2048 bytes):
// up to five type names, an entry per type (enable, domain, user name,
// password) and the connection state block at 2004. Beside the record, APPly
// registers (or, with Enable off, removes) the domain with the maker's DDNS
// service under config id 10; the device answers with a numbered code whose
// text is shown, and the page then asks for the state (config id 9, the 44
// bytes at 2004). The device answers positive codes (601 to 912); a code is
// looked up by its absolute value, so a negative one finds the same text.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CNetDDNSConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetDdns;
    static constexpr int kLength = tesraconfig::kNetDdnsLength;
    static constexpr int kRegisterId = 10;
    static constexpr int kStateId = 9;
    static constexpr int kStateOffset = 2004;
    static constexpr int kStateLength = 44;
    static constexpr int kEntries = 5;

    explicit CNetDDNSConfig(QWidget *parent = nullptr);

    // The toast of a registration outcome.
    static QString resultText(int result);

    QComboBox *typeCombo() const { return m_type; }
    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *domainEdit() const { return m_domain; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLabel *suffixLabel() const { return m_suffix; }
    QLabel *stateLabel() const { return m_state; }
    QToolButton *applyButton() const { return m_apply; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onSelectDDNS(int index);
    void onCheckEnabledChanged(int state);
    void onBtnApply();
    void onUpdateConfigByType(long login, int channel, int cmd, char *record, int result);

private:
    // The entry the current item names; entry 0 with no item.
    int currentEntry() const;
    char *entry(int index) const;

    char *m_record = nullptr;
    long m_login = 0;
    int m_channel = 0;
    QString m_registeredDomain;
    QComboBox *m_type = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_domain = nullptr;
    QLabel *m_suffix = nullptr;
    QToolButton *m_apply = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_macLabel = nullptr;
    QLabel *m_mac = nullptr;
    QLabel *m_stateCaption = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_notes = nullptr;
};
