/*
 * Runs the device page: one table of devices found by a search, one of devices already added, and
 * the buttons that move, edit, remove, export and import them. Both tables show models from
 * CModelManager, whose column 0 items carry the device data in roles; the widgets in a row's cells
 * are built here and tied to the device id through button groups. Slots therefore receive an id,
 * read a fresh record through CGlobalLogic and act on that. Several loops let the event loop run
 * between devices, so rows may move and are looked up again. The constructor builds the tables
 * before it connects their signals.
 */
#include "CDeviceManagerWidget.h"

#include "CDeviceListFile.h"
#include "CItemCBGroupDelegate.h"
#include "CItemModifyIPDelegate.h"
#include "DeviceManagerForm.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/IPageHost.h"
#include "core/LoggedInUserFolder.h"
#include "core/RecordText.h"
#include "devices/dialogs/CAddGroupDlg.h"
#include "devices/dialogs/CChoiceGroupdlg.h"
#include "devices/dialogs/CDeviceEditDlg.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CInitUserInfoDlgV2.h"
#include "devices/dialogs/CModifyDeviceIP.h"
#include "devices/dialogs/CRetrievePswDlg.h"
#include "devices/dialogs/CShowDimenCode.h"
#include "devices/models/CSearchDeviceThread.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CItemDeviceNameDelegate.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/TextColumnWidth.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

#include <cstring>

namespace {

// A device record field holds 63 bytes and its terminator.
constexpr int kNameFieldBytes = 64;
// The client library refuses an add with this when it holds 1000 devices.
constexpr int kDeviceListFull = -100;

// The whole string is also shown to the user in the refusal message of onCloseEditDeviceName. The
// import in CDeviceListFile checks against the same nine characters.
const char kForbiddenNameChars[] = "?\\/*\"<>|'";

QIcon appIcon(const char *name)
{
    return QIcon(CAppFolder::FilePath(QStringLiteral("icons/") + QLatin1String(name)));
}

// Rows of these vendor codes get the refresh button and, depending on the login type, the QR and
// IP buttons. onModifyIP asks again, since the record may have changed after the row was built.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The record is cleared first, so fields the library does not fill read as zero or empty text.
// Only a positive answer counts as found; callers must not rely on the contents after false.
bool readDevice(long id, Tesra_DeviceInfo *device)
{
    std::memset(device, 0, sizeof *device);
    return CGlobalLogic::Instance()->getDeviceInfo(id, device) > 0;
}

// The result of getLoginedUser is not examined. If it leaves the record untouched, AccountType
// stays 0, which the checks against 1 on this page take as an ordinary account.
Tesra_UserInfo loggedInUser()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return user;
}

// Uses the dialog's size at the moment of the call, so a later resize leaves it off centre. A 400
// x 300 dialog on a 1920 x 1080 screen whose left edge is at 1920 goes to x = 1920 + 760 = 2680
// and y = 390.
void centreOnScreen(QWidget *dialog, QWidget *page)
{
    QScreen *screen = page->screen() ? page->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    dialog->move(area.x() + (area.width() - dialog->width()) / 2, area.y() + (area.height() - dialog->height()) / 2);
}

// A blank the size of a button, which keeps the remaining buttons of a row in line with those of
// rows that have the full set.
QWidget *emptySquare(int side)
{
    auto *square = new QWidget;
    square->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    square->setFixedSize(side, side);
    return square;
}

} // namespace

