/*
 * Keeps the state the library's parts share: devices and groups, the logged-in user, alarm
 * settings, saved paths and some flags, much of it by passing calls on to the stores. The stores
 * follow the current CStoreSession, so SetLoginedUser is the turning point: it logs out the former
 * user's devices, saves his paths, sets the new session and drops his stores. A load started by
 * StartLoad runs LoadAll, which fills the new stores and ends with an event. Where several of the
 * user locks are needed, the order is m_loginMutex, m_sessionCheckMutex, m_userMutex. The host may
 * call back from an event, so device edits open their store before they lock and notify after they
 * unlock.
 */
#include "CDataCenter.h"

#include "CMessageCenter.h"
#include "CMonitorHandle.h"
#include "CUserDataLoader.h"
#include "modules/CLogicMdl.h"
#include "modules/CLoginDeviceMdl.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CPrivateFile.h"
#include "platform/CWholeFile.h"
#include "platform/PathBytes.h"
#include "stores/CAiFaceInfoManager.h"
#include "stores/CAlarmManager.h"
#include "stores/CAlarmSettings.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/CStoreSession.h"
#include "stores/CTourInfoManager.h"
#include "stores/CViewProjectInfoManager.h"
#include "stores/CXmlAlarmLinkManager.h"
#include "stores/CXmlBackUpManager.h"
#include "stores/CXmlBackupPeriodTimeManager.h"
#include "stores/CXmlDrivesInfo.h"
#include "stores/CXmlUserInfo.h"
#include "stores/CXmlUserList.h"
#include "stores/XMLMonitorScheme.h"
#include "util/CCallbackScope.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/CWriteLogThread.h"
#include "util/DevicePassword.h"
#include "util/HostPing.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

CSingletonHolder<CDataCenter> g_holder;

void WriteErrorLog(const QString &text)
{
    CWriteLogThread::Instance()->WriteLog(text);
}

// The fields a device edit takes: those the device store keeps.
void TakeStoredFields(Tesra_DeviceInfo &device, const Tesra_DeviceInfo &record)
{
    // Whatever is not listed here, such as DeviceID and LoginHandle, keeps the value the device
    // already has, so a record sent by the host cannot change which device this is or disturb its
    // running log-in. A field added to the device store has to be added here too, or edits of it
    // are lost.
    device.GroupID = record.GroupID;
    std::memcpy(device.Name, record.Name, sizeof(device.Name));
    std::memcpy(device.Address, record.Address, sizeof(device.Address));
    std::memcpy(device.UserName, record.UserName, sizeof(device.UserName));
    std::memcpy(device.Password, record.Password, sizeof(device.Password));
    std::memcpy(device.MAC, record.MAC, sizeof(device.MAC));
    std::memcpy(device.CloudID, record.CloudID, sizeof(device.CloudID));
    device.Port = record.Port;
    device.AnalogChan = record.AnalogChan;
    device.DigitalChan = record.DigitalChan;
    device.AlarmInputChan = record.AlarmInputChan;
    device.AlarmChan = record.AlarmChan;
    device.LoginType = record.LoginType;
    device.DeviceType = record.DeviceType;
    device.Vendor = record.Vendor;
    // Fixed fields always end in a NUL, whatever the caller sent.
    device.Name[sizeof(device.Name) - 1] = 0;
    device.Address[sizeof(device.Address) - 1] = 0;
    device.UserName[sizeof(device.UserName) - 1] = 0;
    device.Password[sizeof(device.Password) - 1] = 0;
    device.MAC[sizeof(device.MAC) - 1] = 0;
    device.CloudID[sizeof(device.CloudID) - 1] = 0;
}

// Decides in EditDevice whether the device has to log in again. A change of user name, password,
// address, cloud ID, log-in type or port counts; a new name, group or channel count alone leaves
// the running log-in as it is.
bool LoginFieldsDiffer(const Tesra_DeviceInfo &a, const Tesra_DeviceInfo &b)
{
    return fieldBytes(a.UserName, sizeof(a.UserName)) != fieldBytes(b.UserName, sizeof(b.UserName))
        || fieldBytes(a.Password, sizeof(a.Password)) != fieldBytes(b.Password, sizeof(b.Password))
        || fieldBytes(a.Address, sizeof(a.Address)) != fieldBytes(b.Address, sizeof(b.Address))
        || fieldBytes(a.CloudID, sizeof(a.CloudID)) != fieldBytes(b.CloudID, sizeof(b.CloudID))
        || a.LoginType != b.LoginType || a.Port != b.Port;
}

// Indexed by alarm type, so the order must follow the type numbers. GetAlarmSoundPath adds the
// folder and the ending: type 2 with the English sounds gives sound/English/motion.wav below the
// application folder.
const char *const kAlarmSoundNames[TESRA_ALARM_TYPE_COUNT] = { "lost", "outAlarm", "motion", "videoAnalyse", "cover",
    "diskfull", "diskerror", "blurCheck", "humanDetect", "facedetect", "" };

// Account type 0 gets a folder under data/users, type 1 one under data/cloudusers, so a local and
// a cloud account of the same name never share files. Other types get a null string, which callers
// treat as "no folder". The name becomes part of a path, which is why SetLoginedUser refuses
// unsafe names before it calls this.
QString UserFolderFor(const Tesra_UserInfo &user)
{
    const QString name = fieldText(user.Name, sizeof(user.Name));
    if (user.AccountType == 0)
        return CAppFolder::FilePath(QStringLiteral("data/users")) + QLatin1Char('/') + name;
    if (user.AccountType == 1)
        return CAppFolder::FilePath(QStringLiteral("data/cloudusers")) + QLatin1Char('/') + name;
    return QString();
}

} // namespace

std::shared_ptr<CDataCenter> CDataCenter::Instance()
{
    // Set by the holder when this very call made the object, so the accounts are read once, by the
    // creating call, and not on each later access.
    bool created = false;
    std::shared_ptr<CDataCenter> center = g_holder.Get([] { return new CDataCenter; }, &created);
    // Outside the holder's lock: opening the user store may raise an event,
    // and the host may call back into the library from it.
    if (created)
        CUserInfoManager::Instance()->readAllUsers();
    return center;
}

std::shared_ptr<CDataCenter> CDataCenter::Peek()
{
    return g_holder.Peek();
}

void CDataCenter::UnInstance()
{
    g_holder.Release();
}

int CDataCenter::AccountKind()
{
    // Taken from the current session and not from m_user: SetLoginedUser compares this and
    // UserFolder with the new user's values to find out whether the stores have to change.
    return CStoreSession::Current()->AccountKind();
}

QString CDataCenter::UserFolder()
{
    return CStoreSession::Current()->UserFolder();
}

// CStoreSession receives the address of this function without an object, so a store can raise
// events knowing only its session. It must therefore stay static and keep this exact signature.
void CDataCenter::RaiseEvent(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    CMessageCenter::Instance()->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
}

CDataCenter::CDataCenter()
    : m_alarmLinks(std::make_shared<CXmlAlarmLinkManager>())
    , m_backup(std::make_shared<CXmlBackUpManager>())
    , m_backupPeriods(std::make_shared<CXmlBackupPeriodTimeManager>())
    , m_monitorScheme(std::make_unique<XMLMonitorScheme>())
    , m_drives(std::make_unique<CXmlDrivesInfo>())
    , m_xmlUserInfo(std::make_unique<CXmlUserInfo>())
    , m_xmlUserList(std::make_unique<CXmlUserList>())
    , m_loader(std::make_unique<CUserDataLoader>([this] { LoadAll(); }))
{
    // An ID of 0 is what marks "nobody logged in"; RefreshLoginedUser and SessionCaller test for
    // it. The account type cannot serve for that, since 0 is also the type of local accounts.
    std::memset(&m_user, 0, sizeof(m_user));
    // Nobody is logged in yet: stores made now have no folder.
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(QString(), 0, 0, &CDataCenter::RaiseEvent));
    // Called only to have the log writer in place from the start; the destructor releases it
    // again.
    CWriteLogThread::Instance();

    // AppInfoBlock is given the array without its length, so the two sizes are compared at compile
    // time. If one of them changes alone, the build stops instead of the copy running past the
    // block.
    static_assert(kGlobalBlockSize == CLibSettings::kAppInfoSize, "application record size");
    CLibSettings::AppInfoBlock(m_globalBlock);
}

