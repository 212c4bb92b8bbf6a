#include "CLoginDeviceMdl.h"

#include "LogicMsgViews.h"
#include "TesraLink.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "stores/CDeviceInfoManager.h"
#include "util/CLibSettings.h"
#include "util/CLocalInterface.h"
#include "util/CWriteLogThread.h"
#include "util/HostPing.h"
#include "util/IModuleHost.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace {

// Connection states of the data centre.
enum { STATE_NONE = 0, STATE_CONNECTING = 1, STATE_ONLINE = 2, STATE_LOST = 3, STATE_LOGGED_OUT = 4 };

// How often a log-in is asked again at once because an edit changed the
// device's log-in fields while it was under way.
constexpr int kEditedLoginRetries = 3;

// Results of a log-in that leave the device off both lists: wrong password,
// unknown user, not supported and the two refusals of the account.
bool IsFinalFailure(int result)
{
    return result == -7 || result == -8 || result == -25 || result == -28 || result == -43;
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "));
}

void StepLine(const char *text)
{
    qCDebug(lcModules).noquote() << text << Now();
}

int32_t WordAt(const char *data, int index)
{
    int32_t value = 0;
    std::memcpy(&value, data + index * 4, sizeof(value));
    return value;
}

// Seconds since 1970 of the alarm record's local date and time; -1 when the
// fields form no valid date and time.
int32_t AlarmTime(const char *data)
{
    const QDate date(WordAt(data, 3), WordAt(data, 4), WordAt(data, 5));
    const QTime time(WordAt(data, 7), WordAt(data, 8), WordAt(data, 9));
    const QDateTime when(date, time, Qt::LocalTime);
    if (!when.isValid())
        return -1;
    return static_cast<int32_t>(when.toSecsSinceEpoch());
}

// Handles are numbered per device library: an ONVIF log-in's handle may be
// a maker's device's too, so the adapter's family decides.
DeviceInfoPtr DeviceOfFamily(int family, int loginHandle)
{
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    return store && loginHandle > 0 ? store->getFamilyDeviceByLoginHandle(family, loginHandle) : DeviceInfoPtr();
}

bool CountsDiffer(const Tesra_DeviceInfo &a, const Tesra_DeviceInfo &b)
{
    return a.AnalogChan != b.AnalogChan || a.DigitalChan != b.DigitalChan || a.AlarmInputChan != b.AlarmInputChan
        || a.AlarmChan != b.AlarmChan;
}

// Whose clock a log-in sets while the user asks for it: a camera's (type 2),
// and an ONVIF device's whatever type it is stored as: each is a camera or an
// encoder, and one of several video sources is often stored as a recorder.
bool SyncsClockAtLogin(const Tesra_DeviceInfo &device)
{
    constexpr int kCameraType = 2;
    constexpr int kOnvifVendor = 1;
    return device.DeviceType == kCameraType || device.Vendor == kOnvifVendor;
}

// What a successful log-in puts into the device's record: what the adapter
// filled into the working copy. Fields the host keeps (name, address,
// credentials, group) are never written, and a stored field the adapter left
// as it was sent keeps whatever an edit made of it meanwhile.
void TakeLoginFields(Tesra_DeviceInfo &record, const Tesra_DeviceInfo &sent, const Tesra_DeviceInfo &filled)
{
    record.Status = filled.Status;
    record.LinkFlag = filled.LinkFlag;
    if (filled.DeviceType != sent.DeviceType)
        record.DeviceType = filled.DeviceType;
    if (filled.AnalogChan != sent.AnalogChan)
        record.AnalogChan = filled.AnalogChan;
    if (filled.DigitalChan != sent.DigitalChan)
        record.DigitalChan = filled.DigitalChan;
    if (filled.AlarmInputChan != sent.AlarmInputChan)
        record.AlarmInputChan = filled.AlarmInputChan;
    if (filled.AlarmChan != sent.AlarmChan)
        record.AlarmChan = filled.AlarmChan;
    if (std::memcmp(filled.CloudID, sent.CloudID, sizeof(sent.CloudID)) != 0)
        std::memcpy(record.CloudID, filled.CloudID, sizeof(record.CloudID));
    std::memcpy(record.DeviceInfoText, filled.DeviceInfoText, sizeof(record.DeviceInfoText));
    record.SupportNetDetect = filled.SupportNetDetect;
    record.SupportMultiLensJoin = filled.SupportMultiLensJoin;
    std::memcpy(record.TwoLens, filled.TwoLens, sizeof(record.TwoLens));
}

} // namespace

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{
    // The maker's adapter (which serves vendor types 8, 9 and 10 as well),
    // Dahua, ONVIF and Hikvision; vendor type 7 has no adapter. Each gets
    // its family with its callbacks.
    struct Registration
    {
        int vendor;
        bool notices;
        bool alarmStates;
    };
    for (const Registration &r : { Registration { 0, true, false }, Registration { 3, false, false },
             Registration { 1, false, true }, Registration { 2, false, false }, Registration { 7, false, false } }) {
        std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(0, r.vendor);
        if (!adapter || std::find(m_adapters.begin(), m_adapters.end(), adapter) != m_adapters.end())
            continue;
        m_hooks.push_back(std::make_unique<FamilyHook>(FamilyHook { this, r.vendor }));
        void *hook = m_hooks.back().get();
        adapter->SetCallback(1, reinterpret_cast<void *>(&CLoginDeviceMdl::OnDisconnect), hook);
        if (r.notices)
            adapter->SetCallback(2, reinterpret_cast<void *>(&CLoginDeviceMdl::OnConnectState), hook);
        if (r.alarmStates)
            adapter->SetCallback(3, reinterpret_cast<void *>(&CLoginDeviceMdl::OnAlarmState), hook);
        adapter->SetCallback(0, reinterpret_cast<void *>(&CLoginDeviceMdl::OnDeviceMessage), hook);
        m_adapters.push_back(std::move(adapter));
    }
    m_reloginThread.setObjectName(QStringLiteral("Relogin"));
    m_reloginThread.SetCallback(&CLoginDeviceMdl::ReloginEntry, this);
    m_reloginThread.start(QThread::InheritPriority);
    m_alarmThread.setObjectName(QStringLiteral("LoginAlarms"));
    m_alarmThread.SetCallback(&CLoginDeviceMdl::AlarmEntryPoint, this);
    m_alarmThread.start(QThread::InheritPriority);
    m_linkStatusThread.setObjectName(QStringLiteral("LinkStatus"));
    m_linkStatusThread.SetCallback(&CLoginDeviceMdl::LinkStatusEntry, this);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    m_stopping = true;
    // No request is handled any more: a log-in under way ends first.
    StopThread(-1);
    wait();
    StepLine("RegisterAllCallback before");
    // Returns once no device-library thread runs one of them.
    for (const auto &adapter : m_adapters) {
        adapter->SetCallback(1, nullptr, nullptr);
        adapter->SetCallback(0, nullptr, nullptr);
        adapter->SetCallback(2, nullptr, nullptr);
        adapter->SetCallback(3, nullptr, nullptr);
    }
    StepLine("StopReloginThread() before");
    {
        QMutexLocker lock(&m_listMutex);
        m_reloginStop = true;
        m_listChanged.wakeAll();
    }
    m_reloginThread.wait();
    StepLine("StopAlarmThread() before");
    {
        QMutexLocker lock(&m_alarmMutex);
        m_alarmStop = true;
        m_alarmQueued.wakeAll();
    }
    m_alarmThread.wait();
    StepLine("StopCheckAllDevLinkStatus() before");
    StopCheckAllDevLinkStatus();
    LogoutAll();
}

