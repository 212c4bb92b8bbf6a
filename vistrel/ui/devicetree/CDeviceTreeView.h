// The tree view of the shared device models. It turns presses into
// leftClicked/rightClicked for the current item (a press on empty space
// reports the item that was current), toggles check boxes itself from a hot
// zone of 25 px at the item's left edge, and reports the start of a drag of
// a connected device or a channel with dragStart; it never builds a drag
// itself, the page connected to dragStart does. Drags are reported only in
// usage kinds 0 and 9.
#pragma once

#include <QPoint>
#include <QTreeView>

class CDeviceTreeView : public QTreeView
{
    Q_OBJECT

public:
    CDeviceTreeView(QWidget *parent, int usage);

    int usage() const { return m_usage; }
    // The drag source taken at the last press: device 0 for none, channel -1
    // for a whole multi-channel device.
    int dragDevice() const { return m_dragDevice; }
    int dragChannel() const { return m_dragChannel; }

    // Makes the index current and emits leftClicked with it, as a click does.
    void selectIndex(const QModelIndex &index);
    // Selects the device's item of model type 0 (whatever model the view
    // shows); an unknown device clears the current index.
    void selectDevice(long deviceId);

Q_SIGNALS:
    void leftClicked(const QModelIndex &index);
    void rightClicked(const QModelIndex &index);
    void checkChanged(const QModelIndex &index);
    void triggerBackContext();
    void dragStart(long deviceId, int channel, int usage);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takeDragSource();

    QPoint m_pressPoint;
    int m_dragDevice = 0;
    int m_dragChannel = -1;
    int m_usage = 0;
};
