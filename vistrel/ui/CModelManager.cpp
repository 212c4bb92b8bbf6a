/*
 * Keeps the item models behind the device trees, device tables, alarm list and view list in step
 * with what CGlobalLogic reports. The facade's signals arrive in the on... slots, which find the
 * matching row by kind and identifier and rewrite it. Channel names and decoder states take a
 * round trip: a buffer from m_requests goes out with a signal, and the answer slot takes it back
 * before reading it. A status thread repeats those requests for logged-in devices and leaves the
 * models alone. A device's items hang below its group's item, so a group has to be reported before
 * its devices.
 */
#include "CModelManager.h"

#include "CRequestBuffers.h"
#include "CSkinManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/CVistrelThread.h"
#include "core/VistrelLog.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

CModelManager *CModelManager::s_instance = nullptr;

namespace {

// Entries of the answer buffers: 64 channel names of 64 bytes, 64 digital
// channel states of 214 bytes with the state text at byte 164.
const int kNameEntries = 64;
const int kNameSize = 64;
const int kStatusEntries = 64;
const int kStatusEntrySize = 214;
const int kStatusTextOffset = 164;
// These two are the array sizes that a status pass offers to the library. Groups or devices beyond
// them get no periodic requests, though they can still have rows in the models.
const int kMaxGroups = 128;
const int kMaxGroupDevices = 512;

const char *const kGroupIcon = "/icons/Group.png";
const char *const kDvrOff = "/icons/DVR_Disconnected.png";
const char *const kDvrOn = "/icons/DVR_Connected.png";
const char *const kIpcOff = "/icons/IPC_Disconnected.png";
const char *const kIpcOn = "/icons/IPC_Connected.png";
const char *const kIpcPlaying = "/icons/IPC_RealPlayed.png";
const char *const kChannelIdle = "/icons/Channel_Disconnected.png";
const char *const kChannelPlaying = "/icons/Channel_Connected.png";
const char *const kChannelNoSource = "/icons/Channel_NoSource.png";
const char *const kViewIcon = "/icons/View.png";

const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// Converts at most size bytes and stops earlier at the first zero byte, so a field filled to its
// last byte without a terminator is still read within bounds.
QString local8(const char *text, size_t size)
{
    return QString::fromLocal8Bit(text, int(qstrnlen(text, uint(size))));
}

// Takes the length from the array type, so a fixed record field cannot be passed with a wrong
// size. A plain pointer needs the two-argument form.
template <size_t N> QString local8(const char (&text)[N])
{
    return local8(text, N);
}

// A text of the LAN record by offset (some fields span two declared members).
QString lanText(const Tesra_LanDeviceInfo &record, size_t offset, size_t size)
{
    // Addresses the record by bytes, because a text may run on from one declared member into the
    // next. The caller must keep offset plus size within the record; nothing here checks it.
    const char *base = reinterpret_cast<const char *>(&record) + offset;
    return local8(base, size);
}

// Vendor codes whose cloud identifier is shown in the tables. For other codes the cell reads "Not
// Available", with vendor 5 as an exception in the search results. The same codes decide whether a
// device is asked for its OEM status when it connects and whether a found device's address cell
// can be edited.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// Starts a device record from the library's own initial values, so that fields a later
// getDeviceInfo call does not fill hold something defined rather than stack contents.
Tesra_DeviceInfo blankDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

// The type number is the index into the table, so the order of the names matters. A number outside
// 0 to 5 gives an empty text instead of reading past the table.
QString deviceTypeName(int type)
{
    static const char *const names[] = { "DVR", "NVR", "IPC", "NVR", "DVR", "DVR" };
    return type >= 0 && type < 6 ? QString::fromLatin1(names[type]) : QString();
}

QStandardItem *centred(const QString &text, bool editable)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(kCentre);
    item->setEditable(editable);
    return item;
}

// Writes a cell by position and gives it a tooltip with the same text, so that a text cut off by a
// narrow column can still be read. A position outside the model changes nothing.
void setTextAndTip(QStandardItemModel *model, int row, int column, const QString &text)
{
    const QModelIndex index = model->index(row, column);
    if (!index.isValid())
        return;
    model->setData(index, text, Qt::EditRole);
    model->setData(index, text, Qt::ToolTipRole);
}

// Answer buffers of a manager that went while they were still out.
std::vector<std::unique_ptr<CRequestBuffers>> &parkedRequests()
{
    static std::vector<std::unique_ptr<CRequestBuffers>> parked;
    return parked;
}

} // namespace

// ---------------------------------------------------------------- object

CModelManager *CModelManager::Instance()
{
    // Made on first use. The models are created in the constructor and belong to the thread that
    // runs it, so the first call has to come from the GUI thread.
    if (!s_instance)
        s_instance = new CModelManager;
    return s_instance;
}

CModelManager *CModelManager::Peek()
{
    // Unlike Instance() this creates nothing and gives null before the first use and after
    // UnInstance(), so callers must test the result.
    return s_instance;
}

void CModelManager::UnInstance()
{
    // Deleting waits for the status thread to end, so this call can block for as long as the step
    // in progress takes. Clearing the pointer lets a later Instance() build a new manager; with no
    // manager the call does nothing.
    delete s_instance;
    s_instance = nullptr;
}