// ---------------------------------------------------------------- lists

void CLoginDeviceMdl::AddReloginDevice(int deviceId)
{
    const unsigned attempts = EndedAttempts(deviceId);
    QMutexLocker lock(&m_listMutex);
    TakeOffListsLocked(deviceId);
    m_loginList.push_back(deviceId);
    m_queuedAt[deviceId] = attempts;
    m_listChanged.wakeAll();
}

void CLoginDeviceMdl::AddUnreachableDevice(int deviceId)
{
    const unsigned attempts = EndedAttempts(deviceId);
    QMutexLocker lock(&m_listMutex);
    TakeOffListsLocked(deviceId);
    m_retryList.push_back(deviceId);
    m_queuedAt[deviceId] = attempts;
    m_listChanged.wakeAll();
}

void CLoginDeviceMdl::ReloginDevice(int deviceId)
{
    // The log-out waits for a log-in of the device under way: the relogin
    // worker does it right before the new log-in, so the caller never waits.
    const unsigned attempts = EndedAttempts(deviceId);
    QMutexLocker lock(&m_listMutex);
    m_logoutFirst.insert(deviceId);
    TakeOffListsLocked(deviceId);
    m_loginList.push_back(deviceId);
    m_queuedAt[deviceId] = attempts;
    m_listChanged.wakeAll();
}

std::list<int> CLoginDeviceMdl::ReloginDevices() const
{
    QMutexLocker lock(&m_listMutex);
    return m_loginList;
}

std::list<int> CLoginDeviceMdl::UnreachableDevices() const
{
    QMutexLocker lock(&m_listMutex);
    return m_retryList;
}

QByteArray CLoginDeviceMdl::LoginKey(const Tesra_DeviceInfo &record)
{
    // A digest: no further copy of the password is kept.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &field :
        { fieldBytes(record.Address, sizeof(record.Address)), fieldBytes(record.UserName, sizeof(record.UserName)),
            fieldBytes(record.Password, sizeof(record.Password)), fieldBytes(record.CloudID, sizeof(record.CloudID)),
            QByteArray::number(record.Port) + ' ' + QByteArray::number(record.LoginType) + ' '
                + QByteArray::number(record.Vendor) }) {
        hash.addData(QByteArray::number(field.size()) + ':' + field);
    }
    return hash.result();
}

unsigned CLoginDeviceMdl::EndedAttempts(int deviceId)
{
    QMutexLocker lock(&m_deviceLocksMutex);
    const auto it = m_loginAttempts.find(deviceId);
    return it == m_loginAttempts.end() ? 0 : it->second.ended;
}

void CLoginDeviceMdl::NoteAttempt(int deviceId, const Tesra_DeviceInfo &sent, int result)
{
    const QByteArray key = LoginKey(sent);
    QMutexLocker lock(&m_deviceLocksMutex);
    LoginAttempt &attempt = m_loginAttempts[deviceId];
    ++attempt.ended;
    attempt.result = result;
    attempt.key = key;
}

int CLoginDeviceMdl::RefusedMeanwhile(int deviceId, unsigned seen, const Tesra_DeviceInfo &record)
{
    const QByteArray key = LoginKey(record);
    QMutexLocker lock(&m_deviceLocksMutex);
    const auto it = m_loginAttempts.find(deviceId);
    if (it == m_loginAttempts.end() || it->second.ended == seen || !IsFinalFailure(it->second.result)
        || it->second.key != key)
        return 0;
    return it->second.result;
}

int CLoginDeviceMdl::LastResultAsItIs(const Tesra_DeviceInfo &record)
{
    const QByteArray key = LoginKey(record);
    QMutexLocker lock(&m_deviceLocksMutex);
    const auto it = m_loginAttempts.find(record.DeviceID);
    return it != m_loginAttempts.end() && it->second.key == key ? it->second.result : 0;
}

std::shared_ptr<QMutex> CLoginDeviceMdl::DeviceLock(int deviceId)
{
    QMutexLocker lock(&m_deviceLocksMutex);
    std::shared_ptr<QMutex> &entry = m_deviceLocks[deviceId];
    if (!entry)
        entry = std::make_shared<QMutex>();
    return entry;
}

// ---------------------------------------------------------------- messages

