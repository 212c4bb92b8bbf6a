/*
 * Keeps a list of channel tiles in step with the schedule records held by the library. Showing the
 * tab reads the records, syncItems fits the tiles to them and updateItemListLayout places the
 * tiles. A double-click and a drop both end in onAddDeviceToSkedra, which checks the channel, has
 * addChannel store its record and only then makes a tile. m_items is the shared state: its order
 * decides the slot numbers onBtnSave writes, and code that changes it must call
 * updateItemListLayout afterwards.
 */
#include "CSkedraDeviceSetWidget.h"

#include "CScrollArea.h"
#include "CSkedraDeviceSetItem.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDrag>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSet>
#include <QToolButton>

#include <cstring>
#include <vector>

namespace {

const int kRecordLen = 10;
const int kAlarmRecordLen = 60;

Tesra_DeviceInfo blankDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

// A field of the device record copied into a field of the schedule record.
template <size_t To, size_t From> void copyField(char (&to)[To], const char (&from)[From])
{
    RecordText::copy(to, To, RecordText::bytes(from, From));
}

QString timeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh:mm:ss"));
}

} // namespace

CSkedraDeviceSetWidget::CSkedraDeviceSetWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAcceptDrops(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(10), scaledPixels(10), scaledPixels(10));
    grid->setSpacing(scaledPixels(10));

    m_deviceTree = new CDeviceTreeWidget(this, 9);
    m_deviceTree->setFixedWidth(scaledPixels(220));
    m_deviceTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(m_deviceTree, 0, 0, 2, 1);

    m_scrollArea = new CScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // and deletes it.
    m_itemArea = new QWidget;
    m_itemArea->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_itemArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setWidget(m_itemArea);
    grid->addWidget(m_scrollArea, 0, 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *filler = new QFrame(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    filler->setFixedHeight(scaledPixels(30));
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedSize(scaledPixels(80), scaledPixels(30));
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    row->addWidget(filler);
    row->addWidget(m_save);
    grid->addLayout(row, 1, 1);

    connect(m_deviceTree, &CDeviceTreeWidget::addDeviceToSkedra, this, &CSkedraDeviceSetWidget::onAddDeviceToSkedra);
    connect(m_deviceTree, &CDeviceTreeWidget::dragStart, this, &CSkedraDeviceSetWidget::onDragStart);
    connect(m_scrollArea, &CScrollArea::addDevicePlanByDrag, this, &CSkedraDeviceSetWidget::onAddDevicePlanByDrag);
    connect(m_save, &QToolButton::clicked, this, &CSkedraDeviceSetWidget::onBtnSave);
}

// Device 5, channel 2 becomes "5_2" and the whole device "5_-1". The caller owns the result until
// a QDrag takes it over.
QMimeData *CSkedraDeviceSetWidget::dragData(long device, int channel)
{
    auto *data = new QMimeData;
    data->setData(
        QLatin1String(CScrollArea::kMimeType), QStringLiteral("%1_%2").arg(device).arg(channel).toLocal8Bit());
    return data;
}

CSkedraDeviceSetItem *CSkedraDeviceSetWidget::newItem(const Tesra_SkedraDeviceInfo &record)
{
    auto *item = new CSkedraDeviceSetItem(this);
    item->setFixedSize(scaledPixels(175), scaledPixels(140));
    item->setDeviceInfo(record);
    return item;
}

// Looks at the tiles only, not at the stored records, so a channel whose tile was removed can be
// added again before Save.
bool CSkedraDeviceSetWidget::isChannelAdded(long device, int channel) const
{
    for (const CSkedraDeviceSetItem *item : m_items) {
        if (item->deviceInfo().DeviceID == device && item->deviceInfo().RecordChannel == channel)
            return true;
    }
    return false;
}

// With tiles in slots 1 and 3 and records stored in 1, 2 and 3 the first search gives 4. If all 36
// slots are stored and no tile has slot 2, the second gives 2. onAddDeviceToSkedra calls this with
// at most 35 tiles, which cannot use up 36 slots, so the second search then finds one at the
// latest.
int CSkedraDeviceSetWidget::freeSlot() const
{
    QSet<int> shown;
    for (const CSkedraDeviceSetItem *item : m_items)
        shown.insert(item->deviceInfo().ID);
    QSet<int> stored;
    std::vector<Tesra_SkedraDeviceInfo> records(MaxChannels);
    // Bounded because the count indexes the vector: a negative answer reads as no records, and one
    // above 36 would run past the end.
    const int count = qBound(0, CGlobalLogic::Instance()->getAllSkedraDevices(records.data(), 0), int(MaxChannels));
    for (int i = 0; i < count; ++i)
        stored.insert(records[size_t(i)].ID);
    for (int slot = 1; slot <= MaxChannels; ++slot) {
        if (!shown.contains(slot) && !stored.contains(slot))
            return slot;
    }
    // Every slot holds a record: take one whose channel was removed.
    for (int slot = 1; slot <= MaxChannels; ++slot) {
        if (!shown.contains(slot))
            return slot;
    }
    return int(m_items.size()) + 1;
}

// Fills *record even when it returns -1, so the caller has to wipe the password in it either way.
int CSkedraDeviceSetWidget::addChannel(
    long device, int channel, int slot, const QString &channelName, Tesra_SkedraDeviceInfo *record)
{
    std::memset(record, 0, sizeof(*record));
    record->ID = slot;
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) < 1) {
        record->DeviceID = -1;
        record->RecordChannel = -1;
    } else {
        record->DeviceID = int32_t(device);
        copyField(record->Name, info.Name);
        copyField(record->Address, info.Address);
        record->Port = info.Port;
        copyField(record->CloudID, info.CloudID);
        copyField(record->MAC, info.MAC);
        copyField(record->UserName, info.UserName);
        copyField(record->Password, info.Password);
        record->RecordChannel = channel;
        RecordText::copy(record->ChannelName, sizeof record->ChannelName, channelName);
        record->DeviceType = info.DeviceType;
        record->LoginType = info.LoginType;
        record->VendorType = info.Vendor;
        // Wiped before the question opens, because that waits for the user for as long as it
        // takes; *record keeps the copy to be stored.
        std::memset(info.Password, 0, sizeof info.Password);
        const int answer = CMessageBox::information(nullptr, tr("Information"),
            QStringLiteral("%1").arg(tr("Please select the video stream")), tr("Main"), tr("Sub"));
        // Only the second button, Sub, gives 1; Main and any other answer give 0.
        record->StreamType = answer == 1 ? 1 : 0;
    }
    record->RecordLen = kRecordLen;
    record->AlarmRecordLen = kAlarmRecordLen;
    return CGlobalLogic::Instance()->addSkedraDevice(*record) ? 1 : -1;
}