CModelManager::CModelManager()
    : QObject(nullptr)
    , m_requests(new CRequestBuffers)
{
    // The models are children of the manager and are deleted with it, so views must not go on
    // using them after UnInstance().
    m_tree0 = new QStandardItemModel(this);
    m_tree1 = new QStandardItemModel(this);
    m_tree2 = new QStandardItemModel(this);
    m_tree3 = new QStandardItemModel(this);
    m_searched = new QStandardItemModel(this);
    m_added = new QStandardItemModel(this);
    m_views = new QStandardItemModel(this);
    m_tree4 = new QStandardItemModel(this);
    m_alarms = new QStandardItemModel(this);
    m_maps = new QStandardItemModel(this);
    m_plans = new QStandardItemModel(this);
    m_upgrade = new QStandardItemModel(this);

    // Two pairs of texts in one table: most alarm types index it by their state directly, while
    // type 1 starts at entry 2. onAlarmInfo adds that shift, so reordering the entries would swap
    // start and end of an alarm.
    m_alarmStateNames[0] = tr("Happen ");
    m_alarmStateNames[1] = tr("Stop");
    m_alarmStateNames[2] = tr("Stop");
    m_alarmStateNames[3] = tr("Happen");
    // The position in this list is the alarm type number. The texts are also the lookup keys for
    // the translation, so even the double space in "Disk  Full" has to match the translation file.
    const char *const types[] = { QT_TR_NOOP("Video Loss"), QT_TR_NOOP("External"), QT_TR_NOOP("Motion Detect"),
        QT_TR_NOOP("VideoAnalyse"), QT_TR_NOOP("Video Blind"), QT_TR_NOOP("Disk  Full"), QT_TR_NOOP("Disk Error"),
        QT_TR_NOOP("Blur Check"), QT_TR_NOOP("Human Detect"), QT_TR_NOOP("Face Detect") };
    for (int i = 0; i < 10; ++i)
        m_alarmTypeNames[i] = tr(types[i]);
    m_alarmSerial = 0;

    // The facade's first use: it initialises the client library.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The Vendor column exists only if the capability value has a bit set besides the lowest: a
    // value of 1 gives five columns, 3 gives six. onDeviceSearched makes the same test when it
    // builds a row, and the two must agree or the Group cell lands under the wrong heading.
    QStringList searched { QString(), tr("Name"), CMainIni::getCloudName(), tr("IP/Port") };
    if ((quint32(facade->getVendorCap()) & ~quint32(1)) != 0)
        searched << tr("Vendor");
    searched << tr("Group");
    m_searched->setHorizontalHeaderLabels(searched);
    // Other methods write to this table by column number, for instance 4 for the version, 6 for
    // the connect state and 9 for the connections. Inserting or moving a heading means changing
    // those numbers too.
    m_added->setHorizontalHeaderLabels({ QString(), tr("Name"), CMainIni::getCloudName(), tr("IP/Port"), tr("Version"),
        tr("Group"), tr("Connect"), tr("Pswd Status"), tr("Record Status"), tr("Connections"), tr("Operation") });

    m_stopStatusThread = false;
    // The thread is only prepared here; it runs once startStatusThread() is called. It gets this
    // object as its argument, which is why the destructor must wait for it.
    m_statusThread = new CVistrelThread(this);
    m_statusThread->setCallback(&CModelManager::deviceStatusThreadEntry, this);

    m_alarms->setHorizontalHeaderLabels(
        { tr("No."), tr("Processing Status"), tr("Alarm Type"), tr("Time"), tr("Device"), tr("Channel") });
    m_alarms->sort(0, Qt::DescendingOrder);
    m_plans->setHorizontalHeaderLabels({ tr("Plan Name"), tr("Plan Description"), tr("Operation") });
    m_upgrade->setHorizontalHeaderLabels({ QString(), tr("Device Name"), tr("Device Status"), tr("Device Type"),
        tr("Group"), tr("Upgrade Progress"), tr("Result") });

    // Tree 1 is the one tree with check boxes, so it is the one whose item changes are followed.
    // The signal also comes for changes of text, icon or data, not just for a new check state.
    connect(m_tree1, &QStandardItemModel::itemChanged, this, &CModelManager::onTreeItemChanged);
    // These two signals carry a buffer out to the facade, and the two connections after them bring
    // it back with the result. Going through signals lets the status thread ask as well as the GUI
    // thread.
    connect(this, &CModelManager::getChannelName, facade, &CGlobalLogic::onGetChannelName);
    connect(this, &CModelManager::getDecoderStatus, facade, &CGlobalLogic::onGetDecoderStatus);
    connect(facade, &CGlobalLogic::updateChannelNames, this, &CModelManager::onUpdateChannelName);
    connect(facade, &CGlobalLogic::updateDecoderStatus, this, &CModelManager::onUpdateDecoderStatus);
    connect(facade, &CGlobalLogic::updateFishEyeEnable, this, &CModelManager::onUpdateFishEyeEnable);
    connect(facade, &CGlobalLogic::updateOemDeviceStatusInfo, this, &CModelManager::onUpdateOemDeviceStatusInfo);
    connect(facade, &CGlobalLogic::outputModeConfigChanged, this, &CModelManager::onOutputModeConfigChanged);
    connect(facade, &CGlobalLogic::groupAdded, this, &CModelManager::onGroupAdded);
    connect(facade, &CGlobalLogic::deviceAdded, this, &CModelManager::onDeviceAdded);
    connect(facade, &CGlobalLogic::deviceRemoved, this, &CModelManager::onDeviceRemoved);
    connect(facade, &CGlobalLogic::groupRemoved, this, &CModelManager::onGroupRemoved);
    connect(facade, &CGlobalLogic::deviceConnected, this, &CModelManager::onDeviceConnected);
    connect(facade, &CGlobalLogic::deviceDisconected, this, &CModelManager::onDeviceDisconnected);
    connect(facade, &CGlobalLogic::realPlayStarted, this, &CModelManager::onRealPlayStarted);
    connect(facade, &CGlobalLogic::realPlayStoped, this, &CModelManager::onRealPlayStoped);
    connect(facade, &CGlobalLogic::viewProjectAdded, this, &CModelManager::onViewProjectAdded);
    connect(facade, &CGlobalLogic::searchedOneDevice, this, &CModelManager::onDeviceSearched);
    connect(facade, &CGlobalLogic::updateDeviceStatus, this, &CModelManager::onDeviceStatusChanged);
    connect(facade, &CGlobalLogic::updateDeviceAlarmState, this, &CModelManager::onDeviceAlarmStateChanged);
    connect(facade, &CGlobalLogic::updateDeviceInfo, this, &CModelManager::onUpdateDeviceInfo);
    // Registers the alarm record with Qt's type system, which a queued connection needs in order
    // to copy the argument from one thread to another.
    qRegisterMetaType<Tesra_LogInfo>("Tesra_LogInfo");
    connect(facade, &CGlobalLogic::alarmInfo, this, &CModelManager::onAlarmInfo);
}

CModelManager::~CModelManager()
{
    // The thread reads this object until it ends.
    waitStatusThread();
    // The models are deleted after this body, by the QObject base. Cutting the connection first
    // keeps a late itemChanged from calling a slot of a manager whose own part is already gone.
    disconnect(m_tree1, nullptr, this, nullptr);
    // The library writes a late answer into the buffer it was given for as
    // long as it runs: buffers still out stay until the program ends.
    if (m_requests->count() > 0)
        parkedRequests().push_back(std::move(m_requests));
}

QStandardItemModel *CModelManager::model(int type) const
{
    // The numbers are the model types used throughout this class: 0 to 4 are trees of groups and
    // devices, 5 and above are flat lists. Loops over 0 to 4 depend on that split.
    switch (type) {
    case 0:
        return m_tree0;
    case 1:
        return m_tree1;
    case 2:
        return m_tree2;
    case 3:
        return m_tree3;
    case 4:
        return m_tree4;
    case 5:
        return m_searched;
    case 6:
        return m_added;
    case 7:
        return m_views;
    case 8:
        return m_alarms;
    case 9:
        return m_maps;
    case 10:
        return m_plans;
    case 11:
        return m_upgrade;
    default:
        return nullptr;
    }
}

QIcon CModelManager::skinIcon(const QString &relative)
{
    // The cache key is the full path including the skin's folder, so a different skin path gets
    // its own icons instead of the ones loaded before. A file that cannot be read is cached as
    // well, as an empty icon.
    const QString path = skinPath() + relative;
    auto it = m_icons.constFind(path);
    if (it != m_icons.constEnd())
        return it.value();
    const QIcon icon(path);
    m_icons.insert(path, icon);
    return icon;
}

size_t CModelManager::outstandingRequests() const
{
    return m_requests->count();
}

// ---------------------------------------------------------------- lookups

QStandardItem *CModelManager::findGroupItem(int type, int groupId) const
{
    // Flat lists have no group rows, so their types are turned away here. The kind is compared
    // along with the number because groups, devices and channels all keep their identifier under
    // RoleId.
    if (type < 0 || type > 4)
        return nullptr;
    QStandardItemModel *m = model(type);
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem *item = m->item(r);
        if (item && item->data(RoleKind).toInt() == KindGroup && item->data(RoleId).toInt() == groupId)
            return item;
    }
    return nullptr;
}

// Searches two levels in the trees, group and then device, and one level in the added-device table
// (6) and the upgrade list (11), whose column 0 holds the identifier. The other types give null
// even when they have rows. The search is linear and takes the first match.
QStandardItem *CModelManager::findDeviceItem(int type, long deviceId) const
{
    QStandardItemModel *m = model(type);
    if (!m)
        return nullptr;
    if (type >= 0 && type <= 4) {
        for (int r = 0; r < m->rowCount(); ++r) {
            QStandardItem *group = m->item(r);
            if (!group || group->data(RoleKind).toInt() != KindGroup)
                continue;
            for (int c = 0; c < group->rowCount(); ++c) {
                QStandardItem *device = group->child(c);
                if (device && device->data(RoleKind).toInt() == KindDevice
                    && device->data(RoleId).toLongLong() == deviceId)
                    return device;
            }
        }
        return nullptr;
    }
    if (type == 6 || type == 11) {
        for (int r = 0; r < m->rowCount(); ++r) {
            QStandardItem *item = m->item(r);
            if (item && item->data(RoleId).toLongLong() == deviceId)
                return item;
        }
    }
    return nullptr;
}

// Gives the item that stands for a channel. A single-channel device has no channel rows, so the
// device item itself is returned for it, and channel -1 asks for the device item in the same way.
// Otherwise the child must match in both kind and number, or the result is null.
QStandardItem *CModelManager::findChannelItem(int type, long deviceId, int channel, int kind) const
{
    QStandardItem *device = findDeviceItem(type, deviceId);
    if (!device)
        return nullptr;
    if ((device->rowCount() == 0 && device->data(RoleIpc).toInt() == 1) || channel == -1)
        return device;
    for (int r = 0; r < device->rowCount(); ++r) {
        QStandardItem *child = device->child(r);
        if (child && child->data(RoleKind).toInt() == kind && child->data(RoleId).toInt() == channel)
            return child;
    }
    return nullptr;
}

