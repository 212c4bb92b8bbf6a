// The devices store: the logged-in user's devices and device groups, in the
// tables Devices and Groups of "devices.db" in the user's folder and in the
// in-memory tables that the rest of the library reads through CDataCenter.
// With a cloud account there is no database: the tables live in memory only.
//
// The store takes the user folder and account kind of the session current
// at its creation; the data centre lets go of it when another user logs in,
// and it goes with its last holder.
//
// Records are shared and never changed in place: a lookup hands out the
// record as it is at that moment, and every change (update, run-time change,
// reference count) puts a new record into the table under the table lock.
// Whoever holds a record reads it whole, also after its device was deleted
// or the table reloaded, until it lets go.
//
// Reference count, released flag and status block belong to the store: they
// change only under the table lock, never through a caller's record. A
// device leaving the table (deleted, replaced, reloaded) loses one reference;
// its status block is freed once no reference is left.
//
// The device and group cursors are shared by every caller: only one walk may
// run at a time. A walk that meets a removed or added record goes on with the
// next higher id.
//
// A devices.db that is not a whole database (CStoreConnection) is set aside
// and not made again: the store then has no database, isDamaged() says so,
// and the callers answer TESRA_CLIENT_ERROR_STORE_DAMAGED. A devices.db that
// another program held locked is left as it is and the store has no database
// in this run: the callers answer TESRA_CLIENT_ERROR_STORE_BUSY.
#pragma once

#include "TesraLink.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CStoreConnection;
class CStoreSession;
template <typename T> class CGroupTable;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

using DeviceInfoPtr = std::shared_ptr<const Tesra_DeviceInfo>;
using DeviceGroupPtr = std::shared_ptr<const Tesra_DeviceGroupInfo>;

class CDeviceInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CDeviceInfoManager>;
    friend class CStoreHolder<CDeviceInfoManager>;

