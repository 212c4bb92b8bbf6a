// The library's one global state object: the logged-in user and the store
// session of his folder, the caches the modules share, the settings, and the
// entry points to the stores. Created on first use, released by the
// dispatcher's teardown; shared, so a caller keeps it alive while it uses it.
//
// Records it hands out are shared copies: each reads as the record was when
// it was looked up, whole, for as long as its holder keeps it, also across a
// change of user (the stores themselves are shared the same way). Changes go
// through the stores (ModifyDevice, SaveDevice, the update calls).
//
// Every cache has its own mutex and no call holds two of them; no event is
// raised with a lock of this object held, so the host may call back into the
// library from any event.
#pragma once

#include "CDeviceConfigCache.h"
#include "CLanDeviceCache.h"
#include "CPathSettings.h"
#include "CPtzCache.h"
#include "TesraLink.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CUserInfoManager.h"
#include "stores/SkedraWeekInfo.h"

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CStoreSession;
struct AlarmSettingsHolder;
class CUserDataLoader;
class CXmlAlarmLinkManager;
class CXmlBackUpManager;
class CXmlBackupPeriodTimeManager;
class CXmlDrivesInfo;
class CXmlUserInfo;
class CXmlUserList;
class XMLMonitorScheme;
template <typename T> class CSingletonHolder;

class CDataCenter
{
public:
    static std::shared_ptr<CDataCenter> Instance();
    // The instance when one exists; never creates it.
    static std::shared_ptr<CDataCenter> Peek();
    static void UnInstance();

    // The account kind (0 local, 1 cloud) and the folder of the logged-in
    // user, from the store session current now.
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

    // ---- devices: the record as it is now, null when not found
    DeviceInfoPtr GetDeviceInfo(int deviceId);
    DeviceInfoPtr GetDeviceByName(const QString &name);
    DeviceInfoPtr GetDeviceByIP(const QString &address);
    DeviceInfoPtr GetDeviceByAddressAndPort(const QString &address, int port);
    // "<serial>_<MAC>", fewer than 39 characters; the MAC "000000000000"
    // stands for a device known by its serial alone (see
    // CDeviceInfoManager::getDeviceByCloudIdAndMac).
    DeviceInfoPtr GetDeviceByID(const QString &idText);
    DeviceInfoPtr GetDeviceByCloudID(const QString &cloudId);
    // A maker device (vendor type 0, 8, 9 or 10) with this log-in handle.
    DeviceInfoPtr GetDeviceByLoginID(int handle);
    DeviceInfoPtr GetType7DeviceByLoginID(int handle);
    DeviceInfoPtr GetDeviceByLoginHandle(int handle);
    // The device whose upgrade log-in handle equals the value.
    DeviceInfoPtr GetDeviceByHandle2(int handle);
    DeviceInfoPtr GetDeviceAt(int position);
    // One shared cursor: only one walk at a time.
    DeviceInfoPtr GetFirstDevice();
    DeviceInfoPtr GetNextDevice();
    int GetDeviceCount();
    // A copy of the device; false when it is unknown.
    bool CopyDeviceInfo(int deviceId, Tesra_DeviceInfo *out);
    // Changes run-time fields of the device's record in memory as one step
    // (see CDeviceInfoManager::modifyDevice); false when it is unknown.
    bool ModifyDevice(int deviceId, const std::function<void(Tesra_DeviceInfo &)> &change);
    // Writes the in-memory record of the device back to its store.
    bool SaveDevice(int deviceId);
    // The whole device table, once a running load has filled it (the device
    // list exports).
    std::vector<DeviceInfoPtr> GetDeviceList();

    // ---- groups and the device list backup
    DeviceGroupPtr GetGroupInfo(int groupId);
    // The last group in id order with this name.
    DeviceGroupPtr GetGroupByName(const QString &name);
    DeviceGroupPtr GetFirstGroup();
    DeviceGroupPtr GetNextGroup();
    int GetGroupCount();
    // The whole group table, once a running load has filled it.
    std::vector<DeviceGroupPtr> GetGroupList();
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