// The order matters. The form must exist before anything uses ui, and buildTables() must run
// before the connections, because it sets the models, the select-all boxes and m_vendorColumn that
// they need. It also builds the widgets for rows already in the model, for which rowsInserted will
// not be emitted again.
CDeviceManagerWidget::CDeviceManagerWidget(QWidget *parent)
    : CDropWidget(parent)
    , ui(std::make_unique<DeviceManagerForm>())
{
    setObjectName(QStringLiteral("MainWidget_CDeviceManagerWidget"));
    ui->setupUi(this);
    setAcceptDrops(true);

    m_iconSafe = appIcon("password_safe.png");
    m_iconDanger = appIcon("password_danger.png");
    m_iconDisk = appIcon("disk_online.png");
    m_iconRecord = appIcon("record_online.png");
    m_iconEdit = appIcon("edit.png");
    m_iconQrCode = appIcon("DimenCodeImage.png");
    m_iconModifyIp = appIcon("modifyip.png");
    m_iconRefresh = appIcon("refresh.png");
    m_iconCloud = appIcon("cloud.png");

    // A button's id in its group is the device id. That lets idClicked hand the device straight to
    // a slot, and lets the status slots find the button of a device without knowing its row.
    m_editGroup = new QButtonGroup(this);
    m_modifyIpGroup = new QButtonGroup(this);
    m_qrCodeGroup = new QButtonGroup(this);
    m_refreshGroup = new QButtonGroup(this);
    m_diskGroup = new QButtonGroup(this);
    m_pswdGroup = new QButtonGroup(this);
    m_recordGroup = new QButtonGroup(this);

    // This dialog and the ones below are created once and reused, so they keep their state between
    // uses; a slot has to set the device or mode before each exec().
    m_choiceGroupDlg = new CChoiceGroupdlg(this);
    connect(m_choiceGroupDlg, &CChoiceGroupdlg::choiceGroupInfo, this, &CDeviceManagerWidget::onUpdataGroupInfo);

    m_deviceEditDlg = new CDeviceEditDlg(this);
    m_dimenCodeDlg = new CShowDimenCode(this);
    m_retrievePswDlg = new CRetrievePswDlg(this);
    m_initUserDlg = new CInitUserInfoDlg(this);
    m_initUserDlgV2 = new CInitUserInfoDlgV2(this);
    for (QWidget *dialog : std::initializer_list<QWidget *> {
             m_deviceEditDlg, m_dimenCodeDlg, m_retrievePswDlg, m_initUserDlg, m_initUserDlgV2 })
        centreOnScreen(dialog, this);

    // Created by onModifyIP on first use; null until then.
    m_modifyIpDlg = nullptr;
    m_groupId = 0;
    ui->RefreshBtn->hide();
    ui->btnModifyIP->hide();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::searchDeviceEnded, this, &CDeviceManagerWidget::onSearchDeviceEnded);

    buildTables();

    const int buttonWidth = scaledPixels(100);
    const int buttonHeight = scaledPixels(30);
    for (QPushButton *button :
        { ui->ReSearchBtn, ui->RefreshBtn, ui->AddBtn, ui->RemoveBtn, ui->AddManualBtn, ui->AddGroupBtn,
            ui->pushButtonipv6Search, ui->ImportBtn, ui->BackupBtn, ui->CloudAddBtn, ui->RetrievePswBtn }) {
        // From here on these buttons share one object name, so findChild() by name can no longer
        // tell them apart; use the ui members.
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(buttonWidth, buttonHeight);
    }
    ui->RetrievePswBtn->hide();

    connect(ui->ReSearchBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onSearchDevice);
    connect(ui->AddBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddSearchedDevice);
    connect(ui->RemoveBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onRemoveDevice);
    connect(ui->AddManualBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddManual);
    connect(ui->CloudAddBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddCloud);
    connect(ui->AddGroupBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddGroup);
    connect(ui->pushButtonipv6Search, &QPushButton::clicked, this, &CDeviceManagerWidget::onIPV6Search);
    connect(ui->ImportBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onImportDevice);
    connect(ui->BackupBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onBackupDevice);
    connect(ui->RetrievePswBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onRetrievePsw);
    // Covers rows that arrive after construction only. Connected after buildTables(), which has
    // already given the present rows their widgets.
    connect(m_addedModel, &QStandardItemModel::rowsInserted, this, &CDeviceManagerWidget::onDeviceRowAdded);
    connect(m_editGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onDeviceInfo);
    connect(m_modifyIpGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onModifyIP);
    connect(m_refreshGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onRefreshDeviceStatusInfo);
    connect(m_qrCodeGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onShowDimenCode);
    connect(m_selectAllSearched, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllSearchDevices);
    connect(m_selectAllAdded, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllExistDevices);

    m_groupDelegate = new CItemCBGroupDelegate(this);
    m_ipDelegate = new CItemModifyIPDelegate(this);
    m_nameDelegate = new CItemDeviceNameDelegate(this);
    // The vendor column, when there is one, takes position 4 and pushes the group column to 5. The
    // columns before it keep their numbers, so the address delegate stays on 3 in both layouts.
    ui->searchedDevices->setItemDelegateForColumn(m_vendorColumn ? 5 : 4, m_groupDelegate);
    ui->searchedDevices->setItemDelegateForColumn(3, m_ipDelegate);
    ui->ExistingDevices->setItemDelegateForColumn(1, m_nameDelegate);

    // The setting lives in the logged-in user's own folder (data/cloudusers/
    // for a cloud account), where the program reads it at start.
    const QString userConfig = loggedInUserConfigPath();
    // Set before stateChanged is connected below, so showing the stored value neither calls the
    // library nor writes the setting back. An empty path leaves the box unticked.
    ui->checkBoxAutoModIP->setChecked(
        !userConfig.isEmpty() && CIniFile(userConfig).Bool(QStringLiteral("System/automodifyip"), false));

    connect(m_ipDelegate, &CItemModifyIPDelegate::ipSaved, this, &CDeviceManagerWidget::onIPSaved);
    connect(m_nameDelegate, &QAbstractItemDelegate::closeEditor, this, &CDeviceManagerWidget::onCloseEditDeviceName);
    connect(ui->checkBoxAutoModIP, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onEnableAutoModDeviceIP);
    connect(ui->checkBoxShowAddedDevices, &QCheckBox::stateChanged, this,
        &CDeviceManagerWidget::onEnableSearchShowAddedDevices);
    CSearchDeviceThread *search = IPageHost::Instance()->searchDeviceThread();
    // A state of true disables both the search button and the table of results, so no row can be
    // ticked or edited by hand until the state returns to false.
    connect(search, &CSearchDeviceThread::searchStateChanged, ui->ReSearchBtn, &QWidget::setDisabled);
    connect(search, &CSearchDeviceThread::searchStateChanged, ui->searchedDevices, &QWidget::setDisabled);
    connect(
        ui->ExistingDevices, &QAbstractItemView::clicked, this, &CDeviceManagerWidget::onClickedExistingDevicesTable);
    connect(
        ui->searchedDevices, &QAbstractItemView::clicked, this, &CDeviceManagerWidget::onClickedsearchedDevicesTable);
    CModelManager *models = CModelManager::Instance();
    connect(models, &CModelManager::removeDevice, this, &CDeviceManagerWidget::onRemoveDeviceGroupBtn);
    connect(
        models, &CModelManager::updateOemDeviceStatusInfo, this, &CDeviceManagerWidget::onUpdateOemDeviceStatusInfo);
    connect(
        models, &CModelManager::updateDevicePswdStatusInfo, this, &CDeviceManagerWidget::onUpdateDevicePswdStatusInfo);
    connect(models, &CModelManager::updateAllDevicesNum, this, &CDeviceManagerWidget::onUpdateAllDevicesNum);
}

// Blocks the calling thread until the search has ended. The form and the other members are
// destroyed only after this body, so they still exist during the wait. Without a page host there
// is no thread to wait for.
CDeviceManagerWidget::~CDeviceManagerWidget()
{
    // A search cannot be cut short safely (the library is inside it); it
    // ends by itself after its time-out, so wait for that.
    if (IPageHost *factory = IPageHost::Peek())
        factory->searchDeviceThread()->wait();
}