// A device of type 2 with at most one channel in total is shown as one item without channel rows.
// With 1 analog and 0 digital channels it counts as single; with 1 and 1 it is treated like a
// recorder with two rows.
bool CModelManager::isSingleChannel(const Tesra_DeviceInfo &info)
{
    return info.DeviceType == 2 && info.AnalogChan + info.DigitalChan <= 1;
}

QString CModelManager::channelName(long deviceId, int channel)
{
    // Channels are counted from 0 inside and from 1 on screen, so channel 0 falls back to
    // "Channel1". This text is returned when the device is not known, has a single channel or has
    // no such row.
    const QString fallback = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) <= 0 || isSingleChannel(info))
        return fallback;
    // Tree 1 is asked because it holds rows for analog and digital channels alike, added in order
    // from 0, so the row number equals the channel number.
    QStandardItem *device = findDeviceItem(1, deviceId);
    if (!device || channel >= info.AnalogChan + info.DigitalChan || channel < 0)
        return fallback;
    QStandardItem *child = device->child(channel);
    return child ? child->text() : fallback;
}

int CModelManager::isChannelAvailable(long deviceId, int channel)
{
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) <= 0)
        return 0;
    if (isSingleChannel(info))
        return 1;
    // Analog channels come first and count as available whenever the device is known. With 4
    // analog and 2 digital channels, 0 to 3 return here, while 4 and 5 depend on the source flag
    // of their row, which onUpdateDecoderStatus keeps up to date.
    if (channel >= 0 && channel < info.AnalogChan)
        return 1;
    QStandardItem *device = findDeviceItem(1, deviceId);
    if (!device || channel < 0 || channel >= info.AnalogChan + info.DigitalChan)
        return 0;
    QStandardItem *child = device->child(channel);
    return child ? child->data(RoleSource).toInt() : 0;
}

// ---------------------------------------------------------------- rows and counters

int CModelManager::removeChildRows(QStandardItem *item, int row)
{
    // Row -1 stands for all rows. The result says whether there was an item to work on, not
    // whether a row was removed.
    if (!item)
        return 0;
    if (row == -1) {
        if (item->rowCount() > 0)
            item->removeRows(0, item->rowCount());
    } else {
        item->removeRow(row);
    }
    return 1;
}

int CModelManager::removeModelRows(QStandardItemModel *m, int row)
{
    if (!m)
        return 0;
    if (row == -1) {
        if (m->rowCount() > 0)
            m->removeRows(0, m->rowCount());
    } else {
        m->removeRow(row);
    }
    return 1;
}

void CModelManager::changeDeviceCount(int kind, int delta)
{
    if (kind < 0 || kind > 2)
        return;
    // A delta of 0 does not mean "no change": it resets the counter, which is how a new search
    // starts again from nothing. The signal is sent in both cases.
    if (delta != 0)
        m_counts[kind] += delta;
    else
        m_counts[kind] = 0;
    Q_EMIT updateAllDevicesNum();
}

int CModelManager::deviceCount(int kind) const
{
    return kind >= 0 && kind <= 2 ? m_counts[kind] : 0;
}

// ---------------------------------------------------------------- groups and devices

QString CModelManager::groupText(int groupId)
{
    // Group 0 is the built-in group; its name comes from the translation and not from the library.
    // A group that cannot be read gives an empty text.
    if (groupId == 0)
        return tr("Default Group");
    Tesra_DeviceGroupInfo group {};
    if (CGlobalLogic::Instance()->getGroupInfo(groupId, &group) >= 1)
        return local8(group.Name);
    return QString();
}

QString CModelManager::versionText(long deviceId, int *connectCount)
{
    Tesra_DeviceStatusInfo status {};
    // After a failed read the record is cleared again, so the version comes back empty and the
    // connection count 0 instead of whatever the call may have left there.
    if (CGlobalLogic::Instance()->getDeviceStatusInfo(deviceId, &status) < 1)
        std::memset(&status, 0, sizeof status);
    if (connectCount)
        *connectCount = status.ConnectCount;
    return local8(status.Version);
}

void CModelManager::onGroupAdded(Tesra_DeviceGroupInfo group)
{
    const QString text = group.ID != 0 ? local8(group.Name) : tr("Default Group");
    for (int t = 0; t <= 4; ++t) {
        // An item can belong to one model only, so each of the five trees gets a group item of its
        // own. Group 0 cannot be renamed, as its name is not stored with the group.
        auto *item = new QStandardItem(skinIcon(QLatin1String(kGroupIcon)), text);
        item->setData(KindGroup, RoleKind);
        item->setData(group.ID, RoleId);
        item->setEditable(group.ID != 0);
        item->setData(text, RoleName);
        item->setToolTip(text);
        if (t == 1)
            item->setCheckable(true);
        model(t)->appendRow(item);
    }
}

// Builds the device item in its offline state; onDeviceConnected later switches the icon and the
// connected mark. The caller owns the item until it is appended to a group. Renaming in place is
// possible in tree 0 only.
QStandardItem *CModelManager::newDeviceItem(const Tesra_DeviceInfo &info, int type)
{
    const bool ipc = isSingleChannel(info);
    const QString name = local8(info.Name);
    auto *item = new QStandardItem(skinIcon(QLatin1String(ipc ? kIpcOff : kDvrOff)), name);
    item->setData(KindDevice, RoleKind);
    item->setData(ipc ? 1 : 0, RoleIpc);
    item->setData(info.DeviceID, RoleId);
    item->setData(name, RoleName);
    item->setData(0, RoleConnected);
    item->setData(info.Vendor, RoleVendor);
    item->setData(info.GroupID, RoleGroupId);
    item->setData(type, RoleModelType);
    if (type == 2)
        item->setData(info.DeviceType, RoleDeviceType);
    item->setEditable(type == 0);
    item->setToolTip(name);
    return item;
}

QStandardItem *CModelManager::newChannelItem(int channel, long deviceId, int vendor, int modelType, bool checkable)
{
    auto *item = new QStandardItem(
        skinIcon(QLatin1String(kChannelIdle)), QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1));
    item->setData(KindChannel, RoleKind);
    item->setData(0, RoleIpc);
    item->setData(1, RoleSource);
    item->setData(channel, RoleId);
    // On a channel item this role holds the identifier of its device, whereas on a device item it
    // holds the connected mark 0 or 1. Code that reads it must know which kind of item it has.
    item->setData(qlonglong(deviceId), RoleConnected);
    // A negative vendor means that none is recorded. Rows made before log-in pass -1; the rows
    // that replace them at log-in carry the real code.
    if (vendor >= 0)
        item->setData(vendor, RoleVendor);
    item->setData(modelType, RoleModelType);
    item->setEditable(false);
    if (checkable)
        item->setCheckable(true);
    return item;
}

