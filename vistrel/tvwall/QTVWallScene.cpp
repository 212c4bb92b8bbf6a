/*
 * Builds a tile for each decoder window of a scheme and keeps both in step as decoders are dropped
 * in or removed. loadProgram and dropEvent give a tile its window record and then pass it to
 * addTile, which files it in m_tiles by decoder identifier. The tiles get pointers to records that
 * the scheme owns, so the scheme must outlive them. A drag is decoded twice, on entry to decide
 * whether moves are accepted and on the drop to create tiles.
 */
#include "tvwall/QTVWallScene.h"

#include "tvwall/CDecoderItem.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QDataStream>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

// Item roles of the shared device models.
constexpr int kRoleName = 34;
constexpr int kRoleId = 35;
constexpr int kRoleDeviceType = 39;
constexpr int kRoleModelIndex = 40;
constexpr int kDecoderType = 3;
constexpr int kDecoderModel = 2;

// The role maps of the items in a standard item-model drag, in order.
QList<QMap<int, QVariant>> decodeItems(const QByteArray &data)
{
    QList<QMap<int, QVariant>> items;
    QDataStream stream(data);
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // Row and column are not kept but must be read to reach the roles. Data that breaks off
        // inside a record yields the whole records before it.
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            break;
        items.append(roles);
    }
    return items;
}

} // namespace

QTVWallScene::QTVWallScene(QObject *parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(skinColor(SkinTVWallSceneBack));
}

QTVWallScene::~QTVWallScene()
{
    clear();
}

QStringList QTVWallScene::mimeTypes() const
{
    return { QStringLiteral("application/x-qabstractitemmodeldatalist") };
}

// Reaches only the tiles present at the time of the call, because addTile does not pass the mode
// on. After loadProgram it has to be called again for the new tiles.
void QTVWallScene::setEditMode(bool edit)
{
    m_editMode = edit;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() == CDecoderItem::Type)
            static_cast<CDecoderItem *>(item)->setEditable(edit);
    }
}

// The item needs its window record before this call, since the map key is read from it.
void QTVWallScene::addTile(CDecoderItem *item)
{
    addItem(item);
    m_tiles.insert(int32_t(item->wnd()->devID), item);
    connect(item, &CDecoderItem::doubleClicked, this, &QTVWallScene::doubleClicked);
    connect(item, &CDecoderItem::rightClicked, this, &QTVWallScene::rightClicked);
}

void QTVWallScene::loadProgram(DecoderPreProgram *program)
{
    if (!program)
        return;
    clear();
    m_program = program;
    for (const auto &wnd : program->windows) {
        auto *item = new CDecoderItem();
        item->setWnd(wnd.get());
        addTile(item);
    }
}

bool QTVWallScene::removeTile(long devID)
{
    const int32_t key = int32_t(devID);
    CDecoderItem *item = m_tiles.take(key);
    if (!item)
        return false;
    // The tile goes before the scheme's entry, as it was given a pointer to that entry.
    removeItem(item);
    delete item;
    if (m_program) {
        auto &windows = m_program->windows;
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                          [key](const std::unique_ptr<DecoderWndInfo> &w) { return w->devID == key; }),
            windows.end());
    }
    return true;
}

// Leaves the scheme's entries as they are and only forgets the scheme. This hides the base class's
// non-virtual clear: a call through a QGraphicsScene pointer would delete the items and leave
// stale pointers in m_tiles.
void QTVWallScene::clear()
{
    // Every tile goes, those that lost their map slot to a later entry of
    // the same decoder included.
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() == CDecoderItem::Type) {
            removeItem(item);
            delete item;
        }
    }
    m_tiles.clear();
    m_program = nullptr;
}

// The scene stores no connection state, so a tile made after this call does not pick the colour up
// from here.
void QTVWallScene::onDeviceDisconnect(long devID)
{
    if (CDecoderItem *item = tile(devID))
        item->setColor(CDecoderItem::kOfflineColor);
}

void QTVWallScene::onDeviceConnect(long devID)
{
    if (CDecoderItem *item = tile(devID))
        item->setColor(CDecoderItem::kOnlineColor);
}

void QTVWallScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    QGraphicsScene::dragEnterEvent(event);
    const QString format = mimeTypes().constFirst();
    if (!event->mimeData() || !event->mimeData()->hasFormat(format))
        return;
    const QList<QMap<int, QVariant>> dragged = decodeItems(event->mimeData()->data(format));
    // The last dragged entry alone decides here; dropEvent looks at the entries one by one.
    m_decoderDrag = !dragged.isEmpty() && dragged.constLast().value(kRoleDeviceType).toInt() == kDecoderType;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void QTVWallScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    // The base class would refuse the move over empty wall, where no item takes drops.
    if (m_decoderDrag) {
        event->accept();
        return;
    }
    QGraphicsScene::dragMoveEvent(event);
}

void QTVWallScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!m_editMode) {
        showFancyMessage(tr("Not Edit Status!"));
        return;
    }
    const QString format = mimeTypes().constFirst();
    if (!m_program || !event->mimeData() || !event->mimeData()->hasFormat(format))
        return;
    const QList<QMap<int, QVariant>> dragged = decodeItems(event->mimeData()->data(format));
    bool accepted = true;
    for (const QMap<int, QVariant> &roles : dragged) {
        if (roles.value(kRoleDeviceType).toInt() != kDecoderType) {
            event->ignore();
            accepted = false;
            break;
        }
        const int32_t id = int32_t(roles.value(kRoleId).toLongLong());
        // One tile per decoder: an identifier already on the wall ends the drop at once, and tiles
        // made from earlier entries stay.
        if (m_tiles.contains(id) || roles.value(kRoleModelIndex).toInt() != kDecoderModel) {
            event->ignore();
            return;
        }
        const QString name = roles.value(kRoleName).toString();
        auto *item = new CDecoderItem(name);
        auto wnd = std::make_unique<DecoderWndInfo>();
        wnd->devID = id;
        wnd->name = name;
        wnd->rect = QRect(
            int(event->scenePos().x()), int(event->scenePos().y()), int(item->itemWidth()), int(item->itemHeight()));
        // The record is held by a unique_ptr, so its address stays the same when the list of
        // windows grows.
        m_program->windows.push_back(std::move(wnd));
        item->setWnd(m_program->windows.back().get());
        item->setEditable(true);
        addTile(item);
    }
    if (accepted) {
        // An accepted event with the ignore action tells the source that nothing was moved, so an
        // item view keeps the dragged rows.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
    QGraphicsScene::dropEvent(event);
}

QTVWall::QTVWall(QWidget *parent)
    : QGraphicsView(parent)
{ }

void QTVWall::dropEvent(QDropEvent *event)
{
    QGraphicsView::dropEvent(event);
}

CTreeGridDelegate::CTreeGridDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

// The lines go down first, so the item is painted over them. Drawing only the right and bottom
// edges gives neighbouring cells one line between them, not two.
void CTreeGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    QPen pen = painter->pen();
    pen.setColor(Qt::gray);
    painter->setPen(pen);
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}

QSize CTreeGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2, 6);
}
