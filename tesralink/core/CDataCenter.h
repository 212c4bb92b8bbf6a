// The library's one global state object: the logged-in user and his folder,
// the caches the modules share, the settings, and the entry points to the
// stores. Created on first use, released by the dispatcher's teardown.
//
// Device pointers it hands out point into the device store's table: they stay
// readable until the store is released (when another user logs in, or at
// teardown); copy the record (CopyDeviceInfo) to keep it across a lock or a
// thread. Every cache has its own mutex and no call holds two of them.
// Events are raised with no lock of this object held.
#pragma once

#include "TesraLink.h"

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <array>
#include <atomic>
#include <list>
#include <map>
#include <memory>

class CMyThread;
class CXmlAlarmLinkManager;
class CXmlBackUpManager;
class CXmlBackupPeriodTimeManager;
class CXmlDrivesInfo;
class CXmlUserInfo;
class CXmlUserList;
class XMLMonitorScheme;

class CDataCenter
{
public:
    static CDataCenter *Instance();
    static void UnInstance();

    // The account kind (0 local, 1 cloud) and the folder of the logged-in
    // user, library-wide: the stores read them when they are created and
    // before each write, without creating this object.
    static int AccountKind();
    static QString UserFolder();

    // 0 for the main program, 1 for the schedule program (Tesra_Client_Init).
    void SetClientType(int clientType);
    int GetClientType() const;