// The checks run from the device to the channel: known, logged in, room for a tile, not yet shown;
// the first that fails ends the call before anything is stored. The name argument is ignored in
// favour of CModelManager's, which is why onAddDevicePlanByDrag can pass an empty one.
void CSkedraDeviceSetWidget::onAddDeviceToSkedra(long device, int channel, QString)
{
    Tesra_DeviceInfo info = blankDevice();
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0) {
        std::memset(info.Password, 0, sizeof info.Password);
        if (info.LoginHandle <= 0) {
            showFancyMessage(tr("Device is  not login,.And can not add."));
            return;
        }
        if (m_items.size() >= MaxChannels) {
            showFancyMessage(tr("Max skedra channel number."));
            return;
        }
        if (isChannelAdded(device, channel)) {
            showFancyMessage(tr("This device's id has added."));
            return;
        }
        const QString channelName = CModelManager::Instance()->channelName(device, channel);
        Tesra_SkedraDeviceInfo record;
        if (addChannel(device, channel, freeSlot(), channelName, &record) == 1)
            m_items.append(newItem(record));
        // Has to follow newItem, which passes the record with its password to the tile, from where
        // onBtnSave stores it again.
        std::memset(record.Password, 0, sizeof record.Password);
    }
    updateItemListLayout();
}

void CSkedraDeviceSetWidget::onRemoveDevice(long device, int channel, long)
{
    for (int i = 0; i < m_items.size(); ++i) {
        CSkedraDeviceSetItem *item = m_items[i];
        if (item->deviceInfo().DeviceID != device || item->deviceInfo().RecordChannel != channel)
            continue;
        // From here the later tiles move down one index, so the loop must end in this pass and not
        // go on counting.
        m_items.removeAt(i);
        CGlobalLogic::Instance()->removeSkedraTime(device, channel);
        // The tile stays a hidden child: the click that removed it is still
        // on its stack.
        item->hide();
        break;
    }
    updateItemListLayout();
}

// Closes the gaps that removals left: tiles with slots 1, 3 and 4 become 1, 2 and 3, and slots 4
// to 36 are written as free. A tile already in its slot is not written. Overwriting slot 3 before
// the next tile has moved loses nothing, because each tile carries its whole record.
void CSkedraDeviceSetWidget::onBtnSave()
{
    for (int i = 0; i < MaxChannels; ++i) {
        qCDebug(lcVistrelSchedule) << "CSkedraDeviceSetWidget::onBtnSave" << i;
        if (i < m_items.size()) {
            Tesra_SkedraDeviceInfo &info = m_items[i]->deviceInfo();
            if (info.ID != i + 1) {
                info.ID = i + 1;
                CGlobalLogic::Instance()->addSkedraDevice(info);
            }
        } else {
            Tesra_SkedraDeviceInfo free;
            std::memset(&free, 0, sizeof free);
            free.ID = i + 1;
            free.DeviceID = -1;
            free.RecordChannel = -1;
            CGlobalLogic::Instance()->addSkedraDevice(free);
        }
    }
    showFancyMessage(tr("Save Success"));
}

