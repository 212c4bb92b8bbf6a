// The device pane that pages embed at their side: the device tree frame and,
// in usage kinds 0 and 7 (and the unused 4-6), a second page with the view
// projects, switched by the title buttons "Devices" and "View". It passes
// the frame's signals on under the same names, tells the playback search
// panes which channels of the checkable tree are checked, opens or binds a
// view project on double click and removes one from its menu.
//
// Pages: live view 0, playback device records 1, local records 2, alarm
// settings 3, tour project dialog 7, device configuration and lighting 8,
// recording-plan devices 9 (meanings in CDeviceTree.h).
#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>

class CDeviceTree;
class CMyListView;
class QAction;
class QSignalMapper;

class CDeviceTreeWidget : public QFrame
{
    Q_OBJECT

public:
    CDeviceTreeWidget(QWidget *parent, int usage);

    int usage() const { return m_usage; }
    CDeviceTree *deviceTree() const { return m_tree; }
    CMyListView *viewList() const { return m_viewList; }

    // (device, channel) of every checked channel of the checkable tree, in
    // tree order; a checked single-channel device gives channel 0.
    QList<QPair<long, int>> checkedChannels() const;
    // Selects the device in the tree and handles it as a left click.
    void selectDevice(long deviceId);
    // Unchecks every channel (and single-channel device) of the checkable tree.
    void clearChecks();

Q_SIGNALS:
    void realPlay(long lDeviceID, int nChannel, int nStream, int nSource);
    void stopRealPlay(long lDeviceID, int nChannel);
    void playDevice(long lDeviceID, int nStream);
    void stopDevice(long lDeviceID);
    void rebootDevice(long lDeviceID);
    void resetConfig(long lDeviceID);
    void synDeviceTime(long lDeviceID);
    void devAlarmOut(long lDeviceID, int nOutput);
    void syncDeviceTimeByGroup(long lGroupID);
    void talk(long lDeviceID, int nChannel);
    void removeGroup(long lGroupID);
    void channelSelected(long lDeviceID, int nChannel);
    void noticeHasSelectedChannels(bool has);
    void changedChannelCheck(long lDeviceID, int nChannel);
    void channelClicked(long lDeviceID, int nChannel);
    void doubleClickedChannel(long lDeviceID, int nChannel);
    void clearSourcetable();
    void doubleClickedView(int viewId);
    void addDeviceToSkedra(long lDeviceID, int nChannel, QString strName);
    void dragStart(long lDeviceID, int nChannel, int nUsage);
    void autoRealPlayByGroup(long lGroupID, int nStream);
    void loginDevice(long lDeviceID);
    void logoutDevice(long lDeviceID);
    void streamStatistics(long lDeviceID);
    void netDetect(long lDeviceID);

public Q_SLOTS:
    void onGetSelectedChannels();
    void onChangedCheck(const QModelIndex &index);
    void onChangeDeviceTreeStatue(int status);
    void onViewRowDoubleClicked(const QModelIndex &index);
    void onViewRowClicked(const QModelIndex &index);
    void onViewRightClicked(const QModelIndex &index);
    void onViewCommand(int command);
    void onSelectDeviceChannel(long lDeviceID, int nChannel);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CDeviceTree *m_tree = nullptr;
    int m_usage = 0;
    CMyListView *m_viewList = nullptr;
    QAction *m_removeAction = nullptr;
    QSignalMapper *m_mapper = nullptr;
    // A persistent index, so a row removed elsewhere is never mistaken for
    // the one the operator picked.
    QPersistentModelIndex m_currentView;
};
