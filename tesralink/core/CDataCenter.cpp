#include "CDataCenter.h"

#include "stores/CAlarmSettings.h"
#include "util/CLibSettings.h"
#include "CMessageCenter.h"
#include "stores/CRecordSettingsStore.h"
#include "util/CWriteLogThread.h"
#include "util/TextHelpers.h"
#include "util/CMyThread.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "stores/CAiFaceInfoManager.h"
#include "stores/CAlarmManager.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/CTourInfoManager.h"
#include "stores/CUserInfoManager.h"
#include "stores/CViewProjectInfoManager.h"
#include "stores/CXmlAlarmLinkManager.h"
#include "stores/CXmlBackUpManager.h"
#include "stores/CXmlBackupPeriodTimeManager.h"
#include "stores/CXmlDrivesInfo.h"
#include "stores/CXmlUserInfo.h"
#include "stores/CXmlUserList.h"
#include "stores/XMLMonitorScheme.h"

#include <QDir>
#include <QMutexLocker>
#include <QThread>

#include <cstring>

CDataCenter *CDataCenter::s_instance = nullptr;

namespace {

QMutex g_instanceMutex;

// The logged-in user's account kind and folder, read by the stores.
QMutex g_sessionMutex;
QString g_userFolder;
std::atomic<int> g_accountKind { 0 };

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

CDataCenter *CDataCenter::Instance()
{
    CDataCenter *created = nullptr;
    CDataCenter *center = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        if (!s_instance) {
            s_instance = new CDataCenter;
            created = s_instance;
        }
        center = s_instance;
    }
    // Outside the lock: opening the user store may raise an event, and the
    // host may call back into the library from it.
    if (created)
        CUserInfoManager::Instance()->readAllUsers();
    return center;
}

void CDataCenter::UnInstance()
{
    CDataCenter *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = s_instance;
        s_instance = nullptr;
    }
    delete old;
}

int CDataCenter::AccountKind()
{
    return g_accountKind.load();
}

QString CDataCenter::UserFolder()
{
    QMutexLocker lock(&g_sessionMutex);
    return g_userFolder;
}

CDataCenter::CDataCenter()
    : m_language(QStringLiteral("SimpChinese"))
    , m_alarmLinks(std::make_unique<CXmlAlarmLinkManager>())
    , m_backup(std::make_unique<CXmlBackUpManager>())
    , m_backupPeriods(std::make_unique<CXmlBackupPeriodTimeManager>())
    , m_monitorScheme(std::make_unique<XMLMonitorScheme>())
    , m_drives(std::make_unique<CXmlDrivesInfo>())
    , m_xmlUserInfo(std::make_unique<CXmlUserInfo>())
    , m_xmlUserList(std::make_unique<CXmlUserList>())
    , m_loader(std::make_unique<CMyThread>())
{
    std::memset(&m_user, 0, sizeof(m_user));
    CWriteLogThread::Instance();
    m_loader->SetCallback(&CDataCenter::LoaderEntry, this);

    std::memset(m_globalBlock, 0, sizeof(m_globalBlock));
    for (int i = 0; i < 3; ++i) {
        const QByteArray text = CLibSettings::CloudIdentity(i);
        std::memcpy(m_globalBlock + 64 * i, text.constData(), static_cast<size_t>(qMin(text.size(), 63)));
    }
    const int32_t one = 1;
    std::memcpy(m_globalBlock + 192, &one, sizeof(one));
}

CDataCenter::~CDataCenter()
{
    bool loaded = false;
    {
        QMutexLocker lock(&m_pathMutex);
        loaded = m_settingsLoaded;
    }
    if (loaded)
        SavePaths();
    {
        QMutexLocker lock(&m_presetMutex);
        m_presets.clear();
    }
    {
        QMutexLocker lock(&m_tourMutex);
        m_tours.clear();
    }
    if (!StopLoad())
        m_loader->wait(); // the load uses the stores released below
    CWriteLogThread::UnInstance();
    ReleaseStores();
    CUserInfoManager::UnInstance();
    // The library is shutting down: the in-memory settings go with it.
    CAlarmSettings::UnInstance();
    CRecordSettingsStore::UnInstance();
    std::memset(m_globalBlock, 0, sizeof(m_globalBlock));
    // Nobody is logged in any more: a store made later finds no folder.
    QMutexLocker lock(&g_sessionMutex);
    g_userFolder.clear();
    g_accountKind = 0;
}