// Sets models, columns and select-all boxes, then builds the cell widgets of the devices already
// listed. Both models come from CModelManager and may hold rows before the page exists. Called
// once, from the constructor.
void CDeviceManagerWidget::buildTables()
{
    CModelManager *models = CModelManager::Instance();
    m_searchedModel = models->model(5);
    m_addedModel = models->model(6);
    // A value of 0 or 1 gives the layout without a vendor column. The cast makes a negative value
    // very large, so that counts as more than one.
    m_vendorColumn = static_cast<quint64>(CGlobalLogic::Instance()->getVendorCap()) > 1;

    CLoadingTableView *searched = ui->searchedDevices;
    searched->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    searched->verticalHeader()->setDefaultSectionSize(scaledPixels(25));
    searched->setFrozenModel(m_searchedModel, true);
    searched->horizontalHeader()->setSortIndicatorShown(true);
    searched->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The check column is narrower than the style's least section width.
    searched->horizontalHeader()->setMinimumSectionSize(scaledPixels(20));
    searched->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    searched->setColumnWidth(0, scaledPixels(20));
    searched->setColumnWidth(1, scaledPixels(95));
    searched->setColumnWidth(2, scaledPixels(124));
    searched->setColumnWidth(3, scaledPixels(124));
    if (m_vendorColumn)
        searched->setColumnWidth(4, scaledPixels(80));
    searched->setObjectName(QStringLiteral("SearchedDeviceTable"));
    searched->horizontalHeader()->setStretchLastSection(true);
    searched->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box lies over the table rather than in the model, so ticking it reaches the rows only
    // through onSelectAllSearchDevices.
    m_selectAllSearched = addSelectAllBox(searched);

    CLoadingTableView *added = ui->ExistingDevices;
    added->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    added->setMouseTracking(true);
    added->setFrozenModel(m_addedModel, true);
    m_selectAllAdded = addSelectAllBox(added);

    const Tesra_UserInfo user = loggedInUser();
    if (user.AccountType == 1)
        ui->AddGroupBtn->hide();
    // Passing true selects the layout with blank squares in place of absent buttons, which rows
    // added later through onDeviceRowAdded do not get.
    for (int row = 0; row < m_addedModel->rowCount(); ++row)
        buildRowWidgets(row, user, true);

    ui->checkBoxShowAddedDevices->hide();
    // A double click opens the editor; on column 1 that is the name delegate's, whose closing
    // leads to onCloseEditDeviceName.
    added->setEditTriggers(QAbstractItemView::DoubleClicked);
    added->horizontalHeader()->setSortIndicatorShown(true);
    added->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    added->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    added->verticalHeader()->setDefaultSectionSize(scaledPixels(25));
    added->horizontalHeader()->setMinimumSectionSize(scaledPixels(20));
    added->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    added->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Starting widths before scaling, 1235 in total. resizeEvent sets columns 1 to 10 anew from
    // the table's width, so only the check column keeps its value from here.
    const int widths[] = { 20, 95, 130, 130, 260, 100, 100, 100, 100, 100, 100 };
    for (int column = 0; column < 11; ++column)
        added->setColumnWidth(column, scaledPixels(widths[column]));
    added->setObjectName(QStringLiteral("AddedDeviceTable"));
}

// Lays a checkbox over the table's top left corner, where the header of the check column is. The
// box is returned unconnected; the constructor ties its stateChanged to the slot for that table.
QCheckBox *CDeviceManagerWidget::addSelectAllBox(QWidget *table)
{
    auto *holder = new CItemOperationWidget(table);
    holder->move(0, 0);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    holder->setFixedSize(scaledPixels(25), scaledPixels(25));
    auto *box = new QCheckBox;
    box->setToolTip(tr("Select All"));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setFixedSize(scaledPixels(20), scaledPixels(20));
    holder->addButton(box);
    holder->setContentsMargins(scaledPixels(2), 0, scaledPixels(3), scaledPixels(3));
    holder->show();
    return box;
}

// The length is counted in UTF-8 bytes, so four two-byte letters pass it and seven plain digits do
// not. Test 0 must then answer 1, and the answers of tests 1 to 3 are added up: a sum of exactly 1
// makes the password unsafe, while 2 or 3 is accepted.
bool CDeviceManagerWidget::isPasswordSafe(const QString &password)
{
    if (password.toUtf8().size() < 8 || CGlobalLogic::checkPasswordStrength(password, 0) != 1)
        return false;
    const int kinds = CGlobalLogic::checkPasswordStrength(password, 1)
        + CGlobalLogic::checkPasswordStrength(password, 2) + CGlobalLogic::checkPasswordStrength(password, 3);
    return kinds != 1;
}

// The icon fills the whole button. The button has no parent yet; buildRowWidgets hands it to the
// cell's CItemOperationWidget.
QToolButton *CDeviceManagerWidget::rowButton(const char *name, const QIcon &icon, const QString &tip, int side)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(side, side);
    button->setIconSize(QSize(side, side));
    button->setIcon(icon);
    button->setToolTip(tip);
    return button;
}

// Used both when a row is built and when the password status changes, so the two cannot disagree.
// A null device, meaning its record could not be read, shows the danger icon and its advice.
void CDeviceManagerWidget::setPasswordButton(QToolButton *button, const Tesra_DeviceInfo *device)
{
    const bool safe = device && isPasswordSafe(RecordText::text(device->Password, sizeof device->Password));
    button->setIcon(safe ? m_iconSafe : m_iconDanger);
    button->setToolTip(safe ? tr("Password security")
                            : tr("The device password is too simple, please modify a more complex password (a "
                                 "combination of more than 8 digits + letters)."));
}

