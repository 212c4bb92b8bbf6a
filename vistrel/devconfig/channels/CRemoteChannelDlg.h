// The "Remote Channel Config" box dialog: adds or edits one remote source
// slot of a digital channel. While it runs it talks to the recorder on its
// own: it reads what the recorder offers (config 64), searches the recorder's
// network for devices (config 65, a short or a counted list as the offer
// says) and changes a found device's network settings (config 66, through
// the "Net Set" dialog). The answers come back through the digital channel
// page's relays.
//
// Every request buffer belongs to the dialog and lives as long as it does:
// the library writes an answer after the call has returned. A replaced short
// list is kept until the dialog goes, since its search may still be out.
//
// The address of a MAC or NAT slot (a MAC text, a serial number) is edited
// in lineEditOtherAddress and stored in the slot's IpAddress; every other
// protocol takes the IPv4 editor.
#pragma once

#include "tesralink/TesraDeviceRecords.h"
#include "ui/CBoxDialog.h"

#include <QModelIndex>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CLoadingTableView;
class CMyIpAddrEdit;
class CRemoteNetSetDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

class CRemoteChannelDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CRemoteChannelDlg(QWidget *parent = nullptr, int reserved = 0);
    ~CRemoteChannelDlg() override;

    static constexpr int kShortEntries = 500;
    static constexpr int kShortListSize = kShortEntries * int(sizeof(SDK_CONFIG_NET_COMMON));

    // Search flags of a counted search.
    enum SearchType : int {
        SearchNetip = 0,
        SearchNetipSent = 129,
        SearchOnvif = 0xFFFE,
        SearchMac = 0xFFFF,
        SearchAll = 0x10000,
    };

    // One add (slot null, index = the page's row count) or edit (slot = the
    // record's slot; a NAT slot first gets the default port in place). Asks
    // the recorder for its offer; the form is filled when it answers.
    void setRemoteConfig(DIGIT_REMOTE_CONFIG *slot, int index, int reserved, long device, int channel);
    // The slot as OK left it, copied to `out`; returns `out`.
    DIGIT_REMOTE_CONFIG *remoteConfig(DIGIT_REMOTE_CONFIG *out) const;

    CRemoteNetSetDlg *netSetDialog() const { return m_netSet; }
    QStandardItemModel *model() const { return m_model; }
    CLoadingTableView *table() const { return m_table; }
    // The recorder's offer as last read.
    const DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO &capabilities() const { return *m_caps; }
    const SDK_IPSetCfg &modifyRecord() const { return m_modify; }
    QString changedAddress() const { return m_changedAddress; }

public Q_SLOTS:
    void onUpdateDeviceCofnig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onUpdateSearchDevice(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult, int nLength);
    void onUpdateModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);
    void onUpdateDigRemoteChannelConfig(long, int, int) { }
    void onProtocolChanged(int index);
    void onbtnSearch();
    void onClickedRow(const QModelIndex &index);
    void onbtnSetNetConfig();
    void onbtnOK();
    void onbtnCancel();

Q_SIGNALS:
    void searchStateChanged(bool searching);

private:
    // The found device of the selected row as a network entry; false when no
    // row is selected.
    bool selectedNetEntry(SDK_CONFIG_NET_COMMON *out) const;
    // The short list's entry shown in a row, or null.
    SDK_CONFIG_NET_COMMON *shortEntryAt(int row) const;
    void clearResults();
    void setAddressMode(int protocol);
    void setSearchRowVisible(bool visible);
    // The protocol box's current protocol code ("TCP" reads 0); -1 with no item.
    int currentProtocol() const;

    QLabel *m_labelCfgName = nullptr;
    QLineEdit *m_cfgName = nullptr;
    QLabel *m_labelDevType = nullptr;
    QComboBox *m_devType = nullptr;
    QLabel *m_labelProtocol = nullptr;
    QComboBox *m_protocol = nullptr;
    QLabel *m_labelRemoteChannel = nullptr;
    QLineEdit *m_remoteChannel = nullptr;
    QLabel *m_labelStream = nullptr;
    QComboBox *m_stream = nullptr;
    QLabel *m_labelAddress = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
    QLineEdit *m_otherAddress = nullptr;
    QToolButton *m_btnNetConfig = nullptr;
    QLabel *m_labelPort = nullptr;
    QLineEdit *m_port = nullptr;
    QLabel *m_labelUser = nullptr;
    QLineEdit *m_user = nullptr;
    QLabel *m_labelPassword = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_labelSearchProtocol = nullptr;
    QComboBox *m_searchProtocol = nullptr;
    QToolButton *m_btnSearch = nullptr;
    CLoadingTableView *m_table = nullptr;
    QToolButton *m_btnOk = nullptr;
    QToolButton *m_btnCancel = nullptr;
    QStandardItemModel *m_model = nullptr;
    CRemoteNetSetDlg *m_netSet = nullptr;

    long m_device = 0;
    int m_channel = 0;
    int m_newIndex = -1;
    DIGIT_REMOTE_CONFIG m_slot {};
    std::unique_ptr<DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO> m_caps;
    std::unique_ptr<char[]> m_shortList;
    std::vector<std::unique_ptr<char[]>> m_retiredShortLists;
    std::unique_ptr<SDK_NetDevList> m_counted;
    SDK_IPSetCfg m_modify {};
    SDK_CONFIG_NET_COMMON m_keptNet {};
    uint8_t m_countedFormat = 0;
    std::map<int32_t, SDK_CONFIG_NET_COMMON *> m_shortMap;
    int m_selectedRow = -1;
    int m_previousRow = -1;
    SDK_CONFIG_NET_COMMON *m_selectedShort = nullptr;
    SDK_NetDevInfo *m_selectedCounted = nullptr;
    QString m_changedAddress;
    bool m_changeOut = false; // a network change sent, its result not yet back
};