// ---------------------------------------------------------------- frame

void CDataCenter::SetClientType(int clientType)
{
    m_clientType = clientType;
}

int CDataCenter::GetClientType() const
{
    return m_clientType;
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
        m_typeCallback[type - 1] = callback;
        break;
    default:
        break;
    }
}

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

Tesra_DeviceInfo *CDataCenter::GetDeviceInfo(int deviceId)
{
    return CDeviceInfoManager::Instance()->getDeviceById(deviceId);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByName(const QString &name)
{
    return CDeviceInfoManager::Instance()->getDeviceByName(name);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByIP(const QString &address)
{
    return CDeviceInfoManager::Instance()->getDeviceByAddress(address);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByAddressAndPort(const QString &address, int port)
{
    return CDeviceInfoManager::Instance()->getDeviceByAddressAndPort(address, port);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByID(const QString &idText)
{
    return CDeviceInfoManager::Instance()->getDeviceByCloudIdAndMac(idText);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByCloudID(const QString &cloudId)
{
    return CDeviceInfoManager::Instance()->getDeviceByCloudID(cloudId);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByLoginID(int handle)
{
    return CDeviceInfoManager::Instance()->getZelkDeviceByLoginHandle(handle);
}

Tesra_DeviceInfo *CDataCenter::GetType7DeviceByLoginID(int handle)
{
    return CDeviceInfoManager::Instance()->getVendor7DeviceByLoginHandle(handle);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByLoginHandle(int handle)
{
    return CDeviceInfoManager::Instance()->getDeviceByLoginHandle(handle);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceByHandle2(int handle)
{
    return CDeviceInfoManager::Instance()->getDeviceByUpgradeHandle(handle);
}

Tesra_DeviceInfo *CDataCenter::GetDeviceAt(int position)
{
    return CDeviceInfoManager::Instance()->getDeviceAt(position);
}

Tesra_DeviceInfo *CDataCenter::GetFirstDevice()
{
    return CDeviceInfoManager::Instance()->getFirstDevice();
}

Tesra_DeviceInfo *CDataCenter::GetNextDevice()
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

bool CDataCenter::SaveDevice(int deviceId)
{
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    Tesra_DeviceInfo copy;
    if (!store->copyDevice(deviceId, &copy))
        return false;
    return store->updateDevice(&copy);
}

// ---------------------------------------------------------------- groups

Tesra_DeviceGroupInfo *CDataCenter::GetGroupInfo(int groupId)
{
    return CDeviceInfoManager::Instance()->getGroupById(groupId);
}

Tesra_DeviceGroupInfo *CDataCenter::GetGroupByName(const QString &name)
{
    return CDeviceInfoManager::Instance()->getGroupByName(name);
}

Tesra_DeviceGroupInfo *CDataCenter::GetFirstGroup()
{
    return CDeviceInfoManager::Instance()->getFirstGroup();
}

Tesra_DeviceGroupInfo *CDataCenter::GetNextGroup()
{
    return CDeviceInfoManager::Instance()->getNextGroup();
}

int CDataCenter::GetGroupCount()
{
    return CDeviceInfoManager::Instance()->groupCount();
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
    return key.section(QLatin1Char(':'), 0, 0) == QString::number(deviceId);
}

bool CDataCenter::GetOpenChannel(const QString &key, int out[2]) const
{
    QMutexLocker lock(&m_openChannelMutex);
    auto it = m_openChannels.constFind(key);
    if (it == m_openChannels.constEnd())
        return false;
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
    for (auto it = m_openChannels.begin(); it != m_openChannels.end(); ++it) {
        if (KeyIsOfDevice(it.key(), deviceId))
            it.value() = { openFlag, value };
    }
}

uint8_t CDataCenter::GetChannelRecordFlag(const QString &key) const
{
    QMutexLocker lock(&m_recordFlagMutex);
    return m_recordFlags.value(key, 0);
}

int CDataCenter::SetChannelRecordFlag(const QString &key, uint8_t flag)
{
    QMutexLocker lock(&m_recordFlagMutex);
    m_recordFlags[key] = flag;
    return 0;
}

// ---------------------------------------------------------------- PTZ

bool CDataCenter::FindPtzPreset(const QString &key, int preset, void *out) const
{
    QMutexLocker lock(&m_presetMutex);
    auto it = m_presets.constFind(key);
    if (it == m_presets.constEnd())
        return false;
    for (const PtzRecord &record : it.value()) {
        if (record[1] == preset) {
            if (out)
                std::memcpy(out, record.data(), record.size());
            return true;
        }
    }
    return false;
}

void CDataCenter::SetPtzPreset(const QString &key, const void *record)
{
    if (!record)
        return;
    PtzRecord copy;
    std::memcpy(copy.data(), record, copy.size());
    QMutexLocker lock(&m_presetMutex);
    std::list<PtzRecord> &list = m_presets[key];
    for (PtzRecord &existing : list) {
        if (existing[1] == copy[1]) {
            existing = copy;
            return;
        }
    }
    list.push_back(copy);
}

void CDataCenter::RemovePtzPreset(const QString &key, int preset)
{
    QMutexLocker lock(&m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    std::list<PtzRecord> &list = it.value();
    for (auto p = list.begin(); p != list.end(); ++p) {
        if ((*p)[1] == preset) {
            list.erase(p);
            return;
        }
    }
}

void CDataCenter::RemovePresetFromTours(const QString &key, int preset)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    for (auto &tour : it.value())
        tour.second.remove_if([preset](const PtzRecord &point) { return point[1] == preset; });
}

void CDataCenter::AddTourPoint(const QString &key, int tour, const void *point)
{
    if (!point)
        return;
    PtzRecord copy;
    std::memcpy(copy.data(), point, copy.size());
    QMutexLocker lock(&m_tourMutex);
    m_tours[key][tour].push_back(copy);
}

void CDataCenter::RemoveTourPoint(const QString &key, int tour, int preset, int position)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    auto t = it.value().find(tour);
    if (t == it.value().end())
        return;
    std::list<PtzRecord> &points = t->second;
    if (position == -1) {
        for (auto p = points.begin(); p != points.end(); ++p) {
            if ((*p)[1] == preset) {
                points.erase(p);
                return;
            }
        }
        return;
    }
    if (position < 0 || static_cast<size_t>(position) >= points.size())
        return;
    auto p = points.begin();
    std::advance(p, position);
    if ((*p)[1] == preset)
        points.erase(p);
}

void CDataCenter::ClearTour(const QString &key, int tour)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it != m_tours.end())
        it.value().erase(tour);
}

int CDataCenter::GetTourPointCount(const QString &key, int tour) const
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.constFind(key);
    if (it == m_tours.constEnd())
        return 0;
    auto t = it.value().find(tour);
    return t == it.value().end() ? 0 : static_cast<int>(t->second.size());
}

int CDataCenter::GetChannelPtzState(const QString &key, int out[4]) const
{
    QMutexLocker lock(&m_ptzStateMutex);
    auto it = m_ptzStates.constFind(key);
    if (it == m_ptzStates.constEnd())
        return -1;
    if (out)
        std::memcpy(out, it.value().data(), sizeof(int) * 4);
    return 0;
}

int CDataCenter::SetChannelPtzState(const QString &key, const int values[4])
{
    if (!values)
        return -1;
    QMutexLocker lock(&m_ptzStateMutex);
    std::array<int, 4> &state = m_ptzStates[key];
    std::memcpy(state.data(), values, sizeof(int) * 4);
    return 0;
}

// ---------------------------------------------------------------- LAN results

int CDataCenter::FindLanDevice(const QString &idText, Tesra_LanDeviceInfo *out) const
{
    if (!out)
        return -1;
    const QString zeroMac = QStringLiteral("000000000000");
    QMutexLocker lock(&m_lanMutex);
    const int zeros = idText.indexOf(zeroMac);
    if (zeros >= 0) {
        const QString rest = QString(idText).remove(zeros, zeroMac.size());
        for (auto it = m_lanDevices.constBegin(); it != m_lanDevices.constEnd(); ++it) {
            if (it.key().contains(rest)) {
                *out = it.value();
                return 1;
            }
        }
    }
    auto it = m_lanDevices.constFind(idText);
    if (it == m_lanDevices.constEnd())
        return 0;
    *out = it.value();
    return 1;
}

int CDataCenter::FindLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out) const
{
    if (!out)
        return -1;
    QMutexLocker lock(&m_lanMutex);
    for (auto it = m_lanDevices.constBegin(); it != m_lanDevices.constEnd(); ++it) {
        if (fieldText(it.value().IP, sizeof(it.value().IP)) == address) {
            *out = it.value();
            return 1;
        }
    }
    return 0;
}

int CDataCenter::TakeLanDeviceByIP(const QString &address, Tesra_LanDeviceInfo *out)
{
    if (!out)
        return -1;
    QMutexLocker lock(&m_lanMutex);
    for (auto it = m_lanDevicesToTake.begin(); it != m_lanDevicesToTake.end(); ++it) {
        if (fieldText(it.value().IP, sizeof(it.value().IP)) == address) {
            *out = it.value();
            m_lanDevicesToTake.erase(it);
            return 1;
        }
    }
    return 0;
}

void CDataCenter::UpdateLanDevice(const QString &key, const Tesra_LanDeviceInfo &record)
{
    int editedId = 0;
    {
        QMutexLocker lock(&m_lanMutex);
        m_lanDevices[key] = record;
        m_lanDevicesToTake[key] = record;

        CDeviceInfoManager *store = CDeviceInfoManager::Instance();
        const Tesra_DeviceInfo *device = store->getDeviceByCloudIdAndMac(key);
        Tesra_DeviceInfo copy;
        if (device && device->Vendor == record.Vendor && store->copyDevice(device->DeviceID, &copy)) {
            const QByteArray ip = fieldBytes(record.IP, sizeof(record.IP));
            if (fieldBytes(copy.Name, sizeof(copy.Name)) == fieldBytes(copy.Address, sizeof(copy.Address)))
                copyTextField(copy.Name, sizeof(copy.Name), ip);
            copyTextField(copy.Address, sizeof(copy.Address), ip);
            copy.Port = record.TcpPort;
            // The new address is the device's own: no log-in field changed
            // from the device's point of view, so no new log-in is asked for.
            store->updateDevice(&copy);
            editedId = copy.DeviceID;
        }
    }
    if (editedId)
        CMessageCenter::Instance()->NotifyUser(1, 1, editedId, 0, 1, 0, 0, 0);
}

int CDataCenter::CountDevicesAtAddress(const Tesra_LanDeviceInfo &record) const
{
    const QByteArray ip = fieldBytes(record.IP, sizeof(record.IP));
    QMutexLocker lock(&m_lanMutex);
    int count = 0;
    for (auto it = m_lanDevices.constBegin(); it != m_lanDevices.constEnd(); ++it) {
        if (fieldBytes(it.value().IP, sizeof(it.value().IP)) == ip)
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------- removal

void CDataCenter::RemoveDeviceState(int deviceId)
{
    CDeviceInfoManager::Instance()->deleteDevice(deviceId);
    ClearDeviceLoginState(deviceId);
    CSkedraManager::Instance()->removeSkedraDeviceById(deviceId);
    CAlarmManager::Instance()->deleteAlarmsOfDevice(deviceId);
    {
        // Its rows are gone: a holder left behind would keep a later device
        // of the same id from getting rows of its own.
        CAlarmSettings *alarms = CAlarmSettings::Instance();
        QMutexLocker lock(&alarms->Mutex());
        alarms->RemoveDevice(deviceId);
    }
    QMutexLocker lock(&m_openChannelMutex);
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
    QMutexLocker lock(&m_userMutex);
    *out = m_user;
}

bool CDataCenter::SetLoginedUser(const Tesra_UserInfo &user)
{
    if (!CUserInfoManager::isSafeUserName(fieldBytes(user.Name, sizeof(user.Name))))
        return false;
    const QString folder = UserFolderFor(user);
    const QString former = UserFolder();
    if (folder != former || AccountKind() != user.AccountType) {
        // The former user's load must be over before his stores go away. On
        // the loader thread itself (a host answering the load's last event)
        // the load is past its last store call already.
        if (QThread::currentThread() != m_loader.get())
            m_loader->wait();
        bool loaded = false;
        {
            QMutexLocker lock(&m_pathMutex);
            loaded = m_settingsLoaded;
            m_settingsLoaded = false;
        }
        if (loaded)
            SavePaths(); // into the former user's folder
        ReleaseUserStores();
    }
    {
        QMutexLocker lock(&m_userMutex);
        m_user = user;
    }
    {
        QMutexLocker lock(&g_sessionMutex);
        g_userFolder = folder;
        g_accountKind = user.AccountType;
    }
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return true;
}

void CDataCenter::ReleaseStores()
{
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
    // What the former user's files put into memory is not the new user's.
    {
        CAlarmSettings *alarms = CAlarmSettings::Instance();
        QMutexLocker lock(&alarms->Mutex());
        alarms->Clear();
    }
    {
        CRecordSettingsStore *records = CRecordSettingsStore::Instance();
        QMutexLocker lock(&records->SettingsMutex());
        records->ResetPlans();
    }
    QMutexLocker lock(&m_alarmLinkMutex);
    m_alarmLinks = std::make_unique<CXmlAlarmLinkManager>();
    m_backup = std::make_unique<CXmlBackUpManager>();
    m_backupPeriods = std::make_unique<CXmlBackupPeriodTimeManager>();
}

int CDataCenter::GetUserPower(int bit) const
{
    QMutexLocker lock(&m_userMutex);
    return (static_cast<uint32_t>(m_user.Right) >> (bit & 31)) & 1;
}

Tesra_UserInfo *CDataCenter::GetUserByName(const QByteArray &name)
{
    return CUserInfoManager::Instance()->getUserByName(name);
}

Tesra_UserInfo *CDataCenter::GetFirstUser()
{
    return CUserInfoManager::Instance()->getFirstUser();
}

Tesra_UserInfo *CDataCenter::GetNextUser()
{
    return CUserInfoManager::Instance()->getNextUser();
}

int CDataCenter::InsertUser(const Tesra_UserInfo *user)
{
    return CUserInfoManager::Instance()->insertUser(user);
}

int CDataCenter::UpdateUser(int userId, const Tesra_UserInfo *user)
{
    return CUserInfoManager::Instance()->UpdateUser(userId, user);
}

bool CDataCenter::DeleteUserByName(const QByteArray &name)
{
    return CUserInfoManager::Instance()->deleteUserByName(name);
}

// ---------------------------------------------------------------- load

void CDataCenter::LoaderEntry(void *user)
{
    static_cast<CDataCenter *>(user)->LoadAll();
}

void CDataCenter::StartLoad()
{
    // A load that still runs is not started a second time.
    if (m_loader->isRunning())
        return;
    m_loader->quit();
    m_loader->start(QThread::InheritPriority);
}

bool CDataCenter::StopLoad()
{
    if (m_loader->wait(1000))
        return true;
    m_loader->quit();
    return false;
}

bool CDataCenter::IsLoading() const
{
    return m_loader->isRunning();
}

void CDataCenter::LoadAll()
{
    // Opened before the list lock: a store that fails to open raises its
    // event, and the host may answer it with a device-list call.
    CDeviceInfoManager *devices = CDeviceInfoManager::Instance();
    CSkedraManager *schedule = CSkedraManager::Instance();
    CViewProjectInfoManager *views = CViewProjectInfoManager::Instance();
    CTourInfoManager *tours = CTourInfoManager::Instance();
    CStorageManager *storage = CStorageManager::Instance();
    CAlarmManager *alarms = CAlarmManager::Instance();
    {
        QMutexLocker lock(&m_deviceListMutex);
        devices->readAllGroups();
        schedule->readAllDevices();
        schedule->readAllTimes();
        AutoConnectDevices();
        views->readAllViewProjects();
        tours->readAllTourProjects();
        tours->readAllTourGroups();
        LoadXmlStores();
        LoadSettings();
        storage->readAllPlans();
        alarms->readAllAlarms();
    }
    CMessageCenter::Instance()->NotifyUser(3, 21, -1, -1, -1, 0, 0, 0);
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
    QMutexLocker lock(&m_alarmLinkMutex);
    m_alarmLinks->LoadFromFile(alarmLink.constData());
    m_backup->LoadFromFile(backup.constData());
    m_backupPeriods->LoadFromFile(backupPeriod.constData());
}

void CDataCenter::AutoConnectDevices()
{
    CDeviceInfoManager::Instance()->readAllDevices();
}

// ---------------------------------------------------------------- settings

void CDataCenter::LoadSettings()
{
    QString base = UserFolder();
    if (base.isEmpty())
        base = CAppFolder::Path();
    const CIniFile ini(CLibSettings::ConfigPathIn(base));
    QString capture = ini.String(QStringLiteral("Path/CapturePath"));
    QString download = ini.String(QStringLiteral("Path/DownloadPath"));
    QString alarm = ini.String(QStringLiteral("Path/AlarmRecordPath"));
    int fluency = ini.Int(QStringLiteral("Local/FluencyLevel"), 4);
    if (fluency <= 0)
        fluency = 1;
    if (fluency >= 7)
        fluency = 7;
    m_fluencyLevel = fluency;

    auto fallback = [&base](QString &path, const char *folder) {
        if (!path.isEmpty())
            return;
        path = base + QLatin1String(folder);
        // A folder that cannot be made is not reported; the path stays.
        QDir().mkpath(path);
    };
    fallback(capture, "/pictures");
    fallback(download, "/downloads");
    fallback(alarm, "/AlarmRecord");

    std::list<std::string> disks;
    for (const QString &disk : ini.StringList(QStringLiteral("Record/Disks"))) {
        if (!disk.isEmpty())
            disks.push_back(disk.toStdString());
    }
    CRecordSettingsStore *records = CRecordSettingsStore::Instance();
    records->SetRecordSettings(ini.Int(QStringLiteral("Record/LeaveSpace"), 0),
        ini.Int(QStringLiteral("Record/PackageTime"), 30), ini.Bool(QStringLiteral("Record/IsCover"), false), disks);
    records->LoadConfig();

    const QString language = CLibSettings::Language();

    QMutexLocker lock(&m_pathMutex);
    m_capturePath = capture;
    m_downloadPath = download;
    m_alarmRecordPath = alarm;
    m_language = language;
    m_settingsLoaded = true;
}

void CDataCenter::SavePaths()
{
    QString base = UserFolder();
    if (base.isEmpty())
        base = CAppFolder::Path();
    QList<QPair<QString, QString>> entries;
    {
        QMutexLocker lock(&m_pathMutex);
        entries.append({ QStringLiteral("Path/CapturePath"), CIniFile::FormatString(m_capturePath) });
        entries.append({ QStringLiteral("Path/RecordPath"), CIniFile::FormatString(m_recordPath) });
        entries.append({ QStringLiteral("Path/AlarmRecordPath"), CIniFile::FormatString(m_alarmRecordPath) });
        entries.append({ QStringLiteral("Path/DownloadPath"), CIniFile::FormatString(m_downloadPath) });
    }
    CIniFile(CLibSettings::ConfigPathIn(base)).SetRaw(entries);
}

bool CDataCenter::GetAutoSyncSystemTime() const
{
    return CLibSettings::AutoSyncSystemTime();
}

int CDataCenter::GetRecordFormat() const
{
    return CLibSettings::RecordFormat();
}

QString CDataCenter::GetLanguage() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_language;
}

QString CDataCenter::GetCapturePath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_capturePath;
}

void CDataCenter::SetCapturePath(const QString &path)
{
    SetSavedPath(&CDataCenter::m_capturePath, path);
}

void CDataCenter::SetSavedPath(QString CDataCenter::*member, const QString &path)
{
    bool loaded = false;
    {
        QMutexLocker lock(&m_pathMutex);
        loaded = m_settingsLoaded;
    }
    // Saving writes all four paths: read the saved ones first.
    if (!loaded)
        LoadSettings();
    {
        QMutexLocker lock(&m_pathMutex);
        this->*member = path;
    }
    SavePaths();
}

QString CDataCenter::GetRecordPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_recordPath;
}

void CDataCenter::SetRecordPath(const QString &path)
{
    // Kept until the next load; written by the next SavePaths.
    QMutexLocker lock(&m_pathMutex);
    m_recordPath = path;
}

QString CDataCenter::GetAlarmRecordPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_alarmRecordPath;
}

void CDataCenter::SetAlarmRecordPath(const QString &path)
{
    QMutexLocker lock(&m_pathMutex);
    m_alarmRecordPath = path;
}

QString CDataCenter::GetDownloadPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_downloadPath;
}

void CDataCenter::SetDownloadPath(const QString &path)
{
    SetSavedPath(&CDataCenter::m_downloadPath, path);
}

int CDataCenter::GetFluencyLevel() const
{
    return m_fluencyLevel.load();
}

void CDataCenter::SetFluencyLevel(int level)
{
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
    if (out)
        std::memcpy(out, m_globalBlock, sizeof(m_globalBlock));
}
