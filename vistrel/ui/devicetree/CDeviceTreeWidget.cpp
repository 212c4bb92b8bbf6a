/*
 * Stacks a device tree and a list of views under title buttons, shows one of the two at a time,
 * and relays many of the tree's signals to the page. A check change is not relayed but makes the
 * code walk the checkable model and report the chosen device and channel pairs, one signal each,
 * followed by one notice, or by a message if there are none. Clicks in the list store the row that
 * the Remove command later acts on.
 */
#include "CDeviceTreeWidget.h"

#include "CDeviceTree.h"
#include "core/CGlobalLogic.h"
#include "ui/CModelManager.h"
#include "ui/CMyListView.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSignalMapper>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using R = CModelManager;

// Yields null while there is no manager; callers then have nothing to walk and return early.
QStandardItemModel *checkModel()
{
    CModelManager *manager = CModelManager::Peek();
    return manager ? manager->model(1) : nullptr;
}

// A null item and a partially checked one both count as not checked.
bool isChecked(const QStandardItem *item)
{
    return item && item->checkState() == Qt::Checked;
}

// Every channel of a device: channel 0 for a single-channel device.
void takeAllChannels(QStandardItem *device, QList<QPair<long, int>> *out)
{
    const long id = device->data(R::RoleId).toInt();
    if (device->data(R::RoleIpc).toInt() == 1) {
        out->append({ id, 0 });
        return;
    }
    // The channel number is the child's RoleId, not its row: device 7 with children 1 and 3 gives
    // (7, 1) and (7, 3).
    for (int k = 0; k < device->rowCount(); ++k)
        out->append({ id, device->child(k)->data(R::RoleId).toInt() });
}

// Looks only at the children's boxes. The device's own box is ignored, and a device without child
// rows adds nothing.
void takeCheckedChannels(QStandardItem *device, QList<QPair<long, int>> *out)
{
    const long id = device->data(R::RoleId).toInt();
    for (int k = 0; k < device->rowCount(); ++k) {
        if (isChecked(device->child(k)))
            out->append({ id, device->child(k)->data(R::RoleId).toInt() });
    }
}

QToolButton *titleButton(QWidget *parent, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("DeviceTreeTitleButton"));
    button->setText(text);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(scaledPixels(25));
    return button;
}

} // namespace