CDataCenter::~CDataCenter()
{
    // Paths that were never read are not written, since a save writes all of them and would
    // replace the user's file with values he never chose. This has to come before the session is
    // replaced at the end, because SavePaths finds its folder through the current session.
    if (m_paths.IsLoaded())
        SavePaths();
    m_ptz.Clear();
    // The load uses the stores released below.
    m_loader->Wait(-1);
    CWriteLogThread::UnInstance();
    ReleaseStores();
    CUserInfoManager::UnInstance();
    // The library is shutting down: the in-memory settings go with it.
    CAlarmSettings::UnInstance();
    CRecordSettingsStore::UnInstance();
    std::memset(m_globalBlock, 0, sizeof(m_globalBlock));
    // Nobody is logged in any more: a store made later finds no folder.
    CStoreSession::SetCurrent(std::make_shared<CStoreSession>(QString(), 0, 0, &CDataCenter::RaiseEvent));
}

// ---------------------------------------------------------------- frame

void CDataCenter::SetClientType(int clientType)
{
    // Kept in two places on purpose: m_clientType is handed to every session SetLoginedUser makes
    // later, while the session already running is told directly.
    m_clientType = clientType;
    CStoreSession::Current()->SetClientType(clientType);
}

int CDataCenter::GetClientType() const
{
    return m_clientType.load();
}

void CDataCenter::RegisterCallback(int type, int index, void *callback, intptr_t user)
{
    // Hosts keep to the four window groups; an index outside them is ignored
    // rather than written past the table.
    if (index < 0 || index > 3)
        return;
    QMutexLocker lock(&m_callbackMutex);
    switch (type) {
    case 0:
        m_drawCallback[index] = callback;
        m_drawUser[index] = user;
        break;
    case 1:
    case 2:
        m_drawUser[index] = user;
        // Types 1 and 2 have one callback each for all window groups: type 1 goes to slot 0 and
        // type 2 to slot 1, whatever the index.
        m_typeCallback[type - 1] = callback;
        break;
    default:
        break;
    }
}

// Callback and user value are copied under one lock, so they belong to the same registration. The
// lock is gone when the caller gets to run the callback, which may therefore register another one.
// Either output pointer may be null, and a group registered with a null callback reads as having
// none.
bool CDataCenter::GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) const
{
    if (group < 0 || group > 3)
        return false;
    QMutexLocker lock(&m_callbackMutex);
    if (!m_drawCallback[group])
        return false;
    if (callback)
        *callback = reinterpret_cast<Tesra_DrawCallback>(m_drawCallback[group]);
    if (user)
        *user = m_drawUser[group];
    return true;
}

// ---------------------------------------------------------------- devices

DeviceInfoPtr CDataCenter::GetDeviceInfo(int deviceId)
{
    // The single lookups in this section ask the store at once and may miss a device while a load
    // is still running. Code that needs the complete table uses GetDeviceList or waits for the
    // loader first, as AddDevice does.
    return CDeviceInfoManager::Instance()->getDeviceById(deviceId);
}

DeviceInfoPtr CDataCenter::GetDeviceByName(const QString &name)
{
    return CDeviceInfoManager::Instance()->getDeviceByName(name);
}

DeviceInfoPtr CDataCenter::GetDeviceByIP(const QString &address)
{
    return CDeviceInfoManager::Instance()->getDeviceByAddress(address);
}

DeviceInfoPtr CDataCenter::GetDeviceByAddressAndPort(const QString &address, int port)
{
    return CDeviceInfoManager::Instance()->getDeviceByAddressAndPort(address, port);
}

DeviceInfoPtr CDataCenter::GetDeviceByID(const QString &idText)
{
    return CDeviceInfoManager::Instance()->getDeviceByCloudIdAndMac(idText);
}

DeviceInfoPtr CDataCenter::GetDeviceByCloudID(const QString &cloudId)
{
    return CDeviceInfoManager::Instance()->getDeviceByCloudID(cloudId);
}

DeviceInfoPtr CDataCenter::GetDeviceByLoginID(int handle)
{
    return CDeviceInfoManager::Instance()->getZelkDeviceByLoginHandle(handle);
}

DeviceInfoPtr CDataCenter::GetType7DeviceByLoginID(int handle)
{
    return CDeviceInfoManager::Instance()->getVendor7DeviceByLoginHandle(handle);
}

DeviceInfoPtr CDataCenter::GetDeviceByLoginHandle(int handle)
{
    return CDeviceInfoManager::Instance()->getDeviceByLoginHandle(handle);
}

DeviceInfoPtr CDataCenter::GetDeviceByHandle2(int handle)
{
    return CDeviceInfoManager::Instance()->getDeviceByUpgradeHandle(handle);
}

DeviceInfoPtr CDataCenter::GetDeviceAt(int position)
{
    return CDeviceInfoManager::Instance()->getDeviceAt(position);
}

DeviceInfoPtr CDataCenter::GetFirstDevice()
{
    return CDeviceInfoManager::Instance()->getFirstDevice();
}

DeviceInfoPtr CDataCenter::GetNextDevice()
{
    return CDeviceInfoManager::Instance()->getNextDevice();
}

int CDataCenter::GetDeviceCount()
{
    return CDeviceInfoManager::Instance()->deviceCount();
}

bool CDataCenter::CopyDeviceInfo(int deviceId, Tesra_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDevice(deviceId, out);
}

bool CDataCenter::ModifyDevice(int deviceId, const std::function<void(Tesra_DeviceInfo &)> &change)
{
    return CDeviceInfoManager::Instance()->modifyDevice(deviceId, change);
}

bool CDataCenter::SaveDevice(int deviceId)
{
    return CDeviceInfoManager::Instance()->saveDevice(deviceId);
}

std::vector<DeviceInfoPtr> CDataCenter::GetDeviceList()
{
    // Without the wait a caller could walk a table that is only partly filled and take the missing
    // devices for deleted ones.
    m_loader->WaitUntilLoaded();
    return CDeviceInfoManager::Instance()->allDevices();
}

// ---------------------------------------------------------------- groups

DeviceGroupPtr CDataCenter::GetGroupInfo(int groupId)
{
    return CDeviceInfoManager::Instance()->getGroupById(groupId);
}

DeviceGroupPtr CDataCenter::GetGroupByName(const QString &name)
{
    return CDeviceInfoManager::Instance()->getGroupByName(name);
}

DeviceGroupPtr CDataCenter::GetFirstGroup()
{
    return CDeviceInfoManager::Instance()->getFirstGroup();
}

DeviceGroupPtr CDataCenter::GetNextGroup()
{
    return CDeviceInfoManager::Instance()->getNextGroup();
}

int CDataCenter::GetGroupCount()
{
    return CDeviceInfoManager::Instance()->groupCount();
}

std::vector<DeviceGroupPtr> CDataCenter::GetGroupList()
{
    m_loader->WaitUntilLoaded();
    return CDeviceInfoManager::Instance()->allGroups();
}

bool CDataCenter::InsertGroup(Tesra_DeviceGroupInfo *group)
{
    return CDeviceInfoManager::Instance()->insertGroup(group);
}

bool CDataCenter::UpdateGroup(int groupId, const Tesra_DeviceGroupInfo *group)
{
    return CDeviceInfoManager::Instance()->updateGroup(groupId, group);
}

bool CDataCenter::DeleteGroup(int groupId)
{
    return CDeviceInfoManager::Instance()->deleteGroup(groupId);
}

int CDataCenter::ExportDevicesDB(const QString &folder)
{
    return CDeviceInfoManager::Instance()->exportDevicesDB(folder);
}

int CDataCenter::ImportDevicesDB(const QString &folder)
{
    return CDeviceInfoManager::Instance()->importDevicesDB(folder);
}

// ---------------------------------------------------------------- states

int CDataCenter::GetDeviceLoginState(int deviceId) const
{
    QMutexLocker lock(&m_stateMutex);
    // Looked up with find, not with the index operator, so that asking about an unknown device
    // adds no entry; it simply reads as 0.
    auto it = m_loginStates.find(deviceId);
    return it == m_loginStates.end() ? 0 : it->second;
}

void CDataCenter::SetDeviceLoginState(int deviceId, int state)
{
    QMutexLocker lock(&m_stateMutex);
    m_loginStates[deviceId] = state;
}