void CLoginDeviceMdl::PostNotify(int id, int deviceId, int value, int extra)
{
    LogicQueueMsg note;
    note.msg.Id() = id;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    DeviceStateNote { deviceId, value, extra }.To(note.msg);
    note.source = MODULE_LOGIN;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CLoginDeviceMdl::PostLoginResult(int deviceId, int failure)
{
    // The extra value tells the live-view handle that the attempt failed, with
    // its code, so no window waits for a log-in that did not happen.
    PostNotify(MSG_NOTE_DEVICE_STATE, deviceId, 0, failure);
}

int CLoginDeviceMdl::OnRequest(const LogicQueueMsg &message)
{
    if (message.msg.Id() == MSG_LOGIN_DEVICE)
        return HandleLoginDevice(message);
    return 0;
}

int CLoginDeviceMdl::OnNotify(const LogicQueueMsg &message)
{
    if (message.msg.Id() == MSG_LOGIN_FREE_ADDRESS) {
        HandleAutoGetAddress(message);
        return 0;
    }
    if (message.msg.Id() == MSG_LOGIN_CHANGE_ADDRESS) {
        HandleModifyDeviceIP(message);
        return 0;
    }
    if (message.msg.Id() != MSG_LOGIN_LOGOUT)
        return 0;
    // The log-out handshake: a result given with the request stands as it is.
    int result = message.msg.Result();
    if (result == 0) {
        const DeviceStateNote logout = DeviceStateNote::From(message.msg);
        result = LogoutDevice(logout.device, logout.value);
    }
    IModuleHost::Current()->EndRemovalHandshake(result);
    return 0;
}

int CLoginDeviceMdl::HandleLoginDevice(const LogicQueueMsg &request)
{
    const int deviceId = request.msg.DeviceId();
    bool changed = false;
    const int result = ConnectDevice(deviceId, &changed);
    if (changed)
        PostNotify(MSG_NOTE_DEVICE_CHANNELS, deviceId);
    if (result == 0 || result == 1) {
        LogicQueueMsg answer;
        MakeAnswer(request, &answer, result);
        PushMessage(Parent(), answer);
        PostLoginResult(deviceId, result == 0 ? -1 : 0);
        return 0;
    }
    if (result < 0)
        PostLoginResult(deviceId, result);
    return result;
}

// ---------------------------------------------------------------- log-in and log-out

int CLoginDeviceMdl::ConnectDevice(int deviceId, bool *channelsChanged, bool *loggedOut, const unsigned *queuedAt)
{
    if (channelsChanged)
        *channelsChanged = false;
    if (loggedOut)
        *loggedOut = false;
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    if (!store)
        return -1;
    if (!store->getDeviceById(deviceId))
        return -2;
    // One log-in of a device at a time: a second one waits and then finds
    // the device logged in, or refused.
    const std::shared_ptr<QMutex> deviceLock = DeviceLock(deviceId);
    const unsigned attemptsSeen = queuedAt ? *queuedAt : EndedAttempts(deviceId);
    QMutexLocker locked(deviceLock.get());
    const DeviceInfoPtr record = store->getDeviceById(deviceId);
    if (!record)
        return -2;
    // A relogin taken off the list before the user's log-out waited for it
    // at the device lock: the device stays logged out.
    if (loggedOut && host->GetDeviceLoginState(deviceId) == STATE_LOGGED_OUT) {
        *loggedOut = true;
        return 0;
    }
    // Keeps the device's status block alive while the adapter writes into it.
    const int32_t block = store->refDevice(deviceId);
    struct BlockRef
    {
        CDeviceInfoManager *store;
        int32_t block;
        ~BlockRef() { store->derefDevice(block); }
    } blockRef { store.get(), block };

    std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(record->DeviceType, record->Vendor);
    if (!adapter)
        return 0;
    if (host->GetDeviceLoginState(deviceId) == STATE_ONLINE)
        return host->GetClientType() == 1 ? 100 : 1;
    // A refusal of the same log-in that came while this one waited answers
    // it: the device would only refuse again, and the host hears it once.
    const int refused = RefusedMeanwhile(deviceId, attemptsSeen, *record);
    if (refused < 0)
        return refused;

    Tesra_DeviceInfo sent = *record;
    const QString address = fieldText(sent.Address, sizeof(sent.Address));
    if (sent.LoginHandle > 0) {
        // A session left from before: closed before the new log-in.
        qCDebug(lcModules).noquote() << "pSocket->DisconnectDevice() before" << address << sent.LoginType << Now();
        CWriteLogThread::Instance()->WriteLog(QStringLiteral("pSocket->DisconnectDevice() before IP:%1 Type:%2 Time:%3")
                                                  .arg(address)
                                                  .arg(sent.LoginType)
                                                  .arg(Now()));
        adapter->DisconnectDevice(sent.LoginHandle);
        qCDebug(lcModules).noquote() << "pSocket->DisconnectDevice() after" << address << sent.LoginType << Now();
    }
    host->SetDeviceLoginState(deviceId, STATE_CONNECTING);

    Tesra_DeviceInfo work;
    int handle = 0;
    for (int again = kEditedLoginRetries;; --again) {
        work = sent;
        // An adapter that gives up before it reports leaves the device offline.
        work.Status = 0;
        const QString asked = fieldText(sent.Address, sizeof(sent.Address));
        qCDebug(lcModules).noquote() << "pSocket->ConnectDevice() before" << asked << sent.LoginType << Now();
        handle = adapter->ConnectDevice(sent, &work);
        if (m_stopping.load()) {
            qCDebug(lcModules) << " ConnectDevice Return by ExitThread";
            // Nobody will log this session out later.
            if (handle > 0)
                adapter->DisconnectDevice(handle);
            return work.Status;
        }
        qCDebug(lcModules).noquote() << "pSocket->ConnectDevice() after" << asked << sent.LoginType << Now();
        if (handle > 0 || again == 0)
            break;
        // An edit stored other log-in fields while the device was asked: the
        // failure answers fields it no longer has (the password the operator
        // has just put right), so it is asked again at once with the new
        // ones. (A session the old ones made is replaced by the edit's own
        // log-out and log-in.)
        const DeviceInfoPtr edited = store->getDeviceById(deviceId);
        std::shared_ptr<ISocketInterFace> editedAdapter
            = edited ? getSocketInterface(edited->DeviceType, edited->Vendor) : nullptr;
        if (!editedAdapter || LoginKey(*edited) == LoginKey(sent))
            break;
        qCDebug(lcModules) << "device" << deviceId << "edited during its log-in: asked again with its new log-in";
        sent = *edited;
        adapter = std::move(editedAdapter);
    }

    int result = 0;
    bool stored = false;
    if (handle > 0) {
        for (int32_t further : { work.LoginHandle3, work.LoginHandle2 }) {
            if (further > 0)
                adapter->DisconnectDevice(further);
        }
        if (CLibSettings::AutoSyncSystemTime() && SyncsClockAtLogin(work))
            adapter->SyncTime(handle);
        adapter->SetupAlarmChan(handle, true);
        if (work.Status < 1)
            work.Status = 1;
        // Online before the record names the session: a host that sees the
        // record online may open video at once, and a loss of the session,
        // which finds the device by its handle, must not be overwritten by
        // this log-in finishing.
        host->SetDeviceLoginState(deviceId, STATE_ONLINE);
        bool changed = false;
        stored = store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &d) {
            const Tesra_DeviceInfo before = d;
            TakeLoginFields(d, sent, work);
            changed = CountsDiffer(before, d);
            d.LoginHandle = handle;
            if (d.LoginHandle2 == sent.LoginHandle2)
                d.LoginHandle2 = 0;
            if (d.LoginHandle3 == sent.LoginHandle3)
                d.LoginHandle3 = 0;
        });
        if (stored) {
            if (changed)
                store->saveDevice(deviceId);
            if (channelsChanged)
                *channelsChanged = changed;
        } else {
            host->SetDeviceLoginState(deviceId, STATE_CONNECTING);
        }
        result = 100;
    } else {
        // A failure reads as one, also when the adapter reported no code.
        if (work.Status > 0)
            work.Status = 0;
        result = work.Status;
        stored = store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &d) {
            d.Status = work.Status;
            if (sent.LoginHandle > 0 && d.LoginHandle == sent.LoginHandle)
                d.LoginHandle = 0;
        });
    }
    if (!stored) {
        // Removed while it logged in.
        if (handle > 0)
            adapter->DisconnectDevice(handle);
        return -2;
    }
    NoteAttempt(deviceId, sent, result);
    // The log-in asked with what is stored now: the log-out and log-in an
    // edit queued meanwhile is done by it.
    if (const DeviceInfoPtr now = store->getDeviceById(deviceId); now && LoginKey(*now) == LoginKey(sent)) {
        QMutexLocker lists(&m_listMutex);
        m_logoutFirst.erase(deviceId);
    }
    // The host may call back into the library from the event.
    locked.unlock();
    host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOGIN_STATE, deviceId, 0, work.Status, 0, 0, 0);
    return result;
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int loginHandle, bool keepCurrentSession)
{
    qCDebug(lcModules).noquote() << " CLoginDeviceMdl::LogoutDevice  lDevID " << deviceId << " lLoginID "
                                 << loginHandle;
    const bool lost = loginHandle != 0 && loginHandle != -1;
    // A refusal of the credentials belongs to the lost session's handshake;
    // any other log-out ends it.
    int refusal = 0;
    {
        QMutexLocker lock(&m_listMutex);
        const auto it = m_refusedLogins.find(deviceId);
        if (it != m_refusedLogins.end()) {
            refusal = lost ? it->second : 0;
            m_refusedLogins.erase(it);
        }
    }
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    if (!store || !store->getDeviceById(deviceId))
        return -1;
    const std::shared_ptr<QMutex> deviceLock = DeviceLock(deviceId);
    QMutexLocker locked(deviceLock.get());
    const DeviceInfoPtr record = store->getDeviceById(deviceId);
    if (!record)
        return -1;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(record->DeviceType, record->Vendor);
    if (!adapter)
        return -1;
    if (loginHandle == -1) {
        // Logged out on request: a retry still queued would log it in again.
        QMutexLocker lock(&m_listMutex);
        TakeOffListsLocked(deviceId);
    }
    const int state = host->GetDeviceLoginState(deviceId);
    if (state == STATE_NONE || state == STATE_LOGGED_OUT)
        return 0;
    if (keepCurrentSession && state == STATE_ONLINE && LastResultAsItIs(*record) == 100)
        return 0;
    if (lost && record->LoginHandle > 0 && record->LoginHandle != loginHandle) {
        // A new log-in took the lost one's place meanwhile: only the lost
        // session goes, the device stays as it is.
        adapter->DisconnectDevice(loginHandle);
        return 1;
    }
    if (lost) {
        // Whatever the adapter says of the dead session, the device is
        // offline and must come back.
        adapter->DisconnectDevice(loginHandle);
    } else if (record->LoginHandle > 0 && !adapter->DisconnectDevice(record->LoginHandle)) {
        return -1;
    }
    for (int32_t further : { record->LoginHandle2, record->LoginHandle3 }) {
        if (further > 0)
            adapter->DisconnectDevice(further);
    }
    store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &d) {
        d.LoginHandle = 0;
        d.LoginHandle2 = 0;
        d.LoginHandle3 = 0;
        if (refusal < 0)
            d.Status = refusal;
    });
    // A device that refuses the credentials ends as a log-in refused so: the
    // last log-in failed (state 1), and it is not tried again until queued.
    host->SetDeviceLoginState(deviceId,
        refusal < 0             ? STATE_CONNECTING
            : lost              ? STATE_LOST
            : loginHandle == -1 ? STATE_LOGGED_OUT
                                : STATE_NONE);
    locked.unlock();
    if (lost) {
        host->ResetOpenChannels(deviceId);
        if (refusal == 0)
            AddReloginDevice(deviceId);
    } else {
        PostNotify(MSG_NOTE_DEVICE_STATE, deviceId);
    }
    PostNotify(MSG_NOTE_DEVICE_LOGGED_OUT, deviceId);
    if (refusal < 0) {
        host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOGIN_STATE, deviceId, 0, refusal, 0, 0, 0);
        PostLoginResult(deviceId, refusal);
    }
    return 1;
}

