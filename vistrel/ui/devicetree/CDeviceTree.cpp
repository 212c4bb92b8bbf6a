/*
 * Shows the devices of one of two item models as a tree under a filter box and turns clicks, menu
 * choices and edits into signals or calls to CGlobalLogic. The usage number given at construction
 * picks the model and decides which actions a row offers. The click handlers keep the row in
 * m_current; menu entries carry a numeric code that onCommand resolves to a device and channel,
 * and onDeviceOperation carries it out, for double clicks as well. Renaming takes two stages: the
 * command opens the editor, and the model's itemChanged signal later brings the new text to
 * renameGroup or renameDevice.
 */
#include "CDeviceTree.h"

#include "CDeviceTreeDelegate.h"
#include "CDeviceTreeView.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/FilterWidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using R = CModelManager;

// Device names never hold these, in this order (the toast lists them).
const char kForbiddenNameChars[] = "?\\/*\"<>|'";
// Names are stored in 64-byte fields with their terminator.
constexpr int kNameField = 64;

// These vendor numbers get the built-in configuration instead of a web page, the fuller device
// menu, and a place in the trees that filter by vendor.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// One vendor more than isMakerVendor. This wider test guards the menus of channels and of
// connected single-channel devices; the menu of a device with several channels uses the narrower
// one for Talk.
bool isTalkVendor(int vendor)
{
    return isMakerVendor(vendor) || vendor == 3;
}

// Usages 0, 3, 7, 8 and 9 ask CModelManager for model 0, the others for model 1.
int modelTypeOf(int usage)
{
    switch (usage) {
    case 0:
    case 3:
    case 7:
    case 8:
    case 9:
        return 0;
    default:
        return 1;
    }
}

// Clears the record first, so fields the call does not fill read as zero. A result above 0 counts
// as success; 0 is a failure like the negative codes.
bool readDevice(long deviceId, Tesra_DeviceInfo *info)
{
    std::memset(info, 0, sizeof *info);
    return CGlobalLogic::Instance()->getDeviceInfo(deviceId, info) > 0;
}

QString fieldText(const char *field, size_t size)
{
    // strnlen stops at the field's end, so a name that fills its field without a terminator is not
    // read past it.
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, size)));
}

// One opener serves all trees. It starts as the desktop's browser call and can be replaced through
// setUrlOpener.
CDeviceTree::UrlOpener &urlOpener()
{
    static CDeviceTree::UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The code travels in the action's data, where onCommand reads it, so it has to match a case in
// onDeviceOperation.
QAction *addEntry(QMenu *menu, const QString &text, int code)
{
    QAction *action = menu->addAction(text);
    action->setData(code);
    return action;
}

QAction *addCheckEntry(QMenu *menu, const QString &text, int code, bool checked)
{
    QAction *action = addEntry(menu, text, code);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

CDeviceTree::CDeviceTree(QWidget *parent, int usage)
    : QFrame(parent)
    , m_usage(usage)
{
    setObjectName(QStringLiteral("DeviceTreeFrame"));
    const float scale = CMainIni::getScale();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 3);
    layout->setSpacing(0);

    m_filter = new FilterWidget(this, true);
    m_filter->setFixedHeight(static_cast<int>(25 * scale));
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(0);
    filterRow->addWidget(m_filter);
    layout->addLayout(filterRow);

    m_view = new CDeviceTreeView(this, usage);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setIndentation(static_cast<int>(15 * scale));
    m_view->setItemDelegate(new CDeviceTreeDelegate(m_view, this));
    QStandardItemModel *model = CModelManager::Instance()->model(modelTypeOf(usage));
    m_view->setModel(model);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAutoExpandDelay(800);
    m_view->setAnimated(true);
    m_view->setHeaderHidden(true);
    // This reaches just the rows the model holds now; onRowsInsert expands the parents of rows
    // that come later.
    m_view->expandAll();
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    layout->addWidget(m_view);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    connect(m_view, &QAbstractItemView::doubleClicked, this, &CDeviceTree::onDoubleClicked);
    connect(m_view, &CDeviceTreeView::leftClicked, this, &CDeviceTree::onLeftClicked);
    connect(m_view, &CDeviceTreeView::rightClicked, this, &CDeviceTree::onRightClicked);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CDeviceTree::onRowsInsert);
    connect(m_view, &CDeviceTreeView::checkChanged, this, &CDeviceTree::onCheckChanged);
    // Opening the configuration goes straight from this signal to the facade, with no slot of the
    // tree in between.
    connect(this, &CDeviceTree::config, CGlobalLogic::Instance(), &CGlobalLogic::config);
    connect(m_view, &CDeviceTreeView::dragStart, this, &CDeviceTree::dragStart);
    connect(m_filter, &FilterWidget::filterChanged, this, &CDeviceTree::onFliterChanged);
    // The rename entries appear in the menu for usage 0 alone, so no other tree has to listen for
    // edited items.
    if (usage == 0)
        connect(model, &QStandardItemModel::itemChanged, this, &CDeviceTree::onTreeDataEdit);
}