void CModelManager::onDeviceAdded(Tesra_DeviceInfo info)
{
    // The facade is asked again because the signal may arrive after the device has gone. Without
    // this check a row and a count would appear for a device that no longer exists. The fresh
    // record also tells whether the device is logged in by now.
    Tesra_DeviceInfo current = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(info.DeviceID, &current) <= 0)
        return;
    changeDeviceCount(CountAdded, 1);

    for (int t = 0; t <= 4; ++t) {
        QStandardItem *item = newDeviceItem(info, t);
        if (t == 1) {
            item->setCheckable(true);
            if (!isSingleChannel(info)) {
                const int channels = info.AnalogChan + info.DigitalChan;
                for (int j = 0; j < channels; ++j) {
                    QStandardItem *channel = newChannelItem(j, info.DeviceID, -1, 1, true);
                    channel->setToolTip(channel->text());
                    item->appendRow(channel);
                }
            }
        }
        // Trees 2 and 3 list devices that have logged in at some time, so they are left to
        // onDeviceConnected. An item that goes nowhere, also for lack of its group item, has no
        // owner and is deleted here.
        QStandardItem *group = findGroupItem(t, info.GroupID);
        if (group && t != 2 && t != 3)
            group->appendRow(item);
        else
            delete item;
    }

    // Added-device table.
    const QString name = local8(info.Name);
    const QString cloudId = local8(info.CloudID);
    const QString address = local8(info.Address);
    // The first cell carries the whole device record in its data roles, so other code can work
    // from the row without reading the displayed texts back. The cells after it are for display.
    auto *row = centred(QString(), false);
    row->setTextAlignment(Qt::Alignment());
    row->setData(info.DeviceID, RoleId);
    row->setData(name, RoleDeviceName);
    row->setData(address, RoleAddress);
    row->setData(info.Port, RolePort);
    row->setData(cloudId, RoleCloudId);
    row->setData(info.DeviceType, RoleDevType);
    row->setData(info.Vendor, RoleVendor);
    // The device's identifier text; kept whole so it matches the library's.
    row->setData(QStringLiteral("%1_%2").arg(cloudId, local8(info.MAC)), RoleName);
    row->setData(-1, RoleUnused49);
    row->setData(0, RoleStatus);
    row->setData(info.GroupID, RoleGroupId);
    row->setData(local8(info.UserName), RoleUser);
    row->setData(local8(info.Password), RolePassword);
    row->setData(0, RolePlaying);
    row->setCheckable(true);
    int connections = 0;
    const QString version = versionText(info.DeviceID, &connections);
    const QString cloudText = isMakerVendor(info.Vendor) ? cloudId : tr("Not Available");
    const QString addressText = QStringLiteral("%1:%2").arg(address).arg(info.Port);
    const QString group = groupText(info.GroupID);
    QList<QStandardItem *> cells;
    cells << row;
    auto cell = [&cells](const QString &text, bool editable) {
        QStandardItem *item = centred(text, editable);
        item->setToolTip(text);
        cells << item;
    };
    cell(name, true);
    cell(cloudText, false);
    cell(addressText, false);
    cell(version, false);
    cell(group, false);
    cell(tr("Not Connected"), false);
    // Empty places for the password and record status, and one more after the connections for the
    // operation column. They keep the connections in column 9, where the update slots write.
    cells << nullptr << nullptr;
    cell(QString::number(connections), false);
    cells << nullptr;
    m_added->appendRow(cells);

    // Batch-upgrade list: devices that do not log in by cloud identifier.
    if (current.LoginType != 2) {
        auto *first = centred(QString(), true);
        first->setData(info.DeviceID, RoleId);
        first->setData(0, RoleStatus);
        first->setCheckable(true);
        QList<QStandardItem *> upgrade;
        upgrade << first << centred(name, false) << centred(tr("Not Connected"), true)
                << centred(deviceTypeName(info.DeviceType), false) << centred(group, false) << nullptr
                << centred(QString(), false);
        m_upgrade->appendRow(upgrade);
    }

    // Every added device gets a talk entry, marked as not talking; onDeviceRemoved takes it out
    // again.
    TalkInfo talk;
    talk.vendorType = info.Vendor;
    talk.device = info.DeviceID;
    talk.talking = false;
    CGlobalData::Instance()->insertTalk(talk);

    // The list loads after the user's log-in, whose device log-ins may have
    // been told before the device had items: one logged in already shows
    // so at once, in every pane and list. Its log-in told later changes
    // nothing more.
    if (current.LoginHandle > 0) {
        onDeviceConnected(info.DeviceID);
        onDeviceStatusChanged(info.DeviceID, 1);
    }
}

void CModelManager::onUpdateDeviceInfo(Tesra_DeviceInfo info)
{
    const QString name = local8(info.Name);
    const bool ipc = isSingleChannel(info);
    for (int t = 0; t <= 4; ++t) {
        QStandardItem *item = findDeviceItem(t, info.DeviceID);
        if (!item)
            continue;
        // The device was moved to another group. takeRow hands the row over without deleting it,
        // so its channels and marks survive the move, while removeRow would destroy them. If the
        // new group has no item in this tree, the device stays where it is and keeps its old group
        // number, so a later update tries again.
        if (item->data(RoleGroupId).toUInt() != quint32(info.GroupID)) {
            QStandardItem *parent = item->parent();
            QStandardItem *group = findGroupItem(t, info.GroupID);
            if (parent && group) {
                const QList<QStandardItem *> row = parent->takeRow(item->row());
                group->appendRow(row);
                item->setData(info.GroupID, RoleGroupId);
            }
        }
        item->setText(name);
        item->setData(KindDevice, RoleKind);
        item->setData(ipc ? 1 : 0, RoleIpc);
        item->setData(info.DeviceID, RoleId);
        item->setData(name, RoleName);
        item->setData(info.Vendor, RoleVendor);
        item->setData(info.DeviceType, RoleDeviceType);
        item->setData(t, RoleModelType);
        item->setToolTip(name);
    }

    const QString group = groupText(info.GroupID);
    if (QStandardItem *row = findDeviceItem(6, info.DeviceID)) {
        const int r = row->row();
        const QString cloudId = local8(info.CloudID);
        const QString address = local8(info.Address);
        int connections = 0;
        const QString version = versionText(info.DeviceID, &connections);
        setTextAndTip(m_added, r, 1, name);
        setTextAndTip(m_added, r, 2, isMakerVendor(info.Vendor) && !cloudId.isEmpty() ? cloudId : tr("Not Available"));
        setTextAndTip(m_added, r, 3, QStringLiteral("%1:%2").arg(address).arg(info.Port));
        setTextAndTip(m_added, r, 4, version);
        setTextAndTip(m_added, r, 5, group);
        setTextAndTip(m_added, r, 9, QString::number(connections));
        row->setData(info.DeviceID, RoleId);
        row->setData(name, RoleDeviceName);
        row->setData(address, RoleAddress);
        row->setData(info.Port, RolePort);
        row->setData(cloudId, RoleCloudId);
        row->setData(info.DeviceType, RoleDevType);
        row->setData(info.Vendor, RoleVendor);
        row->setData(QStringLiteral("%1_%2").arg(cloudId, local8(info.MAC)), RoleName);
        row->setData(info.GroupID, RoleGroupId);
        row->setData(local8(info.UserName), RoleUser);
        row->setData(local8(info.Password), RolePassword);
    }
    if (QStandardItem *row = findDeviceItem(11, info.DeviceID)) {
        const int r = row->row();
        m_upgrade->setData(m_upgrade->index(r, 1), name);
        m_upgrade->setData(m_upgrade->index(r, 3), deviceTypeName(info.DeviceType));
        m_upgrade->setData(m_upgrade->index(r, 4), group);
        row->setData(info.DeviceID, RoleId);
        row->setData(1, RoleStatus);
    }
}

void CModelManager::onDeviceRemoved(Tesra_DeviceInfo info)
{
    changeDeviceCount(CountAdded, -1);
    for (int t = 0; t <= 4; ++t) {
        if (!findGroupItem(t, info.GroupID))
            continue;
        QStandardItem *item = findDeviceItem(t, info.DeviceID);
        if (item && item->parent())
            item->parent()->removeRow(item->row());
    }
    if (QStandardItem *row = findDeviceItem(6, info.DeviceID)) {
        // The online counter is lowered only for a device whose last status was online. This has
        // to be read before the row is removed, since the status is stored in that row.
        if (row->data(RoleStatus).toInt() > 0)
            changeDeviceCount(CountOnline, -1);
        m_added->removeRow(row->row());
    }
    Q_EMIT removeDevice(info.DeviceID);
    if (QStandardItem *row = findDeviceItem(11, info.DeviceID))
        m_upgrade->removeRow(row->row());
    CGlobalData::Instance()->removeTalk(info.DeviceID);
    // An answer still out for the device finds no buffer and is left alone.
    m_requests->dropDevice(info.DeviceID);
}

void CModelManager::onGroupRemoved(long groupId)
{
    // Removing the group row deletes all items below it in the tree as well. The device tables and
    // counters are not touched here; they follow the signals for the devices themselves.
    for (int t = 0; t <= 4; ++t) {
        if (QStandardItem *group = findGroupItem(t, int(groupId)))
            model(t)->removeRow(group->row());
    }
}

// ---------------------------------------------------------------- check states

void CModelManager::onTreeItemChanged(QStandardItem *item)
{
    // Changes on groups and devices are passed down to their children, changes on channels are
    // passed up to their device. Each change made on the way raises this signal again, and the
    // cascade ends because the helpers set a state only where it differs.
    if (!item || !item->isCheckable())
        return;
    if (item->data(RoleKind).toInt() != KindChannel)
        setCheckedRecursive(item, item->checkState() == Qt::Checked);
    else
        onTreeCheckChildChanged(item);
}

