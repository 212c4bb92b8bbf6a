// The "Device Set" tab of the record-plan page: the device pane on the left,
// one tile per schedule channel (at most 36) on the right, Save below. A
// channel is added by a double-click in the pane or by dropping a channel or
// a whole device ("recordChannel_id", "<device>_<channel>", channel -1) on
// the tiles; its schedule record is stored at once. Removing a tile deletes
// the channel's week times at once; slot numbers and free slots are written
// by Save (slots 1-36 in tile order). Every show reloads the tiles from the
// library.
//
// A new channel takes the lowest slot that neither a tile nor a stored
// record uses, so it never replaces the record of a channel still shown
// (after a removal that was not saved, "tiles + 1" could name such a slot).
//
// GUI thread only; the library calls are synchronous.
#pragma once

#include "tesralink/TesraLink.h"

#include <QList>
#include <QWidget>

class CDeviceTreeWidget;
class CScrollArea;
class CSkedraDeviceSetItem;
class FlowLayout;
class QMimeData;
class QToolButton;

class CSkedraDeviceSetWidget : public QWidget
{
    Q_OBJECT

public:
    enum { MaxChannels = 36 };

    explicit CSkedraDeviceSetWidget(QWidget *parent = nullptr);

    const QList<CSkedraDeviceSetItem *> &items() const { return m_items; }
    CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
    CScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *itemArea() const { return m_itemArea; }
    FlowLayout *flowLayout() const { return m_flowLayout; }
    QToolButton *saveButton() const { return m_save; }

    // The drag data of a channel (-1: the whole device).
    static QMimeData *dragData(long device, int channel);

public Q_SLOTS:
    void onAddDeviceToSkedra(long device, int channel, QString name);
    void onRemoveDevice(long device, int channel, long item);
    void onBtnSave();
    void onDragStart(long device, int channel, int mode);
    void onAddDevicePlanByDrag(long device, int channel);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isChannelAdded(long device, int channel) const;
    // Builds, asks the stream of and stores the record of a channel in the
    // slot; 1 when the library stored it, else -1.
    int addChannel(long device, int channel, int slot, const QString &channelName, Tesra_SkedraDeviceInfo *record);
    int freeSlot() const;
    void syncItems(const Tesra_SkedraDeviceInfo *records, int count);
    void updateItemListLayout();
    CSkedraDeviceSetItem *newItem(const Tesra_SkedraDeviceInfo &record);

    CDeviceTreeWidget *m_deviceTree = nullptr;
    CScrollArea *m_scrollArea = nullptr;
    QWidget *m_itemArea = nullptr;
    FlowLayout *m_flowLayout = nullptr;
    QList<CSkedraDeviceSetItem *> m_items;
    // The tiles of m_flowLayout, in its order.
    QList<CSkedraDeviceSetItem *> m_laidOut;
    QToolButton *m_save = nullptr;
};
