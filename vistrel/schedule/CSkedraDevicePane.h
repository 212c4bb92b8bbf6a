// The device pane of the schedule devices tab, behind one seam: create()
// makes the pane, and the tab connects its signals by name:
//   addDeviceToSkedra(long device, int channel, QString name)  a channel to add
//   dragStart(long device, int channel, int mode)              a drag begins (channel -1: a whole device)
// Until the shared device tree pane takes its place, the pane is this tree
// view over the device tree model (CModelManager type 0): a double-click on
// a channel (or on a single-channel device) adds it, a double-click on an
// offline device logs it in, and dragging a device or channel emits
// dragStart with mode 9.
#pragma once

#include <QTreeView>

class CSkedraDevicePane : public QTreeView
{
    Q_OBJECT

public:
    static QWidget *create(QWidget *parent);

    explicit CSkedraDevicePane(QWidget *parent = nullptr);

Q_SIGNALS:
    void addDeviceToSkedra(long device, int channel, QString name);
    void dragStart(long device, int channel, int mode);

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void onDoubleClicked(const QModelIndex &index);
};
