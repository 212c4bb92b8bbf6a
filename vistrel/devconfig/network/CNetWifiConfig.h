// The "Wifi" tab: the device's wireless interface (config id 21, 452 bytes).
// The network is never typed: Search asks the device for the access points
// it sees (answer id 22, a count and up to 32 entries of 140 bytes) and a
// click on a row chooses one. The chosen entry is copied at the click and
// applied to the record at the next save; a load or a new search forgets it,
// so it never reaches another device's record. A save refuses a gateway
// outside the address's subnet.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QByteArray>

class CMyIpAddrEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CNetWifiConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetWifi;
    static constexpr int kLength = tesraconfig::kNetWifiLength;
    static constexpr int kSearchLength = 4484;
    static constexpr int kMaxEntries = 32;
    static constexpr int kEntryLength = 140;

    explicit CNetWifiConfig(QWidget *parent = nullptr);
    ~CNetWifiConfig() override;

    char *searchBuffer() const { return m_search; }
    // The entry a row click chose, as copied then; empty when none.
    QByteArray chosenEntry() const { return m_chosen; }
    QStandardItemModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QToolButton *searchButton() const { return m_searchButton; }
    QCheckBox *enableCheck() const { return m_enable; }
    QCheckBox *dhcpCheck() const { return m_dhcp; }
    QLineEdit *ssidEdit() const { return m_ssid; }
    QComboBox *encryptionCombo() const { return m_encryption; }
    QComboBox *keyTypeCombo() const { return m_keyType; }
    QLabel *keyTypeLabel() const { return m_keyTypeLabel; }
    QLineEdit *keyEdit() const { return m_key; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }
    CMyIpAddrEdit *maskEdit() const { return m_mask; }
    CMyIpAddrEdit *gatewayEdit() const { return m_gateway; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void ongetSeviceWifiDevices(char *buffer);
    void onbtnSearch();
    void onClickedRow(const QModelIndex &index);
    void onstateChangedWifi(int state);
    void onstateChangedDHCP(int state);
    void onIndexChangedKeyType(int index);

Q_SIGNALS:
    void emitSearchWifiDevices(char *buffer);

private:
    int searchCount() const;
    void setAddressesEnabled(bool enabled);
    void showKeyType(bool shown);

    char *m_record = nullptr;
    char *m_search = nullptr;
    QByteArray m_chosen;
    int m_keyTypeShown = -1; // the key type the key field's text belongs to
    QStandardItemModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QToolButton *m_searchButton = nullptr;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_dhcp = nullptr;
    QLabel *m_ssidLabel = nullptr;
    QLineEdit *m_ssid = nullptr;
    QLabel *m_encryptionLabel = nullptr;
    QComboBox *m_encryption = nullptr;
    QLabel *m_keyTypeLabel = nullptr;
    QComboBox *m_keyType = nullptr;
    QLineEdit *m_key = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
    CMyIpAddrEdit *m_mask = nullptr;
    CMyIpAddrEdit *m_gateway = nullptr;
};