    // ---- PTZ caches, keyed "%1:%2" (CPtzCache)
    static const int kPtzRecordSize = CPtzCache::kRecordSize;
    bool FindPtzPreset(const QString &key, int preset, void *out) const { return m_ptz.FindPreset(key, preset, out); }
    void SetPtzPreset(const QString &key, const void *record) { m_ptz.SetPreset(key, record); }
    void RemovePtzPreset(const QString &key, int preset) { m_ptz.RemovePreset(key, preset); }
    void RemovePresetFromTours(const QString &key, int preset) { m_ptz.RemovePresetFromTours(key, preset); }
    void AddTourPoint(const QString &key, int tour, const void *point) { m_ptz.AddTourPoint(key, tour, point); }
    void RemoveTourPoint(const QString &key, int tour, int preset, int position)
    {
        m_ptz.RemoveTourPoint(key, tour, preset, position);
    }
    void ClearTour(const QString &key, int tour) { m_ptz.ClearTour(key, tour); }
    int GetTourPointCount(const QString &key, int tour) const { return m_ptz.TourPointCount(key, tour); }
    int GetChannelPtzState(const QString &key, int out[4]) const { return m_ptz.GetChannelState(key, out); }
    int SetChannelPtzState(const QString &key, const int values[4]) { return m_ptz.SetChannelState(key, values); }

    // ---- the configuration road's per-device records (CDeviceConfigCache)
    void SetDeviceBaseRecord(int deviceId, const QByteArray &record) { m_configCache.SetBaseRecord(deviceId, record); }
    bool GetDeviceBaseRecord(int deviceId, QByteArray *out) const { return m_configCache.GetBaseRecord(deviceId, out); }
    void SetDecoderState(int deviceId, int state) { m_configCache.SetDecoderState(deviceId, state); }
    int GetDecoderState(int deviceId) const { return m_configCache.GetDecoderState(deviceId); }