void CDataCenter::ClearDeviceLoginState(int deviceId)
{
    QMutexLocker lock(&m_stateMutex);
    m_loginStates.erase(deviceId);
}

bool CDataCenter::KeyIsOfDevice(const QString &key, int deviceId)
{
    // Keys start with the device id and a colon. The whole first section is compared, because a
    // plain prefix test would take "12:3" for a key of device 1 as well as of device 12.
    return key.section(QLatin1Char(':'), 0, 0) == QString::number(deviceId);
}

bool CDataCenter::GetOpenChannel(const QString &key, int out[2]) const
{
    QMutexLocker lock(&m_openChannelMutex);
    auto it = m_openChannels.constFind(key);
    if (it == m_openChannels.constEnd())
        return false;
    // The output may be null when the caller only wants to know whether the channel has an entry.
    // Otherwise out[0] is the open flag and out[1] the value given with it.
    if (out) {
        out[0] = it.value()[0];
        out[1] = it.value()[1];
    }
    return true;
}

void CDataCenter::SetOpenChannel(const QString &key, int openFlag, int value)
{
    QMutexLocker lock(&m_openChannelMutex);
    m_openChannels[key] = { openFlag, value };
}

void CDataCenter::ResetOpenChannels(int deviceId, int openFlag, int value)
{
    QMutexLocker lock(&m_openChannelMutex);
    // Changes existing entries only. A channel of the device that was never set gets no entry, so
    // GetOpenChannel still answers false for it afterwards.
    for (auto it = m_openChannels.begin(); it != m_openChannels.end(); ++it) {
        if (KeyIsOfDevice(it.key(), deviceId))
            it.value() = { openFlag, value };
    }
}

uint8_t CDataCenter::GetChannelRecordFlag(const QString &key) const
{
    QMutexLocker lock(&m_recordFlagMutex);
    // A key without an entry reads as 0, and the read adds nothing to the table.
    return m_recordFlags.value(key, 0);
}

int CDataCenter::SetChannelRecordFlag(const QString &key, uint8_t flag)
{
    QMutexLocker lock(&m_recordFlagMutex);
    m_recordFlags[key] = flag;
    return 0;
}

// ---------------------------------------------------------------- LAN results

void CDataCenter::UpdateLanDevice(const QString &key, const Tesra_LanDeviceInfo &record)
{
    // Every search result is kept, whether or not it belongs to a known device; what follows only
    // concerns devices of the device table.
    m_lan.Store(key, record);
    // The device is moved with no lock of this object held: opening the
    // device store may raise an event, and the host may answer it with a
    // LAN lookup.
    const auto store = CDeviceInfoManager::Instance();
    const DeviceInfoPtr device = store->getDeviceByCloudIdAndMac(key);
    // A matching ID text is not enough: a device of another vendor is left where it is.
    if (!device || device->Vendor != record.Vendor)
        return;
    const QByteArray ip = fieldBytes(record.IP, sizeof(record.IP));
    // The name is compared before the address is overwritten, and this order matters: a device
    // that is merely named after its old address takes the new one as its name, while one named
    // "Gate" keeps that. After the address copy the old address would no longer be there to
    // compare with.
    const bool moved = store->modifyDevice(device->DeviceID, [&](Tesra_DeviceInfo &d) {
        if (fieldBytes(d.Name, sizeof(d.Name)) == fieldBytes(d.Address, sizeof(d.Address)))
            copyTextField(d.Name, sizeof(d.Name), ip);
        copyTextField(d.Address, sizeof(d.Address), ip);
        d.Port = record.TcpPort;
    });
    if (!moved)
        return;
    // The new address is the device's own: no log-in field changed from the
    // device's point of view, so no new log-in is asked for.
    store->saveDevice(device->DeviceID);
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED, device->DeviceID, 0, 1, 0, 0, 0);
}

// ---------------------------------------------------------------- device list changes

void CDataCenter::QueueDeviceLogin(int deviceId, bool reachable)
{
    // Without a message center or its router there is no one to carry out log-ins, and the request
    // is dropped. Callers get no sign of that, so they must not count on a log-in following.
    const auto center = CMessageCenter::Peek();
    CLogicMdl *router = center ? center->LogicMdl() : nullptr;
    if (!router)
        return;
    if (reachable)
        router->AddReloginDevice(deviceId);
    else
        router->AddUnreachableDevice(deviceId);
}

// The caller must hold m_deviceEditMutex, so that nothing changes between this check and an
// insertion. The order decides which error is reported when several apply: full table, name,
// address, then group. Mode 0 skips the name and address tests but never the limit or the group. A
// table that already holds TESRA_MAX_DEVICES refuses the next device.
int CDataCenter::CheckNewDeviceLocked(CDeviceInfoManager &store, const Tesra_DeviceInfo &record, int addMode)
{
    if (store.deviceCount() >= TESRA_MAX_DEVICES)
        return TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT;
    if (addMode != 0 && store.getDeviceByName(fieldText(record.Name, sizeof(record.Name))))
        return TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST;
    // Every device at the address counts, not only the first one.
    const QString address = fieldText(record.Address, sizeof(record.Address));
    if (addMode != 0 && !address.isEmpty() && store.getDeviceByAddressAndPort(address, record.Port))
        return TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST;
    if (!store.getGroupById(record.GroupID))
        return TESRA_CLIENT_ERROR_GROUP_NOTEXIST;
    return 0;
}

int CDataCenter::CheckNewDevice(const Tesra_DeviceInfo &record, int addMode)
{
    m_loader->WaitUntilLoaded();
    const auto store = CDeviceInfoManager::Instance();
    QMutexLocker edit(&m_deviceEditMutex);
    // The answer holds only until the lock is released. AddDevice therefore runs the same check
    // again, under the lock that also covers its insertion.
    return CheckNewDeviceLocked(*store, record, addMode);
}

int CDataCenter::AddGroup(const QByteArray &name)
{
    m_loader->WaitUntilLoaded();
    const auto store = CDeviceInfoManager::Instance();
    if (const int refused = store->unavailable())
        return refused;
    QMutexLocker edit(&m_deviceEditMutex);
    // Looked up and inserted under the same lock, so two calls with the same name cannot both find
    // it free.
    if (store->getGroupByName(QString::fromUtf8(name)))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof(group));
    copyTextField(group.Name, sizeof(group.Name), name);
    // The record was zeroed, so the ID returned is the one insertGroup wrote into it. A failed
    // insertion gives 0, apart from the error codes returned above.
    return store->insertGroup(&group) ? group.ID : 0;
}

int CDataCenter::AddDevice(Tesra_DeviceInfo *record, int addMode)
{
    // Returns the new device's id, 0 when the store did not take the row, or the error code of the
    // refused check.
    if (!record)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    m_loader->WaitUntilLoaded();
    // Taken (and opened, which may raise an event) before the lock.
    const auto store = CDeviceInfoManager::Instance();
    if (const int refused = store->unavailable())
        return refused;
    {
        QMutexLocker edit(&m_deviceEditMutex);
        const int refused = CheckNewDeviceLocked(*store, *record, addMode);
        if (refused != 0) {
            if (refused == TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST) {
                WriteErrorLog(QStringLiteral("Add device failed: TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST"));
                // Only a clash of name or address marks the host's record with -1. A full table or
                // a missing group leaves its DeviceID as it came in, so the return value is what
                // tells success from failure.
                record->DeviceID = -1;
            } else if (refused == TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST) {
                WriteErrorLog(QStringLiteral("Add device failed: TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST"));
                record->DeviceID = -1;
            } else if (refused == TESRA_CLIENT_ERROR_GROUP_NOTEXIST) {
                WriteErrorLog(QStringLiteral("Add device failed: TESRA_CLIENT_ERROR_GROUP_NOTEXIST"));
            }
            return refused;
        }
        if (!store->insertDevice(record, addMode != 0))
            return 0;
    }
    const int deviceId = record->DeviceID;
    // Mode 2 connects the device even when the application's auto-connect setting is off. All of
    // this runs after the edit lock is released, so a host that is slow to answer the ping does
    // not hold up other device edits.
    if (CLibSettings::AutoConnectDevice() || addMode == 2) {
        const QByteArray address = fieldBytes(record->Address, sizeof(record->Address));
        // A device without an address, for instance one known by its cloud ID alone, is not pinged
        // and counts as unanswered, which sends it to the router's unreachable devices.
        const bool answered = !address.isEmpty() && pingHost(address.constData(), 100);
        WriteErrorLog(QStringLiteral("Add device succeed, ping result = %1")
                          .arg(answered ? QStringLiteral("true") : QStringLiteral("false")));
        QueueDeviceLogin(deviceId, answered);
        // The first idle live window is kept for the new device's first channel.
        const auto center = CMessageCenter::Instance();
        // A window is free only when all the conditions hold. The play kind alone would not do: a
        // window reserved here has nothing playing yet but already has a device id. With all
        // windows idle, two devices added in a row therefore get windows 0 and 1. When no window
        // is free the device is still added.
        for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND; ++wnd) {
            CPlayWndInfo *slot = center->GetWndInfo(wnd);
            if (!slot || slot->GetPlayKind() != 0 || slot->GetDeviceID() != 0 || slot->GetOpenRequest() != 0
                || slot->GetReconnect())
                continue;
            slot->SetDeviceID(deviceId);
            slot->SetChannel(0);
            slot->SetStreamType(1);
            slot->SetOpenRequest(1);
            slot->SetReconnect(true);
            break;
        }
    }
    return deviceId;
}