void CLoginDeviceMdl::LogoutAll()
{
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    if (!store)
        return;
    for (const DeviceInfoPtr &device : store->allDevices()) {
        if (device->LoginHandle <= 0)
            continue;
        const std::shared_ptr<QMutex> deviceLock = DeviceLock(device->DeviceID);
        QMutexLocker locked(deviceLock.get());
        const DeviceInfoPtr record = store->getDeviceById(device->DeviceID);
        const std::shared_ptr<ISocketInterFace> adapter
            = record ? getSocketInterface(record->DeviceType, record->Vendor) : nullptr;
        if (!adapter || record->LoginHandle <= 0)
            continue;
        for (int32_t handle : { record->LoginHandle, record->LoginHandle2, record->LoginHandle3 }) {
            if (handle > 0)
                adapter->DisconnectDevice(handle);
        }
        store->modifyDevice(record->DeviceID, [](Tesra_DeviceInfo &d) {
            d.LoginHandle = 0;
            d.LoginHandle2 = 0;
            d.LoginHandle3 = 0;
        });
        host->SetDeviceLoginState(record->DeviceID, STATE_NONE);
    }
}

// ---------------------------------------------------------------- relogin worker

void CLoginDeviceMdl::ReloginEntry(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->ReloginProcess();
}

bool CLoginDeviceMdl::TakeNextDevice(int *deviceId)
{
    QMutexLocker lock(&m_listMutex);
    while (!m_reloginStop) {
        if (!m_loginList.empty()) {
            *deviceId = m_loginList.front();
            m_loginList.pop_front();
            return true;
        }
        if (m_retryList.empty()) {
            m_listChanged.wait(&m_listMutex);
            continue;
        }
        const int id = m_retryList.front();
        m_retryList.pop_front();
        // One retry a second at most; a device queued for log-in meanwhile
        // goes first. The paused id counts as queued: queueing it again or
        // taking it off the lists lets it go.
        m_pausedId = id;
        const QDeadlineTimer pause(1000);
        while (!m_reloginStop && m_loginList.empty() && m_pausedId == id && m_listChanged.wait(&m_listMutex, pause)) { }
        const bool kept = m_pausedId == id;
        m_pausedId = 0;
        if (m_reloginStop)
            return false;
        if (!kept)
            continue;
        if (m_loginList.empty()) {
            *deviceId = id;
            return true;
        }
        m_retryList.push_front(id);
    }
    return false;
}