// Fills three cells of the added table: password state in column 7, disk and recording state in
// column 8, operations in column 10. The row only says where to place them; the id from column 0
// ties every grouped button to its device, so later sorting or removal does not affect the slots.
// Setting a cell's widget again replaces and deletes the old one.
void CDeviceManagerWidget::buildRowWidgets(int row, const Tesra_UserInfo &user, bool initial)
{
    QStandardItem *first = m_addedModel->item(row, 0);
    if (!first)
        return;
    // Column 0 must already carry RoleId at this point. Without it the id would be 0 and the
    // buttons would answer for the wrong device.
    const int id = first->data(CModelManager::RoleId).toInt();
    const int small = scaledPixels(20);
    const int large = initial ? small : scaledPixels(22);
    CLoadingTableView *table = ui->ExistingDevices;

    Tesra_DeviceInfo device;
    const bool known = readDevice(id, &device);

    auto *pswdCell = new CItemOperationWidget;
    QToolButton *pswd = rowButton("DiskStatusButton", m_iconDanger, QString(), small);
    setPasswordButton(pswd, known ? &device : nullptr);
    m_pswdGroup->addButton(pswd, id);
    pswdCell->addButton(pswd, id);
    table->setIndexWidget(m_addedModel->index(row, 7), pswdCell);

    auto *statusCell = new CItemOperationWidget;
    // Starts disabled with an unknown state. onUpdateOemDeviceStatusInfo enables it and the
    // recording button once a status with a version text is there.
    QToolButton *disk = rowButton("DiskStatusButton", m_iconDisk, tr("Disk status unkown"), initial ? small : 20);
    disk->setEnabled(false);
    m_diskGroup->addButton(disk, id);
    statusCell->addButton(disk, id);
    QToolButton *record = rowButton("RecordStatusButton", m_iconRecord, tr("Record status unkown"), small);
    record->setEnabled(false);
    m_recordGroup->addButton(record, id);
    statusCell->addButton(record, id);
    table->setIndexWidget(m_addedModel->index(row, 8), statusCell);

    auto *operations = new CItemOperationWidget;
    QToolButton *edit = rowButton("EditDeviceButton", m_iconEdit, tr("Edit"), large);
    m_editGroup->addButton(edit, id);
    operations->addButton(edit, id);
    // The record is read once more for the conditions, as it may have changed.
    const bool again = readDevice(id, &device);
    const bool maker = again && isMakerVendor(device.Vendor);
    // Login type -1 is what onAddSearchedDevice passes for an address without a further colon. A
    // device of vendor 8 with login type 2 gets the edit and refresh buttons, but neither the QR
    // code nor the IP button.
    if (maker && (device.LoginType == 0 || device.LoginType == -1)) {
        QToolButton *qr = rowButton("DimenCodeImageButton", m_iconQrCode, tr("DimenCode"), large);
        m_qrCodeGroup->addButton(qr, id);
        operations->addButton(qr, id);
        QToolButton *ip = rowButton("ModifyIpButton", m_iconModifyIp, tr("Modify IP"), large);
        m_modifyIpGroup->addButton(ip, id);
        operations->addButton(ip, id);
    } else if (initial) {
        operations->addButton(emptySquare(small), id);
    }
    if (maker) {
        QToolButton *refresh = rowButton("RefreshButton", m_iconRefresh, tr("Refresh"), small);
        m_refreshGroup->addButton(refresh, id);
        operations->addButton(refresh, id);
    } else if (initial) {
        operations->addButton(emptySquare(small), id);
        operations->addButton(emptySquare(small), id);
    }
    // This button joins none of the page's button groups, so a click on it reaches no slot here.
    if (user.AccountType == 1) {
        QToolButton *cloud
            = rowButton("CloudButton", m_iconCloud, tr("Device Has been Added to My Cloud"), scaledPixels(22));
        cloud->setCheckable(true);
        cloud->setChecked(true);
        operations->addButton(cloud, id);
    }
    table->setIndexWidget(m_addedModel->index(row, 10), operations);
}

// Shares the width of each table among its columns, except the fixed check column. The last column
// gives up another check width, which leaves a little room at the right edge.
void CDeviceManagerWidget::resizeEvent(QResizeEvent *)
{
    const float s = CMainIni::getScale();
    const int check = static_cast<int>(20 * s);
    CLoadingTableView *searched = ui->searchedDevices;
    // Without a vendor column at scale 1, a table 820 wide gives b = 800 and d = 4: columns 1 to 3
    // get 200 each and column 4 gets 180. With the column d is 5, so the widths are 160 and, for
    // the last, 140.
    const int b = searched->width() - check;
    const int d = m_vendorColumn ? 5 : 4;
    for (int column = 1; column <= 3; ++column)
        searched->setColumnWidth(column, b / d);
    if (m_vendorColumn) {
        searched->setColumnWidth(4, b / d);
        searched->setColumnWidth(5, b / d - check);
    } else {
        searched->setColumnWidth(4, b / d - check);
    }

    CLoadingTableView *added = ui->ExistingDevices;
    // The shares add up to 28: three of 3, one of 6, five of 2 and one of 3. A table 1140 wide at
    // scale 1 gives m = 1120, hence 120 for columns 1 to 3, 240 for column 4, at least 80 for
    // columns 5 to 9 and 100 for column 10.
    const int m = added->width() - check;
    for (int column = 1; column <= 3; ++column)
        added->setColumnWidth(column, m * 3 / 28);
    added->setColumnWidth(4, m * 6 / 28);
    // A status column is never narrower than its header's text: on a narrow
    // page the table scrolls sideways rather than cut "Record Status".
    for (int column = 5; column <= 9; ++column)
        added->setColumnWidth(column, qMax(m * 2 / 28, headerTextWidth(added->horizontalHeader(), column)));
    added->setColumnWidth(10, m * 3 / 28 - check);
}

void CDeviceManagerWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    // Brings the three counters up to date each time the page appears, in addition to the updates
    // that the model manager's signal triggers.
    onUpdateAllDevicesNum();
}

// ---------------------------------------------------------------- search and adding

void CDeviceManagerWidget::onSearchDevice()
{
    // The configured time is multiplied by 1000, so a setting of 5 is passed as 5000. The second
    // argument is 0 here and 1 in onIPV6Search; nothing else differs.
    IPageHost::Instance()->startSearchDevice(CMainIni::getSearchDeviceTime() * 1000, 0);
}

void CDeviceManagerWidget::onIPV6Search()
{
    IPageHost::Instance()->startSearchDevice(CMainIni::getSearchDeviceTime() * 1000, 1);
}

void CDeviceManagerWidget::onSearchDeviceEnded() { }

void CDeviceManagerWidget::onEnableSearchShowAddedDevices(int state)
{
    IPageHost::Instance()->searchDeviceThread()->setIncludeAdded(state != 0);
}

// The box's state is written to the rows as it is, so unticking it clears every tick, including
// those set one by one. Code that only wants to reset the box must block its signals.
void CDeviceManagerWidget::onSelectAllSearchDevices(int state)
{
    QAbstractItemModel *model = ui->searchedDevices->model();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), state, Qt::CheckStateRole);
}

// The counterpart for the added devices. Rows that arrive later are not touched until the box
// changes again.
void CDeviceManagerWidget::onSelectAllExistDevices(int state)
{
    QAbstractItemModel *model = ui->ExistingDevices->model();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), state, Qt::CheckStateRole);
}

void CDeviceManagerWidget::onClickedsearchedDevicesTable(const QModelIndex &index)
{
    if (index.isValid())
        ui->searchedDevices->setCurrentIndex(index);
}

// Keeps the choice made in the group dialog. It has to arrive before that dialog's exec() returns,
// because onAddSearchedDevice reads m_groupId right afterwards.
void CDeviceManagerWidget::onUpdataGroupInfo(long group)
{
    m_groupId = static_cast<int>(group);
}

// Carries a changed address into the model. Address and port are kept twice, in column 3 for
// display and in column 0 for onAddSearchedDevice; updating only one of them would show one
// address and add another.
void CDeviceManagerWidget::onIPSaved(
    int row, const QString &ip, int port, const QString &submask, const QString &gateway)
{
    if (row < 0 || !m_searchedModel)
        return;
    QStandardItem *first = m_searchedModel->item(row, 0);
    if (!first)
        return;
    // Read before column 0 is overwritten at the end, since the comparison with the name needs the
    // former address.
    const QString old = first->data(CModelManager::RoleAddress).toString();
    QStandardItem *name = m_searchedModel->item(row, 1);
    // A name that was only the address follows the address.
    if (old != ip && name && name->text() == old)
        name->setText(ip);
    if (QStandardItem *address = m_searchedModel->item(row, 3)) {
        address->setData(ip, CModelManager::RoleAddress);
        address->setData(port, CModelManager::RolePort);
        address->setData(submask, CModelManager::RoleMask);
        address->setData(gateway, CModelManager::RoleGateway);
        address->setText(QStringLiteral("%1:%2").arg(ip).arg(port));
    }
    first->setData(ip, CModelManager::RoleAddress);
    first->setData(port, CModelManager::RolePort);
}

// Counts the ticked rows first, so that neither the group dialog nor any add starts for an empty
// choice, then adds the ticked devices one by one to the chosen group. Added rows leave the table;
// refused ones stay ticked. Account dialogs and processEvents() run inside the loop, so the row
// count is read anew on each pass and a row's values are copied before a dialog opens.
void CDeviceManagerWidget::onAddSearchedDevice()
{
    QStandardItemModel *model = m_searchedModel;
    int ticked = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *item = model->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            ++ticked;
    }
    if (ticked == 0) {
        showFancyMessage(tr("Please select one item in the above!"));
        return;
    }
    // With at most one group there is nothing to ask. Setting 0 also drops a group left over from
    // an earlier choice.
    if (m_choiceGroupDlg->initGroupList() <= 1) {
        m_groupId = 0;
    } else if (m_choiceGroupDlg->exec() != QDialog::Accepted) {
        return;
    }

    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *item = model->item(row, 0);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        const QString name = model->item(row, 1) ? model->item(row, 1)->text() : QString();
        const QString address = item->data(CModelManager::RoleAddress).toString();
        const int port = item->data(CModelManager::RolePort).toInt();
        const QString idText = item->data(CModelManager::RoleName).toString();
        const int vendor = item->data(CModelManager::RoleVendor).toInt();
        const int lanType = item->data(CModelManager::RoleDevType).toInt();
        QString user = item->data(CModelManager::RoleUser).toString();
        QString password = item->data(CModelManager::RolePassword).toString();
        const QString randomUser = item->data(CModelManager::RoleRandomUser).toString();
        const QString randomPassword = item->data(CModelManager::RoleRandomPassword).toString();

        // A row with a random user passes through an account dialog first; the name and password
        // entered there replace those of the row. Cancelling skips this device only and the loop
        // goes on with the next.
        if (!randomUser.isEmpty()) {
            if (lanType == 2) {
                m_initUserDlg->setRandomUser(address.toUtf8(), port, randomUser.toUtf8(), randomPassword.toUtf8());
                if (m_initUserDlg->exec() != QDialog::Accepted)
                    continue;
                user = m_initUserDlg->newUserName();
                password = m_initUserDlg->newPassword();
            } else {
                m_initUserDlgV2->setRandomUser(address.toUtf8(), port, randomUser.toUtf8(), randomPassword.toUtf8());
                if (m_initUserDlgV2->exec() != QDialog::Accepted)
                    continue;
                user = m_initUserDlgV2->newUserName();
                password = m_initUserDlgV2->newPassword();
            }
            // The dialog ran its own event loop: the search may have refilled
            // the table, so the row is looked at again.
            if (model->item(row, 0) != item)
                continue;
        }

        int result;
        // The search starts at index 1 and must find a further colon: one at index 4 gives 4 > 0
        // and login type 5, while a text without colons gives -1 and takes the other branch.
        if (address.indexOf(QLatin1Char(':'), 1) > 0) {
            result = facade->addDevice(m_groupId, 5, address, port, idText, user, password, name, vendor, 1, 0, 1);
        } else {
            // The checkbox counts only in this branch: ticked passes 0, not ticked passes 1.
            // Addresses with a further colon are added with 1 in either case.
            const int addMode = ui->checkBoxAutoModIP->isChecked() ? 0 : 1;
            result
                = facade->addDevice(m_groupId, -1, address, port, idText, user, password, name, vendor, 1, 2, addMode);
        }
        if (result > 0) {
            // The next row moves up into this position, so the index steps back to meet the loop's
            // increment. After removing row 2, row becomes 1 and then 2 again, which is the former
            // row 3; without that step it would be skipped.
            model->removeRow(row);
            CModelManager::Instance()->changeDeviceCount(CModelManager::CountSearched, -1);
            --row;
        } else if (result == kDeviceListFull) {
            // The library's text for this code is a configuration answer.
            showFancyMessage(tr("The number of devices cannot exceed 1000"));
        } else {
            showFancyMessage(CGlobalLogic::errorText(result));
        }
        // Lets the page repaint and new rows appear between devices. Other slots can run here too,
        // so no item pointer may be kept beyond this call.
        QCoreApplication::processEvents();
    }
    // Only the box: rows that failed keep their ticks for another try.
    const QSignalBlocker keepTicks(m_selectAllSearched);
    m_selectAllSearched->setChecked(false);
}

