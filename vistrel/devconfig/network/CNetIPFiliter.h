// The "IPFiliter" tab: the device's IP address filter (config id 13, 516
// bytes), a switch and two lists of up to 64 IPv4 addresses, the black list
// and the white list. The page edits a working copy of the record: every add
// and delete rewrites the chosen list packed (addresses from slot 0 up, zeros
// after) and copies the whole working copy into the record at once; a save
// only sets the switch. Until the first record arrives the working copy is
// all zero. "Restrict Type" only chooses the list shown and edited.
//
// An address of this computer is refused for the black list (the operator
// would lock himself out). The computer's addresses come from the network
// interfaces, never from a blocking host-name lookup; tests give their own.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

class CMyIpAddrEdit;
class QCheckBox;
class QComboBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CNetIPFiliter : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetIpFilter;
    static constexpr int kLength = tesraconfig::kNetIpFilterLength;
    static constexpr int kEnable = 0;
    static constexpr int kBlackList = 4;
    static constexpr int kWhiteList = 260;
    static constexpr int kSlots = 64;

    enum List { BlackList = 0, WhiteList = 1 };
    using HostAddresses = std::function<QList<QHostAddress>()>;

    explicit CNetIPFiliter(QWidget *parent = nullptr);
    ~CNetIPFiliter() override;

    // Where the computer's own addresses come from; the network interfaces
    // when none is given.
    void setHostAddressSource(HostAddresses source);

    QCheckBox *enableCheck() const { return m_enable; }
    QComboBox *restrictTypeCombo() const { return m_restrictType; }
    CMyIpAddrEdit *addressEdit() const { return m_address; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    const QByteArray &workingCopy() const { return m_work; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCurrentChangedIndexRestrictType(int index);
    void onAddIPAddress();
    void onDeleteIPAddress();
    void onstateChanged(int state);

private:
    static int listOffset(int list) { return list == WhiteList ? kWhiteList : kBlackList; }
    // The list's non-empty slots in slot order, as stored (first octet in the
    // lowest byte).
    std::vector<uint32_t> addresses(int list) const;
    void writeList(int list, const std::vector<uint32_t> &values);
    void showList(int list);
    void setListWidgetsEnabled(bool enabled);
    void commit();
    bool isHostAddress(uint32_t stored) const;

    char *m_record = nullptr;
    QByteArray m_work;
    HostAddresses m_hostAddresses;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_restrictType = nullptr;
    CMyIpAddrEdit *m_address = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
};