void CLoginDeviceMdl::TakeOffListsLocked(int deviceId)
{
    m_loginList.remove(deviceId);
    m_retryList.remove(deviceId);
    if (m_pausedId == deviceId) {
        m_pausedId = 0;
        m_listChanged.wakeAll();
    }
}

void CLoginDeviceMdl::ReloginProcess()
{
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    int deviceId = 0;
    while (TakeNextDevice(&deviceId)) {
        bool logoutFirst = false;
        unsigned queuedAt = 0;
        {
            QMutexLocker lock(&m_listMutex);
            logoutFirst = m_logoutFirst.erase(deviceId) != 0;
            const auto queued = m_queuedAt.find(deviceId);
            if (queued != m_queuedAt.end())
                queuedAt = queued->second;
        }
        // An edit's log-out: of a session made before the edit (a log-in that
        // asked with the edited fields meanwhile stays).
        if (logoutFirst)
            LogoutDevice(deviceId, 0, true);
        const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
        DeviceInfoPtr record = store ? store->getDeviceById(deviceId) : nullptr;
        if (!record)
            continue;
        if (host->GetClientType() == 1) {
            const QByteArray skedraAddress = fieldBytes(record->Address, sizeof(record->Address));
            if (!host->IsSkedraDevice(deviceId)) {
                qCDebug(lcModules).noquote() << "TesraClientType_Skedra   " << skedraAddress << " No in Skedra";
                continue;
            }
            qCDebug(lcModules).noquote() << "TesraClientType_Skedra   " << skedraAddress << " in Skedra";
        }
        const AutoStepResult step = AutoModifyAddress(*record);
        if (step == AUTO_DROP)
            continue;
        if (step == AUTO_RETRY) {
            AddUnreachableDevice(deviceId);
            continue;
        }
        // The step may have moved the device.
        record = store->getDeviceById(deviceId);
        if (!record)
            continue;
        const QByteArray address = fieldBytes(record->Address, sizeof(record->Address));
        if (record->LoginType == 0 || record->LoginType == -1) {
            if (!pingHost(address.constData(), 1000)) {
                host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOGIN_STATE, deviceId, 0, -3, 0, 0, 0);
                AddUnreachableDevice(deviceId);
                qCDebug(lcModules).noquote() << "Ping " << address << " Failed";
                PostLoginResult(deviceId, -3);
                continue;
            }
        }
        bool changed = false;
        bool loggedOut = false;
        const int result = ConnectDevice(deviceId, &changed, &loggedOut, &queuedAt);
        if (m_stopping.load())
            break;
        if (loggedOut)
            continue;
        if (result > 0 || result == -2) {
            if (result == 100)
                PostLoginResult(deviceId, 0);
            else if (result == -2)
                PostLoginResult(deviceId, -2);
            // The device was in no list when it was taken, so an entry now
            // was queued during this log-in. It goes unless it asks for more
            // than this log-in gave: an edit's log-out first, or a loss or
            // log-out since (those set the state before they queue).
            QMutexLocker lock(&m_listMutex);
            if (result == -2
                || (m_logoutFirst.count(deviceId) == 0 && host->GetDeviceLoginState(deviceId) == STATE_ONLINE))
                TakeOffListsLocked(deviceId);
        } else {
            if (!IsFinalFailure(result))
                AddUnreachableDevice(deviceId);
            PostLoginResult(deviceId, result < 0 ? result : -1);
        }
        // A short breath between log-ins; only the stop ends it early.
        QMutexLocker lock(&m_listMutex);
        const QDeadlineTimer pause(100);
        while (!m_reloginStop && m_listChanged.wait(&m_listMutex, pause)) { }
    }
}