QStandardItemModel *CDeviceTree::treeModel() const
{
    return qobject_cast<QStandardItemModel *>(m_view->model());
}

void CDeviceTree::setCurrentItem(QStandardItem *item)
{
    if (item)
        m_view->setCurrentIndex(item->index());
}

void CDeviceTree::selectDevice(long deviceId)
{
    m_view->selectDevice(deviceId);
}

void CDeviceTree::setUrlOpener(UrlOpener opener)
{
    // An empty opener puts the desktop's browser call back, so the stored one can be called
    // without a test.
    urlOpener() = opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QUrl CDeviceTree::devicePageUrl(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The address is set as the host alone and in strict mode, so text with a slash or a blank
    // inside leaves the host empty instead of turning into a path. The caller then gets an invalid
    // URL.
    url.setHost(address.trimmed(), QUrl::StrictMode);
    if (url.host().isEmpty())
        return QUrl();
    return url;
}

// ---------------------------------------------------------------- clicks

void CDeviceTree::onLeftClicked(const QModelIndex &index)
{
    m_current = index;
    // RoleConnected means different things by row: on a channel it holds the id of its device, on
    // a device its connection state. RoleId is the channel number or the device id to match.
    const long roleDevice = index.data(R::RoleConnected).toInt();
    const int roleId = index.data(R::RoleId).toInt();
    switch (m_usage) {
    case 1:
        Q_EMIT GetRecordDevice(roleDevice, roleId);
        return;
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
        Q_EMIT GetRecordLocal(roleDevice, roleId);
        return;
    default:
        break;
    }
    long device = 0;
    int channel = -1;
    switch (index.data(R::RoleKind).toInt()) {
    case R::KindChannel:
        device = roleDevice;
        channel = roleId;
        break;
    case R::KindDevice:
        // A single-channel device stands for its channel 0, while -1 means the device as a whole.
        // A device that is not connected is reported as device 0.
        channel = index.data(R::RoleIpc).toInt() == 1 ? 0 : -1;
        device = roleDevice >= 1 ? roleId : 0;
        break;
    default:
        break;
    }
    Q_EMIT channelClicked(device, channel);
}

void CDeviceTree::onDoubleClicked(const QModelIndex &index)
{
    m_current = index;
    if (m_usage != 0 && m_usage != 7 && m_usage != 9)
        return;
    long device = 0;
    int channel = 0;
    int playing = 0;
    switch (index.data(R::RoleKind).toInt()) {
    case R::KindChannel:
        device = index.data(R::RoleConnected).toInt();
        channel = index.data(R::RoleId).toInt();
        playing = index.data(R::RolePlaying).toInt();
        // A channel whose source is 0 cannot be opened; fillMenu leaves out its stream entries by
        // the same test.
        if (index.data(R::RoleSource).toInt() == 0)
            return;
        break;
    case R::KindDevice:
        device = index.data(R::RoleId).toInt();
        // A double click on a device that is not connected means login (22), and nothing is played
        // by this click.
        if (index.data(R::RoleConnected).toInt() <= 0) {
            onDeviceOperation(22, device, 0, Triggered_DoubleClick);
            return;
        }
        // A connected device with several channels has no single stream to open, so the click ends
        // here.
        if (index.data(R::RoleIpc).toInt() != 1)
            return;
        playing = index.data(R::RolePlaying).toInt();
        break;
    default:
        return;
    }

    // Usage 9 keeps 19 and hands the channel on through addDeviceToSkedra. In usage 0 a row that
    // is already playing is stopped (2). Everything else opens a stream, 0 for main or 1 for sub.
    int command = 19;
    if (m_usage == 0 && playing != 0) {
        command = 2;
    } else if (m_usage != 9) {
        // Devices reached through the cloud relay or by UID open the sub stream.
        Tesra_DeviceInfo info;
        const bool read = readDevice(device, &info);
        // A record that cannot be read falls back to the main stream. LoginType 2 takes the sub
        // stream while LinkFlag is 0; with LinkFlag 1 it takes the main stream.
        command = read && ((info.LoginType == 2 && info.LinkFlag == 0) || info.LoginType == 4) ? 1 : 0;
    }
    onDeviceOperation(command, device, channel, Triggered_DoubleClick);
}

void CDeviceTree::onRightClicked(const QModelIndex &index)
{
    m_current = index;
    if (m_usage != 0 && m_usage != 7)
        return;
    QMenu menu(this);
    fillMenu(&menu, index);
    // Some rows offer nothing, such as a group in usage 7 or a channel with source 0, and then no
    // empty menu pops up.
    if (menu.actions().isEmpty())
        return;
    connect(&menu, &QMenu::triggered, this, &CDeviceTree::onCommand);
    // exec() blocks until the menu closes, so the menu can live on the stack and onCommand runs
    // while it still exists.
    menu.exec(QCursor::pos());
}

void CDeviceTree::fillMenu(QMenu *menu, const QModelIndex &index)
{
    const int kind = index.data(R::RoleKind).toInt();
    const int single = index.data(R::RoleIpc).toInt();
    const int connected = index.data(R::RoleConnected).toInt();
    const int vendor = index.data(R::RoleVendor).toInt();
    const int id = index.data(R::RoleId).toInt();
    const int source = index.data(R::RoleSource).toInt();
    const bool live = m_usage == 0;

    if (kind == R::KindGroup) {
        if (!live)
            return;
        // The group with id 0 can be neither removed nor renamed, but it can be sorted,
        // synchronised and played like the others.
        if (id != 0) {
            addEntry(menu, tr("Remove"), 12);
            addEntry(menu, tr("Edit Group Name"), 13);
        }
        addEntry(menu, tr("AscendingOrder"), 24);
        addEntry(menu, tr("DescendingOrder"), 25);
        addEntry(menu, tr("Sync all device System Time"), 18);
        addEntry(menu, tr("Auto Realplay Main Stream"), 20);
        addEntry(menu, tr("Auto Realplay Sub Stream"), 21);
        return;
    }

    // A connected single-channel device gets the stream entries of a channel and, further down,
    // the device entries too, since it has no channel row to offer them.
    const bool singleDevice = kind == R::KindDevice && single == 1 && connected > 0;
    if (kind == R::KindChannel || singleDevice) {
        if (source > 0) {
            const int stream = index.data(R::RoleStream).toInt();
            // In the live tree the tick marks the running stream. Stream 2 ticks neither entry and
            // also drops Close, as nothing is open.
            addCheckEntry(menu, tr("Main Stream"), 0, live && stream == 0);
            addCheckEntry(menu, tr("Extra Stream"), 1, live && stream == 1);
            if (live && stream != 2)
                addEntry(menu, tr("Close"), 2);
            // Usage 7 offers the two streams and nothing else, so it also skips the login and
            // delete entries at the end.
            if (!live)
                return;
            TalkInfo talk;
            if (singleDevice) {
                if (CGlobalData::Instance()->findTalk(id, &talk) && isTalkVendor(talk.vendorType)) {
                    addEntry(menu, tr("Reboot Device"), 9);
                    addEntry(menu, tr("Edit Device Name"), 14);
                    addEntry(menu, tr("Sync The System Time"), 11);
                    addEntry(menu, tr("Stream Statistics"), 27);
                    addCheckEntry(menu, tr("Talk"), 15, talk.talking);
                    addEntry(menu, tr("Config"), 17);
                    addEntry(menu, tr("Reset Config"), 8);
                }
            } else {
                const int device = connected; // a channel's role 38 is its device
                Tesra_DeviceInfo info;
                if (CGlobalData::Instance()->findTalk(device, &talk) && isTalkVendor(talk.vendorType)
                    && readDevice(device, &info) && (info.DeviceType == 1 || info.DeviceType == 3)) {
                    // Ticked when the device is talking and the talk belongs to this very channel;
                    // talk through another channel of the device leaves it clear.
                    addCheckEntry(
                        menu, tr("Talk"), 15, talk.talking && CGlobalData::Instance()->getTalkChannel() == id);
                }
            }
        }
    } else if (kind == R::KindDevice && connected > 0 && live) {
        addEntry(menu, tr("OpenAll By Main Stream"), 3);
        addEntry(menu, tr("OpenAll By Sub Stream"), 4);
        addEntry(menu, tr("CloseAll Channels"), 5);
        if (isMakerVendor(vendor)) {
            addEntry(menu, tr("Stream Statistics"), 27);
            Tesra_DeviceInfo info;
            // Offered when the stored record can be read and says that the device supports it.
            if (readDevice(id, &info) && info.SupportNetDetect != 0)
                addEntry(menu, tr("Net Detect"), 26);
        }
        addEntry(menu, tr("Edit Device Name"), 14);
        addEntry(menu, tr("Reboot Device"), 9);
        addEntry(menu, tr("Sync The System Time"), 11);
        TalkInfo talk;
        if (CGlobalData::Instance()->findTalk(id, &talk) && isMakerVendor(talk.vendorType)) {
            // Code 16 talks to the whole device, which is kept as talk channel -1, so talk on one
            // channel does not tick this entry.
            addCheckEntry(menu, tr("Talk"), 16, talk.talking && CGlobalData::Instance()->getTalkChannel() == -1);
        }
        addEntry(menu, tr("Config"), 17);
        addEntry(menu, tr("Reset Config"), 8);
    }

    // Follows the branches above, so a live device gets these entries whether it has one channel
    // or several. For a device that is not connected they are the whole menu.
    if (kind == R::KindDevice && live) {
        if (connected > 0)
            addEntry(menu, tr("Logout"), 23);
        else
            addEntry(menu, tr("Login"), 22);
        addEntry(menu, tr("Delete Device"), 10);
    }
}

void CDeviceTree::onCommand(QAction *action)
{
    if (!action)
        return;
    int code = action->data().toInt();
    if (!m_current.isValid())
        return;
    const int kind = m_current.data(R::RoleKind).toInt();
    if (m_usage == 0 && kind != R::KindGroup && kind != R::KindDevice && kind != R::KindChannel)
        return;
    long id = m_current.data(R::RoleId).toInt();
    int channel = 0;
    // For a channel row the ids swap roles: RoleConnected names the device and RoleId the channel.
    // Groups and devices keep their own id and channel 0.
    if (kind == R::KindChannel) {
        id = m_current.data(R::RoleConnected).toInt();
        channel = m_current.data(R::RoleId).toInt();
    }
    // Codes from 28 up carry a number of their own: 30 becomes command 28 with channel 2.
    if (code >= 28) {
        channel = code - 28;
        code = 28;
    }
    onDeviceOperation(code, id, channel, Triggered_ContextMenu);
}

// One table of commands for the menu and the double click; an unknown number does nothing. The
// source of the trigger is passed on just with realPlay, so its receiver can tell the two apart.
void CDeviceTree::onDeviceOperation(int nType, long id, int channel, CDeviceTree::Triggered_Source emSource)
{
    const int source = static_cast<int>(emSource);
    switch (nType) {
    case 0:
        Q_EMIT realPlay(id, channel, 0, source);
        break;
    case 1:
        Q_EMIT realPlay(id, channel, 1, source);
        break;
    case 2:
        Q_EMIT stopRealPlay(id, channel);
        break;
    case 3:
        Q_EMIT playDevice(id, 0);
        break;
    case 4:
        Q_EMIT playDevice(id, 1);
        break;
    case 5:
        Q_EMIT stopDevice(id);
        break;
    case 8:
        Q_EMIT resetConfig(id);
        break;
    case 9:
        Q_EMIT rebootDevice(id);
        break;
    case 10:
        removeDevice(id);
        break;
    case 11:
        Q_EMIT synDeviceTime(id);
        break;
    case 12:
        Q_EMIT removeGroup(id);
        break;
    case 13:
        // The id is noted before the editor opens, because onTreeDataEdit accepts an edit only
        // from the item with this id.
        m_editedGroup = static_cast<int>(id);
        onEdit();
        break;
    case 14:
        m_editedDevice = static_cast<int>(id);
        onEditDevName();
        break;
    case 15:
        Q_EMIT talk(id, channel);
        break;
    case 16:
        Q_EMIT talk(id, -1);
        break;
    case 17:
        openDevicePage(id);
        break;
    case 18:
        Q_EMIT syncDeviceTimeByGroup(id);
        break;
    case 19: {
        QString name;
        if (m_usage == 9) {
            CModelManager *manager = CModelManager::Instance();
            // The name comes from the channel's row under the device in model 0. child(channel)
            // takes the channel number as the row, which is why sorting leaves channel rows alone.
            // An unknown device sends no signal; a missing channel row sends an empty name.
            QStandardItem *item = manager->findDeviceItem(0, id);
            if (!item)
                return;
            if (QStandardItem *child = item->child(channel))
                name = child->text();
        }
        Q_EMIT addDeviceToSkedra(id, channel, name);
        break;
    }
    case 20:
        Q_EMIT autoRealPlayByGroup(id, 0);
        break;
    case 21:
        Q_EMIT autoRealPlayByGroup(id, 1);
        break;
    case 22:
        Q_EMIT loginDevice(id);
        break;
    case 23:
        Q_EMIT logoutDevice(id);
        break;
    case 24:
        onOrderChanged(Qt::AscendingOrder);
        break;
    case 25:
        onOrderChanged(Qt::DescendingOrder);
        break;
    case 26:
        Q_EMIT netDetect(id);
        break;
    case 27:
        Q_EMIT streamStatistics(id);
        break;
    case 28:
        Q_EMIT devAlarmOut(id, channel);
        break;
    default:
        break;
    }
}

void CDeviceTree::openDevicePage(long deviceId)
{
    Tesra_DeviceInfo info;
    // Maker vendors are configured inside the program, and a device whose record cannot be read
    // goes the same way. The web page is for the other vendors.
    if (!readDevice(deviceId, &info) || isMakerVendor(info.Vendor)) {
        Q_EMIT config(deviceId);
        return;
    }
    // Only login types 0, -1 and 6 go on to the browser; any other type ends with a message.
    if (info.LoginType != 0 && info.LoginType != -1 && info.LoginType != 6) {
        showFancyMessage(tr("Device Not Support"));
        return;
    }
    const QUrl url = devicePageUrl(fieldText(info.Address, sizeof info.Address));
    if (!url.isValid()) {
        showFancyMessage(tr("Invalid device address"));
        return;
    }
    urlOpener()(url);
}

// ---------------------------------------------------------------- checks, rows

void CDeviceTree::onCheckChanged(const QModelIndex &index)
{
    m_current = index;
    if (m_usage == 4 || m_usage == 5 || m_usage == 6) {
        // The clearing signal goes out before the new check, so a directly connected receiver has
        // emptied its table by the time changedCheck arrives.
        Q_EMIT clearSourcetable();
        Q_EMIT changedCheck(m_current);
    }
}

void CDeviceTree::onRowsInsert(const QModelIndex &parent, int first, int last)
{
    m_view->expand(parent);
    // Rows that arrive under a group (new or moved devices) follow the filter.
    if (!m_filterText.isNull() && parent.isValid() && !parent.parent().isValid()
        && parent.data(R::RoleKind).toInt() == R::KindGroup) {
        // The inserted range includes its last row. Channel rows are left out by the test above,
        // because their parent is a device and not a top-level group.
        for (int row = first; row <= last; ++row)
            filterRow(parent, row);
    }
}

void CDeviceTree::filterRow(const QModelIndex &group, int row)
{
    const QModelIndex device = treeModel()->index(row, 0, group);
    // Matches the stored name anywhere and in any case: "cam" keeps "Front CAM 2".
    bool hide = !device.data(R::RoleName).toString().contains(m_filterText, Qt::CaseInsensitive);
    // Usages 3 and 8 show maker vendors alone. The record is read just for rows whose name already
    // matches; one that stays cleared has vendor 0, which passes, so the row remains visible.
    if (!hide && (m_usage == 3 || m_usage == 8)) {
        Tesra_DeviceInfo info;
        readDevice(device.data(R::RoleId).toInt(), &info);
        hide = !isMakerVendor(info.Vendor);
    }
    if (m_view->isRowHidden(row, group) != hide)
        m_view->setRowHidden(row, group, hide);
}

void CDeviceTree::onFliterChanged(QString text)
{
    // The stored filter is not null once this has run, which is how onRowsInsert tells that a
    // filter has been set.
    m_filterText = text.isNull() ? QStringLiteral("") : text;
    QStandardItemModel *model = treeModel();
    if (!model)
        return;
    // Walks the devices under each group. The group rows themselves stay visible even when none of
    // their devices match.
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        if (group.data(R::RoleKind).toInt() != R::KindGroup)
            continue;
        const int devices = model->rowCount(group);
        for (int row = 0; row < devices; ++row)
            filterRow(group, row);
    }
}