// Handles the whole inserted range, last included, with the account read once for all of it. The
// model must have set the items of column 0 before it announces the rows, because a row without
// one gets no widgets.
void CDeviceManagerWidget::onDeviceRowAdded(const QModelIndex &, int first, int last)
{
    const Tesra_UserInfo user = loggedInUser();
    for (int row = first; row <= last; ++row)
        buildRowWidgets(row, user, false);
}

// ---------------------------------------------------------------- editing and removal

void CDeviceManagerWidget::clearTableFocus(long id)
{
    if (addedRowOf(id) >= 0)
        ui->ExistingDevices->clearFocus();
}

// Searches from the top on each call, because sorting and removal change row numbers while ids
// stay. Returns -1 when the device has no row.
int CDeviceManagerWidget::addedRowOf(long id) const
{
    for (int row = 0; row < m_addedModel->rowCount(); ++row) {
        QStandardItem *item = m_addedModel->item(row, 0);
        if (item && item->data(CModelManager::RoleId).toLongLong() == id)
            return row;
    }
    return -1;
}

// An id of -1 tells the dialog that there is no existing device. Both values must be set before
// exec(), as the dialog still holds those of its last use.
void CDeviceManagerWidget::onAddManual()
{
    m_deviceEditDlg->setDeviceID(-1);
    m_deviceEditDlg->setLoginType(0);
    m_deviceEditDlg->exec();
}

// Differs from onAddManual only in login type 2, the type for which the import gives the serial
// its fixed tail.
void CDeviceManagerWidget::onAddCloud()
{
    m_deviceEditDlg->setDeviceID(-1);
    m_deviceEditDlg->setLoginType(2);
    m_deviceEditDlg->exec();
}

// Only the id is set here; unlike the two add slots, this one passes no login type.
void CDeviceManagerWidget::onDeviceInfo(int id)
{
    clearTableFocus(id);
    m_deviceEditDlg->setDeviceID(id);
    m_deviceEditDlg->exec();
}

void CDeviceManagerWidget::onAddGroup()
{
    CAddGroupDlg dialog;
    dialog.exec();
}

// Works like onAddSearchedDevice: count the ticks, ask once for all of them, then remove one by
// one. A device the library will not remove is reported and keeps its tick, and the loop continues
// with the others.
void CDeviceManagerWidget::onRemoveDevice()
{
    int ticked = 0;
    for (int row = 0; row < m_addedModel->rowCount(); ++row) {
        QStandardItem *item = m_addedModel->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            ++ticked;
    }
    if (ticked == 0) {
        showFancyMessage(tr("Please select a device."));
        return;
    }
    // Only "Yes" removes; Escape or closing the box keeps the devices.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to remove the devices?"),
            tr("Yes"), tr("No"), QString(), 0, -1)
        != 0)
        return;

    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (int row = 0; row < m_addedModel->rowCount(); ++row) {
        QStandardItem *item = m_addedModel->item(row, 0);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        const int id = item->data(CModelManager::RoleId).toInt();
        if (facade->removeDevice(id) < 0) {
            showFancyMessage(tr("remove device failed, please try again"));
            continue;
        }
        // Must follow the successful removal: taken out earlier, the edit button of a device that
        // stays would no longer react.
        onRemoveDeviceGroupBtn(id);
        // The model has dropped the row already; only a row still there is kept.
        if (m_addedModel->item(row, 0) != item)
            --row;
        // The retrieve button acts on the id stored in the dialog, so it must not stay visible
        // once that device is gone.
        if (m_retrievePswDlg->deviceId() == id)
            ui->RetrievePswBtn->hide();
        QCoreApplication::processEvents();
    }
    // Blocked so that unticking the box does not reach onSelectAllExistDevices, which would also
    // clear the ticks of devices that could not be removed.
    const QSignalBlocker keepTicks(m_selectAllAdded);
    m_selectAllAdded->setChecked(false);
}

