// The widgets of the device manager page, laid out as the page's form: one
// grid of eight rows (counts, searched devices, a hidden check box, search
// and add buttons, counts, added devices, the automatic IP box, the buttons
// under the added devices). setupUi builds them into the page and names them;
// the page then renames its buttons "CommonToolButton" for the skin, so
// callers reach them through these pointers rather than by name.
#pragma once

class CLoadingTableView;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

struct DeviceManagerForm
{
    QGridLayout *gridLayout_5 = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QLabel *labelOnlineDevices = nullptr;
    QLabel *labelOnlineDevicesNum = nullptr;
    CLoadingTableView *searchedDevices = nullptr;
    QCheckBox *checkBoxShowAddedDevices = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *ReSearchBtn = nullptr;
    QPushButton *pushButtonipv6Search = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *CloudAddBtn = nullptr;
    QPushButton *RefreshBtn = nullptr;
    QPushButton *btnModifyIP = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *labelAllDevices = nullptr;
    QLabel *labelAllDevicesNum = nullptr;
    QLabel *labelOnline = nullptr;
    QLabel *labelOnlineNum = nullptr;
    CLoadingTableView *ExistingDevices = nullptr;
    QCheckBox *checkBoxAutoModIP = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QPushButton *AddManualBtn = nullptr;
    QPushButton *AddGroupBtn = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *BackupBtn = nullptr;
    QPushButton *ImportBtn = nullptr;
    QPushButton *RetrievePswBtn = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};