    // Tesra_Client_RegisterAllCallback: type 0 keeps a draw callback and its
    // user value per group of 64 live windows; types 1 and 2 keep the user
    // value in the group's entry and the callback in one entry per type.
    void RegisterCallback(int type, int index, void *callback, intptr_t user);
    // The draw callback and user value of a window group (window / 64); false
    // when none is registered for it.
    bool GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) const;

    // ---- devices (the device store's table; null when not found)
    Tesra_DeviceInfo *GetDeviceInfo(int deviceId);
    Tesra_DeviceInfo *GetDeviceByName(const QString &name);
    Tesra_DeviceInfo *GetDeviceByIP(const QString &address);
    Tesra_DeviceInfo *GetDeviceByAddressAndPort(const QString &address, int port);
    // "<serial>_<MAC>", fewer than 39 characters.
    Tesra_DeviceInfo *GetDeviceByID(const QString &idText);
    Tesra_DeviceInfo *GetDeviceByCloudID(const QString &cloudId);
    // A maker device (vendor type 0, 8, 9 or 10) with this log-in handle.
    Tesra_DeviceInfo *GetDeviceByLoginID(int handle);
    Tesra_DeviceInfo *GetType7DeviceByLoginID(int handle);
    Tesra_DeviceInfo *GetDeviceByLoginHandle(int handle);
    // The device whose upgrade log-in handle equals the value.
    Tesra_DeviceInfo *GetDeviceByHandle2(int handle);
    Tesra_DeviceInfo *GetDeviceAt(int position);
    // One shared cursor: only one walk at a time.
    Tesra_DeviceInfo *GetFirstDevice();
    Tesra_DeviceInfo *GetNextDevice();
    int GetDeviceCount();
    // A consistent copy of the device; false when it is unknown.
    bool CopyDeviceInfo(int deviceId, Tesra_DeviceInfo *out);
    // Writes the in-memory record of the device back to its store.
    bool SaveDevice(int deviceId);

    // ---- groups and the device list backup
    Tesra_DeviceGroupInfo *GetGroupInfo(int groupId);
    // The last group in id order with this name.
    Tesra_DeviceGroupInfo *GetGroupByName(const QString &name);
    Tesra_DeviceGroupInfo *GetFirstGroup();
    Tesra_DeviceGroupInfo *GetNextGroup();
    int GetGroupCount();
    bool InsertGroup(Tesra_DeviceGroupInfo *group);
    bool UpdateGroup(int groupId, const Tesra_DeviceGroupInfo *group);
    bool DeleteGroup(int groupId);
    // "devices.backup" in the folder: 0 done, -1 the file could not be opened.
    int ExportDevicesDB(const QString &folder);
    int ImportDevicesDB(const QString &folder);

    // ---- connection states: 0 not logged in (and unknown ids), 1 log-in
    // under way or failed, 2 logged in, 3 lost and queued, 4 logged out.
    int GetDeviceLoginState(int deviceId) const;
    void SetDeviceLoginState(int deviceId, int state);
    void ClearDeviceLoginState(int deviceId);

    // ---- open live channels, keyed "%1:%2[:%3]" (device, channel, class)
    bool GetOpenChannel(const QString &key, int out[2]) const;
    void SetOpenChannel(const QString &key, int openFlag, int value);
    // Sets the pair of every key whose first field is the device id.
    void ResetOpenChannels(int deviceId, int openFlag, int value);

    // ---- channel record flags, keyed "%1:%2"
    uint8_t GetChannelRecordFlag(const QString &key) const;
    int SetChannelRecordFlag(const QString &key, uint8_t flag);

    // ---- PTZ caches, keyed "%1:%2". Records are 68 bytes; byte 1 of a preset
    // is its number, byte 1 of a tour point names its preset.
    static const int kPtzRecordSize = 68;
    // Copies the cached preset into out (when not null); false when none.
    bool FindPtzPreset(const QString &key, int preset, void *out) const;
    void SetPtzPreset(const QString &key, const void *record);
    void RemovePtzPreset(const QString &key, int preset);
    void RemovePresetFromTours(const QString &key, int preset);
    void AddTourPoint(const QString &key, int tour, const void *point);
    // position -1: the first point naming the preset; else the point at the
    // position when it names the preset.
    void RemoveTourPoint(const QString &key, int tour, int preset, int position);
    void ClearTour(const QString &key, int tour);
    // Number of points of a tour (0 when there is none).
    int GetTourPointCount(const QString &key, int tour) const;
    int GetChannelPtzState(const QString &key, int out[4]) const;
    int SetChannelPtzState(const QString &key, const int values[4]);

    // ---- LAN search results, keyed by ID text. 1 found, 0 not, -1 null out.
    int FindLanDevice(const QString &idText, Tesra_LanDeviceInfo *out) const;
    int FindLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out) const;
    int TakeLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out);
    void UpdateLanDevice(const QString &key, const Tesra_LanDeviceInfo &record);
    int CountDevicesAtAddress(const Tesra_LanDeviceInfo &record) const;

    // ---- removal
    // Drops the device from the device store and every cache of this object.
    void RemoveDeviceState(int deviceId);
    // The log-out handshake of a removal: the login module stores its result
    // and releases the semaphore once per request.
    QSemaphore &RemovalSemaphore() { return m_removeSemaphore; }
    void SetRemovalResult(int result);
    int GetRemovalResult() const;

    // ---- the logged-in user
    void getLoginedUser(Tesra_UserInfo *out) const;
    // Makes the record the logged-in user and sets the user folder (created
    // when missing). A user of another folder first releases the former
    // user's stores, so they are opened on the new folder. False, changing
    // nothing, for a name that cannot be a folder name.
    bool SetLoginedUser(const Tesra_UserInfo &user);
    int GetUserPower(int bit) const;
    QString GetUserFolder() const { return UserFolder(); }

    // ---- users (the user store)
    Tesra_UserInfo *GetUserByName(const QByteArray &name);
    Tesra_UserInfo *GetFirstUser();
    Tesra_UserInfo *GetNextUser();
    int InsertUser(const Tesra_UserInfo *user);
    int UpdateUser(int userId, const Tesra_UserInfo *user);
    bool DeleteUserByName(const QByteArray &name);

    // ---- start-up load after a log-in, on the loader thread
    void StartLoad();
    // Waits up to 1000 ms for the loader; true when it has ended.
    bool StopLoad();
    void LoadAll();
    void AutoConnectDevices();
    bool IsLoading() const;
    // Held by the whole load and by the exports that walk the device or group table.
    QMutex &DeviceListMutex() { return m_deviceListMutex; }

    // ---- settings and paths
    void LoadSettings();
    void SavePaths();
    bool GetAutoSyncSystemTime() const;
    int GetRecordFormat() const;
    QString GetLanguage() const;
    QString GetCapturePath() const;
    void SetCapturePath(const QString &path);
    QString GetRecordPath() const;
    void SetRecordPath(const QString &path);
    QString GetAlarmRecordPath() const;
    void SetAlarmRecordPath(const QString &path);
    QString GetDownloadPath() const;
    void SetDownloadPath(const QString &path);
    int GetFluencyLevel() const;
    void SetFluencyLevel(int level);
    // -1 until tested, then 1 supported or 0.
    int GetOpenGLSupport() const;
    void SetOpenGLSupport(int support);
    bool GetAutoModifyIP() const;
    void SetAutoModifyIP(bool on);

    // ---- XML-backed records of the logged-in user, created and destroyed
    // with this object. Take AlarmLinkMutex() around every use of the
    // alarm-link store; the others are used by one caller at a time.
    QMutex &AlarmLinkMutex() { return m_alarmLinkMutex; }
    CXmlAlarmLinkManager *AlarmLinks() { return m_alarmLinks.get(); }
    CXmlBackUpManager *BackupSettings() { return m_backup.get(); }
    CXmlBackupPeriodTimeManager *BackupPeriods() { return m_backupPeriods.get(); }
    XMLMonitorScheme *MonitorScheme() { return m_monitorScheme.get(); }
    CXmlDrivesInfo *DrivesInfo() { return m_drives.get(); }
    CXmlUserInfo *XmlUserInfo() { return m_xmlUserInfo.get(); }
    CXmlUserList *XmlUserList() { return m_xmlUserList.get(); }

    // The 196-byte cloud application identity: three 64-byte texts of 32
    // lower-case hexadecimal digits, then the 32-bit value 1.
    static const int kGlobalBlockSize = 196;
    void CopyGlobalBlock(void *out) const;