void CDeviceTree::onOrderChanged(Qt::SortOrder order)
{
    QStandardItemModel *model = treeModel();
    if (!model || !m_current.isValid())
        return;
    // Climbs to the top-level row, so the order applies to the group of the current row, whichever
    // level that row is on.
    QModelIndex top = m_current;
    while (top.parent().isValid())
        top = top.parent();
    QStandardItem *group = model->item(top.row());
    if (!group || group->rowCount() < 2)
        return;
    // Only the devices move: the channel rows stay in channel order, which
    // the models address by row.
    std::vector<QList<QStandardItem *>> rows;
    QList<QStandardItem *> expanded;
    while (group->rowCount() > 0) {
        // The view forgets a row's expansion once it leaves the model, so the open devices are
        // noted here and expanded again at the end.
        if (m_view->isExpanded(group->child(0)->index()))
            expanded.append(group->child(0));
        // takeRow hands the items over without deleting them, so the pointers in both lists stay
        // good until the rows are appended again.
        rows.push_back(group->takeRow(0));
    }
    // Descending order swaps the operands instead of negating the result, which keeps the
    // comparison strict. Devices that compare equal keep their present order both ways.
    std::stable_sort(
        rows.begin(), rows.end(), [order](const QList<QStandardItem *> &a, const QList<QStandardItem *> &b) {
            return order == Qt::AscendingOrder ? *a.first() < *b.first() : *b.first() < *a.first();
        });
    // Each append makes the model emit rowsInserted, so onRowsInsert hides again the rows that do
    // not match the filter.
    for (const QList<QStandardItem *> &row : rows)
        group->appendRow(row);
    for (QStandardItem *device : std::as_const(expanded))
        m_view->expand(device->index());
}