void CModelManager::setCheckedRecursive(QStandardItem *item, bool checked)
{
    if (!item)
        return;
    // Children are set before the item itself. Anything but fully checked is passed down as
    // unchecked, as the caller compares with Qt::Checked.
    for (int r = 0; r < item->rowCount(); ++r)
        setCheckedRecursive(item->child(r), checked);
    if (item->isCheckable()) {
        const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state)
            item->setCheckState(state);
    }
}

// Sums up an item and its siblings: all checked, all unchecked, or partly checked as soon as both
// kinds have been seen. With the states checked, checked, unchecked the third child ends the loop.
// A top-level item has no parent to ask and reports its own state.
int CModelManager::siblingsCheckState(QStandardItem *item) const
{
    if (!item)
        return Qt::Unchecked;
    QStandardItem *parent = item->parent();
    if (!parent)
        return item->checkState();
    int checked = 0;
    int unchecked = 0;
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *child = parent->child(r);
        if (!child)
            continue;
        const Qt::CheckState state = child->checkState();
        if (state == Qt::PartiallyChecked)
            return Qt::PartiallyChecked;
        if (state == Qt::Unchecked)
            ++unchecked;
        else
            ++checked;
        if (checked > 0 && unchecked > 0)
            return Qt::PartiallyChecked;
    }
    return unchecked == 0 ? Qt::Checked : Qt::Unchecked;
}

void CModelManager::onTreeCheckChildChanged(QStandardItem *item)
{
    if (!item || !item->parent())
        return;
    QStandardItem *parent = item->parent();
    const int state = siblingsCheckState(item);
    // Mixed siblings show on the parent only if it is an auto-tristate item; any other parent
    // keeps the state it has. Siblings that agree hand their common state to the parent.
    if (state == Qt::PartiallyChecked) {
        if (parent->isCheckable() && parent->isAutoTristate() && parent->checkState() != Qt::PartiallyChecked)
            parent->setCheckState(Qt::PartiallyChecked);
    } else if (parent->isCheckable() && parent->checkState() != Qt::CheckState(state)) {
        parent->setCheckState(Qt::CheckState(state));
    }
}

// ---------------------------------------------------------------- device state

bool CModelManager::requestChannelNames(long deviceId)
{
    // The buffer stays registered in m_requests while the request is out, and onUpdateChannelName
    // claims it by device, kind and address. When no buffer is handed out, no signal is sent and
    // the result is false.
    char *buffer = m_requests->take(deviceId, CRequestBuffers::ChannelNames, kChannelNameSize);
    if (!buffer)
        return false;
    Q_EMIT getChannelName(deviceId, buffer);
    return true;
}

void CModelManager::newChannelNameBuffer(long deviceId)
{
    requestChannelNames(deviceId);
}

bool CModelManager::requestDecoderBuffer(long deviceId)
{
    // Works like requestChannelNames, with its own kind and size. The kind keeps the two answers
    // of one device apart in m_requests.
    char *buffer = m_requests->take(deviceId, CRequestBuffers::DecoderStatus, kDecoderStatusSize);
    if (!buffer)
        return false;
    Q_EMIT getDecoderStatus(deviceId, buffer);
    return true;
}

int CModelManager::requestDecoderStatus(long deviceId)
{
    // The result is 1 whether or not a request went out; use requestDecoderBuffer to learn that.
    requestDecoderBuffer(deviceId);
    return 1;
}

void CModelManager::onDeviceConnected(long deviceId)
{
    Tesra_DeviceInfo info = blankDevice();
    const int read = CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info);
    qCDebug(lcVistrelDevices) << "id = " << info.DeviceID << "ip = " << local8(info.Address)
                              << "type = " << info.DeviceType;
    if (read < 0)
        return;
    const int ipc = isSingleChannel(info) ? 1 : 0;
    const QString name = local8(info.Name);
    const int channels = info.AnalogChan + info.DigitalChan;

    // Adds the device to one of the two lists that hold devices after their first log-in. The
    // search for an existing item prevents a second entry at the next log-in, since a disconnect
    // leaves the entry in place. The new item starts as not connected and is completed by the loop
    // below, so these calls must come before it.
    const auto addListItem = [&](int type, const char *icon) {
        QStandardItem *group = findGroupItem(type, info.GroupID);
        if (!group || findDeviceItem(type, deviceId))
            return;
        auto *item = new QStandardItem(skinIcon(QLatin1String(icon)), name);
        item->setToolTip(name);
        item->setData(KindDevice, RoleKind);
        item->setData(ipc, RoleIpc);
        item->setData(qlonglong(deviceId), RoleId);
        item->setData(name, RoleName);
        item->setData(0, RoleConnected);
        item->setData(info.Vendor, RoleVendor);
        item->setData(info.GroupID, RoleGroupId);
        item->setData(info.DeviceType, RoleDeviceType);
        item->setData(type, RoleModelType);
        item->setEditable(false);
        group->appendRow(item);
    };
    // A type 3 device with digital channels goes into list 2; a type 2 device, or one with analog
    // channels, goes into list 3. A type 3 device with both sorts of channel appears in both.
    if (info.DeviceType == 3 && info.DigitalChan > 0)
        addListItem(2, kDvrOn);
    if (info.DeviceType == 2 || info.AnalogChan > 0)
        addListItem(3, kIpcOn);

    for (int t = 0; t <= 4; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        // Tree 0 loses its channel rows at a disconnect, so a device still marked connected there
        // keeps its rows with their names and playing marks. In the other trees the rows are
        // dropped and built anew, because they may date from before the log-in.
        if (t != 0)
            removeChildRows(item, -1);
        else if (item->data(RoleConnected).toInt() > 0)
            continue;
        item->setData(1, RoleConnected);
        item->setData(ipc, RoleIpc);
        item->setData(1, RoleSource);
        item->setIcon(skinIcon(QLatin1String(ipc ? kIpcOn : kDvrOn)));
        // Single-channel devices, and every device in trees 2 and 4, are shown without channel
        // rows.
        if (ipc == 1 || t == 2 || t == 4) {
            removeChildRows(item, -1);
            item->setData(2, RoleStream);
            continue;
        }
        QList<QStandardItem *> rows;
        for (int j = 0; j < channels; ++j) {
            // List 3 shows analog channels only. They have the lowest numbers, so the row still
            // equals the channel number there.
            if (t == 3 && j >= info.AnalogChan)
                continue;
            QStandardItem *channel = newChannelItem(j, deviceId, info.Vendor, 3, t == 1);
            channel->setData(2, RoleStream);
            rows << channel;
        }
        if (!rows.isEmpty())
            item->appendRows(rows);
    }

    // The rows just built carry default names and assume a source, so both are asked for now. The
    // requests follow the loop because an answer is written into existing rows.
    if (!ipc) {
        requestChannelNames(deviceId);
        requestDecoderStatus(deviceId);
    }
    if (isMakerVendor(info.Vendor))
        CGlobalLogic::Instance()->getOemDeviceStatusInfo(deviceId);
}

void CModelManager::onDeviceDisconnected(long deviceId)
{
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0)
        return;
    for (int t = 0; t <= 4; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        item->setData(0, RoleConnected);
        item->setIcon(skinIcon(QLatin1String(item->data(RoleIpc).toInt() == 1 ? kIpcOff : kDvrOff)));
        // Only tree 0 gives up its channel rows when a device goes offline. The other trees keep
        // theirs until the next log-in replaces them.
        if (t == 0)
            removeChildRows(item, -1);
    }
}

void CModelManager::onRealPlayStarted(long deviceId, int channel, int stream)
{
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0)
        return;
    for (int t = 0; t <= 1; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        // A single-channel device shows its playing state on its own item. For any other device
        // the channel number picks the row, and a negative or too high number changes nothing.
        if (item->data(RoleIpc).toInt() == 1) {
            item->setData(1, RolePlaying);
            item->setData(stream, RoleStream);
            item->setIcon(skinIcon(QLatin1String(kIpcPlaying)));
        } else if (QStandardItem *child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(skinIcon(QLatin1String(kChannelPlaying)));
            child->setData(1, RolePlaying);
            child->setData(stream, RoleStream);
        }
    }
}