int CDataCenter::EditDevice(int deviceId, const Tesra_DeviceInfo &record)
{
    m_loader->WaitUntilLoaded();
    const auto store = CDeviceInfoManager::Instance();
    // Copies from before and after the change, so that the log-in fields can be compared once the
    // lock is released, whatever another edit does to the device by then.
    Tesra_DeviceInfo before;
    Tesra_DeviceInfo after;
    {
        QMutexLocker edit(&m_deviceEditMutex);
        const DeviceInfoPtr named = store->getDeviceByName(fieldText(record.Name, sizeof(record.Name)));
        // Finding the device itself under this name is no clash; otherwise an edit that keeps the
        // name would be refused.
        if (named && named->DeviceID != deviceId)
            return TESRA_CLIENT_ERROR_INVALID_PARAM;
        if (!store->copyDevice(deviceId, &before))
            return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
        if (!store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &device) {
                // The change and the copy are made in the same call, so "after" holds exactly what
                // this edit left in the table, including the fields the record does not set.
                TakeStoredFields(device, record);
                after = device;
            }))
            return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
        if (!store->saveDevice(deviceId))
            return -3; // the row could not be written
    }
    if (LoginFieldsDiffer(before, after)) {
        const auto center = CMessageCenter::Peek();
        if (CLogicMdl *router = center ? center->LogicMdl() : nullptr)
            router->ReloginDevice(deviceId);
    }
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED, deviceId, 0, 1, 0, 0, 0);
    return 0;
}

int CDataCenter::RemoveDevice(int deviceId, bool removeOnTimeout)
{
    // The login module answers the log-out with one release; releases left by
    // earlier removals do not count. They are counted before the device's
    // log-in is read: a log-out that ends in between (a lost session's) has
    // then either cleared the handle read below or gives a release counted here.
    const int waiting = m_removeSemaphore.available() + 1;
    const DeviceInfoPtr device = GetDeviceInfo(deviceId);
    if (!device)
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    // Nothing is logged in, so no log-out would ever be answered and waiting for one would always
    // end in the timeout.
    if (device->LoginHandle <= 0) {
        RemoveDeviceState(deviceId);
        return 0;
    }
    CMonitorHandle::Instance()->CloseDeviceVideo(deviceId);
    if (!m_removeSemaphore.tryAcquire(waiting, kRemoveWaitMs)) {
        // The device stays in the table here and can be removed again later. Should the answer
        // still arrive, its release stays in the semaphore and is counted by the next removal as a
        // leftover.
        if (!removeOnTimeout)
            return TESRA_CLIENT_ERROR_TIMEOUT;
        // The device is gone elsewhere already; the log-out that still runs
        // finds no device and changes nothing when it ends.
        qCWarning(lcCore) << "device" << deviceId << "removed without an answer to its log-out";
        RemoveDeviceState(deviceId);
        return 0;
    }
    // Read only after the release has been taken, so whoever answers the log-out has to call
    // SetRemovalResult before releasing. A negative result keeps the device and is handed to the
    // caller.
    const int result = m_removeResult.load();
    if (result >= 0)
        RemoveDeviceState(deviceId);
    return result;
}

bool CDataCenter::RemoveDeviceByID(const QString &idText)
{
    // The lookup of the other ID-text functions, once the table is loaded.
    m_loader->WaitUntilLoaded();
    // Counted before the log-in is read, as in RemoveDevice.
    const int waiting = m_removeSemaphore.available() + 1;
    const DeviceInfoPtr device = GetDeviceByID(idText);
    if (!device)
        return false;
    if (device->LoginHandle > 0) {
        CMonitorHandle::Instance()->CloseDeviceVideo(device->DeviceID);
        // Only the arrival of the answer matters here; the removal result is not read as it is in
        // RemoveDevice. False therefore means either an unknown ID text or a log-out that was not
        // answered in time.
        if (!m_removeSemaphore.tryAcquire(waiting, kRemoveByIdWaitMs))
            return false;
    }
    RemoveDeviceState(device->DeviceID);
    return true;
}

bool CDataCenter::RemoveAllDevice()
{
    // GetDeviceList waits for the load and returns a list of its own, so removing devices does not
    // disturb the loop. The single results are not passed on: true does not say that the table is
    // empty.
    for (const DeviceInfoPtr &device : GetDeviceList())
        RemoveDevice(device->DeviceID);
    return true;
}

// ---------------------------------------------------------------- removal

void CDataCenter::RemoveDeviceState(int deviceId)
{
    // The device leaves the table first and then everything kept under its id, since an id can
    // come back with another device, which must not find old states, schedules or alarms. The
    // function takes the state, alarm settings and open channel locks itself, so call it with none
    // of them held.
    CDeviceInfoManager::Instance()->deleteDevice(deviceId);
    ClearDeviceLoginState(deviceId);
    m_configCache.RemoveDevice(deviceId);
    CSkedraManager::Instance()->removeSkedraDeviceById(deviceId);
    CAlarmManager::Instance()->deleteAlarmsOfDevice(deviceId);
    {
        // Its rows are gone: a holder left behind would keep a later device
        // of the same id from getting rows of its own.
        const auto alarms = CAlarmSettings::Instance();
        QMutexLocker lock(&alarms->Mutex());
        alarms->RemoveDevice(deviceId);
    }
    // A window still kept for the device's first channel (nothing plays in
    // it) would wait for a device that is gone.
    if (const auto center = CMessageCenter::Peek()) {
        for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND; ++wnd) {
            CPlayWndInfo *slot = center->GetWndInfo(wnd);
            if (slot && slot->GetDeviceID() == deviceId && slot->GetPlayKind() == 0)
                slot->Reset();
        }
    }
    QMutexLocker lock(&m_openChannelMutex);
    // erase returns the entry after the removed one, so the iterator moves on only in the other
    // branch; advancing it in both would skip entries.
    for (auto it = m_openChannels.begin(); it != m_openChannels.end();) {
        if (KeyIsOfDevice(it.key(), deviceId))
            it = m_openChannels.erase(it);
        else
            ++it;
    }
}

void CDataCenter::SetRemovalResult(int result)
{
    m_removeResult = result;
}

int CDataCenter::GetRemovalResult() const
{
    return m_removeResult.load();
}

// ---------------------------------------------------------------- user

void CDataCenter::getLoginedUser(Tesra_UserInfo *out) const
{
    if (!out)
        return;
    // The whole record is copied under the lock, so that name, password and rights belong to the
    // same log-in.
    QMutexLocker lock(&m_userMutex);
    *out = m_user;
}