// ---------------------------------------------------------------- renaming

void CDeviceTree::onEdit()
{
    if (!m_current.isValid())
        return;
    // The view has its edit triggers switched off, so a name can be edited only through a call
    // like this one.
    m_view->edit(m_current);
    m_groupRenaming = true;
}

void CDeviceTree::onEditDevName()
{
    if (!m_current.isValid())
        return;
    m_view->edit(m_current);
    m_deviceRenaming = true;
}

// Called for any change to any item of the model. It goes on when the text differs from the stored
// name, a rename is under way and the item is the one the command named.
void CDeviceTree::onTreeDataEdit(QStandardItem *item)
{
    // Only a committed edit changes the text away from the stored name; other
    // changes of the item (icons, states) while the editor is open must not
    // end the rename.
    if (!item || item->text() == item->data(R::RoleName).toString())
        return;
    switch (item->data(R::RoleKind).toInt()) {
    case R::KindGroup:
        if (m_editedGroup >= 0 && m_groupRenaming && item->data(R::RoleId).toInt() == m_editedGroup)
            renameGroup(item);
        break;
    case R::KindDevice:
        if (item->data(R::RoleId).toInt() == m_editedDevice && m_editedDevice >= 0 && m_deviceRenaming)
            renameDevice(item);
        break;
    default:
        break;
    }
}