void CModelManager::onRealPlayStoped(long deviceId, int channel)
{
    Tesra_DeviceInfo info = blankDevice();
    // After a log-out the offline icon must stay, so a stop that is reported late does not bring
    // back the icon of a connected device.
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0 || info.LoginHandle <= 0)
        return;
    for (int t = 0; t <= 1; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        if (item->data(RoleConnected).toInt() <= 0)
            return;
        if (item->data(RoleIpc).toInt() == 1) {
            item->setIcon(skinIcon(QLatin1String(kIpcOn)));
            item->setData(0, RolePlaying);
            // The value 2 is what an item holds while nothing plays. onUpdateDecoderStatus
            // compares with it to choose between the playing and the idle icon, so it has to be
            // put back here.
            item->setData(2, RoleStream);
        } else if (QStandardItem *child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(skinIcon(QLatin1String(kChannelIdle)));
            child->setData(0, RolePlaying);
            child->setData(2, RoleStream);
        }
    }
}

void CModelManager::onVideoChannelRecordStatusChannged(long, int, int) { }

void CModelManager::onUpdateChannelName(long deviceId, char *names, int result)
{
    // Only the manager's own buffer is read and freed; another requester's
    // answer passes by untouched.
    const std::unique_ptr<char[]> buffer = m_requests->answer(deviceId, CRequestBuffers::ChannelNames, names);
    // A failed answer still claims its buffer above, so the buffer is freed on return and no
    // longer counts as outstanding.
    if (!buffer || result <= 0)
        return;
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0 || isSingleChannel(info))
        return;
    // The buffer has room for 64 names; channels beyond that keep the name they have.
    const int channels = std::min(info.AnalogChan + info.DigitalChan, kNameEntries);
    for (int t = 0; t <= 3; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        for (int j = 0; j < channels; ++j) {
            QStandardItem *child = item->child(j);
            if (!child)
                continue;
            // Name j starts at byte j * 64, so the third name is read from byte 128. The name may
            // fill all 64 bytes.
            const QString name = local8(buffer.get() + j * kNameSize, kNameSize);
            child->setText(name);
            child->setToolTip(name);
        }
    }
}

void CModelManager::onUpdateDecoderStatus(long deviceId, char *status, int result)
{
    const std::unique_ptr<char[]> buffer = m_requests->answer(deviceId, CRequestBuffers::DecoderStatus, status);
    if (!buffer || result < 1)
        return;
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0 || isSingleChannel(info))
        return;
    const int digital = std::min(info.DigitalChan, kStatusEntries);
    for (int t = 0; t <= 3; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        for (int k = 0; k < digital; ++k) {
            // Digital channels follow the analog ones in the tree, while the answer counts them
            // from 0. With 4 analog channels, entry 1 belongs to row 5 and its text starts at byte
            // 214 + 164 = 378. Lists without such a row are passed over.
            QStandardItem *child = item->child(info.AnalogChan + k);
            if (!child)
                continue;
            const char *text = buffer.get() + k * kStatusEntrySize + kStatusTextOffset;
            const size_t room = kStatusEntrySize - kStatusTextOffset;
            // The text must be exactly "Connected": the length test rejects longer texts that
            // merely begin with it. The remaining 50 bytes of the entry limit the search for the
            // end.
            if (qstrnlen(text, uint(room)) == 9 && std::memcmp(text, "Connected", 9) == 0) {
                const bool playing = child->data(RoleStream).toInt() != 2;
                child->setIcon(skinIcon(QLatin1String(playing ? kChannelPlaying : kChannelIdle)));
                child->setData(1, RoleSource);
            } else {
                child->setIcon(skinIcon(QLatin1String(kChannelNoSource)));
                child->setData(0, RoleSource);
            }
        }
    }
}

void CModelManager::onUpdateOemDeviceStatusInfo(long deviceId)
{
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) <= 0)
        return;
    QStandardItem *row = findDeviceItem(6, deviceId);
    if (!row)
        return;
    int connections = 0;
    const QString version = versionText(deviceId, &connections);
    // An empty version does not wipe the one on display, while the connection count is written in
    // any case. After a disconnect this lets the count change and the last known version stay.
    if (!version.isEmpty())
        setTextAndTip(m_added, row->row(), 4, version);
    setTextAndTip(m_added, row->row(), 9, QString::number(connections));
    Q_EMIT updateOemDeviceStatusInfo(deviceId);
}

void CModelManager::onUpdateFishEyeEnable(long deviceId, bool enabled, int value, int result)
{
    // A failed query counts as disabled, though the value that came with it is still stored. The
    // device item gets the marks too, because a single-channel device has no rows to carry them.
    if (result <= 0)
        enabled = false;
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) < 0)
        return;
    for (int t = 0; t <= 3; ++t) {
        QStandardItem *item = findDeviceItem(t, deviceId);
        if (!item)
            continue;
        item->setData(enabled ? 1 : 0, RoleFishEye);
        item->setData(value, RoleFishEyeValue);
        if (isSingleChannel(info))
            continue;
        for (int j = 0; j < info.AnalogChan + info.DigitalChan; ++j) {
            if (QStandardItem *child = item->child(j)) {
                child->setData(enabled ? 1 : 0, RoleFishEye);
                child->setData(value, RoleFishEyeValue);
            }
        }
    }
}

void CModelManager::onOutputModeConfigChanged(long deviceId, int)
{
    // The channel names are asked for again after a change of the output mode.
    requestChannelNames(deviceId);
}

// ---------------------------------------------------------------- LAN search

void CModelManager::onStartSearchDevice()
{
    if (!m_searched)
        return;
    // Rows and counter are cleared together, so the number shown matches the list when the first
    // results come in.
    removeModelRows(m_searched, -1);
    changeDeviceCount(CountSearched, 0);
}

static QString searchedDeviceName(const Tesra_LanDeviceInfo &device, const QString &address)
{
    // The name the device gives, as the edit dialog would take it; else its
    // address. A name that fills the record's field is longer than a device
    // name may be; one whose bytes are no text of the local encoding is no
    // name the dialog could take either.
    static const QString kRefused = QStringLiteral("?\\/*\"<>|'");
    const QByteArray bytes(device.HostName, int(qstrnlen(device.HostName, sizeof(device.HostName))));
    // One that fills the field was cut there, whatever its last byte is.
    if (bytes.size() >= int(sizeof(device.HostName)))
        return address;
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    // The blanks around the name are removed before the tests, so " Cam 1 " is shown as "Cam 1"
    // and a name of blanks alone counts as empty. One refused or unprintable character is enough
    // to fall back to the address.
    const QString name = QString(decoder.decode(bytes)).trimmed();
    if (decoder.hasError() || name.isEmpty())
        return address;
    for (const QChar c : name) {
        if (kRefused.contains(c) || !c.isPrint())
            return address;
    }
    return name;
}

