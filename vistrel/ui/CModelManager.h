// The shared item models of the operator's devices: device trees (types 0 to
// 4), searched devices (5), added devices (6), view projects (7), alarm list
// (8), the e-map's tree (9, filled by the e-map page), an unused plan header
// (10) and the batch-upgrade list (11). The manager fills them from the
// facade's signals and keeps the device counters and the status thread.
//
// GUI thread only, except the status thread, which only reads the facade and
// emits requests. Item data roles are absolute numbers (see ItemRole).
//
// Requests the library answers later (channel names, digital-channel states)
// get their buffer from the manager; it stays the manager's until the answer
// comes back, the device is removed or the manager goes.
#pragma once

#include "tesralink/TesraLink.h"

#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class CRequestBuffers;
class CVistrelThread;
class QStandardItem;
class QStandardItemModel;

class CModelManager : public QObject
{
    Q_OBJECT

public:
    // Roles of the tree items and the rows of types 5, 6, 8 and 11.
    enum ItemRole {
        RoleProcessed = 33, // alarm rows: processed flag; view projects: id
        RoleName = 34,
        RoleId = 35, // group id, DeviceID or channel index
        RoleKind = 36, // 0 group, 1 device, 2 channel
        RoleIpc = 37, // tree: IPC flag; alarm rows: alarm type
        RoleConnected = 38, // device: connected flag; channel: owning DeviceID
        RoleDeviceType = 39,
        RoleModelType = 40,
        RoleDeviceName = 41,
        RoleAddress = 42,
        RolePort = 43,
        RoleCloudId = 44,
        RoleMac = 45,
        RoleVendor = 46,
        RoleDevType = 47,
        RoleStatus = 48,
        RoleUnused49 = 49,
        RoleUser = 50,
        RolePassword = 51,
        RoleRandomUser = 52,
        RoleRandomPassword = 53,
        RoleGroupId = 54,
        RolePlaying = 55,
        RoleAlarmDevice = 57,
        RoleAlarmChannel = 58,
        RoleSource = 59,
        RoleStream = 65,
        RoleMask = 68,
        RoleGateway = 69,
        RoleFishEye = 79,
        RoleFishEyeValue = 80,
    };
    enum ItemKind { KindGroup = 0, KindDevice = 1, KindChannel = 2 };
    enum CountKind { CountSearched = 0, CountAdded = 1, CountOnline = 2 };

    static const int kChannelNameSize = 4096;
    static const int kDecoderStatusSize = 13696;

    // Whether the device's own item stands for its one channel (no channel
    // rows): a camera (type 2) that reports at most one channel. A camera that
    // reports several lists them as a recorder does, so each can be picked.
    static bool isSingleChannel(const Tesra_DeviceInfo &info);

    static CModelManager *Instance();
    // Waits for the status thread, then deletes the manager.
    static void UnInstance();
    // The manager when it exists; never creates it.
    static CModelManager *Peek();

    QStandardItemModel *model(int type) const;
    QStandardItem *findGroupItem(int type, int groupId) const;
    QStandardItem *findDeviceItem(int type, long deviceId) const;
    QStandardItem *findChannelItem(int type, long deviceId, int channel, int kind) const;
    QString channelName(long deviceId, int channel);
    int isChannelAvailable(long deviceId, int channel);
    // Asks the device for its channel names again (after a digital channel
    // save); nothing while a request of them is still out.
    void newChannelNameBuffer(long deviceId);
    int requestDecoderStatus(long deviceId);
    int siblingsCheckState(QStandardItem *item) const;
    void setCheckedRecursive(QStandardItem *item, bool checked);
    int removeChildRows(QStandardItem *item, int row);
    int removeModelRows(QStandardItemModel *model, int row);
    void changeDeviceCount(int kind, int delta);
    int deviceCount(int kind) const;

    // Alarms: external-input alarms of one channel become processed.
    void setAlarmProcessed(long deviceId, int channel);
    void checkAlarmListFull();
    int unprocessedAlarmCount() const { return m_unprocessed; }

    // Status thread. The pass interval defaults to 30 s; a stop ends the wait
    // at once. waitStatusThread stops the thread and waits for its end (the
    // pass checks the stop before each group and device).
    void startStatusThread();
    bool waitStatusThread();
    void setStatusPassInterval(int milliseconds);
    bool isStatusThreadRunning() const;
    // Device and status of the last status event.
    long lastStatusDevice() const { return m_lastStatusDevice; }
    int lastStatus() const { return m_lastStatus; }