void CDeviceTree::renameGroup(QStandardItem *item)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceGroupInfo stored;
    std::memset(&stored, 0, sizeof stored);
    // The old name is read from the library so that a refused or failed edit can put it back.
    facade->getGroupInfo(m_editedGroup, &stored);
    const QString oldName = fieldText(stored.Name, sizeof stored.Name);
    const QString name = item->text().trimmed();

    const auto refuse = [&](const QString &message) {
        // The flag is cleared before setText, which makes the model emit itemChanged again;
        // otherwise restoring the name could start another rename.
        m_groupRenaming = false;
        item->setText(oldName);
        item->setToolTip(oldName);
        showFancyMessage(message);
    };
    // The library keeps 63 bytes of a name; a longer one is refused, never cut.
    if (name.toUtf8().size() >= kNameField)
        return refuse(tr("Group Name length mast less than 64"));
    if (name.isEmpty())
        return refuse(tr("Group Name length can not be empty"));
    if (name.contains(QLatin1Char('\'')))
        return refuse(tr("Group name can't contains American single quotes!"));
    Tesra_DeviceGroupInfo groups[128];
    // Goes in as the array's capacity and limits the loop afterwards. If the list cannot be read,
    // the check for duplicates is skipped and editGroup's result decides.
    int count = 128;
    if (facade->getGroupList(groups, &count) > 0) {
        for (int i = 0; i < count; ++i) {
            if (fieldText(groups[i].Name, sizeof groups[i].Name) == name)
                return refuse(tr("Group name is already exist"));
        }
    }

    const int result = facade->editGroup(m_editedGroup, name);
    m_groupRenaming = false;
    if (result > 0) {
        item->setToolTip(name);
        showFancyMessage(tr("Group name edit success"));
        return;
    }
    item->setText(oldName);
    item->setToolTip(oldName);
    showFancyMessage(tr("Group name edit failed"));
}