    // ---- LAN search results, keyed by ID text (CLanDeviceCache)
    int FindLanDevice(const QString &idText, Tesra_LanDeviceInfo *out) const { return m_lan.Find(idText, out); }
    int FindLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out) const
    {
        return m_lan.FindByIP(address, out);
    }
    int TakeLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out) { return m_lan.TakeByIP(address, out); }
    // Keeps the result; a known device of the same vendor type found at a
    // new address moves there (saved, event (1, 1)).
    void UpdateLanDevice(const QString &key, const Tesra_LanDeviceInfo &record);
    // Keeps the result only: a search answer alone never moves a stored
    // device (anyone on the network can answer a search).
    void StoreLanDevice(const QString &key, const Tesra_LanDeviceInfo &record) { m_lan.Store(key, record); }
    int CountDevicesAtAddress(const Tesra_LanDeviceInfo &record) const { return m_lan.CountAtAddress(record); }

    // ---- changes of the device list, with the checks and side effects the
    // device exports need. None is made under a lock of this object, and the
    // events they raise come after every lock is released.
    // Adds the record (addMode 0 no duplicate checks, 1 checks, 2 checks and
    // always queued for log-in): the new id (also in record->DeviceID), -100
    // the table is full, -12 a device has the name, -13 a device has the
    // address and port (both with DeviceID -1), -6 no such group, 0 the store
    // failed. Waits for a running load: the checks need the loaded table.
    int AddDevice(Tesra_DeviceInfo *record, int addMode);
    // The checks of AddDevice alone: 0 when the record could be added.
    int CheckNewDevice(const Tesra_DeviceInfo &record, int addMode);
    // A group of a name not in use: its id, -1 the name is taken, 0 the
    // store failed.
    int AddGroup(const QByteArray &name);
    // Takes the stored fields of the record (group, name, address, user,
    // password, MAC, cloud id, port, channel counts, log-in type, device type,
    // vendor); the run-time fields stay the library's. 0 done (event (1, 1)
    // follows), -1 another device has the name, -2 unknown id, -3 the store
    // failed (the record in memory is changed). A changed log-in field asks
    // the login module for a new log-in.
    int EditDevice(int deviceId, const Tesra_DeviceInfo &record);
    // 0, or the log-out result of a logged-in device, when removed; -2 for an
    // unknown id; -4 when a logged-in device's log-out did not answer within
    // kRemoveWaitMs (the device stays, unless removeOnTimeout: then it is
    // removed all the same and the result is 0; for a device already deleted
    // elsewhere, such as from a cloud account).
    int RemoveDevice(int deviceId, bool removeOnTimeout = false);
    // The device GetDeviceByID finds for the text: true when removed.
    bool RemoveDeviceByID(const QString &idText);
    bool RemoveAllDevice();
    static const int kRemoveWaitMs = 10000;
    static const int kRemoveByIdWaitMs = 5000;
    // Queues the device in the login module's list of reachable or
    // unreachable devices (nothing before Tesra_Client_Init).
    static void QueueDeviceLogin(int deviceId, bool reachable);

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
    // when missing). A user of another folder gets a new store session: the
    // former user's stores are let go (they end with their last holder) and
    // the next use opens them on the new folder. False, changing nothing,
    // for a name that cannot be a folder name. storedPassword: the password
    // value of the local account in users.db at this log-in.
    bool SetLoginedUser(const Tesra_UserInfo &user, const QByteArray &storedPassword = QByteArray());
    int GetUserPower(int bit) const;
    // Holds the session to its account as it is now, whatever process of the
    // installation changed it: a local account's rights follow users.db
    // (without the client-configuration right for a session opened without a
    // password); an account removed, renamed or given another password
    // elsewhere leaves the session without rights until a log-in again. A
    // cloud account's rights follow the local administrator's grant
    // (CloudRights). The host is told each change by TESRA_TEXT_FOR_OPERATOR.
    // Called by every guarded export. 0, or when users.db cannot be read
    // (another program holds it, it is damaged) the answer of a guarded call,
    // TESRA_CLIENT_ERROR_STORE_BUSY or _DAMAGED: the session then stays as it
    // was, and no right may be taken from it.
    int RefreshLoginedUser();
    // The rights of a cloud account's session: every right but the
    // client-configuration one, unless the local administrator granted it.
    static int CloudRights();
    // The event TESRA_TEXT_FOR_OPERATOR with the text (and a log line); no
    // lock of this object may be held.
    static void TellOperator(const QString &text);
    QString GetUserFolder() const { return UserFolder(); }

    // ---- users (the user store)
    UserInfoPtr GetUserByName(const QByteArray &name);
    UserInfoPtr GetFirstUser();
    UserInfoPtr GetNextUser();
    // The changes of users. With sessionRight (a TESRA_RIGHT_* bit) the
    // logged-in session must hold it, checked inside the store's write
    // transaction against its account as users.db has it then: else
    // TESRA_CLIENT_ERROR_NO_RIGHT and nothing changes. 0 asks no right.
    // The store's result: the new id, 0 failed, TESRA_CLIENT_ERROR_STORE_BUSY.
    int InsertUser(const Tesra_UserInfo *user, int sessionRight = 0);
    // The store's result (1 updated, 0 updated in the file only, -1 failed,
    // -2 the name is another user's), or TESRA_CLIENT_ERROR_LAST_ADMIN when
    // the last user holding the client-configuration right would lose it.
    int UpdateUser(int userId, const Tesra_UserInfo *user, int sessionRight = 0);
    // 1 deleted (with his folder), 0 failed, TESRA_CLIENT_ERROR_USER_LOGGED_IN
    // for the logged-in user of a local account, whose folder and open
    // stores stay, TESRA_CLIENT_ERROR_LAST_ADMIN for the last user holding
    // the client-configuration right.
    int DeleteUserByName(const QByteArray &name, int sessionRight = 0);

    // ---- schedule of the schedule program (the schedule store)
    bool IsSkedraDevice(int deviceId);
    // The slot number (window + 1) of a scheduled channel, 0 when it is not.
    int IsSkedraChannel(int deviceId, int channel, int mode);
    int GetSkedraStream(int deviceId, int channel);
    // The channel's week: 1 found, 0 not. foundDays (database mode) gets bit d
    // for each week day d that has a row.
    int GetScheduleTimes(SkedraWeekInfo *out, int deviceId, int channel, int mode, int *foundDays = nullptr);

    // ---- alarm reaction settings, keyed by device and channel
    // The default sound of an alarm type: <application>/sound/<language>/<name>.wav.
    QString GetAlarmSoundPath(int alarmType) const;
    // The whole record of the channel, or the export defaults for a channel
    // never set; empty sound files read as their type's default.
    void GetChannelAlarmSettings(int deviceId, int channel, Tesra_AlarmSettingsInfo *out);
    // Stores the record for the channel (its head becomes device and
    // channel); a sound file equal to its type's default is kept empty. 1
    // stored, 0 the store refused it (the settings in memory then stay as the
    // file has them; a new channel stays new).
    int SetChannelAlarmSettings(int deviceId, int channel, const Tesra_AlarmSettingsInfo &record);
    // As the window exports have it: the record is taken as it is. 1 stored,
    // TESRA_CLIENT_ERROR_INVALID_PARAM when the database write failed (the
    // settings in memory then stay as the file has them).
    int SetWindowAlarmSettings(int deviceId, int channel, const Tesra_AlarmSettingsInfo &record);
    // The whole stored record; false when the channel has none.
    bool CopyAlarmSettings(int deviceId, int channel, Tesra_AlarmSettingsInfo *out);

    // ---- start-up load after a log-in, on the loader thread
    void StartLoad();
    // Waits up to 1000 ms for the loader; true when it has ended.
    bool StopLoad();
    void LoadAll();
    void AutoConnectDevices();
    bool IsLoading() const;

    // ---- settings and paths
    void LoadSettings();
    bool SavePaths();
    bool GetAutoSyncSystemTime() const;
    int GetRecordFormat() const;
    QString GetLanguage() const { return m_paths.Language(); }
    QString GetCapturePath() const { return m_paths.Get(CPathSettings::Capture); }
    // The setters save the paths at once: false when the file refused them
    // (the path is in force for this run all the same).
    bool SetCapturePath(const QString &path) { return SetSavedPath(CPathSettings::Capture, path); }
    QString GetRecordPath() const { return m_paths.Get(CPathSettings::Record); }
    bool SetRecordPath(const QString &path) { return SetSavedPath(CPathSettings::Record, path); }
    QString GetAlarmRecordPath() const { return m_paths.Get(CPathSettings::AlarmRecord); }
    bool SetAlarmRecordPath(const QString &path) { return SetSavedPath(CPathSettings::AlarmRecord, path); }
    QString GetDownloadPath() const { return m_paths.Get(CPathSettings::Download); }
    bool SetDownloadPath(const QString &path) { return SetSavedPath(CPathSettings::Download, path); }
    int GetFluencyLevel() const;
    void SetFluencyLevel(int level);
    // -1 until tested, then 1 supported or 0.
    int GetOpenGLSupport() const;
    void SetOpenGLSupport(int support);
    bool GetAutoModifyIP() const;
    void SetAutoModifyIP(bool on);

    // ---- XML-backed records of the logged-in user. The alarm-link and
    // backup stores are replaced at a change of user: take AlarmLinkMutex()
    // around every use of them. The others are used by one caller at a time.
    QMutex &AlarmLinkMutex() { return m_alarmLinkMutex; }
    std::shared_ptr<CXmlAlarmLinkManager> AlarmLinks();
    std::shared_ptr<CXmlBackUpManager> BackupSettings();
    std::shared_ptr<CXmlBackupPeriodTimeManager> BackupPeriods();
    XMLMonitorScheme *MonitorScheme() { return m_monitorScheme.get(); }
    CXmlDrivesInfo *DrivesInfo() { return m_drives.get(); }
    CXmlUserInfo *XmlUserInfo() { return m_xmlUserInfo.get(); }
    CXmlUserList *XmlUserList() { return m_xmlUserList.get(); }

    // The 196-byte cloud application identity: three 64-byte texts of 32
    // lower-case hexadecimal digits, then the 32-bit value 1.
    static const int kGlobalBlockSize = 196;
    void CopyGlobalBlock(void *out) const;