CDeviceTreeWidget::CDeviceTreeWidget(QWidget *parent, int usage)
    : QFrame(parent)
    , m_usage(usage)
{
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolButton *devicesButton = titleButton(this, tr("Devices"));
    layout->addWidget(devicesButton);

    m_tree = new CDeviceTree(this, usage);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setObjectName(QStringLiteral("DeviceProjectTable"));
    layout->addWidget(m_tree);

    QToolButton *viewButton = titleButton(this, tr("View"));
    layout->addWidget(viewButton);

    m_viewList = new CMyListView(this);
    m_viewList->setObjectName(QStringLiteral("ViewProjectTable"));
    m_viewList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_viewList->setModel(CModelManager::Instance()->model(7));
    // Double click is left out of the edit triggers because it reports the view through
    // doubleClickedView; opening an editor on the same gesture would get in its way.
    m_viewList->setEditTriggers(
        QAbstractItemView::AllEditTriggers & ~(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked));
    layout->addWidget(m_viewList);
    m_viewList->hide();

    m_removeAction = new QAction(tr("Remove"), this);
    m_mapper = new QSignalMapper(this);
    // The mapped number 0 is the command that onViewCommand accepts, so a further action needs its
    // own number here and a branch there.
    m_mapper->setMapping(m_removeAction, 0);
    connect(m_removeAction, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CDeviceTreeWidget::onViewCommand);

    // The two handlers always show one pane and hide the other. The list starts hidden, so the
    // tree is the pane seen first.
    connect(devicesButton, &QToolButton::clicked, this, [this] {
        m_tree->show();
        m_viewList->hide();
    });
    connect(viewButton, &QToolButton::clicked, this, [this] {
        m_tree->hide();
        m_viewList->show();
    });

    connect(m_tree, &CDeviceTree::realPlay, this, &CDeviceTreeWidget::realPlay);
    connect(m_tree, &CDeviceTree::stopRealPlay, this, &CDeviceTreeWidget::stopRealPlay);
    connect(m_tree, &CDeviceTree::playDevice, this, &CDeviceTreeWidget::playDevice);
    connect(m_tree, &CDeviceTree::stopDevice, this, &CDeviceTreeWidget::stopDevice);
    connect(m_tree, &CDeviceTree::rebootDevice, this, &CDeviceTreeWidget::rebootDevice);
    connect(m_tree, &CDeviceTree::resetConfig, this, &CDeviceTreeWidget::resetConfig);
    connect(m_tree, &CDeviceTree::synDeviceTime, this, &CDeviceTreeWidget::synDeviceTime);
    connect(m_tree, &CDeviceTree::devAlarmOut, this, &CDeviceTreeWidget::devAlarmOut);
    connect(m_tree, &CDeviceTree::syncDeviceTimeByGroup, this, &CDeviceTreeWidget::syncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTree::talk, this, &CDeviceTreeWidget::talk);
    connect(m_tree, &CDeviceTree::streamStatistics, this, &CDeviceTreeWidget::streamStatistics);
    connect(m_tree, &CDeviceTree::removeGroup, this, &CDeviceTreeWidget::removeGroup);
    connect(m_tree, &CDeviceTree::doubleClickedChannel, this, &CDeviceTreeWidget::doubleClickedChannel);
    connect(m_tree, &CDeviceTree::channelClicked, this, &CDeviceTreeWidget::channelClicked);
    // Goes to a slot instead of straight on, since the page is told channel pairs and not a model
    // index.
    connect(m_tree, &CDeviceTree::changedCheck, this, &CDeviceTreeWidget::onChangedCheck);
    connect(m_tree, &CDeviceTree::clearSourcetable, this, &CDeviceTreeWidget::clearSourcetable);
    connect(m_tree, &CDeviceTree::addDeviceToSkedra, this, &CDeviceTreeWidget::addDeviceToSkedra);
    connect(m_tree, &CDeviceTree::dragStart, this, &CDeviceTreeWidget::dragStart);
    connect(m_tree, &CDeviceTree::autoRealPlayByGroup, this, &CDeviceTreeWidget::autoRealPlayByGroup);
    connect(m_tree, &CDeviceTree::loginDevice, this, &CDeviceTreeWidget::loginDevice);
    connect(m_tree, &CDeviceTree::logoutDevice, this, &CDeviceTreeWidget::logoutDevice);
    connect(m_tree, &CDeviceTree::netDetect, this, &CDeviceTreeWidget::netDetect);

    connect(m_viewList, &QAbstractItemView::doubleClicked, this, &CDeviceTreeWidget::onViewRowDoubleClicked);
    connect(m_viewList, &QAbstractItemView::clicked, this, &CDeviceTreeWidget::onViewRowClicked);
    connect(m_viewList, &CMyListView::rightClicked, this, &CDeviceTreeWidget::onViewRightClicked);

    // Without the title buttons the user can't switch panes, so these kinds stay on the tree.
    // Kinds 0, 4, 5, 6 and 7 keep both.
    if (usage == 1 || usage == 2 || usage == 3 || usage == 8 || usage == 9) {
        devicesButton->hide();
        viewButton->hide();
        m_viewList->hide();
    }
}

// Collects pairs in model order from the boxes of single-channel devices and of channel rows. The
// box of a group or of a multi-channel device does not count here, unlike in onChangedCheck: if
// device 7 is checked but only its channel 2 is, the result is just (7, 2).
QList<QPair<long, int>> CDeviceTreeWidget::checkedChannels() const
{
    QList<QPair<long, int>> pairs;
    QStandardItemModel *model = checkModel();
    if (!model)
        return pairs;
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        // Top-level rows of another kind are passed over, as their children are not devices to be
        // read this way.
        if (!group || group->data(R::RoleKind).toInt() != R::KindGroup)
            continue;
        for (int d = 0; d < group->rowCount(); ++d) {
            QStandardItem *device = group->child(d);
            if (isChecked(device) && device->data(R::RoleIpc).toInt() == 1)
                pairs.append({ device->data(R::RoleId).toInt(), 0 });
            else
                takeCheckedChannels(device, &pairs);
        }
    }
    return pairs;
}

void CDeviceTreeWidget::selectDevice(long deviceId)
{
    m_tree->selectDevice(deviceId);
}