void CDeviceTree::renameDevice(QStandardItem *item)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    const int read = [&] {
        std::memset(&info, 0, sizeof info);
        return facade->getDeviceInfo(m_editedDevice, &info);
    }();
    // Cleared before the first way out, so each return below ends the rename and the setText calls
    // cannot bring this method up again.
    m_deviceRenaming = false;
    // Without the stored record there is nothing to edit: an edit with an
    // empty record would clear the device's other fields.
    if (read <= 0) {
        // Without a record the name kept in the model is the one to go back to.
        item->setText(item->data(R::RoleName).toString());
        showFancyMessage(CGlobalLogic::errorText(read));
        return;
    }
    const QString oldName = fieldText(info.Name, sizeof info.Name);
    const QString name = item->text().trimmed();
    if (name.isEmpty()) {
        showFancyMessage(tr("Device name is Empty!"));
        item->setText(oldName);
        return;
    }
    const QByteArray bytes = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 21 characters of three bytes make 63 and fit,
    // 22 make 66 and are refused.
    if (bytes.size() >= kNameField) {
        showFancyMessage(
            QStringLiteral("%1 %2 %3").arg(tr("Device name"), tr("Maximum character limit is")).arg(kNameField));
        item->setText(oldName);
        return;
    }
    // Nothing is left to save when the edit added just blanks around the name; setText removes
    // them from the row without a message.
    if (name == oldName) {
        item->setText(oldName);
        return;
    }
    for (const char *c = kForbiddenNameChars; *c; ++c) {
        // A single forbidden character refuses the whole name, so "Gate/1" is turned down and the
        // old name returns.
        if (name.contains(QLatin1Char(*c))) {
            showFancyMessage(tr("Device name can't contains ") + QLatin1String(kForbiddenNameChars));
            item->setText(oldName);
            return;
        }
    }
    // Clearing the whole field keeps the tail of a longer old name out of the record, and with at
    // most 63 bytes copied the terminator is there. The other fields go back as they were read.
    std::memset(info.Name, 0, sizeof info.Name);
    std::memcpy(info.Name, bytes.constData(), static_cast<size_t>(bytes.size()));
    const int result = facade->editDevice(m_editedDevice, &info);
    // Here 0 counts as success, unlike editGroup's result, which has to be above 0.
    if (result >= 0) {
        showFancyMessage(tr("Device Name Edit Success !"));
        return;
    }
    // The library answers a name that another device has with -1 (the record
    // itself is never null here) or -12.
    const bool clash = result == -1 || result == -12;
    showFancyMessage(clash ? tr("Device Name Is Exist !") : CGlobalLogic::errorText(result));
    item->setText(oldName);
}

// ---------------------------------------------------------------- removal

void CDeviceTree::removeDevice(long lDeviceID)
{
    // Ids of 0 or below name no device and are ignored without a message, as is a device whose
    // record cannot be read.
    if (lDeviceID <= 0)
        return;
    Tesra_DeviceInfo info;
    if (!readDevice(lDeviceID, &info))
        return;
    const QString text
        = tr("Are you sure to remove device:") + fieldText(info.Name, sizeof info.Name) + QStringLiteral(" ?");
    // Only answer 0, the first button (Yes), goes on; any other result leaves the device alone.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No"), QString(), 0, -1)
        != 0)
        return;
    // The tree's row is not touched here, and a message appears only when the library reports an
    // error.
    const int result = CGlobalLogic::Instance()->removeDevice(lDeviceID);
    if (result < 0)
        showFancyMessage(CGlobalLogic::errorText(result));
}
