/*
 * Shows the shared device tree and turns double-clicks and drags into signals. Both handlers read
 * the kind of the row first, because the roles mean different things by kind: a channel's RoleId
 * is its channel number and its RoleConnected the device it belongs to, while a device's RoleId is
 * the device and its RoleConnected tells whether it is online.
 */
#include "CSkedraDevicePane.h"

#include "core/CGlobalLogic.h"
#include "devices/models/CModelManager.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

const int kMode = 9;

} // namespace

QWidget *CSkedraDevicePane::create(QWidget *parent)
{
    return new CSkedraDevicePane(parent);
}

CSkedraDevicePane::CSkedraDevicePane(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setModel(CModelManager::Instance()->model(0));
    connect(this, &QTreeView::doubleClicked, this, &CSkedraDevicePane::onDoubleClicked);
}

void CSkedraDevicePane::onDoubleClicked(const QModelIndex &index)
{
    const int kind = index.data(CModelManager::RoleKind).toInt();
    if (kind == CModelManager::KindChannel) {
        // A channel whose source is 0 cannot be added.
        if (index.data(CModelManager::RoleSource).toInt() == 0)
            return;
        Q_EMIT addDeviceToSkedra(index.data(CModelManager::RoleConnected).toLongLong(),
            index.data(CModelManager::RoleId).toInt(), index.data(Qt::DisplayRole).toString());
    } else if (kind == CModelManager::KindDevice) {
        const long device = long(index.data(CModelManager::RoleId).toLongLong());
        // This double-click only asks for the login; nothing is added by it.
        if (index.data(CModelManager::RoleConnected).toInt() <= 0) {
            CGlobalLogic::Instance()->deviceLogin(device);
            return;
        }
        // Such a device is added directly as its channel 0 with an empty name. Other connected
        // devices emit nothing, and the double-click just expands or collapses them.
        if (index.data(CModelManager::RoleIpc).toInt() == 1)
            Q_EMIT addDeviceToSkedra(device, 0, QString());
    }
}

// The base method is not called, so the view starts no drag of its own beside the one the tab
// begins on dragStart.
void CSkedraDevicePane::startDrag(Qt::DropActions)
{
    // The tab starts the drag itself with its own data.
    const QModelIndex index = currentIndex();
    const int kind = index.data(CModelManager::RoleKind).toInt();
    long device = 0;
    int channel = -1;
    if (kind == CModelManager::KindChannel) {
        device = long(index.data(CModelManager::RoleConnected).toLongLong());
        channel = index.data(CModelManager::RoleId).toInt();
    } else if (kind == CModelManager::KindDevice) {
        device = long(index.data(CModelManager::RoleId).toLongLong());
    }
    // A row of another kind, or no current row, leaves device at 0 and emits nothing. For a device
    // row the channel is still -1, which stands for the whole device.
    if (device > 0)
        Q_EMIT dragStart(device, channel, kMode);
}
