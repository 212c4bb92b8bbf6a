// The devices store: the logged-in user's devices and device groups, in the
// tables Devices and Groups of "devices.db" in the user's folder and in the
// in-memory tables that the rest of the library reads through CDataCenter.
// With a cloud account there is no database: the tables live in memory only.
//
// The store takes the user folder and account kind that CDataCenter holds
// when it is created; CDataCenter releases it when another user logs in.
//
// Lookups return the stored record itself. A record taken out of the table
// (deleted, or replaced by a reload) stays allocated until the store is
// destroyed, so pointers handed out earlier never dangle; its status block is
// freed by the reference-count rules (DeviceInfoRecord.h).
//
// The device and group cursors are shared by every caller: only one walk may
// run at a time. A walk that meets a removed or added record goes on with the
// next higher id.
#pragma once

#include "TesraLink.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class CStoreConnection;
template <typename T> class CGroupTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

class CDeviceInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CDeviceInfoManager>;
    friend class CStoreHolder<CDeviceInfoManager>;

public:
    static CDeviceInfoManager *Instance();
    static void UnInstance();
    // The store when it exists; never creates it.
    static CDeviceInfoManager *Peek();

    // Whether the store has a database (local account and a successful open).
    bool HasDatabase() const;

    bool insertDevice(Tesra_DeviceInfo *record, bool matchCloudId);
    bool insertGroup(Tesra_DeviceGroupInfo *group);
    bool updateDevice(Tesra_DeviceInfo *record);
    bool updateGroup(int id, const Tesra_DeviceGroupInfo *group);
    bool deleteDevice(int id);
    bool deleteGroup(int id);
    bool readAllDevices();
    bool readAllGroups();
    int readDeviceById(int id, Tesra_DeviceInfo *record);
    int readGroupById(int id, Tesra_DeviceGroupInfo *group);

    // In-memory lookups.
    Tesra_DeviceInfo *getDeviceById(int id);
    Tesra_DeviceInfo *getDeviceByName(const QString &name);
    Tesra_DeviceInfo *getDeviceByNameAndId(const QString &name, int id);
    Tesra_DeviceInfo *getDeviceByAddressAndPort(const QString &address, int port);
    Tesra_DeviceInfo *getDeviceByAddress(const QString &address);
    Tesra_DeviceInfo *getDeviceByCloudIdAndMac(const QString &idText);
    Tesra_DeviceInfo *getDeviceByCloudID(const QString &cloudId);
    Tesra_DeviceInfo *getZelkDeviceByLoginHandle(int handle);
    Tesra_DeviceInfo *getVendor7DeviceByLoginHandle(int handle);
    Tesra_DeviceInfo *getDeviceByLoginHandle(int handle);
    Tesra_DeviceInfo *getDeviceByUpgradeHandle(int handle);
    Tesra_DeviceInfo *getDeviceAt(int position);
    int indexOfDevice(int id);
    int deviceCount();
    // Copies a device under the table lock, so the copy is never half of an update.
    bool copyDevice(int id, Tesra_DeviceInfo *out);

    Tesra_DeviceInfo *getFirstDevice();
    Tesra_DeviceInfo *getNextDevice();

    Tesra_DeviceGroupInfo *getGroupById(int id);
    Tesra_DeviceGroupInfo *getGroupByName(const QString &name);
    Tesra_DeviceGroupInfo *getFirstGroup();
    Tesra_DeviceGroupInfo *getNextGroup();
    int groupCount();

    // "devices.backup" in a folder: 0 done, -1 the file could not be opened.
    int exportDevicesDB(const QString &folder);
    int importDevicesDB(const QString &folder);

    // Splits an ID text "<cloud id>_<MAC>" (fewer than 39 characters, each
    // part non-empty and under 32 bytes); false when it does not split.
    static bool splitIdText(const QString &idText, QByteArray *cloudId, QByteArray *mac);

private:
    CDeviceInfoManager(const QString &folder, int accountKind);
    ~CDeviceInfoManager() override;

    void CreateTable();
    void createDeviceTables();
    bool IsCloud() const;
    // Stores a copy of the caller's record under its DeviceID.
    void StoreCopy(const Tesra_DeviceInfo *record);
    bool WriteDeviceRow(const Tesra_DeviceInfo &record, bool insert, int *newId);
    QSqlDatabase Db();
    void PutDefaultGroup();
    template <typename Match> Tesra_DeviceInfo *FindDevice(Match match);

    QString m_folder;
    int m_createdAccountKind = 0;
    QString m_openError;

    std::map<int, std::unique_ptr<Tesra_DeviceInfo>> m_devices;
    QRecursiveMutex m_deviceLock;
    // Records out of the table that holders may still read.
    std::vector<std::unique_ptr<Tesra_DeviceInfo>> m_oldDevices;
    // The id last handed out by a walk; the next step takes the next higher id.
    qint64 m_deviceCursor;
    std::unique_ptr<CGroupTable<Tesra_DeviceGroupInfo>> m_groups;

    std::unique_ptr<CStoreConnection> m_connection;
};