bool CDataCenter::SetLoginedUser(const Tesra_UserInfo &user, const QByteArray &storedPassword)
{
    // Checked before anything is changed: a refused name leaves the former user, his stores and
    // his devices as they were. The name is about to become a folder name.
    if (!CUserInfoManager::isSafeUserName(fieldBytes(user.Name, sizeof(user.Name))))
        return false;
    const QString folder = UserFolderFor(user);
    // The same account logging in again keeps its open stores and its connected devices; only the
    // user record further down is replaced.
    if (folder != UserFolder() || AccountKind() != user.AccountType) {
        // The former user's devices go before his stores: nothing would log
        // them out later, and their ids name other devices in the new folder.
        // Raises events, so no lock of ours is held.
        m_loader->Wait(-1);
        // The load is waited for first because its AutoConnectDevices step can start the
        // link-status check, which might log devices in again while they are being logged out
        // here.
        LogOutUserDevices();
    }
    QMutexLocker login(&m_loginMutex);
    // Asked a second time because the first test ran without the lock: another log-in may have
    // finished meanwhile. Only this test, under m_loginMutex, decides whether the session is
    // replaced.
    if (folder != UserFolder() || AccountKind() != user.AccountType) {
        // The former user's load fills what is his; it is over before the
        // next user's session starts. On the loader thread itself (a host
        // answering the load's last event) the load is past its last step.
        m_loader->Wait(-1);
        if (m_paths.TakeLoaded())
            SavePaths(); // into the former user's folder
        // The order is fixed. The paths are saved while the former folder is still current, and
        // the new session is set before the stores are released, so that a store made again at any
        // moment after the release opens in the new user's folder and not in the old one.
        CStoreSession::SetCurrent(
            std::make_shared<CStoreSession>(folder, user.AccountType, m_clientType.load(), &CDataCenter::RaiseEvent));
        ReleaseUserStores();
        ForgetDeviceStates();
        // What saves of the user's settings, layouts and maps left when their program was killed.
        if (!folder.isEmpty())
            CWholeFile::RemoveLeftovers(folder, CLibSettings::WholeFileNames());
    }
    {
        // User, stored password and ended flag change under one lock, so a rights check never sees
        // the new user with the former user's password or with a session already ended.
        QMutexLocker lock(&m_userMutex);
        m_user = user;
        m_sessionPassword = storedPassword;
        m_sessionEnded = false;
    }
    if (!folder.isEmpty())
        CPrivateFile::MakeFolder(folder);
    return true;
}

int CDataCenter::CloudRights()
{
    // 65535 sets the lowest 16 bits, that is all rights from bit 0 to bit 15. The right to
    // configure the client is taken out again unless the settings let cloud accounts administer
    // local users. The setting is asked at each call, so a change takes effect at the next check.
    const uint32_t all = 65535;
    return static_cast<int>(
        CLibSettings::CloudAdministersLocalUsers() ? all : all & ~static_cast<uint32_t>(TESRA_RIGHT_CLIENT_CONFIG));
}

// Compares the session with the account's row as it is now and changes nothing itself. The tests
// go from removed to renamed, password changed and rights changed, and the first that applies
// decides. For an ended session verdict.rights still holds the old rights, so callers have to look
// at "ended" first, as RefreshLoginedUser and SessionCaller do.
CDataCenter::SessionVerdict CDataCenter::JudgeSession(
    const Tesra_UserInfo &session, const QByteArray &seen, const CUserInfoManager::AccountRow &row)
{
    SessionVerdict verdict;
    verdict.stored = row.stored;
    verdict.rights = session.Right;
    const QString name = fieldText(session.Name, sizeof(session.Name));
    const QByteArray password = fieldBytes(session.Password, sizeof(session.Password));
    if (!row.found) {
        verdict.ended = true;
        verdict.notice
            = QStringLiteral("The account \"%1\" was removed by an administrator: this session has no rights "
                             "any more; log in again.")
                  .arg(name);
    } else if (row.name != fieldBytes(session.Name, sizeof(session.Name))) {
        verdict.ended = true;
        verdict.notice = QStringLiteral("The account \"%1\" was renamed to \"%2\" by an administrator: this session "
                                        "has no rights any more; log in again.")
                             .arg(name, QString::fromUtf8(row.name));
    } else if (row.stored != seen && verifyUserPassword(row.stored, password) == UserPasswordCheck::Mismatch) {
        // Reached only when the stored password is not the one last seen and the session's own
        // password does not match it either. The same password merely stored in another form does
        // not end the session; the caller then remembers the new form through verdict.stored.
        verdict.ended = true;
        verdict.notice = QStringLiteral("The password of the account \"%1\" was changed: this session has no rights "
                                        "any more; log in again.")
                             .arg(name);
    } else {
        // Opened without a password: never with the right to configure the
        // client, which no account holds without one.
        verdict.rights = password.isEmpty() ? row.right & ~TESRA_RIGHT_CLIENT_CONFIG : row.right;
        // Compared after the reduction for sessions without a password, so the operator is not
        // told of a change that makes no difference to this session.
        if (verdict.rights != session.Right)
            verdict.notice
                = QStringLiteral("The rights of the account \"%1\" were changed by an administrator.").arg(name);
    }
    return verdict;
}

int CDataCenter::RefreshLoginedUser()
{
    Tesra_UserInfo current;
    {
        QMutexLocker lock(&m_userMutex);
        // An ended session is left alone until the next log-in, so its notice goes out only once
        // and its rights stay at 0.
        if (m_user.ID == 0 || m_sessionEnded)
            return 0;
        current = m_user;
    }
    QString notice;
    if (current.AccountType == 1) {
        const int rights = CloudRights();
        QMutexLocker lock(&m_userMutex);
        // The account type is asked again because the lock was released in between and another
        // user may have logged in.
        if (m_user.AccountType == 1 && m_user.Right != rights) {
            m_user.Right = rights;
            notice = QStringLiteral("The rights of the cloud account \"%1\" were changed by the local administrator.")
                         .arg(fieldText(m_user.Name, sizeof(m_user.Name)));
        }
    } else if (current.AccountType == 0) {
        const auto store = CUserInfoManager::Instance();
        // Without the accounts as they are now nothing is checked, and no
        // right is answered from what was read earlier.
        if (const int unavailable = store->unavailable())
            return unavailable;
        if (!store->readAllUsers())
            return TESRA_CLIENT_ERROR_STORE_BUSY;
        // UpdateUser holds this lock from its write to the store until m_user has the new
        // password. Without it, a check falling in between would compare the new stored password
        // with the session's old one and end the session of a user who has just changed his own
        // password.
        QMutexLocker check(&m_sessionCheckMutex);
        QByteArray seen;
        {
            QMutexLocker lock(&m_userMutex);
            // Reading the accounts took time without the lock, so the user may be another one by
            // now. If he is the same, the record is copied afresh, since his password or rights
            // may have changed meanwhile.
            if (m_user.ID != current.ID || m_user.AccountType != 0 || m_sessionEnded)
                return 0;
            current = m_user;
            seen = m_sessionPassword;
        }
        CUserInfoManager::AccountRow row;
        // When the id is not in the store any more, row.found keeps its initial value and
        // JudgeSession treats the account as removed.
        if (const UserInfoPtr user = store->getUserById(current.ID)) {
            row.found = true;
            row.name = fieldBytes(user->Name, sizeof(user->Name));
            row.right = user->Right;
        }
        row.stored = store->storedPassword(current.ID);
        const SessionVerdict verdict = JudgeSession(current, seen, row);
        notice = verdict.notice;
        QMutexLocker lock(&m_userMutex);
        // A log-in does not take m_sessionCheckMutex, so the user can still change while the
        // verdict is being formed. A verdict on the former user must not be written into the new
        // one's session.
        if (m_user.ID != current.ID || m_user.AccountType != 0)
            return 0;
        m_sessionPassword = verdict.stored;
        m_user.Right = verdict.ended ? 0 : verdict.rights;
        m_sessionEnded = verdict.ended;
    }
    // Told only here, after the locks of both branches have been released: the host may answer the
    // event by asking for the user or his rights, which needs m_userMutex again.
    if (!notice.isEmpty())
        TellOperator(notice);
    return 0;
}

void CDataCenter::TellOperator(const QString &text)
{
    qCInfo(lcCore).noquote() << text;
    // The event carries a bare pointer into this local buffer, so the text can be read only until
    // RaiseEvent returns.
    const QByteArray utf8 = text.toUtf8();
    RaiseEvent(TESRA_EVENT_TEXT, TESRA_TEXT_FOR_OPERATOR, 0, 0, 0, reinterpret_cast<intptr_t>(utf8.constData()), 0, 0);
}