// Takes the edit button out of its group, so a late click can no longer open the editor for a
// removed id. Runs both from the model manager's signal and directly from onRemoveDevice; a second
// call finds no button and does nothing.
void CDeviceManagerWidget::onRemoveDeviceGroupBtn(long id)
{
    if (QAbstractButton *button = m_editGroup->button(static_cast<int>(id)))
        m_editGroup->removeButton(button);
}

// Puts the stored name back after a refused edit, both in the role on column 0 and in the visible
// cell. It takes an id because the row may have moved while a message was shown; a device no
// longer listed is ignored.
void CDeviceManagerWidget::restoreName(long id, const QString &name)
{
    const int row = addedRowOf(id);
    if (row < 0)
        return;
    m_addedModel->item(row, 0)->setData(name, CModelManager::RoleDeviceName);
    const QModelIndex cell = m_addedModel->index(row, 1);
    m_addedModel->setData(cell, name, Qt::EditRole);
    m_addedModel->setData(cell, int(Qt::AlignCenter), Qt::TextAlignmentRole);
}

// Checks and stores a name after its cell editor closes. The signal carries only the editor, so
// the row number travels as the placeholder text of the line edit; a placeholder that is not a
// number ends the slot. The way of closing is ignored: unchanged text is recognised by comparison
// with the stored name. Every refusal after that point calls restoreName, as the cell may already
// show the new text.
void CDeviceManagerWidget::onCloseEditDeviceName(QWidget *editor, QAbstractItemDelegate::EndEditHint)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const QString text = line->text();
    bool ok = false;
    const int row = line->placeholderText().toInt(&ok);
    QStandardItem *item = ok ? m_addedModel->item(row, 0) : nullptr;
    if (!item)
        return;
    const long id = item->data(CModelManager::RoleId).toLongLong();
    Tesra_DeviceInfo device;
    if (!readDevice(id, &device))
        return;
    // Taken before the record is changed below, since this is the text to go back to if the edit
    // fails.
    const QString stored = RecordText::text(device.Name, sizeof device.Name);

    if (text.isEmpty()) {
        showFancyMessage(tr("Device name can't be Empty"));
        restoreName(id, stored);
        return;
    }
    for (const char *c = kForbiddenNameChars; *c; ++c) {
        if (text.contains(QLatin1Char(*c))) {
            showFancyMessage(tr("Device name can't contains ") + QLatin1String(kForbiddenNameChars));
            restoreName(id, stored);
            return;
        }
    }
    // Stops here when nothing was changed, so closing the editor alone does not send an edit to
    // the library.
    if (text == stored)
        return;
    // A name the record cannot hold whole is refused, not cut.
    if (text.toUtf8().size() >= kNameFieldBytes) {
        showFancyMessage(
            QStringLiteral("%1 %2 %3").arg(tr("Device name"), tr("Maximum character limit is")).arg(kNameFieldBytes));
        restoreName(id, stored);
        return;
    }
    // Only the name is replaced in the record just read; all other fields go back to the library
    // as they came.
    RecordText::copy(device.Name, sizeof device.Name, text);
    const int result = CGlobalLogic::Instance()->editDevice(id, &device);
    if (result >= 0)
        return;
    // Translates the result into a code for errorText: -2 stays -2, -1 becomes -12, and any other
    // negative value, such as -5, becomes 0.
    const int code = result == -2 ? -2 : result == -1 ? -12 : 0;
    showFancyMessage(CGlobalLogic::errorText(code));
    restoreName(id, stored);
}

void CDeviceManagerWidget::onModifyIP(int id)
{
    clearTableFocus(id);
    Tesra_DeviceInfo device;
    if (!readDevice(id, &device))
        return;
    // The vendor and the hardware address are checked on a fresh record, because the button was
    // created from an earlier one. Each failed check has its own message and ends the slot before
    // the dialog is made.
    if (!isMakerVendor(device.Vendor)) {
        showFancyMessage(tr("This device isn't support Modify IP!"));
        return;
    }
    const QString mac = RecordText::text(device.MAC, sizeof device.MAC);
    if (mac.isEmpty()) {
        showFancyMessage(tr("Manually add device isn't support Modify IP!"));
        return;
    }
    if (!m_modifyIpDlg) {
        m_modifyIpDlg = new CModifyDeviceIP(this);
        centreOnScreen(m_modifyIpDlg, this);
    }
    // Only an answer of at least 1 opens the dialog; otherwise it is kept hidden.
    if (m_modifyIpDlg->setDevice(RecordText::text(device.CloudID, sizeof device.CloudID), mac) < 1)
        m_modifyIpDlg->hide();
    else
        m_modifyIpDlg->exec();
}

void CDeviceManagerWidget::onShowDimenCode(int id)
{
    clearTableFocus(id);
    Tesra_DeviceInfo device;
    // Without a CloudID no dialog opens, and no message is shown.
    if (readDevice(id, &device) && device.CloudID[0] != '\0') {
        m_dimenCodeDlg->setDeviceId(id);
        m_dimenCodeDlg->exec();
    }
}

// True only for a device that has no login and whose last status is the wrong password error.
// Asked when a row is clicked and again when the button is pressed, since the device may have
// logged in between.
bool CDeviceManagerWidget::retrievePswApplies(const Tesra_DeviceInfo &device) const
{
    return device.LoginHandle <= 0 && device.Status == TESRA_CLIENT_ERROR_INVALID_PASSWORD;
}