// Clears just the boxes that checkedChannels reads, so that its result is empty afterwards: the
// device's own box for a single-channel device, the children's boxes for the others.
void CDeviceTreeWidget::clearChecks()
{
    QStandardItemModel *model = checkModel();
    if (!model)
        return;
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        if (!group || group->data(R::RoleKind).toInt() != R::KindGroup)
            continue;
        for (int d = 0; d < group->rowCount(); ++d) {
            QStandardItem *device = group->child(d);
            if (device->data(R::RoleIpc).toInt() == 1) {
                device->setCheckState(Qt::Unchecked);
                continue;
            }
            for (int k = 0; k < device->rowCount(); ++k)
                device->child(k)->setCheckState(Qt::Unchecked);
        }
    }
}

void CDeviceTreeWidget::onGetSelectedChannels()
{
    // The list is complete before the first signal goes out, so a slot that changes check marks
    // can't disturb the walk. The notice follows the last pair, which lets a receiver treat it as
    // the end of the list.
    const QList<QPair<long, int>> pairs = checkedChannels();
    for (const auto &pair : pairs)
        Q_EMIT channelSelected(pair.first, pair.second);
    if (!pairs.isEmpty())
        Q_EMIT noticeHasSelectedChannels(true);
    else
        showFancyMessage(tr("Select Some Channels Please!"));
}

// Ignores which box changed and reports the full selection again, so receivers also get pairs they
// already know. A checked group takes in all its devices, and a checked device all its channels.
// For a checked group with single-channel device 5 and device 7 holding channels 0 and 1, the
// pairs are (5, 0), (7, 0) and (7, 1).
void CDeviceTreeWidget::onChangedCheck(const QModelIndex &)
{
    QStandardItemModel *model = checkModel();
    if (!model)
        return;
    QList<QPair<long, int>> pairs;
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem *group = model->item(g);
        if (!group || group->data(R::RoleKind).toInt() != R::KindGroup)
            continue;
        const bool groupChecked = isChecked(group);
        for (int d = 0; d < group->rowCount(); ++d) {
            QStandardItem *device = group->child(d);
            // Only when neither the group nor the device is checked do the single channel boxes
            // decide, so no channel is added twice for one device row.
            if (groupChecked || isChecked(device))
                takeAllChannels(device, &pairs);
            else
                takeCheckedChannels(device, &pairs);
        }
    }
    for (const auto &pair : pairs)
        Q_EMIT changedChannelCheck(pair.first, pair.second);
    if (!pairs.isEmpty())
        Q_EMIT noticeHasSelectedChannels(true);
    else
        showFancyMessage(tr("Select Some Channels Please!"));
}

// The argument plays no part: whatever state is passed, the check marks are cleared.
void CDeviceTreeWidget::onChangeDeviceTreeStatue(int)
{
    clearChecks();
}

void CDeviceTreeWidget::onViewRowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // RoleProcessed holds the view's number in this list, the same value that onViewCommand hands
    // to removeViewProject.
    Q_EMIT doubleClickedView(index.data(R::RoleProcessed).toInt());
    m_currentView = index;
}

void CDeviceTreeWidget::onViewRowClicked(const QModelIndex &index)
{
    if (index.isValid())
        m_currentView = index;
}

void CDeviceTreeWidget::onViewRightClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Must be set before the menu runs, because exec blocks and Remove reaches onViewCommand
    // before it returns, which reads this index.
    m_currentView = index;
    QMenu menu(this);
    // The menu does not take ownership of an added action, so the shared action outlives this
    // local menu and can be added again next time.
    menu.addAction(m_removeAction);
    menu.exec(QCursor::pos());
}

void CDeviceTreeWidget::onViewCommand(int command)
{
    if (!m_currentView.isValid() || command != 0)
        return;
    const int view = m_currentView.data(R::RoleProcessed).toInt();
    // The row goes only after the facade reports a positive result; on failure the list keeps
    // showing the view. The number is read beforehand, while the index still points at the row.
    if (CGlobalLogic::Instance()->removeViewProject(view) > 0)
        m_viewList->model()->removeRow(m_currentView.row(), m_currentView.parent());
}

// Looks the channel up in model type 0 and makes it current without a click signal, whereas
// selectDevice is handled like a left click.
void CDeviceTreeWidget::onSelectDeviceChannel(long lDeviceID, int nChannel)
{
    CModelManager *manager = CModelManager::Peek();
    if (!manager)
        return;
    m_tree->setCurrentItem(manager->findChannelItem(0, lDeviceID, nChannel, R::KindChannel));
}

void CDeviceTreeWidget::showEvent(QShowEvent *) { }