CUserInfoManager::Caller CDataCenter::SessionCaller(int right)
{
    // A right of 0 means that no particular right is asked for: the store gets a caller without
    // this session's id and check.
    if (right == 0)
        return CUserInfoManager::Caller();
    Tesra_UserInfo session;
    QByteArray seen;
    bool ended = false;
    {
        QMutexLocker lock(&m_userMutex);
        session = m_user;
        seen = m_sessionPassword;
        ended = m_sessionEnded;
    }
    CUserInfoManager::Caller caller;
    caller.id = session.AccountType == 0 ? session.ID : 0;
    // The session is captured by value, so the store can run the check in the middle of its write
    // without taking m_userMutex. It judges the row the store hands over at that moment, not the
    // one last read by RefreshLoginedUser. When "right" has several bits, one of them is enough.
    caller.check = [session, seen, ended, right](const CUserInfoManager::AccountRow &row) {
        bool holds = false;
        if (session.AccountType == 1) {
            // Worked out afresh instead of read from session.Right, so a changed setting for cloud
            // accounts counts even before RefreshLoginedUser has run.
            holds = (static_cast<uint32_t>(CloudRights()) & static_cast<uint32_t>(right)) != 0;
        } else if (session.AccountType == 0 && session.ID != 0 && !ended) {
            const SessionVerdict verdict = JudgeSession(session, seen, row);
            holds = !verdict.ended && (static_cast<uint32_t>(verdict.rights) & static_cast<uint32_t>(right)) != 0;
        }
        return holds ? 0 : TESRA_CLIENT_ERROR_NO_RIGHT;
    };
    return caller;
}

void CDataCenter::LogOutUserDevices()
{
    // Only a store that exists can have devices logged in.
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    // Only looked up, never created: without a router no device can have been logged in, and
    // starting one just to log out would be pointless.
    const auto messages = CMessageCenter::Peek();
    CLogicMdl *router = messages ? messages->LogicMdl() : nullptr;
    if (!store || !router)
        return;
    CLoginDeviceMdl *login = router->LoginModule();
    if (login) {
        // No pass of the link-status worker queues the devices again meanwhile.
        login->StopCheckAllDevLinkStatus();
    }
    // Counted before the log-ins are read, as in RemoveDevice.
    const int waiting = m_removeSemaphore.available();
    const std::vector<DeviceInfoPtr> devices = store->allDevices();
    std::vector<int> loggedOut;
    // Closed as a removal closes them: the live-view module closes the
    // device's streams (events (2, 1) and (3, 1)), then the login module logs
    // it out and ends the handshake.
    int posted = 0;
    for (const DeviceInfoPtr &device : devices) {
        // A device without a handle is passed over unless its log-in state is 2. Such a device has
        // no video to close and brings no release to wait for, but it still gets the log-out and
        // the event below.
        if (device->LoginHandle <= 0 && GetDeviceLoginState(device->DeviceID) != 2)
            continue;
        loggedOut.push_back(device->DeviceID);
        if (device->LoginHandle > 0) {
            CMonitorHandle::Instance()->CloseDeviceVideo(device->DeviceID);
            // One release is expected for each device closed. No 1 is added to "waiting" as in
            // RemoveDevice, because this count takes its place: with 1 release left over and 3
            // devices closed, the wait is for 4.
            ++posted;
        }
    }
    // Inside a host callback the threads the handshake needs may be the
    // caller's own: the log-outs below do without it.
    if (posted > 0 && !CCallbackScope::Active() && !m_removeSemaphore.tryAcquire(waiting + posted, kRemoveWaitMs)) {
        qCWarning(lcCore) << "a device log-out did not end before the change of user";
    }
    if (login) {
        // Whatever is left: a log-in under way ends first (the device's lock),
        // queued log-ins are dropped.
        for (const DeviceInfoPtr &device : devices) {
            // A device is added only if it is not in the list yet, so each one gets a single
            // log-in state event even when both passes dealt with it.
            if (login->LogoutDevice(device->DeviceID, -1) == 1
                && std::find(loggedOut.begin(), loggedOut.end(), device->DeviceID) == loggedOut.end())
                loggedOut.push_back(device->DeviceID);
        }
    }
    // Raised last, when the log-outs have been gone through, so a host that looks at other devices
    // from the event does not find them half way.
    for (int deviceId : loggedOut)
        RaiseEvent(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOGIN_STATE, deviceId, 0, 0, 0, 0, 0);
}

void CDataCenter::ForgetDeviceStates()
{
    // Keyed by device id: the ids of the new folder are other devices.
    {
        // The three locks are taken one after the other and never together, so this function adds
        // no rule about their order.
        QMutexLocker lock(&m_stateMutex);
        m_loginStates.clear();
    }
    {
        QMutexLocker lock(&m_openChannelMutex);
        m_openChannels.clear();
    }
    QMutexLocker lock(&m_recordFlagMutex);
    m_recordFlags.clear();
}

void CDataCenter::ReleaseStores()
{
    // Each store is released from its holder; the next Instance call makes a new one for the
    // session then current. The account store is deliberately absent: it serves all users and
    // outlives a change of user, so the destructor releases it separately.
    CDeviceInfoManager::UnInstance();
    CAlarmManager::UnInstance();
    CViewProjectInfoManager::UnInstance();
    CSkedraManager::UnInstance();
    CStorageManager::UnInstance();
    CTourInfoManager::UnInstance();
    CAiFaceInfoManager::UnInstance();
}

void CDataCenter::ReleaseUserStores()
{
    ReleaseStores();
    m_configCache.Clear();
    // What the former user's files put into memory is not the new user's.
    {
        const auto alarms = CAlarmSettings::Instance();
        QMutexLocker lock(&alarms->Mutex());
        alarms->Clear();
    }
    {
        const auto records = CRecordSettingsStore::Instance();
        QMutexLocker lock(&records->SettingsMutex());
        records->ResetPlans();
    }
    // New objects take the place of the old ones instead of the old ones being emptied. Code that
    // got a pointer from AlarmLinks, BackupSettings or BackupPeriods before keeps a complete
    // object of the former user until it lets go.
    QMutexLocker lock(&m_xmlMutex);
    m_alarmLinks = std::make_shared<CXmlAlarmLinkManager>();
    m_backup = std::make_shared<CXmlBackUpManager>();
    m_backupPeriods = std::make_shared<CXmlBackupPeriodTimeManager>();
}

int CDataCenter::GetUserPower(int bit) const
{
    QMutexLocker lock(&m_userMutex);
    // The mask keeps the shift between 0 and 31, where it is defined for 32 bits. With rights of
    // 5, bits 0 and 2 give 1 and bit 1 gives 0; bit 32 is read as bit 0.
    return (static_cast<uint32_t>(m_user.Right) >> (bit & 31)) & 1;
}

UserInfoPtr CDataCenter::GetUserByName(const QByteArray &name)
{
    return CUserInfoManager::Instance()->getUserByName(name);
}

UserInfoPtr CDataCenter::GetFirstUser()
{
    return CUserInfoManager::Instance()->getFirstUser();
}

UserInfoPtr CDataCenter::GetNextUser()
{
    return CUserInfoManager::Instance()->getNextUser();
}

int CDataCenter::InsertUser(const Tesra_UserInfo *user, int sessionRight)
{
    return CUserInfoManager::Instance()->insertUser(user, SessionCaller(sessionRight));
}

int CDataCenter::UpdateUser(int userId, const Tesra_UserInfo *user, int sessionRight)
{
    if (!user)
        return -1;
    const auto store = CUserInfoManager::Instance();
    // Held to the end, so nobody can change the logged-in user between the test of the name below
    // and the write. m_userMutex, in contrast, is taken only for short blocks: SessionCaller takes
    // it itself and would block forever if it were still held.
    QMutexLocker login(&m_loginMutex);
    QMutexLocker check(&m_sessionCheckMutex);
    {
        // His folder holds the open stores: it cannot move under them.
        QMutexLocker lock(&m_userMutex);
        // Only a new name for the logged-in local account is refused; his password and rights may
        // change while he works.
        if (m_user.AccountType == 0 && m_user.ID == userId
            && fieldBytes(m_user.Name, sizeof(m_user.Name)) != fieldBytes(user->Name, sizeof(user->Name)))
            return TESRA_CLIENT_ERROR_USER_LOGGED_IN;
    }
    // The store checks the caller's right and that somebody keeps the right
    // to manage the users together with its write, against what every
    // program wrote.
    const int result = store->updateUser(userId, user, true, SessionCaller(sessionRight));
    if (result == 0 || result == 1) {
        // The session of this account has what it was just given.
        QMutexLocker lock(&m_userMutex);
        if (m_user.AccountType == 0 && m_user.ID == userId && !m_sessionEnded) {
            // An empty password in the record leaves the session's password as it is, so the
            // rights below are worked out from the password the session really has.
            if (user->Password[0] != '\0')
                std::memcpy(m_user.Password, user->Password, sizeof(m_user.Password));
            // As JudgeSession has it: a session without a password never
            // holds the right to configure the client.
            m_user.Right = m_user.Password[0] != '\0' ? user->Right : user->Right & ~TESRA_RIGHT_CLIENT_CONFIG;
            // Read back from the store, so the next RefreshLoginedUser finds the stored password
            // it already knows and does not take this program's own change for someone else's.
            m_sessionPassword = store->storedPassword(userId);
        }
    }
    return result;
}

