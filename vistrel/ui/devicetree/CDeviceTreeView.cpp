/*
 * Turns mouse presses on the tree into click signals and keeps the drag source that the last press
 * selected. A press first lets QTreeView act, then settles the current index and the drag source,
 * and only then emits, so a slot run by the click finds both up to date. Moves use the stored
 * source and not the item under the cursor.
 */
#include "CDeviceTreeView.h"

#include "core/VistrelLog.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

// Width of the check hot zone from the item's left edge (not scaled).
constexpr int kCheckZone = 25;

} // namespace

CDeviceTreeView::CDeviceTreeView(QWidget *parent, int usage)
    : QTreeView(parent)
    , m_usage(usage)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAllColumnsShowFocus(false);
    setFocusPolicy(Qt::NoFocus);
}

void CDeviceTreeView::selectIndex(const QModelIndex &index)
{
    setCurrentIndex(index);
    Q_EMIT leftClicked(index);
}

// When there is no manager or no such item the index stays invalid, and leftClicked is still
// emitted with it, so receivers must accept an invalid index.
void CDeviceTreeView::selectDevice(long deviceId)
{
    QModelIndex index;
    if (CModelManager *manager = CModelManager::Peek()) {
        if (QStandardItem *item = manager->findDeviceItem(0, deviceId))
            index = item->index();
    }
    selectIndex(index);
}

// Resets first, so a press without a current item, or on a group, leaves no source. For a channel
// RoleConnected supplies the device id, while for a device it only decides whether RoleId is
// taken. A connected device 5 gives (5, 0) if single-channel and (5, -1) otherwise.
void CDeviceTreeView::takeDragSource()
{
    m_dragDevice = 0;
    m_dragChannel = -1;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    switch (current.data(CModelManager::RoleKind).toInt()) {
    case CModelManager::KindChannel:
        m_dragDevice = current.data(CModelManager::RoleConnected).toInt();
        m_dragChannel = current.data(CModelManager::RoleId).toInt();
        break;
    case CModelManager::KindDevice:
        m_dragChannel = current.data(CModelManager::RoleIpc).toInt() == 1 ? 0 : -1;
        if (current.data(CModelManager::RoleConnected).toInt() > 0)
            m_dragDevice = current.data(CModelManager::RoleId).toInt();
        break;
    default:
        break;
    }
}

void CDeviceTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_pressPoint = pos;
    const QModelIndex hit = indexAt(pos);
    if (hit.isValid())
        setCurrentIndex(hit);
    takeDragSource();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Compares the whole set of held buttons, so a press made while another button is down emits
    // neither signal.
    if (event->buttons() == Qt::RightButton)
        Q_EMIT rightClicked(current);
    else if (event->buttons() == Qt::LeftButton)
        Q_EMIT leftClicked(current);
}

void CDeviceTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QVariant state = index.data(Qt::CheckStateRole);
        const QRect rect = visualRect(index);
        // The extra pixel makes the zone include its right limit: with the item at x = 40 it
        // covers 40 to 65.
        const QRect zone(rect.left(), rect.top(), kCheckZone + 1, rect.height());
        if (state.isValid() && zone.contains(pos)) {
            // A partially checked box counts as set and becomes unchecked.
            const int next = state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
            model()->setData(index, next, Qt::CheckStateRole);
            Q_EMIT checkChanged(index);
            // Skips the base handler, whose delegate could otherwise flip the same box a second
            // time.
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        Q_EMIT triggerBackContext();
    }
    QTreeView::mouseReleaseEvent(event);
}

void CDeviceTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes from the last left press, so with a start distance of
    // 10 a move by 6 and 4 already counts.
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        qCDebug(lcVistrelDevices) << "startDrag:" << m_dragDevice << m_dragChannel;
        if (m_dragDevice > 0 && (m_usage == 0 || m_usage == 9))
            Q_EMIT dragStart(m_dragDevice, m_dragChannel, m_usage);
    }
    QTreeView::mouseMoveEvent(event);
}

void CDeviceTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
}