// ---------------------------------------------------------------- alarms

void CLoginDeviceMdl::OnDeviceMessage(
    int loginHandle, int alarmType, int kind, const char *data, int length, void *user)
{
    if (auto *hook = static_cast<FamilyHook *>(user))
        hook->module->QueueDeviceMessage(hook->family, loginHandle, alarmType, kind, data, length);
}

void CLoginDeviceMdl::QueueDeviceMessage(
    int family, int loginHandle, int alarmType, int kind, const char *data, int length)
{
    // The worker reads eleven values: a shorter record would be read past its end.
    if (loginHandle <= 0 || !data || length < kAlarmRecordSize)
        return;
    // The kind names the devices the record is of; the maker's adapter
    // speaks for vendor type 7 as well.
    const int vendor = kind == 7 && family == 0 ? 7 : family;
    if (kind != 0 && kind != 1 && kind != 3 && kind != 7)
        return;
    const DeviceInfoPtr device = DeviceOfFamily(vendor, loginHandle);
    if (!device)
        return;
    AlarmEntry entry;
    entry.deviceId = device->DeviceID;
    entry.loginHandle = loginHandle;
    entry.alarmType = alarmType;
    entry.length = std::min(length, kMaxAlarmData);
    std::memcpy(entry.data, data, static_cast<size_t>(entry.length));
    QMutexLocker lock(&m_alarmMutex);
    m_alarmQueue.push_back(entry);
    m_alarmQueued.wakeOne();
}

void CLoginDeviceMdl::AlarmEntryPoint(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->AlarmProcess();
}

void CLoginDeviceMdl::AlarmProcess()
{
    QMutexLocker lock(&m_alarmMutex);
    while (!m_alarmStop) {
        if (m_alarmQueue.empty()) {
            m_alarmQueued.wait(&m_alarmMutex);
            continue;
        }
        const AlarmEntry entry = m_alarmQueue.front();
        m_alarmQueue.pop_front();
        lock.unlock();
        LogicQueueMsg note;
        note.msg.Id() = MSG_NOTE_DEVICE_ALARM;
        note.msg.Kind() = LOGIC_MSG_NOTIFY;
        DeviceAlarmNote alarm;
        alarm.device = entry.deviceId;
        alarm.channel = WordAt(entry.data, 0);
        alarm.alarmType = entry.alarmType;
        alarm.state = WordAt(entry.data, 2);
        alarm.time = AlarmTime(entry.data);
        alarm.To(note.msg);
        note.source = MODULE_LOGIN;
        note.dest = MODULE_DISPATCHER;
        PostMessage(note);
        lock.relock();
    }
}

// ---------------------------------------------------------------- connection events

void CLoginDeviceMdl::OnDisconnect(int reason, int loginHandle, void *user)
{
    if (auto *hook = static_cast<FamilyHook *>(user))
        hook->module->OnConnectionLost(hook->family, loginHandle, reason);
}

void CLoginDeviceMdl::OnConnectionLost(int family, int loginHandle, int refusal)
{
    const DeviceInfoPtr device = DeviceOfFamily(family, loginHandle);
    if (!device) {
        PostNotify(MSG_NOTE_CONNECTION_LOST, 0, loginHandle);
        return;
    }
    if (IsFinalFailure(refusal)) {
        // The session's end is the log-in's answer: the handshake reports it.
        QMutexLocker lock(&m_listMutex);
        m_refusedLogins[device->DeviceID] = refusal;
    }
    // The live-view handle closes the device's windows and answers with the
    // log-out handshake (MSG_LOGIN_LOGOUT), which queues the device for a new log-in.
    IModuleHost::Current()->SetDeviceLoginState(device->DeviceID, STATE_LOST);
    PostNotify(MSG_NOTE_DEVICE_STATE, device->DeviceID, loginHandle);
}

void CLoginDeviceMdl::OnAlarmState(int loginHandle, int lost, int httpStatus, const char *cause, void *user)
{
    if (auto *hook = static_cast<FamilyHook *>(user))
        hook->module->OnAlarmsState(hook->family, loginHandle, lost != 0, httpStatus, cause);
}

void CLoginDeviceMdl::OnAlarmsState(int family, int loginHandle, bool lost, int httpStatus, const char *cause)
{
    const DeviceInfoPtr device = DeviceOfFamily(family, loginHandle);
    if (!device)
        return;
    // The text lives while the host's callback runs: the event is raised here.
    IModuleHost::Current()->NotifyUser(TESRA_EVENT_DEVICE, lost ? TESRA_DEVICE_ALARMS_LOST : TESRA_DEVICE_ALARMS_BACK,
        device->DeviceID, 0, lost ? httpStatus : 0, lost ? reinterpret_cast<intptr_t>(cause ? cause : "") : 0, 0, 0);
}

void CLoginDeviceMdl::OnConnectState(int loginHandle, int, int value, void *user)
{
    if (auto *hook = static_cast<FamilyHook *>(user))
        hook->module->OnConnectionNotice(hook->family, loginHandle, value);
}

void CLoginDeviceMdl::OnConnectionNotice(int family, int loginHandle, int value)
{
    const DeviceInfoPtr device = DeviceOfFamily(family, loginHandle);
    if (!device)
        return;
    // The live-view module ends the recordings that took the stream, of
    // every device type (they would stay running on a stream that is gone),
    // and tells the host of the window's stream it opens again.
    LogicQueueMsg lost;
    lost.msg.Id() = MSG_LIVE_STREAM_LOST;
    lost.msg.Kind() = LOGIC_MSG_NOTIFY;
    lost.msg.DeviceId() = device->DeviceID;
    lost.msg.At(LogicField::kChannel) = value;
    lost.source = MODULE_LOGIN;
    lost.dest = MODULE_MONITOR;
    PostMessage(lost);
}