int CDataCenter::DeleteUserByName(const QByteArray &name, int sessionRight)
{
    const auto store = CUserInfoManager::Instance();
    // Keeps a log-in with this name from slipping in between the test below and the deletion.
    QMutexLocker login(&m_loginMutex);
    {
        // His folder holds the databases the stores have open: they stay.
        QMutexLocker lock(&m_userMutex);
        // A logged-in cloud user of the same name does not prevent the deletion, because his files
        // are in the folder of the cloud accounts.
        if (m_user.AccountType == 0 && fieldBytes(m_user.Name, sizeof(m_user.Name)) == name)
            return TESRA_CLIENT_ERROR_USER_LOGGED_IN;
    }
    return store->deleteUserKeepingAdministrator(name, SessionCaller(sessionRight));
}

// ---------------------------------------------------------------- schedule

bool CDataCenter::IsSkedraDevice(int deviceId)
{
    return CSkedraManager::Instance()->getDevice(deviceId, CSkedraManager::MemoryMode) != 0;
}

int CDataCenter::IsSkedraChannel(int deviceId, int channel, int mode)
{
    return CSkedraManager::Instance()->getDeviceChannel(deviceId, channel, mode);
}

int CDataCenter::GetSkedraStream(int deviceId, int channel)
{
    return CSkedraManager::Instance()->getChannelStream(deviceId, channel);
}

int CDataCenter::GetScheduleTimes(SkedraWeekInfo *out, int deviceId, int channel, int mode, int *foundDays)
{
    return CSkedraManager::Instance()->getSkedraTime(out, deviceId, channel, mode, foundDays);
}

// ---------------------------------------------------------------- alarm settings

QString CDataCenter::GetAlarmSoundPath(int alarmType) const
{
    const char *name = alarmType >= 0 && alarmType < TESRA_ALARM_TYPE_COUNT ? kAlarmSoundNames[alarmType] : "";
    // The language's own sounds where it has them (a plain folder name),
    // else the English ones, which every installation has.
    const QString sounds = CAppFolder::Path() + QStringLiteral("/sound/");
    QString language = GetLanguage();
    // The name must begin with a letter and go on with letters, digits, underscores or hyphens.
    // Dots and slashes do not pass, so the language setting cannot lead out of the sound folder.
    // The expression is static and so is built only once.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*$"));
    if (!plain.match(language).hasMatch() || !QFileInfo(sounds + language).isDir())
        language = QStringLiteral("English");
    return sounds + language + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".wav");
}

void CDataCenter::GetChannelAlarmSettings(int deviceId, int channel, Tesra_AlarmSettingsInfo *out)
{
    // Always fills the record, with the channel's own settings or with defaults, so callers need
    // not test for a channel without settings. The output must not be null.
    if (!CopyAlarmSettings(deviceId, channel, out)) {
        // What a channel never set reads as: every type on, with sound and
        // tip, no quiet time.
        CAlarmSettings::InitAlarmSettings(out);
        for (Tesra_AlarmTypeSetting &block : out->Setting) {
            block.Enable = 1;
            block.WndAlarmTip = 1;
            block.IgnoredSecond = 0;
            block.PTZParam = 1;
        }
    }
    out->DevID = deviceId;
    out->Channel = channel;
    // An empty sound file stands for "the default" and is replaced by the path for the current
    // language. SetChannelAlarmSettings turns that path back into an empty field, so a host that
    // reads the settings and writes them back does not pin the channel to one language.
    for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t) {
        char *sound = out->Setting[t].SoundFile;
        if (sound[0] == 0)
            copyTextField(sound, sizeof(out->Setting[t].SoundFile), GetAlarmSoundPath(t));
    }
}

bool CDataCenter::CopyAlarmSettings(int deviceId, int channel, Tesra_AlarmSettingsInfo *out)
{
    // The lock of the settings table is held only for the lookup and the holder's own lock for the
    // copy, never both. The shared pointer keeps the holder alive even if the channel is removed
    // in between.
    AlarmSettingsHolderPtr holder;
    {
        const auto settings = CAlarmSettings::Instance();
        QMutexLocker lock(&settings->Mutex());
        holder = settings->Find(deviceId, channel);
    }
    if (!holder)
        return false;
    QMutexLocker lock(&holder->mutex);
    *out = holder->info;
    return true;
}

AlarmSettingsHolderPtr CDataCenter::AlarmHolder(int deviceId, int channel, bool *added)
{
    const auto settings = CAlarmSettings::Instance();
    QMutexLocker lock(&settings->Mutex());
    // "added" is true only for the caller whose call made the holder. That caller has to insert
    // the channel's rows; later ones update them.
    return settings->FindOrAdd(deviceId, channel, added);
}

int CDataCenter::SetChannelAlarmSettings(int deviceId, int channel, const Tesra_AlarmSettingsInfo &record)
{
    // Opened before any lock: opening may raise an event.
    const auto store = CAlarmManager::Instance();
    bool added = false;
    const AlarmSettingsHolderPtr holder = AlarmHolder(deviceId, channel, &added);
    QMutexLocker lock(&holder->mutex);
    // Works on a copy, so the host's record stays untouched and the holder keeps its old values
    // until the store has accepted the new ones. Device and channel come from the arguments,
    // whatever ids the record carries.
    Tesra_AlarmSettingsInfo info = record;
    info.DevID = deviceId;
    info.Channel = channel;
    for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t) {
        char *sound = info.Setting[t].SoundFile;
        const size_t size = sizeof(info.Setting[t].SoundFile);
        // Ended before it is read as text below, since the host may have filled the field to its
        // last byte.
        sound[size - 1] = 0;
        // Kept empty, so the default follows the language.
        if (fieldText(sound, size) == GetAlarmSoundPath(t))
            std::memset(sound, 0, size);
    }
    // Memory takes the record only once the file has it: both keep the old
    // settings when the write fails.
    if (!added) {
        // 0 tells the caller that nothing was stored, 1 that file and memory both have the new
        // settings.
        if (!store->updateAlarm(&info))
            return 0;
        holder->info = info;
        return 1;
    }
    if (store->insertAlarm(&info)) {
        holder->info = info;
        return 1;
    }
    qCDebug(lcCore) << "CAlarmManager::Instance()->insertAlarm failed" << 0;
    // Given back first because ForgetNewAlarmHolder takes the lock of the settings table. The
    // functions here never take that one while holding a holder's lock, so the two cannot block
    // each other.
    lock.unlock();
    ForgetNewAlarmHolder(deviceId, channel, holder);
    return 0;
}

void CDataCenter::ForgetNewAlarmHolder(int deviceId, int channel, const AlarmSettingsHolderPtr &holder)
{
    // Without its rows a later update would store nothing: the channel stays new.
    const auto settings = CAlarmSettings::Instance();
    QMutexLocker mapLock(&settings->Mutex());
    // Compared with the holder this call made: if the channel was removed and added again
    // meanwhile, the newer holder belongs to someone else and stays.
    if (settings->Find(deviceId, channel) == holder)
        settings->Remove(deviceId, channel);
}