private:
    // Sets one of the saved paths (loading the others first) and saves all four.
    void SetSavedPath(QString CDataCenter::*member, const QString &path);
    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter &) = delete;
    CDataCenter &operator=(const CDataCenter &) = delete;

    static void LoaderEntry(void *user);
    static bool KeyIsOfDevice(const QString &key, int deviceId);
    // Releases the stores of the former user's folder and empties what was
    // loaded from it into memory.
    void ReleaseUserStores();
    // Releases every per-user store, in the order of the teardown.
    static void ReleaseStores();
    // Loads the user's alarm-link and backup files (start-up load step 5).
    void LoadXmlStores();

    using PtzRecord = std::array<uint8_t, kPtzRecordSize>;

    static CDataCenter *s_instance;

    mutable QMutex m_callbackMutex;
    void *m_drawCallback[4] = { nullptr, nullptr, nullptr, nullptr };
    intptr_t m_drawUser[4] = { 0, 0, 0, 0 };
    void *m_typeCallback[2] = { nullptr, nullptr };
    int m_clientType = 0;

    QSemaphore m_removeSemaphore { 0 };
    std::atomic<int> m_removeResult { -1 };

    mutable QMutex m_lanMutex;
    QMap<QString, Tesra_LanDeviceInfo> m_lanDevices;
    QMap<QString, Tesra_LanDeviceInfo> m_lanDevicesToTake;

    mutable QMutex m_stateMutex;
    std::map<int, int> m_loginStates;

    mutable QMutex m_openChannelMutex;
    QMap<QString, std::array<int, 2>> m_openChannels;

    mutable QMutex m_recordFlagMutex;
    QMap<QString, uint8_t> m_recordFlags;

    mutable QMutex m_presetMutex;
    QMap<QString, std::list<PtzRecord>> m_presets;

    mutable QMutex m_tourMutex;
    QMap<QString, std::map<int, std::list<PtzRecord>>> m_tours;

    mutable QMutex m_ptzStateMutex;
    QMap<QString, std::array<int, 4>> m_ptzStates;

    mutable QMutex m_userMutex;
    Tesra_UserInfo m_user;

    mutable QMutex m_pathMutex;
    QString m_language;
    QString m_capturePath;
    QString m_recordPath;
    QString m_alarmRecordPath;
    QString m_downloadPath;
    // Paths are saved only once they were loaded for the current folder, so
    // an early teardown never blanks a user's saved paths.
    bool m_settingsLoaded = false;

    QMutex m_deviceListMutex;
    std::atomic<bool> m_autoModifyIP { false };
    std::atomic<int> m_fluencyLevel { 4 };
    std::atomic<int> m_openGLSupport { -1 };

    QMutex m_alarmLinkMutex;
    std::unique_ptr<CXmlAlarmLinkManager> m_alarmLinks;
    std::unique_ptr<CXmlBackUpManager> m_backup;
    std::unique_ptr<CXmlBackupPeriodTimeManager> m_backupPeriods;
    std::unique_ptr<XMLMonitorScheme> m_monitorScheme;
    std::unique_ptr<CXmlDrivesInfo> m_drives;
    std::unique_ptr<CXmlUserInfo> m_xmlUserInfo;
    std::unique_ptr<CXmlUserList> m_xmlUserList;

    std::unique_ptr<CMyThread> m_loader;
    uint8_t m_globalBlock[kGlobalBlockSize];
};