    // A skin image (skin image folder + relative name), loaded once.
    QIcon skinIcon(const QString &relative);
    // Request buffers still waiting for their answers.
    size_t outstandingRequests() const;

Q_SIGNALS:
    // (alarm rows, alarm rows not yet marked processed)
    void updateUnprocessedAlarmNum(int rows, int unprocessed);
    void getChannelName(long deviceId, char *buffer);
    void getDecoderStatus(long deviceId, char *buffer);
    void removeDevice(long deviceId);
    void rebootDevice(long deviceId);
    void updateDevicePswdStatusInfo(long deviceId);
    void updateOemDeviceStatusInfo(long deviceId);
    void updateAllDevicesNum();

public Q_SLOTS:
    void onTreeItemChanged(QStandardItem *item);
    void onTreeCheckChildChanged(QStandardItem *item);
    void onDeviceAdded(Tesra_DeviceInfo info);
    void onDeviceRemoved(Tesra_DeviceInfo info);
    void onGroupRemoved(long groupId);
    void onUpdateDeviceInfo(Tesra_DeviceInfo info);
    void onGroupAdded(Tesra_DeviceGroupInfo group);
    void onDeviceConnected(long deviceId);
    void onDeviceDisconnected(long deviceId);
    void onRealPlayStarted(long deviceId, int channel, int stream);
    void onRealPlayStoped(long deviceId, int channel);
    void onVideoChannelRecordStatusChannged(long deviceId, int channel, int status);
    void onDeviceSearched(Tesra_LanDeviceInfo device, int mode);
    void onDeviceStatusChanged(long deviceId, int status);
    void onDeviceAlarmStateChanged(long deviceId, bool lost, const QString &cause);
    void onStartSearchDevice();
    void onViewProjectAdded(int id, const QString &name);
    void onAlarmInfo(Tesra_LogInfo log);
    void onProcessSatusChanged(int row, bool processed);
    void onClearList();
    void onUpdateChannelName(long deviceId, char *names, int result);
    void onOutputModeConfigChanged(long deviceId, int channel);
    void onUpdateFishEyeEnable(long deviceId, bool enabled, int value, int result);
    void onUpdateDecoderStatus(long deviceId, char *status, int result);
    void onUpdateOemDeviceStatusInfo(long deviceId);

private:
    CModelManager();
    ~CModelManager() override;

    static int deviceStatusThreadEntry(void *manager);
    void deviceStatusThreadRun();
    void runStatusPass();
    bool requestChannelNames(long deviceId);
    bool requestDecoderBuffer(long deviceId);

    QStandardItem *newDeviceItem(const Tesra_DeviceInfo &info, int type);
    QStandardItem *newChannelItem(int channel, long deviceId, int vendor, int modelType, bool checkable);
    QString groupText(int groupId);
    QString versionText(long deviceId, int *connectCount);
    void fillAddedRow(const Tesra_DeviceInfo &info, bool adding);

    // In member order: types 0, 1, 2, 3, 5, 6, 7, 4, 8, 9, 10, 11.
    QStandardItemModel *m_tree0 = nullptr;
    QStandardItemModel *m_tree1 = nullptr;
    QStandardItemModel *m_tree2 = nullptr;
    QStandardItemModel *m_tree3 = nullptr;
    QStandardItemModel *m_searched = nullptr;
    QStandardItemModel *m_added = nullptr;
    QStandardItemModel *m_views = nullptr;
    QStandardItemModel *m_tree4 = nullptr;
    QStandardItemModel *m_alarms = nullptr;
    QStandardItemModel *m_maps = nullptr;
    QStandardItemModel *m_plans = nullptr;
    QStandardItemModel *m_upgrade = nullptr;

    int m_alarmSerial = 0;
    long m_lastStatusDevice = 0;
    int m_lastStatus = 0;
    QString m_alarmTypeNames[11];
    QString m_alarmStateNames[4];
    int m_unprocessed = 0;
    int m_counts[3] = { 0, 0, 0 };

    CVistrelThread *m_statusThread = nullptr;
    std::atomic<bool> m_stopStatusThread { false };
    mutable QMutex m_statusLock;
    QWaitCondition m_statusWake;
    std::atomic<int> m_statusInterval { 30000 };

    std::unique_ptr<CRequestBuffers> m_requests;
    QHash<QString, QIcon> m_icons;

    static CModelManager *s_instance;
};