private:
    friend class CSingletonHolder<CDataCenter>;
    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter &) = delete;
    CDataCenter &operator=(const CDataCenter &) = delete;

    // The host's event callback, for the store sessions.
    static void RaiseEvent(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6);
    // What becomes of a local session (opened with its Password, which saw
    // the stored value `seen`) whose account users.db has as `row`: whether
    // it ended (the account removed, renamed or given another password) and
    // the text for the operator, or its rights now. Slow only where the
    // stored value changed: the password is tried with it.
    struct SessionVerdict
    {
        bool ended = false;
        int rights = 0;
        QString notice;
        QByteArray stored;
    };
    static SessionVerdict JudgeSession(
        const Tesra_UserInfo &session, const QByteArray &seen, const CUserInfoManager::AccountRow &row);
    // The test of the logged-in session for a change of users: it must hold
    // `right` as its account is inside the change's transaction; no test for 0.
    CUserInfoManager::Caller SessionCaller(int right);
    // Sets one of the saved paths (loading the others first) and saves all four.
    bool SetSavedPath(CPathSettings::Path which, const QString &path);
    static bool KeyIsOfDevice(const QString &key, int deviceId);
    // The caller holds m_deviceEditMutex.
    static int CheckNewDeviceLocked(CDeviceInfoManager &store, const Tesra_DeviceInfo &record, int addMode);
    // Lets go of the former user's stores and empties what was loaded from
    // his folder into memory.
    void ReleaseUserStores();
    // Lets go of every per-user store, in the order of the teardown.
    static void ReleaseStores();
    // At a change of user: closes the live video of every device of the
    // former user's table and logs it out, waiting (up to kRemoveWaitMs) for
    // the log-outs; raises (1, 3) with state 0 for each device that was
    // logged in. Called with no lock of this object held.
    void LogOutUserDevices();
    // Forgets the log-in states, open channels and record flags, which are
    // keyed by the former user's device ids.
    void ForgetDeviceStates();
    // The channel's alarm-settings holder, made with a new record's values
    // when there is none (*added then true).
    static std::shared_ptr<AlarmSettingsHolder> AlarmHolder(int deviceId, int channel, bool *added);
    // Drops a holder AlarmHolder made whose rows could not be written.
    static void ForgetNewAlarmHolder(int deviceId, int channel, const std::shared_ptr<AlarmSettingsHolder> &holder);
    // Loads the user's alarm-link and backup files (start-up load step 5).
    void LoadXmlStores();
    // The folder whose config.ini holds the paths: the user's, else the
    // application folder.
    static QString SettingsFolder();

    // Serialises changes of the logged-in user and the removal of users.
    QMutex m_loginMutex;
    // Serialises the checks and changes of the device list.
    QMutex m_deviceEditMutex;

    mutable QMutex m_callbackMutex;
    void *m_drawCallback[4] = { nullptr, nullptr, nullptr, nullptr };
    intptr_t m_drawUser[4] = { 0, 0, 0, 0 };
    void *m_typeCallback[2] = { nullptr, nullptr };
    std::atomic<int> m_clientType { 0 };

    QSemaphore m_removeSemaphore { 0 };
    std::atomic<int> m_removeResult { -1 };

    CLanDeviceCache m_lan;
    CPtzCache m_ptz;
    CDeviceConfigCache m_configCache;
    CPathSettings m_paths;

    mutable QMutex m_stateMutex;
    std::map<int, int> m_loginStates;

    mutable QMutex m_openChannelMutex;
    QMap<QString, std::array<int, 2>> m_openChannels;

    mutable QMutex m_recordFlagMutex;
    QMap<QString, uint8_t> m_recordFlags;

    mutable QMutex m_userMutex;
    Tesra_UserInfo m_user;
    // The logged-in local account's password value in users.db as last seen,
    // and whether a change elsewhere ended the session (m_userMutex).
    QByteArray m_sessionPassword;
    bool m_sessionEnded = false;
    // Serialises the checks of the session against users.db and the changes
    // of its own account through this library.
    QMutex m_sessionCheckMutex;

    std::atomic<bool> m_autoModifyIP { false };
    std::atomic<int> m_fluencyLevel { 4 };
    std::atomic<int> m_openGLSupport { -1 };

    QMutex m_alarmLinkMutex;
    // Guards the three pointers below; their use is guarded by m_alarmLinkMutex.
    mutable QMutex m_xmlMutex;
    std::shared_ptr<CXmlAlarmLinkManager> m_alarmLinks;
    std::shared_ptr<CXmlBackUpManager> m_backup;
    std::shared_ptr<CXmlBackupPeriodTimeManager> m_backupPeriods;
    std::unique_ptr<XMLMonitorScheme> m_monitorScheme;
    std::unique_ptr<CXmlDrivesInfo> m_drives;
    std::unique_ptr<CXmlUserInfo> m_xmlUserInfo;
    std::unique_ptr<CXmlUserList> m_xmlUserList;

    std::unique_ptr<CUserDataLoader> m_loader;
    uint8_t m_globalBlock[kGlobalBlockSize];
};
