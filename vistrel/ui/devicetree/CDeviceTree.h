// The device tree frame: a filter box over a CDeviceTreeView that shows one
// of the shared device models. The usage kind given at construction picks
// the model (type 0 for kinds 0, 3, 7, 8 and 9, else the checkable type 1)
// and what clicks do:
//
//   kind  left click        double click                context menu  drag
//   0     channelClicked    open / close / log in       full          yes
//   1     GetRecordDevice   -                           -             -
//   2,4-6 GetRecordLocal    -                           -             -
//   3, 8  channelClicked    -                           -             -   (filter hides other vendors)
//   7     channelClicked    open (bind) / log in        streams only  -
//   9     GetRecordLocal    add to the plan / log in    -             yes
//
// Almost every operation ends in a signal the embedding page acts on; the
// frame itself renames groups and devices in place (kind 0) and removes a
// device after a question, both through the facade.
#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QString>

#include <functional>

class CDeviceTreeView;
class FilterWidget;
class QAction;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QUrl;

class CDeviceTree : public QFrame
{
    Q_OBJECT

public:
    // Where a command came from.
    enum Triggered_Source { Triggered_DoubleClick = 0, Triggered_ContextMenu = 1 };

    CDeviceTree(QWidget *parent, int usage);

    int usage() const { return m_usage; }
    CDeviceTreeView *view() const { return m_view; }
    FilterWidget *filter() const { return m_filter; }
    QStandardItemModel *treeModel() const;
    QModelIndex currentIndex() const { return m_current; }

    // Makes the item current in the view; no signal follows.
    void setCurrentItem(QStandardItem *item);
    // Selects the device's item of model type 0 and handles it as a left click.
    void selectDevice(long deviceId);

    // Opens a device's web page (command 17 for other vendors). The default
    // hands the address to the desktop's browser and returns at once.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);
    // The page address of a device address ("http://host", IPv6 in brackets);
    // an invalid URL for a text that is no host.
    static QUrl devicePageUrl(const QString &address);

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
    void removeGroup(long lGroupID);
    void talk(long lDeviceID, int nChannel);
    void config(long lDeviceID);
    void loginDevice(long lDeviceID);
    void logoutDevice(long lDeviceID);
    void netDetect(long lDeviceID);
    void streamStatistics(long lDeviceID);
    void GetRecordDevice(long lDeviceID, int nChannel);
    void GetRecordLocal(long lDeviceID, int nChannel);
    void channelClicked(long lDeviceID, int nChannel);
    void changedCheck(const QModelIndex &index);
    void clearSourcetable();
    void doubleClickedChannel(long lDeviceID, int nChannel);
    void addDeviceToSkedra(long lDeviceID, int nChannel, QString strName);
    void dragStart(long lDeviceID, int nChannel, int nUsage);
    void autoRealPlayByGroup(long lGroupID, int nStream);

public Q_SLOTS:
    void onCommand(QAction *action);
    void onDeviceOperation(int nType, long id, int channel, CDeviceTree::Triggered_Source emSource);
    void onDoubleClicked(const QModelIndex &index);
    void onLeftClicked(const QModelIndex &index);
    void onRightClicked(const QModelIndex &index);
    void onCheckChanged(const QModelIndex &index);
    void onRowsInsert(const QModelIndex &parent, int first, int last);
    void onFliterChanged(QString text);
    void onEdit();
    void onEditDevName();
    void onTreeDataEdit(QStandardItem *item);
    void onOrderChanged(Qt::SortOrder order);
    void removeDevice(long lDeviceID);

private:
    void fillMenu(QMenu *menu, const QModelIndex &index);
    void openDevicePage(long deviceId);
    void renameGroup(QStandardItem *item);
    void renameDevice(QStandardItem *item);
    // Hides or shows one device row under the group by the last filter text.
    void filterRow(const QModelIndex &group, int row);

    QModelIndex m_current;
    FilterWidget *m_filter = nullptr;
    CDeviceTreeView *m_view = nullptr;
    int m_usage = 0;
    int m_editedGroup = -1;
    int m_editedDevice = -1;
    bool m_groupRenaming = false;
    bool m_deviceRenaming = false;
    // The last filter text; null until the first change.
    QString m_filterText;
};