// ---------------------------------------------------------------- link status

void CLoginDeviceMdl::StartCheckAllDevLinkStatus()
{
    {
        QMutexLocker lock(&m_linkStatusMutex);
        m_linkStatusStop = false;
    }
    m_linkStatusThread.start(QThread::InheritPriority);
}

void CLoginDeviceMdl::StopCheckAllDevLinkStatus()
{
    {
        QMutexLocker lock(&m_linkStatusMutex);
        m_linkStatusStop = true;
        m_linkStatusWake.wakeAll();
    }
    m_linkStatusThread.wait();
}

void CLoginDeviceMdl::LinkStatusEntry(void *user)
{
    static_cast<CLoginDeviceMdl *>(user)->CheckAllDevLinkStatus();
}

bool CLoginDeviceMdl::LinkStatusPause(int ms)
{
    QMutexLocker lock(&m_linkStatusMutex);
    const QDeadlineTimer deadline(ms);
    while (!m_linkStatusStop && m_linkStatusWake.wait(&m_linkStatusMutex, deadline)) { }
    return !m_linkStatusStop;
}

void CLoginDeviceMdl::CheckAllDevLinkStatus()
{
    if (!LinkStatusPause(500))
        return;
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    if (!store)
        return;
    const int count = store->deviceCount();
    for (int position = 0; position < count && !m_linkStatusStop; ++position) {
        const DeviceInfoPtr device = store->getDeviceAt(position);
        if (!device)
            continue;
        // A device that refused its log-in's credentials is tried again only
        // when asked (an edit, the host's log-in): this pass would only be
        // refused again, and the host would hear the refusal twice.
        if (IsFinalFailure(LastResultAsItIs(*device)))
            continue;
        const QByteArray address = fieldBytes(device->Address, sizeof(device->Address));
        if (!address.isEmpty()) {
            if (pingHost(address.constData(), 200))
                AddReloginDevice(device->DeviceID);
            else
                AddUnreachableDevice(device->DeviceID);
        } else if (device->CloudID[0] != 0) {
            AddUnreachableDevice(device->DeviceID);
        }
        if (!LinkStatusPause(10))
            return;
    }
}

// ---------------------------------------------------------------- address changes without log-in

namespace {

bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

QString PartsAddress(const int parts[4], int last)
{
    return QString::asprintf("%d.%d.%d.%d", parts[0], parts[1], parts[2], last);
}

QString Gateway(const int parts[4])
{
    return QString::asprintf("%d.%d.%d.1", parts[0], parts[1], parts[2]);
}

void WipePassword(Tesra_ModifyIPInfo &request)
{
    volatile char *secret = request.password;
    for (size_t i = 0; i < sizeof(request.password); ++i)
        secret[i] = 0;
}

std::string IdText(const char *serial, size_t serialSize, const char *mac, size_t macSize)
{
    return (fieldBytes(serial, serialSize) + '_' + fieldBytes(mac, macSize)).toStdString();
}

} // namespace

void CLoginDeviceMdl::HandleAutoGetAddress(const LogicQueueMsg &message)
{
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const int value = message.msg.DeviceId();
    auto *lan = static_cast<Tesra_LanDeviceInfo *>(message.msg.Address36());
    LocalInterfaceInfo local;
    int parts[4] = {};
    if (!lan || !CLocalInterface::Get(&local) || !CLocalInterface::AddressParts(local, parts)) {
        host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_ADDRESS_FOUND, value, 0, -1, 0, 0, 0);
        return;
    }
    copyTextField(lan->MAC, sizeof(lan->MAC), local.mac);
    copyTextField(lan->IP, sizeof(lan->IP), local.address);
    copyTextField(lan->Submask, sizeof(lan->Submask), local.mask);
    copyTextField(lan->Gateway, sizeof(lan->Gateway), Gateway(parts));
    int result = 0;
    for (int i = 1; i <= 254 && parts[3] + i < 255; ++i) {
        if (IsStopping() || m_stopping.load())
            break;
        const QString candidate = PartsAddress(parts, parts[3] + i);
        if (!pingHost(candidate.toUtf8().constData(), 1000)) {
            copyTextField(lan->IP, sizeof(lan->IP), candidate);
            result = 1;
            break;
        }
    }
    if (result == 0)
        copyTextField(lan->IP, sizeof(lan->IP), PartsAddress(parts, parts[3] + 1));
    host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_ADDRESS_FOUND, value, 0, result, 0, 0, 0);
}