void CModelManager::onDeviceSearched(Tesra_LanDeviceInfo device, int mode)
{
    const QString ipv4 = local8(device.IP);
    const QString serial = local8(device.SerialNo);
    // Devices that have been added already are left out of the results. Either the IPv4 address or
    // the serial number is enough for a match, so a device is still recognised after its address
    // has changed.
    if (m_added) {
        for (int r = 0; r < m_added->rowCount(); ++r) {
            QStandardItem *row = m_added->item(r);
            if (!row)
                continue;
            const QString address = row->data(RoleAddress).toString();
            const QString rowSerial = row->data(RoleCloudId).toString();
            // An empty serial says nothing about which device it is.
            if (address == ipv4 || (!serial.isEmpty() && !rowSerial.isEmpty() && rowSerial == serial)) {
                qCDebug(lcVistrelDevices) << "CModelManager::onDeviceSearched Return" << address << "  SN" << rowSerial;
                return;
            }
        }
    }
    if (!m_searched)
        return;
    const int n = m_searched->rowCount();
    changeDeviceCount(CountSearched, 1);

    const int vendor = device.Vendor;
    // Mode 1 shows the IPv6 address (40 bytes at 288) and its companion texts.
    const QString address = mode == 1 ? lanText(device, 288, 40) : ipv4;
    const QString mask = mode == 1 ? local8(device.Text256) : local8(device.Submask);
    const QString gateway = mode == 1 ? local8(device.Ext346) : local8(device.Gateway);
    const QString mac = local8(device.MAC);

    // Vendor text and identifier text: none, serial twice, or serial and MAC.
    enum { NoId, SerialTwice, SerialMac };
    static const struct
    {
        int vendor;
        const char *text;
        int id;
    } kVendors[] = { { 1, "Onvif", SerialTwice }, { 2, "HK", NoId }, { 3, "DH", NoId }, { 5, "Kelo", SerialTwice },
        { 8, "Brelt", SerialMac }, { 9, "Ostrel", SerialMac }, { 10, "Varnik", SerialMac } };
    // Vendor 0 gets its text from the settings and no identifier. A code that is missing from the
    // table leaves both texts empty.
    QString vendorText = vendor == 0 ? CMainIni::getDefaultVendor() : QString();
    QString identifier;
    for (const auto &row : kVendors) {
        if (row.vendor != vendor)
            continue;
        vendorText = QLatin1String(row.text);
        // With the serial A1, a vendor of the first sort gets A1_A1 and one of the second sort
        // gets A1 followed by an underscore and the MAC. The joined form is the same as the one
        // kept under RoleName for added devices.
        if (row.id != NoId)
            identifier = QStringLiteral("%1_%2").arg(serial, row.id == SerialMac ? mac : serial);
    }

    auto *first = centred(QString(), false);
    first->setCheckable(true);
    QList<QStandardItem *> cells;
    cells << first << centred(searchedDeviceName(device, address), true)
          << centred(isMakerVendor(vendor) || vendor == 5 ? serial : tr("Not Available"), false);
    QStandardItem *addressCell
        = centred(QStringLiteral("%1:%2").arg(address).arg(device.TcpPort), isMakerVendor(vendor));
    addressCell->setData(address, RoleAddress);
    addressCell->setData(device.TcpPort, RolePort);
    addressCell->setData(mask, RoleMask);
    addressCell->setData(gateway, RoleGateway);
    addressCell->setData(mac, RoleMac);
    addressCell->setData(serial, RoleCloudId);
    cells << addressCell;
    // Must be the same test as in the constructor, where it decides whether the Vendor heading
    // exists.
    if ((quint32(CGlobalLogic::Instance()->getVendorCap()) & ~quint32(1)) != 0) {
        QStandardItem *vendorCell = centred(vendorText, false);
        vendorCell->setData(vendor, RoleVendor);
        cells << vendorCell;
    }
    QStandardItem *groupCell = centred(tr("Default Group"), true);
    groupCell->setData(0, RoleGroupId);
    cells << groupCell;

    first->setData(address, RoleDeviceName);
    first->setData(address, RoleAddress);
    first->setData(device.TcpPort, RolePort);
    first->setData(mask, RoleMask);
    first->setData(gateway, RoleGateway);
    first->setData(mac, RoleMac);
    first->setData(serial, RoleCloudId);
    first->setData(device.DeviceKind, RoleDevType);
    first->setData(vendor, RoleVendor);
    first->setData(identifier, RoleName);
    first->setData(-1, RoleUnused49);
    first->setData(0, RoleStatus);
    first->setData(0, RoleGroupId);
    first->setData(QStringLiteral("admin"), RoleUser);
    first->setData(local8(device.Text328), RoleRandomUser);
    first->setData(local8(device.Text336), RoleRandomPassword);
    first->setData(QString(), RolePassword);
    first->setData(0, RolePlaying);
    m_searched->insertRow(n, cells);
}

// ---------------------------------------------------------------- status thread

void CModelManager::setStatusPassInterval(int milliseconds)
{
    // At least 1 millisecond, so that zero or a negative number cannot make the status thread run
    // passes without a break. A wait already in progress keeps its old end; the new value counts
    // after the next pass.
    m_statusInterval = std::max(1, milliseconds);
}

bool CModelManager::isStatusThreadRunning() const
{
    return m_statusThread && m_statusThread->isRunning();
}

void CModelManager::startStatusThread()
{
    if (m_statusThread->isRunning())
        return;
    // The flag is still set from an earlier stop and has to be cleared before the start, or the
    // new loop would end at once. The check above keeps a running thread from having its stop
    // request withdrawn.
    m_stopStatusThread = false;
    m_statusThread->start(QThread::InheritPriority);
}

bool CModelManager::waitStatusThread()
{
    {
        // The flag is set under the lock that the loop holds between testing it and going to
        // sleep. Without the lock the wake-up could fall into that gap, and the thread would sleep
        // out the whole interval.
        QMutexLocker locker(&m_statusLock);
        m_stopStatusThread = true;
        m_statusWake.wakeAll();
    }
    // The loop ends at the next check of the flag: before each group and each
    // device of a pass, or at once while it waits between passes.
    return m_statusThread->wait();
}

int CModelManager::deviceStatusThreadEntry(void *manager)
{
    // A plain static function, as the thread's callback takes no member function; the manager
    // comes back as the untyped argument given in the constructor.
    if (manager)
        static_cast<CModelManager *>(manager)->deviceStatusThreadRun();
    return 0;
}

void CModelManager::deviceStatusThreadRun()
{
    using Clock = std::chrono::steady_clock;
    while (!m_stopStatusThread) {
        runStatusPass();
        // The interval runs from the end of a pass, so a slow pass delays the next one and passes
        // never overlap.
        const Clock::time_point next = Clock::now() + std::chrono::milliseconds(m_statusInterval.load());
        QMutexLocker locker(&m_statusLock);
        while (!m_stopStatusThread) {
            // The time left is worked out anew after each wake-up, because a wait may end early
            // without cause. With 5000 ms to go and a wake-up after 2000 ms, it waits for the
            // remaining 3000.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            if (left <= 0)
                break;
            m_statusWake.wait(&m_statusLock, QDeadlineTimer(left));
        }
    }
    qCDebug(lcVistrelDevices) << "JudgeDeviceStatus Thread Exit";
}

void CModelManager::runStatusPass()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    std::vector<Tesra_DeviceGroupInfo> groups(kMaxGroups);
    std::memset(groups.data(), 0, groups.size() * sizeof(Tesra_DeviceGroupInfo));
    // The count goes in as the room available and comes back as the number found. It is cut to the
    // room afterwards, in case the library reports more than it was offered.
    int groupCount = kMaxGroups;
    if (facade->getGroupList(groups.data(), &groupCount) <= 0)
        return;
    groupCount = std::min(groupCount, kMaxGroups);
    std::vector<Tesra_DeviceInfo> devices(kMaxGroupDevices, blankDevice());
    for (int g = 0; g < groupCount && !m_stopStatusThread; ++g) {
        int count = kMaxGroupDevices;
        if (facade->getLocalDeviceList(groups[size_t(g)].ID, devices.data(), &count) <= 0)
            continue;
        count = std::min(count, kMaxGroupDevices);
        for (int d = 0; d < count && !m_stopStatusThread; ++d) {
            const Tesra_DeviceInfo &device = devices[size_t(d)];
            // Devices that are not logged in cannot answer, so nothing is asked of them.
            if (device.LoginHandle <= 0)
                continue;
            const int channels = device.AnalogChan + device.DigitalChan;
            // Decoder states are asked for when there are digital channels, and for vendor 7 when
            // there are channels of either sort. Vendor 7 is left out of the other two requests.
            // So 4 analog channels and no digital ones mean a names request for most vendors, but
            // a decoder request for vendor 7.
            if ((device.Vendor != 7 && device.DigitalChan > 0) || (device.Vendor == 7 && channels > 0))
                requestDecoderBuffer(device.DeviceID);
            if (!isSingleChannel(device) && device.Vendor != 7)
                requestChannelNames(device.DeviceID);
            if (device.Vendor != 7)
                facade->getOemDeviceStatusInfo(device.DeviceID);
        }
    }
}

void CModelManager::onDeviceAlarmStateChanged(long deviceId, bool lost, const QString &cause)
{
    // The device is online either way: its Connect cell says whether its
    // alarms come, and its tooltip why not. Its next status rewrites both.
    const QString text = lost ? tr("No alarms") : tr("Connected");
    const QColor colour = lost ? skinNamedColor(QStringLiteral("#StatusFailed"), QColor(255, 0, 0))
                               : skinNamedColor(QStringLiteral("#StatusConnected"), QColor(0, 0, 255));
    for (int r = 0; r < m_added->rowCount(); ++r) {
        QStandardItem *row = m_added->item(r);
        // A device that is offline keeps its offline text, so a late report about its alarms
        // cannot make it look connected.
        if (!row || row->data(RoleId).toLongLong() != deviceId || row->data(RoleStatus).toInt() < 1)
            continue;
        m_added->setData(m_added->index(r, 6), text);
        m_added->setData(m_added->index(r, 6), colour, Qt::ForegroundRole);
        m_added->setData(m_added->index(r, 6), lost ? cause : text, Qt::ToolTipRole);
        row->setToolTip(lost ? tr("No alarms: %1").arg(cause) : text);
    }
}