public:
    static std::shared_ptr<CDeviceInfoManager> Instance();
    static void UnInstance();
    // The store when it exists; never creates it.
    static std::shared_ptr<CDeviceInfoManager> Peek();

    // Whether the store has a database (local account and a successful open).
    bool hasDatabase() const;
    // Whether its devices.db was found damaged: it has no database.
    bool isDamaged() const;
    // TESRA_CLIENT_ERROR_STORE_DAMAGED, TESRA_CLIENT_ERROR_STORE_BUSY (another
    // program held devices.db when it was opened) or 0.
    int unavailable() const;
    // The user folder the store was made for.
    QString userFolder() const;
    // The rows of Devices as the database holds them now (without their
    // passwords); the tables in memory are not touched.
    std::vector<Tesra_DeviceInfo> storedDevices();

    bool insertDevice(Tesra_DeviceInfo *record, bool matchCloudId);
    bool insertGroup(Tesra_DeviceGroupInfo *group);
    // The caller's record in place of the stored one (its reference count is
    // written back into the caller's record), then its row.
    bool updateDevice(Tesra_DeviceInfo *record);
    // Changes fields of the in-memory record as one step (log-in handles,
    // status, camera flags); the life fields stay the store's and nothing is
    // written to the database. False for an unknown id. `change` runs under
    // the table lock: it sets fields and calls nothing else.
    bool modifyDevice(int id, const std::function<void(Tesra_DeviceInfo &)> &change);
    // Writes the row of the in-memory record.
    bool saveDevice(int id);
    bool updateGroup(int id, const Tesra_DeviceGroupInfo *group);
    bool deleteDevice(int id);
    bool deleteGroup(int id);
    bool readAllDevices();
    bool readAllGroups();
    int readDeviceById(int id, Tesra_DeviceInfo *record);
    int readGroupById(int id, Tesra_DeviceGroupInfo *group);

    // One more holder of the device's status block (a log-in under way keeps
    // it alive past the device's deletion). Returns the block's handle for
    // derefDevice, 0 for an unknown id.
    int32_t refDevice(int id);
    // Gives back a reference that refDevice handed out.
    void derefDevice(int32_t block);

    // In-memory lookups: the record as it is now, or null.
    DeviceInfoPtr getDeviceById(int id);
    DeviceInfoPtr getDeviceByName(const QString &name);
    DeviceInfoPtr getDeviceByNameAndId(const QString &name, int id);
    DeviceInfoPtr getDeviceByAddressAndPort(const QString &address, int port);
    DeviceInfoPtr getDeviceByAddress(const QString &address);
    // "<cloud id>_<MAC>": the device of both; with the MAC kNoMac, failing
    // that, the first device of the cloud id.
    DeviceInfoPtr getDeviceByCloudIdAndMac(const QString &idText);
    static constexpr const char *kNoMac = "000000000000";
    DeviceInfoPtr getDeviceByCloudID(const QString &cloudId);
    DeviceInfoPtr getZelkDeviceByLoginHandle(int handle);
    DeviceInfoPtr getVendor7DeviceByLoginHandle(int handle);
    DeviceInfoPtr getDahuaDeviceByLoginHandle(int handle);
    DeviceInfoPtr getDeviceByLoginHandle(int handle);
    // The device of the vendor's family with this log-in handle: each vendor
    // library numbers its log-ins on its own, so a handle alone may name a
    // device of every family. Vendor types 0, 8, 9 and 10 are one family.
    DeviceInfoPtr getFamilyDeviceByLoginHandle(int vendor, int handle);
    DeviceInfoPtr getDeviceByUpgradeHandle(int handle);
    DeviceInfoPtr getDeviceAt(int position);
    int indexOfDevice(int id);
    int deviceCount();
    // Copies the device's 700 bytes; false for an unknown id.
    bool copyDevice(int id, Tesra_DeviceInfo *out);
    // Every device in id order, as one step.
    std::vector<DeviceInfoPtr> allDevices();

    DeviceInfoPtr getFirstDevice();
    DeviceInfoPtr getNextDevice();

    DeviceGroupPtr getGroupById(int id);
    DeviceGroupPtr getGroupByName(const QString &name);
    DeviceGroupPtr getFirstGroup();
    DeviceGroupPtr getNextGroup();
    int groupCount();
    // Every group in id order, as one step.
    std::vector<DeviceGroupPtr> allGroups();

    // "devices.backup" in a folder: 0 done, -1 the file could not be opened.
    int exportDevicesDB(const QString &folder);
    int importDevicesDB(const QString &folder);

    // Splits an ID text "<cloud id>_<MAC>" (fewer than 39 characters, each
    // part non-empty and under 32 bytes); false when it does not split.
    static bool splitIdText(const QString &idText, QByteArray *cloudId, QByteArray *mac);

private:
    explicit CDeviceInfoManager(std::shared_ptr<CStoreSession> session);
    ~CDeviceInfoManager() override;

    void createTable();
    void createDeviceTables();
    bool isCloud() const;
    // Puts a record into the table under its DeviceID; one that was there
    // leaves the table. The caller holds the table lock.
    void putLocked(DeviceInfoPtr record);
    // A record leaves the table: it drops its reference, and its block is
    // freed when none is left. The caller holds the table lock.
    void releaseLocked(const DeviceInfoPtr &record);
    // A new record with a block of its own and the given reference count.
    static std::shared_ptr<Tesra_DeviceInfo> newRecord(const Tesra_DeviceInfo &fields, int32_t refCount);
    bool writeDeviceRow(const Tesra_DeviceInfo &record, bool insert, int *newId);
    QSqlDatabase db();
    void putDefaultGroup();
    template <typename Match> DeviceInfoPtr findDevice(Match match);

    std::shared_ptr<CStoreSession> m_session;
    QString m_openError;

    std::map<int, DeviceInfoPtr> m_devices;
    // Blocks of records out of the table that still have references.
    std::map<int32_t, int32_t> m_heldBlocks;
    QRecursiveMutex m_deviceLock;
    // The id last handed out by a walk; the next step takes the next higher id.
    qint64 m_deviceCursor;
    std::unique_ptr<CGroupTable<Tesra_DeviceGroupInfo>> m_groups;

    std::unique_ptr<CStoreConnection> m_connection;
};