int CDataCenter::SetWindowAlarmSettings(int deviceId, int channel, const Tesra_AlarmSettingsInfo &record)
{
    const auto store = CAlarmManager::Instance();
    bool added = false;
    const AlarmSettingsHolderPtr holder = AlarmHolder(deviceId, channel, &added);
    QMutexLocker lock(&holder->mutex);
    // A channel without rows first gets them with the values of its fresh holder, so that the
    // update below has something to change. If even that fails, the new holder is dropped again
    // and the channel counts as never set.
    if (added && !store->insertAlarm(&holder->info)) {
        lock.unlock();
        ForgetNewAlarmHolder(deviceId, channel, holder);
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    }
    // Unlike SetChannelAlarmSettings, this keeps a sound path as it was sent, even when it equals
    // the default one. Failure is also reported differently, by an error code instead of 0.
    Tesra_AlarmSettingsInfo info = record;
    info.DevID = deviceId;
    info.Channel = channel;
    for (int t = 0; t < TESRA_ALARM_TYPE_COUNT; ++t)
        info.Setting[t].SoundFile[sizeof(info.Setting[t].SoundFile) - 1] = 0;
    // As above: memory follows the file.
    if (!store->updateAlarm(&info))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    holder->info = info;
    return 1;
}

// ---------------------------------------------------------------- load

void CDataCenter::StartLoad()
{
    m_loader->Start();
}

bool CDataCenter::StopLoad()
{
    // The wait is limited, unlike the one in SetLoginedUser, so the caller has to look at the
    // result: the load may still be running when this returns.
    return m_loader->Wait(1000);
}

bool CDataCenter::IsLoading() const
{
    return m_loader->IsRunning();
}

void CDataCenter::LoadAll()
{
    // The stores are taken (and opened, which may raise an event) before the
    // first read; the load holds no lock of its own, and the exports that walk
    // the device and group tables wait for it instead.
    const auto devices = CDeviceInfoManager::Instance();
    const auto schedule = CSkedraManager::Instance();
    const auto views = CViewProjectInfoManager::Instance();
    const auto tours = CTourInfoManager::Instance();
    const auto storage = CStorageManager::Instance();
    const auto alarms = CAlarmManager::Instance();
    devices->readAllGroups();
    schedule->readAllDevices();
    schedule->readAllTimes();
    // Reads the device table too, so this step is needed even when no device is to be connected
    // automatically.
    AutoConnectDevices();
    views->readAllViewProjects();
    tours->readAllTourProjects();
    tours->readAllTourGroups();
    LoadXmlStores();
    LoadSettings();
    storage->readAllPlans();
    alarms->readAllAlarms();
    // Has to come before the event below. A host that answers it with a call such as
    // GetDeviceList, which waits for the load, would otherwise wait for the very thread that is
    // delivering the event.
    m_loader->Finished();
    // Local recording follows the new user's settings and plans.
    const auto center = CMessageCenter::Peek();
    if (CLogicMdl *router = center ? center->LogicMdl() : nullptr)
        router->StartRecordThread();
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, -1, -1, -1, 0, 0, 0);
}

void CDataCenter::LoadXmlStores()
{
    const QString folder = UserFolder();
    if (folder.isEmpty())
        return;
    // A missing or broken file leaves the store as it is; nothing to report.
    const QByteArray alarmLink = (folder + QStringLiteral("/alarmlink.xml")).toUtf8();
    const QByteArray backup = (folder + QStringLiteral("/backup.xml")).toUtf8();
    const QByteArray backupPeriod = (folder + QStringLiteral("/backupPeriod.xml")).toUtf8();
    // The three pointers are fetched before the files are read, so m_xmlMutex is held only for the
    // moment of each copy. The folder was read once above, which keeps all three files to the same
    // user.
    const auto links = AlarmLinks();
    const auto settings = BackupSettings();
    const auto periods = BackupPeriods();
    QMutexLocker lock(&m_alarmLinkMutex);
    links->LoadFromFile(alarmLink.constData());
    settings->LoadFromFile(backup.constData());
    periods->LoadFromFile(backupPeriod.constData());
}

void CDataCenter::AutoConnectDevices()
{
    // Comes before the test of the settings and before the link-status check starts, since that
    // check has nothing to work on until the devices are in the table.
    CDeviceInfoManager::Instance()->readAllDevices();
    // The schedule program always connects its devices; the main program
    // when the application's settings say so.
    if (GetClientType() != 1 && !CLibSettings::AutoConnectDevice())
        return;
    const auto center = CMessageCenter::Peek();
    if (CLogicMdl *router = center ? center->LogicMdl() : nullptr)
        router->StartCheckLinkStatusThread();
}

std::shared_ptr<CXmlAlarmLinkManager> CDataCenter::AlarmLinks()
{
    // The lock protects the pointer, not the object behind it: ReleaseUserStores may put a new one
    // in its place at any time. The copy returned stays valid, but it should not be kept across a
    // change of user. The next two functions work the same way.
    QMutexLocker lock(&m_xmlMutex);
    return m_alarmLinks;
}

std::shared_ptr<CXmlBackUpManager> CDataCenter::BackupSettings()
{
    QMutexLocker lock(&m_xmlMutex);
    return m_backup;
}

std::shared_ptr<CXmlBackupPeriodTimeManager> CDataCenter::BackupPeriods()
{
    QMutexLocker lock(&m_xmlMutex);
    return m_backupPeriods;
}

// ---------------------------------------------------------------- settings

QString CDataCenter::SettingsFolder()
{
    const QString folder = UserFolder();
    // While nobody is logged in, or the account has no folder, the settings are those next to the
    // application.
    return folder.isEmpty() ? CAppFolder::Path() : folder;
}

void CDataCenter::LoadSettings()
{
    const QString base = SettingsFolder();
    const CIniFile ini(CLibSettings::ConfigPathIn(base));
    // Missing in the file, the level is 4. Values outside the range are pulled to its nearer end,
    // so 0 becomes 1 and 9 becomes 7, and the rest of the library can count on 1 to 7.
    m_fluencyLevel = qBound(1, ini.Int(QStringLiteral("Local/FluencyLevel"), 4), 7);
    m_paths.Load(ini, base, CLibSettings::Language());

    std::list<std::string> disks;
    for (const QString &disk : ini.StringList(QStringLiteral("Record/Disks"))) {
        // Empty entries in the list are skipped, so the recording settings never get a disk
        // without a path.
        if (!disk.isEmpty())
            disks.push_back(pathBytes(disk).toStdString());
    }
    const auto records = CRecordSettingsStore::Instance();
    records->SetRecordSettings(ini.Int(QStringLiteral("Record/LeaveSpace"), 0),
        ini.Int(QStringLiteral("Record/PackageTime"), 30), ini.Bool(QStringLiteral("Record/IsCover"), false), disks);
    records->LoadConfig();
}

bool CDataCenter::SavePaths()
{
    // The folder is looked up at the moment of saving. Whoever changes the session must therefore
    // save first, as SetLoginedUser and the destructor do.
    return m_paths.Save(SettingsFolder());
}

bool CDataCenter::SetSavedPath(CPathSettings::Path which, const QString &path)
{
    // Saving writes all four paths: read the saved ones first.
    if (!m_paths.IsLoaded())
        LoadSettings();
    // LoadSettings, when it was needed, has also taken the fluency level and the recording
    // settings from the file, not just the paths. The new path is set after it, because the load
    // would overwrite it.
    m_paths.Set(which, path);
    return SavePaths();
}

bool CDataCenter::GetAutoSyncSystemTime() const
{
    return CLibSettings::AutoSyncSystemTime();
}

int CDataCenter::GetRecordFormat() const
{
    return CLibSettings::RecordFormat();
}

int CDataCenter::GetFluencyLevel() const
{
    return m_fluencyLevel.load();
}

void CDataCenter::SetFluencyLevel(int level)
{
    // The same limits as in LoadSettings, so 12 is kept as 7. The level changes in memory only;
    // nothing is written to the settings file here.
    m_fluencyLevel = qBound(1, level, 7);
}

int CDataCenter::GetOpenGLSupport() const
{
    return m_openGLSupport.load();
}

void CDataCenter::SetOpenGLSupport(int support)
{
    m_openGLSupport = support;
}

bool CDataCenter::GetAutoModifyIP() const
{
    return m_autoModifyIP.load();
}

void CDataCenter::SetAutoModifyIP(bool on)
{
    m_autoModifyIP = on;
}

void CDataCenter::CopyGlobalBlock(void *out) const
{
    // The caller's buffer must have room for kGlobalBlockSize bytes, since the whole block is
    // copied and no length is passed. A null pointer is ignored.
    if (out)
        std::memcpy(out, m_globalBlock, sizeof(m_globalBlock));
}