// Other modes of the tree's drag signal are ignored; 9 is also the number the constructor gives
// the tree.
void CSkedraDeviceSetWidget::onDragStart(long device, int channel, int mode)
{
    if (mode != 9)
        return;
    const QString text = QStringLiteral("%1_%2").arg(device).arg(channel);
    qCDebug(lcVistrelSchedule).noquote() << "Start Drag " + text + "********************";
    auto *drag = new QDrag(this);
    drag->setMimeData(dragData(device, channel));
    drag->exec(Qt::MoveAction);
}

// Channel -1 stands for the whole device, other negative numbers are dropped, and 0 upwards adds
// that one channel.
void CSkedraDeviceSetWidget::onAddDevicePlanByDrag(long device, int channel)
{
    if (device <= 0)
        return;
    Tesra_DeviceInfo info = blankDevice();
    if (channel != -1) {
        if (channel < 0)
            return;
        if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0)
            onAddDeviceToSkedra(device, channel, CModelManager::Instance()->channelName(device, channel));
        else
            showFancyMessage(tr("Device is not existing."));
        return;
    }
    // Only "Yes" adds the channels: closing or escaping the question counts
    // as "No", as it does for every question.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
            tr("Do you want to add all channel of this device?"), tr("Yes"), tr("No"))
        != 0)
        return;
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) <= 0)
        return;
    // With 4 analog and 2 digital channels this adds 0 to 5. Each goes through the checks of
    // onAddDeviceToSkedra and, if it passes them, brings its own stream question.
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int i = 0; i < channels; ++i)
        onAddDeviceToSkedra(device, i, QString());
}

void CSkedraDeviceSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    std::vector<Tesra_SkedraDeviceInfo> records(MaxChannels);
    std::memset(records.data(), 0, sizeof(Tesra_SkedraDeviceInfo) * records.size());
    const int count = qBound(0, CGlobalLogic::Instance()->getAllSkedraDevices(records.data(), 0), int(MaxChannels));
    syncItems(records.data(), count);
    // Goes over all 36 records, not just count, and must wait until syncItems has passed them to
    // the tiles.
    for (Tesra_SkedraDeviceInfo &record : records)
        std::memset(record.Password, 0, sizeof record.Password);
    updateItemListLayout();
}

void CSkedraDeviceSetWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateItemListLayout();
}

// Reuses tiles by position: 5 tiles and 3 records refresh 3 and delete 2, while 3 tiles and 5
// records refresh 3 and append 2. The count must not be negative, or the last loop would take from
// an empty list.
void CSkedraDeviceSetWidget::syncItems(const Tesra_SkedraDeviceInfo *records, int count)
{
    const int kept = qMin(qMin(int(MaxChannels), count), int(m_items.size()));
    for (int i = 0; i < kept; ++i) {
        m_items[i]->setFixedSize(scaledPixels(175), scaledPixels(140));
        m_items[i]->setDeviceInfo(records[i]);
    }
    for (int i = int(m_items.size()); i < qMin(int(MaxChannels), count); ++i)
        m_items.append(newItem(records[i]));
    while (m_items.size() > count) {
        // A later tile may get a deleted one's address: lay out anew.
        m_laidOut.clear();
        delete m_items.takeLast();
    }
}

void CSkedraDeviceSetWidget::updateItemListLayout()
{
    // The same tiles in the same order: the flow layout places them again by
    // itself when the area changes size, so a new one would change nothing.
    const QList<CSkedraDeviceSetItem *> shown = m_items.mid(0, MaxChannels);
    if (m_flowLayout && shown == m_laidOut)
        return;
    m_laidOut = shown;
    qCDebug(lcVistrelSchedule).noquote() << "CSkedraDeviceSetWidget::updateItemListLayout Before" << timeText();
    // A widget can have only one layout, so the old one has to go first. Deleting it leaves the
    // tiles alive, since they belong to a parent widget.
    delete m_flowLayout;
    m_flowLayout = new FlowLayout(m_itemArea, -1, -1, -1);
    m_flowLayout->setContentsMargins(20, 20, 20, 20);
    for (int i = 0; i < m_items.size() && i < MaxChannels; ++i) {
        m_flowLayout->addWidget(m_items[i]);
        m_items[i]->show();
    }
    qCDebug(lcVistrelSchedule).noquote() << "CSkedraDeviceSetWidget::updateItemListLayout After" << timeText()
                                         << m_items.size();
}
