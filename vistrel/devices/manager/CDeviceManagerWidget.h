// The device manager page (function 6): the devices a LAN search found, with
// the buttons that search and add them, over the devices already added, with
// per-row status and operation buttons, the device counts and the buttons that
// add by hand, add groups, remove, export, import and retrieve a password.
//
// It shows two models of CModelManager (5 searched, 6 added) and changes them
// only where adding and renaming need it; the rest follows the facade's
// signals. Its dialogs are members, made once and run modally. GUI thread
// only. The destructor waits for a running LAN search (the library ends it
// after its time-out) instead of killing the thread.
#pragma once

#include "ui/CDropWidget.h"

#include <QAbstractItemDelegate>
#include <QIcon>
#include <QModelIndex>

#include <memory>

struct DeviceManagerForm;
struct Tesra_DeviceInfo;
struct Tesra_UserInfo;
class CChoiceGroupdlg;
class CDeviceEditDlg;
class CInitUserInfoDlg;
class CInitUserInfoDlgV2;
class CItemCBGroupDelegate;
class CItemDeviceNameDelegate;
class CItemModifyIPDelegate;
class CModifyDeviceIP;
class CRetrievePswDlg;
class CShowDimenCode;
class QButtonGroup;
class QCheckBox;
class QStandardItemModel;
class QToolButton;

class CDeviceManagerWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CDeviceManagerWidget(QWidget *parent = nullptr);
    ~CDeviceManagerWidget() override;

    // The password rule of the status column: at least 8 bytes, only digits,
    // letters and the allowed punctuation, and at least two of the three kinds.
    static bool isPasswordSafe(const QString &password);

    const DeviceManagerForm &form() const { return *ui; }
    QCheckBox *selectAllSearched() const { return m_selectAllSearched; }
    QCheckBox *selectAllAdded() const { return m_selectAllAdded; }
    QButtonGroup *editGroup() const { return m_editGroup; }
    QButtonGroup *modifyIpGroup() const { return m_modifyIpGroup; }
    QButtonGroup *qrCodeGroup() const { return m_qrCodeGroup; }
    QButtonGroup *refreshGroup() const { return m_refreshGroup; }
    QButtonGroup *diskGroup() const { return m_diskGroup; }
    QButtonGroup *pswdGroup() const { return m_pswdGroup; }
    QButtonGroup *recordGroup() const { return m_recordGroup; }
    CDeviceEditDlg *deviceEditDlg() const { return m_deviceEditDlg; }
    CModifyDeviceIP *modifyIpDlg() const { return m_modifyIpDlg; }
    CRetrievePswDlg *retrievePswDlg() const { return m_retrievePswDlg; }
    CInitUserInfoDlg *initUserDlg() const { return m_initUserDlg; }
    CInitUserInfoDlgV2 *initUserDlgV2() const { return m_initUserDlgV2; }
    CShowDimenCode *dimenCodeDlg() const { return m_dimenCodeDlg; }
    CChoiceGroupdlg *choiceGroupDlg() const { return m_choiceGroupDlg; }
    int groupId() const { return m_groupId; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

protected Q_SLOTS:
    void onSearchDevice();
    void onAddSearchedDevice();
    void onAddManual();
    void onAddCloud();
    void onRemoveDevice();
    void onDeviceInfo(int id);
    void onModifyIP(int id);
    void onDeviceRowAdded(const QModelIndex &parent, int first, int last);
    void onSelectAllSearchDevices(int state);
    void onSelectAllExistDevices(int state);
    void onIPSaved(int row, const QString &ip, int port, const QString &submask, const QString &gateway);
    void onCloseEditDeviceName(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);
    void onEnableAutoModDeviceIP(int state);
    void onEnableSearchShowAddedDevices(int state);
    void onAddGroup();
    void onClickedExistingDevicesTable(const QModelIndex &index);
    void onClickedsearchedDevicesTable(const QModelIndex &index);
    void onSearchDeviceEnded();
    void onIPV6Search();
    void onRemoveDeviceGroupBtn(long id);
    void onShowDimenCode(int id);
    void onRefreshDeviceStatusInfo(int id);
    void onUpdateDevicePswdStatusInfo(long lDeviceID);
    void onUpdateOemDeviceStatusInfo(long lDeviceID);
    void onUpdataGroupInfo(long group);
    void onUpdateAllDevicesNum();
    void onBackupDevice();
    void onImportDevice();
    void onRetrievePsw();

private:
    void buildTables();
    QCheckBox *addSelectAllBox(QWidget *table);
    // The three cell widgets of one added row; initial rows (built by the
    // constructor) keep their sizes and leave empty squares for missing buttons.
    void buildRowWidgets(int row, const Tesra_UserInfo &user, bool initial);
    QToolButton *rowButton(const char *name, const QIcon &icon, const QString &tip, int side);
    void setPasswordButton(QToolButton *button, const Tesra_DeviceInfo *device);
    void clearTableFocus(long id);
    // The row of model 6 whose column-0 item carries the device id; -1 when none.
    int addedRowOf(long id) const;
    void restoreName(long id, const QString &name);
    bool retrievePswApplies(const Tesra_DeviceInfo &device) const;

    std::unique_ptr<DeviceManagerForm> ui;
    QStandardItemModel *m_searchedModel = nullptr;
    QStandardItemModel *m_addedModel = nullptr;

    QButtonGroup *m_editGroup = nullptr;
    QButtonGroup *m_modifyIpGroup = nullptr;
    QButtonGroup *m_qrCodeGroup = nullptr;
    QButtonGroup *m_refreshGroup = nullptr;
    QButtonGroup *m_diskGroup = nullptr;
    QButtonGroup *m_pswdGroup = nullptr;
    QButtonGroup *m_recordGroup = nullptr;
    CDeviceEditDlg *m_deviceEditDlg = nullptr;
    CModifyDeviceIP *m_modifyIpDlg = nullptr;
    QCheckBox *m_selectAllSearched = nullptr;
    QCheckBox *m_selectAllAdded = nullptr;
    CRetrievePswDlg *m_retrievePswDlg = nullptr;
    CInitUserInfoDlg *m_initUserDlg = nullptr;
    CInitUserInfoDlgV2 *m_initUserDlgV2 = nullptr;
    CShowDimenCode *m_dimenCodeDlg = nullptr;
    CChoiceGroupdlg *m_choiceGroupDlg = nullptr;
    int m_groupId = 0;

    CItemCBGroupDelegate *m_groupDelegate = nullptr;
    CItemModifyIPDelegate *m_ipDelegate = nullptr;
    CItemDeviceNameDelegate *m_nameDelegate = nullptr;
    bool m_vendorColumn = false;

    // Row icons from the application folder, loaded once for all rows.
    QIcon m_iconSafe;
    QIcon m_iconDanger;
    QIcon m_iconDisk;
    QIcon m_iconRecord;
    QIcon m_iconEdit;
    QIcon m_iconQrCode;
    QIcon m_iconModifyIp;
    QIcon m_iconRefresh;
    QIcon m_iconCloud;
};