// Decides whether the retrieve button is visible for the clicked device. The id goes into the
// dialog before the button appears, because onRetrievePsw and onRemoveDevice read it from there.
void CDeviceManagerWidget::onClickedExistingDevicesTable(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    ui->ExistingDevices->setCurrentIndex(index);
    QStandardItem *item = m_addedModel->item(index.row(), 0);
    if (!item)
        return;
    const long id = item->data(CModelManager::RoleId).toLongLong();
    Tesra_DeviceInfo device;
    if (readDevice(id, &device) && retrievePswApplies(device)) {
        m_retrievePswDlg->setDeviceId(id);
        ui->RetrievePswBtn->show();
    } else {
        ui->RetrievePswBtn->hide();
    }
}

// Reads the record again instead of trusting the visible button. The button is hidden in either
// case and comes back only with a new click on a row that qualifies.
void CDeviceManagerWidget::onRetrievePsw()
{
    Tesra_DeviceInfo device;
    if (readDevice(m_retrievePswDlg->deviceId(), &device) && retrievePswApplies(device))
        m_retrievePswDlg->exec();
    ui->RetrievePswBtn->hide();
}

// Tells the running library first and then stores the value under the same key the constructor
// reads. Without a user path the change is not written, so the next start does not see it.
void CDeviceManagerWidget::onEnableAutoModDeviceIP(int state)
{
    CGlobalLogic::Instance()->enableAutoModDeviceIP(state != 0);
    const QString userConfig = loggedInUserConfigPath();
    if (!userConfig.isEmpty())
        CIniFile(userConfig).SetBool(QStringLiteral("System/automodifyip"), state != 0);
}

// ---------------------------------------------------------------- status

void CDeviceManagerWidget::onRefreshDeviceStatusInfo(int id)
{
    clearTableFocus(id);
    // Only asks for the status. The buttons change in onUpdateOemDeviceStatusInfo, when the model
    // manager signals that there is something to show.
    CGlobalLogic::Instance()->getOemDeviceStatusInfo(id);
}

// Shows disk space and recording state as tooltips of the row's two status buttons. The result of
// getDeviceStatusInfo is not examined: the record is zeroed first, and an empty version text is
// taken to mean that no status has come, which puts both buttons back to disabled and unknown.
void CDeviceManagerWidget::onUpdateOemDeviceStatusInfo(long lDeviceID)
{
    Tesra_DeviceInfo device;
    if (!readDevice(lDeviceID, &device))
        return;
    Tesra_DeviceStatusInfo status;
    std::memset(&status, 0, sizeof status);
    CGlobalLogic::Instance()->getDeviceStatusInfo(lDeviceID, &status);
    const bool arrived = status.Version[0] != '\0';

    if (QAbstractButton *disk = m_diskGroup->button(static_cast<int>(lDeviceID))) {
        if (arrived) {
            // Sums over the disks marked present: two with 1000 and 2000 MB, of which 200 and 500
            // are free, are shown as 3000 MB in total and 700 MB remaining.
            qint64 total = 0;
            qint64 free = 0;
            for (const Tesra_DeviceStatusDisk &entry : status.Disks) {
                if (entry.Present) {
                    total += entry.TotalMB;
                    free += entry.FreeMB;
                }
            }
            disk->setEnabled(true);
            disk->setToolTip(
                QStringLiteral("%1:%2MB\n%3:%4MB").arg(tr("Total Space")).arg(total).arg(tr("Remain Space")).arg(free));
        } else {
            disk->setEnabled(false);
            disk->setToolTip(tr("Disk status unkown"));
        }
    }
    QAbstractButton *record = m_recordGroup->button(static_cast<int>(lDeviceID));
    if (!record)
        return;
    if (!arrived) {
        record->setEnabled(false);
        record->setToolTip(tr("Record status unkown"));
        return;
    }
    // One line per channel, numbered from 1: 4 analogue and 2 digital channels give Channel1 to
    // Channel6. At most 64 states are read, so a device with 80 channels shows the first 64.
    const int channels = device.AnalogChan + device.DigitalChan;
    QStringList lines;
    for (int i = 0; i < 64 && i < channels; ++i) {
        lines << QStringLiteral("%1%2:%3")
                     .arg(tr("Channel"))
                     .arg(i + 1)
                     .arg(status.RecordState[i] >= 1 ? tr("Recording") : tr("unRecord"));
    }
    record->setEnabled(true);
    record->setToolTip(lines.join(QLatin1Char('\n')));
}

// Judges the password again from the current record. A device without a button, for instance one
// whose row has not been built, is skipped.
void CDeviceManagerWidget::onUpdateDevicePswdStatusInfo(long lDeviceID)
{
    Tesra_DeviceInfo device;
    if (!readDevice(lDeviceID, &device))
        return;
    auto *button = qobject_cast<QToolButton *>(m_pswdGroup->button(static_cast<int>(lDeviceID)));
    if (button)
        setPasswordButton(button, &device);
}

// The numbers come from the model manager's counters, not from counting rows, so code that removes
// a row must also correct the counter, as onAddSearchedDevice does with changeDeviceCount.
void CDeviceManagerWidget::onUpdateAllDevicesNum()
{
    CModelManager *models = CModelManager::Instance();
    ui->labelOnlineDevicesNum->setText(QString::number(models->deviceCount(CModelManager::CountSearched)));
    ui->labelAllDevicesNum->setText(QString::number(models->deviceCount(CModelManager::CountAdded)));
    ui->labelOnlineNum->setText(QString::number(models->deviceCount(CModelManager::CountOnline)));
}

// ---------------------------------------------------------------- device list file

void CDeviceManagerWidget::onBackupDevice()
{
    // The result is not needed here, as CDeviceListFile shows its own toast for success and
    // failure.
    CDeviceListFile::exportDevices(this);
}

void CDeviceManagerWidget::onImportDevice()
{
    // The import lets the event loop run between devices, so other slots of this page can be
    // called before this one returns; the page must not be deleted meanwhile. A cancelled dialog
    // or a file without a device list ends without a message.
    CDeviceListFile::importDevices(this);
}