void CModelManager::onDeviceStatusChanged(long deviceId, int status)
{
    m_lastStatusDevice = deviceId;
    m_lastStatus = status;
    QString text;
    // A status of 1 or more means online, 0 offline, and a negative value is an error code that is
    // shown as its message.
    if (status >= 1)
        text = tr("Connected");
    else if (status == 0)
        text = tr("Offline");
    else
        text = CGlobalLogic::errorText(status);
    // Blue and red unless the skin names colours that read on its backgrounds.
    const QColor colour = status >= 1 ? skinNamedColor(QStringLiteral("#StatusConnected"), QColor(0, 0, 255))
                                      : skinNamedColor(QStringLiteral("#StatusFailed"), QColor(255, 0, 0));

    for (int r = 0; r < m_added->rowCount(); ++r) {
        QStandardItem *row = m_added->item(r);
        if (!row || row->data(RoleId).toLongLong() != deviceId)
            continue;
        // The online counter moves only when the device crosses between offline and online, judged
        // by the status stored at the last report. From 0 to 1 adds one, 1 reported again adds
        // nothing, and 1 to -3 takes one away. The stored status must therefore be replaced after
        // this comparison.
        const int before = row->data(RoleStatus).toInt();
        if (before > 0 && status < 1)
            changeDeviceCount(CountOnline, -1);
        else if (before <= 0 && status >= 1)
            changeDeviceCount(CountOnline, 1);
        m_added->setData(m_added->index(r, 6), text);
        m_added->setData(m_added->index(r, 6), text, Qt::ToolTipRole);
        row->setData(status, RoleStatus);
        row->setToolTip(text);
        m_added->setData(m_added->index(r, 6), colour, Qt::ForegroundRole);
        Q_EMIT updateDevicePswdStatusInfo(deviceId);
        if (status < 1) {
            Tesra_DeviceInfo info = blankDevice();
            int connections = 0;
            // When the device drops out, its stored status is cleared in the facade and the row is
            // read again, which also tells listeners of the change. A device that has no version
            // text has nothing to clear and is skipped.
            if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) > 0
                && !versionText(deviceId, &connections).isEmpty()) {
                CGlobalLogic::Instance()->clearDeviceStatusInfo(deviceId);
                onUpdateOemDeviceStatusInfo(deviceId);
            }
        }
    }
    for (int r = 0; r < m_upgrade->rowCount(); ++r) {
        QStandardItem *row = m_upgrade->item(r);
        if (!row || row->data(RoleId).toLongLong() != deviceId)
            continue;
        m_upgrade->setData(m_upgrade->index(r, 2), text);
        row->setData(status, RoleStatus);
        m_upgrade->setData(m_upgrade->index(r, 2), colour, Qt::ForegroundRole);
    }
}

// ---------------------------------------------------------------- alarms and view projects

void CModelManager::onAlarmInfo(Tesra_LogInfo log)
{
    const int type = log.SubType;
    const int state = log.Extra;
    if (!m_alarms || type < 0 || type > 10 || state < 0 || state > 3)
        return;
    // An external input has two states only; 2 and 3 have no text.
    if (type == 1 && state > 1)
        return;
    // Comes before anything is counted, since it may empty the list and set the unprocessed number
    // back to 0.
    checkAlarmListFull();
    ++m_unprocessed;
    // The signal goes out before the row is appended, so the total is given as one more than the
    // present row count.
    Q_EMIT updateUnprocessedAlarmNum(m_alarms->rowCount() + 1, m_unprocessed);

    const int number = m_alarms->rowCount() + 1;
    QStandardItem *status = centred(tr("Unprocessed"), false);
    // On alarm rows this role holds the alarm type, not the single-channel mark it has on device
    // items. setAlarmProcessed uses it to find external alarms.
    status->setData(type, RoleIpc);
    status->setData(log.DeviceID, RoleAlarmDevice);
    status->setData(log.Channel, RoleAlarmChannel);
    // For an external alarm, state 0 becomes index 2 ("Stop") and state 1 becomes 3 ("Happen"),
    // the reverse of the other types, where 0 reads "Happen" and 1 "Stop".
    const int stateIndex = state + (type == 1 ? 2 : 0);
    const QDateTime when(QDate(log.Year, log.Month, log.Day), QTime(log.Hour, log.Minute, log.Second));
    QString device;
    if (log.DeviceID > 0) {
        Tesra_DeviceInfo info = blankDevice();
        if (CGlobalLogic::Instance()->getDeviceInfo(log.DeviceID, &info) > 0)
            device = local8(info.Name);
    }
    QList<QStandardItem *> cells;
    cells << centred(QString::number(number), true) << status
          << centred(QStringLiteral("%1 %2").arg(m_alarmTypeNames[type], m_alarmStateNames[stateIndex]), true)
          << centred(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), true) << centred(device, true)
          << centred(log.Channel >= 0 ? QString::number(log.Channel + 1) : QString(), true);
    status->setData(false, RoleProcessed);
    status->setForeground(QColor(255, 255, 255));
    status->setBackground(QColor(255, 0, 0));
    m_alarms->appendRow(cells);
}

void CModelManager::checkAlarmListFull()
{
    // The list is emptied as a whole when it is full, not shortened from its oldest end. With a
    // limit of 100, the alarm after the hundredth clears everything and becomes number 1, and
    // alarms still unprocessed go as well.
    if (m_alarms && m_alarms->rowCount() >= CMainIni::getMaxAlarmInfoNum())
        onClearList();
}

void CModelManager::onClearList()
{
    removeModelRows(m_alarms, -1);
    m_unprocessed = 0;
    Q_EMIT updateUnprocessedAlarmNum(0, 0);
}

void CModelManager::onProcessSatusChanged(int row, bool processed)
{
    // Row -1 stands for the whole list. The loop also checks the bounds, so a row outside the list
    // changes nothing, though the numbers are still sent out at the end.
    const int first = row == -1 ? 0 : row;
    const int last = row == -1 ? m_alarms->rowCount() - 1 : row;
    for (int r = first; r <= last && r >= 0 && r < m_alarms->rowCount(); ++r) {
        QStandardItem *status = m_alarms->item(r, 1);
        if (!status)
            continue;
        status->setText(processed ? tr("Processed") : tr("Unprocessed"));
        status->setTextAlignment(kCentre);
        // A row that already has the wanted state is not counted again; otherwise marking it twice
        // would take two from the unprocessed number.
        if (status->data(RoleProcessed).toBool() == processed)
            continue;
        status->setData(processed, RoleProcessed);
        if (processed) {
            status->setForeground(QColor(0, 0, 0));
            status->setBackground(QColor(219, 221, 225));
            --m_unprocessed;
        } else {
            status->setForeground(QColor(255, 255, 255));
            status->setBackground(QColor(255, 0, 0));
            ++m_unprocessed;
        }
    }
    Q_EMIT updateUnprocessedAlarmNum(m_alarms->rowCount(), m_unprocessed);
}

void CModelManager::setAlarmProcessed(long deviceId, int channel)
{
    for (int r = 0; r < m_alarms->rowCount(); ++r) {
        QStandardItem *status = m_alarms->item(r, 1);
        // Only external alarms (type 1) of this device and channel are marked, and every matching
        // row is, not just the latest one.
        if (status && status->data(RoleIpc).toInt() == 1 && status->data(RoleAlarmDevice).toLongLong() == deviceId
            && status->data(RoleAlarmChannel).toInt() == channel)
            onProcessSatusChanged(r, true);
    }
}

void CModelManager::onViewProjectAdded(int id, const QString &name)
{
    if (!m_views)
        return;
    auto *item = new QStandardItem(skinIcon(QLatin1String(kViewIcon)), name);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setEditable(false);
    item->setToolTip(name);
    // In this list the role holds the identifier of the view project; the processed mark of the
    // same name belongs to alarm rows.
    item->setData(id, RoleProcessed);
    m_views->appendRow(item);
}