void CLoginDeviceMdl::HandleModifyDeviceIP(const LogicQueueMsg &message)
{
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const int deviceId = message.msg.DeviceId();
    auto *request = static_cast<Tesra_ModifyIPInfo *>(message.msg.Address36());
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    int result = -1;
    if (deviceId == 0) {
        qCDebug(lcModules).noquote() << "HandleModifyDeviceIP Failed lDeviceID " << deviceId;
    } else if (const DeviceInfoPtr record = request && store ? store->getDeviceById(deviceId) : nullptr) {
        const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(record->DeviceType, record->Vendor);
        if (!adapter) {
            qCDebug(lcModules).noquote() << "HandleModifyDeviceIP Failed pDevInfo->devcType " << record->DeviceType
                                         << "  pDevInfo->vendorType " << record->Vendor;
        } else {
            Tesra_LanDeviceInfo &lan = request->lanDevInfo;
            const std::string idText = IdText(lan.SerialNo, sizeof(lan.SerialNo), lan.MAC, sizeof(lan.MAC));
            LocalInterfaceInfo local;
            if (CLocalInterface::Get(&local))
                copyTextField(request->localMac, sizeof(request->localMac), local.mac);
            request->flag = 1;
            result = adapter->ModifyIPWithoutLogin(request);
            qCDebug(lcModules).noquote() << "ModifyIPWithoutLogin Ret " << result;
            if (result > 0) {
                host->UpdateLanDevice(idText, lan);
                const int moved = host->DeviceIdOf(idText);
                Tesra_DeviceInfo copy;
                if (moved <= 0 || !store->copyDevice(moved, &copy)) {
                    result = 0;
                } else {
                    const QByteArray ip = fieldBytes(lan.IP, sizeof(lan.IP));
                    if (fieldBytes(copy.Name, sizeof(copy.Name)) == fieldBytes(copy.Address, sizeof(copy.Address)))
                        copyTextField(copy.Name, sizeof(copy.Name), ip);
                    copyTextField(copy.Address, sizeof(copy.Address), ip);
                    copy.Port = lan.TcpPort;
                    if (host->EditDevice(moved, copy) < 0) {
                        result = -1;
                    } else {
                        host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_ADDRESS_CHANGED, deviceId, 0, 1, 0, 0, 0);
                        LogoutDevice(moved, 0);
                        AddReloginDevice(moved);
                        return;
                    }
                }
            }
        }
    }
    host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_ADDRESS_CHANGED, deviceId, 0, result, 0, 0, 0);
}

CLoginDeviceMdl::AutoStepResult CLoginDeviceMdl::AutoModifyAddress(const Tesra_DeviceInfo &record)
{
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    const bool enabled = m_bAutoModifyDeviceIP.load();
    const std::string idText = IdText(record.CloudID, sizeof(record.CloudID), record.MAC, sizeof(record.MAC));
    Tesra_LanDeviceInfo lan;
    std::memset(&lan, 0, sizeof(lan));
    const int found = host->FindLanDevice(idText, &lan);
    qCDebug(lcModules).noquote() << "###################m_bAutoModifyDeviceIP" << enabled << "nIsFinded" << found;
    if (!enabled || !IsMakerVendor(record.Vendor))
        return AUTO_GO_ON;
    // A lookup by a partial ID text can find another device: only the
    // device's own serial number is moved.
    const QByteArray serial = fieldBytes(lan.SerialNo, sizeof(lan.SerialNo));
    if (found > 0 && serial != fieldBytes(record.CloudID, sizeof(record.CloudID)))
        return AUTO_GO_ON;

    const QByteArray address = fieldBytes(record.Address, sizeof(record.Address));
    Tesra_LanDeviceInfo atAddress;
    std::memset(&atAddress, 0, sizeof(atAddress));
    int count = 0;
    if (!address.isEmpty() && address.size() < static_cast<int>(sizeof(atAddress.IP))) {
        copyTextField(atAddress.IP, sizeof(atAddress.IP), address);
        count = host->CountLanDevicesAtAddress(atAddress);
    }
    const bool answered = pingHost(address.constData(), 1000);
    if (address.isEmpty() || !(count > 1 || (!answered && found > 0)))
        return AUTO_GO_ON;
    const QString lanIp = fieldText(lan.IP, sizeof(lan.IP));
    const QString lanMac = fieldText(lan.MAC, sizeof(lan.MAC));
    qCDebug(lcModules).noquote() << QStringLiteral(
        "#######################Ping IP:%1 ,MAC: %2 timeout or error nAddrCount = %3 ping Result = %4")
                                        .arg(lanIp, lanMac)
                                        .arg(count)
                                        .arg(answered ? 1 : 0);
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(record.DeviceType, record.Vendor);
    if (!adapter)
        return AUTO_DROP;
    if (found < 1 || lanMac.isEmpty())
        return AUTO_RETRY;
    qCDebug(lcModules).noquote()
        << QStringLiteral("##################Find the ping timeout device IP:%1, MAC:%2 nearby").arg(lanIp, lanMac);

    LocalInterfaceInfo local;
    int parts[4] = {};
    if (!CLocalInterface::Get(&local) || !CLocalInterface::AddressParts(local, parts))
        return AUTO_GO_ON;
    Tesra_ModifyIPInfo request;
    std::memset(&request, 0, sizeof(request));
    request.lanDevInfo = lan;
    copyTextField(request.localMac, sizeof(request.localMac), local.mac);
    for (int j = 11; j <= 254; ++j) {
        if (j == parts[3])
            continue;
        if (m_stopping.load())
            break;
        const QString candidate = PartsAddress(parts, j);
        if (pingHost(candidate.toUtf8().constData(), 1000))
            continue;
        Tesra_LanDeviceInfo probe;
        std::memset(&probe, 0, sizeof(probe));
        copyTextField(probe.IP, sizeof(probe.IP), candidate);
        if (host->CountLanDevicesAtAddress(probe) > 0)
            continue;
        Tesra_LanDeviceInfo &change = request.lanDevInfo;
        copyTextField(change.IP, sizeof(change.IP), candidate);
        copyTextField(change.Submask, sizeof(change.Submask), local.mask);
        copyTextField(change.Gateway, sizeof(change.Gateway), Gateway(parts));
        // The device's own account: its user name may not be "admin".
        std::memcpy(request.userName, record.UserName, sizeof(request.userName));
        request.userName[sizeof(request.userName) - 1] = 0;
        std::memcpy(request.password, record.Password, sizeof(request.password));
        request.password[sizeof(request.password) - 1] = 0;
        request.flag = 1;
        const int result = adapter->ModifyIPWithoutLogin(&request);
        WipePassword(request);
        if (result <= 0) {
            qCDebug(lcModules).noquote()
                << QStringLiteral("##############ModifyIPWithoutLogin Error with IP:%1, MAC:%2").arg(candidate, lanMac);
        } else {
            qCDebug(lcModules).noquote() << QStringLiteral(
                "####################ModifyIPWithoutLogin OK  with IP:%1, MAC:%2")
                                                .arg(candidate, lanMac);
            host->UpdateLanDevice(idText, change);
        }
        break;
    }
    return AUTO_GO_ON;
}
