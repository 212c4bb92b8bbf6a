/*
 * Serves the configuration, PTZ, upgrade, device log and LAN search requests queued to this
 * module. OnRequest picks a handler by message id; the handler works through the device's
 * configuration session or directly on its socket adapter, and reports outcomes to the dispatcher
 * as notifications, apart from the answer to the request itself. Some requests are kept while the
 * login module logs the device in, and OnAnswer resumes them. Transfers and upgrades finish on the
 * device library's callbacks, which reach the module through a guarded global pointer. Log paging
 * keeps its query and its fetched pages in members between requests.
 */
#include "CConfigureMdl.h"

#include "ConfigCommandTable.h"
#include "DeviceLogClassifier.h"
#include "LogicMsgViews.h"
#include "Ravok.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "media/CDeviceConfigSession.h"
#include "stores/CDeviceInfoManager.h"
#include "util/CCallbackScope.h"
#include "util/IModuleHost.h"
#include "util/LanDeviceText.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kPresetRecordSize = 68;
constexpr int kBitRateRecordSize = 128;
constexpr int kLoginAnswerNew = 100;
constexpr int kLoginAnswerAlready = 1;

// One value for the whole process. While it is null, Pause waits on the module's own condition.
std::atomic<CConfigureMdl::PauseFunction> g_pause { nullptr };

// The module that the device library's callbacks post through: transfers and
// upgrades may end after the module has gone.
QMutex g_liveMutex;
// Guarded by g_liveMutex. The constructor sets it and the destructor clears it, so a callback that
// holds the mutex and finds it set can use the module until it lets go.
CConfigureMdl *g_live = nullptr;

// The file a transfer reads or writes: a text at 68 of the caller's record,
// terminated within the length the caller gave; null otherwise.
const char *TransferPath(const LogicMsg &m)
{
    constexpr int kPathOffset = 68;
    const int length = ConfigRequest::From(m).length;
    // With a length of 100 the room is 32 bytes: a path of 31 characters and its terminator is
    // accepted, 32 characters without a terminator are refused. A length of 68 or less leaves no
    // room for a path at all.
    const auto *buffer = static_cast<const char *>(m.Address36());
    if (!buffer || length <= kPathOffset)
        return nullptr;
    const char *path = buffer + kPathOffset;
    const size_t room = static_cast<size_t>(length - kPathOffset);
    return strnlen(path, room) < room ? path : nullptr;
}

// The upgrade type of each running upgrade by its log-in, so a second
// upgrade started meanwhile does not change what the first one reports.
QMutex g_upgradeMutex;
// An entry is made in HandleUpgrade once the upgrade's log-in succeeded and is erased in
// EndUpgrade. It is read on the library's callback, hence the mutex.
std::map<int, int> g_upgradeTypes;

// Gives -1 for a log-in without an entry, which OnUpgradeProgress takes as an upgrade that has
// already ended.
int UpgradeType(int upgradeLogin)
{
    QMutexLocker lock(&g_upgradeMutex);
    const auto it = g_upgradeTypes.find(upgradeLogin);
    return it == g_upgradeTypes.end() ? -1 : it->second;
}

constexpr int kLogPageEntries = 128;

// The seconds since 1970 become the local calendar time of this computer, not UTC. DeliverReply
// reads the reply's times back with the same assumption, so both directions have to change
// together.
Ravok_Time ToRavokTime(int32_t seconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    Ravok_Time t {};
    t.Year = local.date().year();
    t.Month = local.date().month();
    t.Day = local.date().day();
    t.Hour = local.time().hour();
    t.Minute = local.time().minute();
    t.Second = local.time().second();
    return t;
}

// The record of one reply entry, classified.
Tesra_LogInfo LogRecord(int deviceId, const Ravok_LogEntry &entry)
{
    Tesra_LogInfo record {};
    const QByteArray type = fieldBytes(entry.Type, sizeof(entry.Type));
    const QByteArray text = fieldBytes(entry.Text, sizeof(entry.Text));
    // The classifier runs before the time and the device are filled in, so those fields hold the
    // entry's own values whatever the classifier left in them.
    ClassifyDeviceLogEntry(type.constData(), text.constData(), &record);
    record.Year = entry.Time.Year;
    record.Month = entry.Time.Month;
    record.Day = entry.Time.Day;
    record.Hour = entry.Time.Hour;
    record.Minute = entry.Time.Minute;
    record.Second = entry.Time.Second;
    record.DeviceID = deviceId;
    return record;
}

// The maker's device of a transfer's log-in: only the maker's library makes
// transfers, and another family's log-in may have the same handle.
int DeviceOfLogin(int loginHandle)
{
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    // A handle of 0 or below is not looked up. The result 0 means no such device, and the transfer
    // callbacks then drop their report.
    const DeviceInfoPtr device = store && loginHandle > 0 ? store->getZelkDeviceByLoginHandle(loginHandle) : nullptr;
    return device ? device->DeviceID : 0;
}

// These vendor codes take the session's decoder and device status calls and the fisheye record.
// Vendor 7 is not among them and has a branch of its own in HandleDecoderStatus.
bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// An empty pointer means either that the identifier is unknown or that there is no device store;
// callers treat both alike.
DeviceInfoPtr DeviceRecord(int deviceId)
{
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    return store ? store->getDeviceById(deviceId) : DeviceInfoPtr();
}

// The device record and its adapter; false when either is missing.
bool DeviceAndAdapter(int deviceId, DeviceInfoPtr *device, std::shared_ptr<ISocketInterFace> *adapter)
{
    *device = DeviceRecord(deviceId);
    // The device is already filled in when only the adapter is missing, so the two outputs count
    // as a pair only after a true result.
    if (!*device)
        return false;
    *adapter = getSocketInterface((*device)->DeviceType, (*device)->Vendor);
    return *adapter != nullptr;
}

// The logged-in device's log-in handle and adapter; false when the record,
// the log-in or the adapter is missing.
bool LoggedIn(int deviceId, int *loginHandle, std::shared_ptr<ISocketInterFace> *adapter)
{
    DeviceInfoPtr device;
    // A handle below 1 counts as logged out. The adapter may be set even though the result is
    // false, so callers test the result and not the pointer.
    if (!DeviceAndAdapter(deviceId, &device, adapter) || device->LoginHandle < 1)
        return false;
    *loginHandle = device->LoginHandle;
    return true;
}

// The key under which the host's preset, tour and state calls file a camera: device 12, channel 3
// gives "12:3". The colon keeps device 1, channel 23 apart from device 12, channel 3.
std::string PtzKey(int deviceId, int channel)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel);
}

// A command code's call: the request's channel, second index and length.
ConfigCall Call(CDeviceConfigSession *session, const LogicMsg &m)
{
    const ConfigRequest request = ConfigRequest::From(m);
    ConfigCall call;
    call.session = session;
    call.deviceId = request.device;
    call.channel = request.channel;
    call.extra = request.flag;
    // A negative length becomes 0, because RunGet later turns this number into an unsigned copy
    // size, where -1 would be a huge count.
    call.length = std::max(0, request.length);
    return call;
}

// A work record of the code's size; empty when it cannot be had.
std::unique_ptr<char[]> WorkRecord(int size)
{
    // The closing parentheses zero the record, so bytes that a shorter caller buffer does not
    // supply read as 0. The nothrow form gives null instead of an exception, and callers test for
    // it.
    return std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<size_t>(size)]());
}

} // namespace

// Registers the new module for the library callbacks. With two modules alive the one made last
// receives them.
CConfigureMdl::CConfigureMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{
    QMutexLocker lock(&g_liveMutex);
    g_live = this;
}

// The order matters. First the callbacks lose their way in, unless a later module has already
// taken the slot; then the thread is stopped and waited for; only then do the sessions go, since a
// running handler holds plain pointers to them.
CConfigureMdl::~CConfigureMdl()
{
    {
        QMutexLocker lock(&g_liveMutex);
        if (g_live == this)
            g_live = nullptr;
    }
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    DeleteAllSessions();
}

void CConfigureMdl::StopThread(int ms)
{
    {
        // Ends a code-10 pause early.
        QMutexLocker lock(&m_pauseMutex);
        // Set under the mutex that Pause and Breathe wait with. Otherwise the wake could fall
        // between their test of the flag and the start of their wait, and the wait would run its
        // full time.
        m_stop = true;
        m_pauseEnd.wakeAll();
    }
    CProcessBase::StopThread(ms);
}

void CConfigureMdl::SetPauseFunction(PauseFunction pause)
{
    g_pause = pause;
}

// An installed function replaces the wait completely, and StopThread does not shorten it.
// Otherwise the loop goes back to waiting after a wake without a stop, but against the same
// deadline, so the total never grows beyond the given time.
void CConfigureMdl::Pause(int ms)
{
    if (const PauseFunction pause = g_pause.load()) {
        pause(ms);
        return;
    }
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_pauseMutex);
    while (!m_stop && m_pauseEnd.wait(&m_pauseMutex, deadline)) { }
}

// ---------------------------------------------------------------- sessions

size_t CConfigureMdl::SessionCount() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_sessions.size();
}

// Finds a session or makes one. A key is looked up exactly; an empty key matches the first session
// of the device, whatever key that session has. The map owns the session, so the returned pointer
// holds until RemoveSession or DeleteAllSessions. Null means that no memory was left.
CDeviceConfigSession *CConfigureMdl::GetSession(const QString &key, int deviceId, int value1, int value2)
{
    QMutexLocker lock(&m_sessionMutex);
    if (!key.isEmpty()) {
        const auto it = m_sessions.find(key);
        if (it != m_sessions.end())
            return it->second.get();
    } else {
        for (const auto &entry : m_sessions) {
            if (entry.second->GetDeviceID() == deviceId)
                return entry.second.get();
        }
    }
    // Without a key the session is filed under the device number as text, for example "17".
    // RemoveSession looks for just that text.
    const QString sessionKey = key.isEmpty() ? QString::number(deviceId) : key;
    std::unique_ptr<CDeviceConfigSession> session(
        new (std::nothrow) CDeviceConfigSession(sessionKey, deviceId, value1, value2));
    if (!session)
        return nullptr;
    CDeviceConfigSession *made = session.get();
    m_sessions[made->GetKey()] = std::move(session);
    return made;
}

// The device record is tested first, so an unknown device does not get a session. The handlers
// call GetSession directly and do not have this test in front of it.
bool CConfigureMdl::EnsureSession(int deviceId)
{
    return DeviceRecord(deviceId) && GetSession(QString(), deviceId, -1, -1) != nullptr;
}

// Removes the session filed under the device number; a session with a key of its own stays. Does
// nothing when there is none.
void CConfigureMdl::RemoveSession(int deviceId)
{
    std::unique_ptr<CDeviceConfigSession> gone;
    QMutexLocker lock(&m_sessionMutex);
    const auto it = m_sessions.find(QString::number(deviceId));
    if (it == m_sessions.end())
        return;
    gone = std::move(it->second);
    m_sessions.erase(it);
    lock.unlock();
    // The session unregisters from the configuration library outside the lock.
}

void CConfigureMdl::DeleteAllSessions()
{
    // Declared before the lock, so it is destroyed after it: the sessions' destructors run with
    // the mutex free, as in RemoveSession.
    std::map<QString, std::unique_ptr<CDeviceConfigSession>> sessions;
    QMutexLocker lock(&m_sessionMutex);
    sessions.swap(m_sessions);
}

// ---------------------------------------------------------------- messages

int CConfigureMdl::OnRequest(const LogicQueueMsg &message)
{
    // Ids that share a handler are told apart inside it by the message id. The boolean arguments
    // carry the rest: false for a request that has not been through a log-in yet, and reading or
    // writing for the calls by function.
    switch (message.msg.Id()) {
    case MSG_CFG_SET_PRESET:
    case MSG_CFG_REMOVE_PRESET:
        return HandlePreset(message);
    case MSG_CFG_GOTO_PRESET:
        return HandleGotoPreset(message);
    case MSG_CFG_TOUR_ADD_POINT:
    case MSG_CFG_TOUR_REMOVE_POINT:
        return HandleTourPoint(message);
    case MSG_CFG_CLEAR_TOUR:
        return HandleClearTour(message);
    case MSG_CFG_PTZ_MOVE:
    case MSG_CFG_PTZ_LENS:
        return HandlePtzMove(message);
    case MSG_CFG_PTZ_TOUR:
        return HandleTour(message, false);
    case MSG_CFG_GET_CONFIG:
    case MSG_CFG_GET_STREAM_VALUE:
    case MSG_CFG_FRAME_CHANGE:
        return HandleGetConfig(message);
    case MSG_CFG_SET_CONFIG:
        return HandleSetConfig(message);
    case MSG_CFG_CHANNEL_NAMES:
        return HandleChannelName(message);
    case MSG_CFG_DECODER_STATUS:
        return HandleDecoderStatus(message);
    case MSG_CFG_DEVICE_STATUS:
        return HandleDeviceStatus(message);
    case MSG_CFG_GET_BY_FUNCTION:
        return HandleByFunction(message, false);
    case MSG_CFG_SET_BY_FUNCTION:
        return HandleByFunction(message, true);
    case MSG_CFG_UPGRADE:
        return HandleUpgrade(message);
    case MSG_CFG_FISHEYE_MODE:
        return HandleFishEye(message);
    case MSG_CFG_DROP_SESSION:
        RemoveSession(message.msg.DeviceId());
        return 1;
    case MSG_CFG_LOG_PAGE:
        return HandleLogPage(message);
    case MSG_CFG_LOG_EXPORT:
        return HandleLogExport(message);
    case MSG_CFG_READ_DEVICE_CONFIG:
    case MSG_CFG_GET_DIGITAL_TOUR:
    case MSG_CFG_SET_DIGITAL_TOUR:
    case MSG_CFG_READ_DECODER_STATE:
        return HandleDeviceRecord(message);
    case MSG_CFG_LOGIN_THEN_READ:
        return HandleLoginThenRead(message, false);
    default:
        // The unused ids of the range (252, 256, 280, 283, 285) and every id
        // outside the table.
        return -1;
    }
}

// The LAN search comes in as a notification, not as a request, so its outcome travels solely in
// MSG_NOTE_LAN_SEARCH_DONE.
int CConfigureMdl::OnNotify(const LogicQueueMsg &message)
{
    return message.msg.Id() == MSG_CFG_LAN_SEARCH ? HandleLanSearch() : -1;
}

int CConfigureMdl::OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request)
{
    // Takes back the request that LoginFirst kept, found by the KeepId the login answer returns.
    // An answer whose request is no longer kept is refused with -1. The resumed handler gets
    // afterLogin set, so it goes on to the device and does not ask for a log-in again.
    LogicQueueMsg kept;
    if (TakeRequest2(request.msg.KeepId(), &kept) != 0)
        return -1;
    if (answer.msg.Id() != MSG_LOGIN_DEVICE)
        return 0;
    // The login module answers 100 for a new log-in and 1 for a device that
    // was logged in already; anything else leaves the device offline.
    const int loginResult = answer.msg.Result();
    if (loginResult != kLoginAnswerNew && loginResult != kLoginAnswerAlready) {
        AnswerZero(kept, -1);
        return 0;
    }
    int result = 0;
    if (kept.msg.Id() == MSG_CFG_PTZ_TOUR)
        result = HandleTour(kept, true);
    else if (kept.msg.Id() == MSG_CFG_LOGIN_THEN_READ)
        result = HandleLoginThenRead(kept, true);
    if (result != 0)
        AnswerZero(kept, result);
    return 0;
}

// Returns true when the log-in has been requested and the caller has to stop there; the work
// continues in OnAnswer. Any login state other than 0 returns false, and the caller goes on at
// once.
bool CConfigureMdl::LoginFirst(const LogicQueueMsg &message)
{
    if (IModuleHost::Current()->GetDeviceLoginState(message.msg.DeviceId()) != 0)
        return false;
    // The log-in request starts as a copy of the whole message, so it names the same device. Only
    // id, kind, route and keep id are replaced.
    LogicQueueMsg login = message;
    login.msg.Id() = MSG_LOGIN_DEVICE;
    login.msg.Kind() = LOGIC_MSG_REQUEST;
    login.source = MODULE_CONFIGURE;
    login.dest = MODULE_LOGIN;
    login.msg.KeepId() = KeepRequest2(message);
    PostMessage(login);
    return true;
}

// Completes a request through the parent's queue. This is separate from the notifications, which
// carry the outcome to the dispatcher, so most handlers send both. Calls without a result use the
// default of the declaration.
void CConfigureMdl::AnswerZero(const LogicQueueMsg &request, int result)
{
    LogicQueueMsg answer;
    MakeAnswer(request, &answer, result);
    PushMessage(Parent(), answer);
}

// Fills in kind, source and destination, so callers set just the id and the fields. It changes the
// caller's message.
void CConfigureMdl::PostNote(LogicQueueMsg &note)
{
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.source = MODULE_CONFIGURE;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

// ---------------------------------------------------------------- command codes

int CConfigureMdl::HandleGetConfig(const LogicQueueMsg &message)
{
    // Reads one configuration record into the caller's buffer at Address36. The steps are: find
    // the session, run the read, post a note with code, length and result, then answer. Code 363
    // is the one code accepted without a buffer.
    const LogicMsg &m = message.msg;
    const ConfigRequest request = ConfigRequest::From(m);
    const int code = request.command;
    if (!m.Address36() && code != 363)
        return -1;
    CDeviceConfigSession *session = GetSession(QString(), request.device, -1, -1);
    if (!session) {
        AnswerZero(message);
        return 0;
    }
    int result = 0;
    int length = request.length;
    const ConfigCodeEntry *entry = FindConfigCode(code);
    // The ids for the stream value and the frame change also end here, but they carry a stream
    // index and no buffer length, so they are split off before any code is looked at. A code with
    // no read function in the table keeps result 0.
    if (m.Id() != MSG_CFG_GET_CONFIG) {
        result = RunBitRate(session, m);
    } else if (code == 9) {
        result = DirectGet9(m);
    } else if (code == 50 && request.flag == -1) {
        result = 0; // no alarm input asked for: the caller's record stays as it is
    } else if (code == 355) {
        result = DeviceRecord(m.DeviceId()) ? -25 : 0;
    } else if (code == 359) {
        result = ReceiveFile(session, m);
    } else if (entry && entry->get) {
        result = RunGet(*entry, session, m);
        // For code 65 the note reports the request's flag as its length. For 308 and 309 it is the
        // smaller of buffer and record: a 200-byte buffer for a 128-byte record reports 128.
        if (code == 65)
            length = request.flag;
        // The lighting records answer with the bytes they hand back.
        if (code == 308 || code == 309)
            length = std::min(std::max(0, request.length), entry->getSize);
    }
    // The caller may reuse its record once the read is answered.
    if (code == 41)
        ComputeBitRates(session, m);
    // 52 and 53 report through their own record, 363 needs no answer, and
    // 359 reports a transfer under way through its callback.
    if (m.Id() == MSG_CFG_GET_CONFIG && code != 363 && !(code == 359 && result >= 0)) {
        LogicQueueMsg note;
        note.msg.Id() = MSG_NOTE_CONFIG_READ;
        ConfigNote { request.device, request.channel, code, length, result }.To(note.msg);
        note.msg.SetAddress36(m.Address36());
        PostNote(note);
    }
    // The encode record's read is followed by the rates of both its streams.
    if (code == 41)
        PostBitRates(m);
    AnswerZero(message);
    return result;
}

// A table size of 0 means that the read function works directly in the caller's buffer. Otherwise
// it works in a zeroed record of the full size, so it can fill the whole structure even when the
// caller's buffer is shorter.
int CConfigureMdl::RunGet(const ConfigCodeEntry &entry, CDeviceConfigSession *session, const LogicMsg &m)
{
    ConfigCall call = Call(session, m);
    char *caller = static_cast<char *>(m.Address36());
    if (entry.getSize == 0) {
        call.record = caller;
        return entry.get(call);
    }
    std::unique_ptr<char[]> work = WorkRecord(entry.getSize);
    if (!work)
        return -1;
    // Never past the caller's buffer nor past the record.
    const size_t copy = static_cast<size_t>(std::min(call.length, entry.getSize));
    // For Direct entries the read function sees what the caller put into the buffer; for the
    // others it starts from zeros.
    if (entry.copy == ConfigCopy::Direct)
        memcpy(work.get(), caller, copy);
    call.record = work.get();
    const int result = entry.get(call);
    // Copied back whatever the result is, so the caller's bytes are replaced after a failed read
    // as well. With a 100-byte buffer and a 68-byte record, 68 bytes go back and the other 32 stay
    // untouched.
    memcpy(caller, work.get(), copy);
    return result;
}

// Works out one stream's rate record from the encode record at Address36. One id asks for the
// value as it stands, the other applies a frame change described by the second record at
// Address40. Unlike the code 41 path it uses a local record, not m_bitRate.
int CConfigureMdl::RunBitRate(CDeviceConfigSession *session, const LogicMsg &m)
{
    // The record goes out in the notification's payload, so nothing is left
    // to free and no later request rewrites what a host still reads.
    int32_t record[kBitRateRecordSize / 4] = {};
    const ConfigRequest request = ConfigRequest::From(m);
    const int stream = request.length; // the stream index
    const auto *second = static_cast<const int32_t *>(m.Address40());
    int result = 0;
    if (m.Id() == MSG_CFG_GET_STREAM_VALUE) {
        // The mark is passed on only for stream 1 and only if the second record has it set. It has
        // to be in place before the call, because the session gets this record as its argument.
        if (second && second[7] == 1 && stream == 1)
            record[7] = 1;
        result = session->GetCodeStreamValue(m.Address36(), request.channel, stream, record);
    } else {
        result = session->FrameChange(m.Address36(), request.channel, second, stream, record);
    }
    record[6] = 1;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_ENCODE_RATE;
    // The stream goes where other configuration notes carry their code.
    ConfigNote { request.device, request.channel, stream, result, 0 }.To(note.msg);
    memcpy(note.msg.Payload(), record, sizeof(record));
    PostNote(note);
    return result;
}

// First half of the code 41 work: it reads the caller's encode record while that is still valid
// and leaves the results in m_bitRate. PostBitRates sends them after the read itself has been
// reported, so the two must run in this order for the same request.
void CConfigureMdl::ComputeBitRates(CDeviceConfigSession *session, const LogicMsg &m)
{
    const ConfigRequest request = ConfigRequest::From(m);
    for (int stream = 0; stream < 2; ++stream) {
        int32_t *record = m_bitRate[stream];
        memset(record, 0, kBitRateRecordSize);
        record[7] = 1;
        session->GetCodeStreamValue(m.Address36(), request.channel, stream, record);
    }
}

// Sends one note for each of the streams 0 and 1. The stream index travels in the note's fourth
// value, where other notes have their length or result.
void CConfigureMdl::PostBitRates(const LogicMsg &m)
{
    for (int stream = 0; stream < 2; ++stream) {
        const int32_t *record = m_bitRate[stream];
        const ConfigRequest request = ConfigRequest::From(m);
        LogicQueueMsg note;
        note.msg.Id() = MSG_NOTE_STREAM_RATE;
        ConfigNote { request.device, request.channel, 41, stream, 0 }.To(note.msg);
        // A copy travels: the member record changes with the next code 41.
        memcpy(note.msg.Payload(), record, kBitRateRecordSize);
        PostNote(note);
    }
}

// Code 9 goes around the session and the command table: it asks the adapter for command 266 with
// channel -1, which writes into the caller's buffer. The adapter's result is reduced to 1 or 0,
// and a missing device or adapter also gives 0.
int CConfigureMdl::DirectGet9(const LogicMsg &m)
{
    DeviceInfoPtr device;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!DeviceAndAdapter(m.DeviceId(), &device, &adapter))
        return 0;
    int returned = 0;
    const int rc = adapter->GetDevConfig(device->LoginHandle, m.DeviceId(), 266, -1, static_cast<char *>(m.Address36()),
        std::max(0, ConfigRequest::From(m).length), &returned, 0);
    return rc > 0 ? 1 : 0;
}

// Writes a buffer to the adapter without a session. The result -25 means that the device or its
// adapter was missing and nothing was sent; any other value is the adapter's own.
int CConfigureMdl::DirectSet(const LogicMsg &m, int command, int channel, const char *buffer, int size, int rawResult)
{
    DeviceInfoPtr device;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!DeviceAndAdapter(m.DeviceId(), &device, &adapter))
        return -25;
    return adapter->SetDevConfig(device->LoginHandle, m.DeviceId(), command, channel, buffer, size, rawResult);
}

int CConfigureMdl::HandleSetConfig(const LogicQueueMsg &message)
{
    // Writes one configuration record to the device. The result starts at -25 and keeps that value
    // for a code with no write function, so such a code is reported with the same number as a
    // missing device.
    const LogicMsg &m = message.msg;
    const ConfigRequest request = ConfigRequest::From(m);
    const int code = request.command;
    if (!m.Address36())
        return -1;
    CDeviceConfigSession *session = GetSession(QString(), request.device, -1, -1);
    if (!session) {
        AnswerZero(message);
        return -25;
    }
    const auto *buffer = static_cast<const char *>(m.Address36());
    const int length = std::max(0, request.length);
    int result = -25;
    switch (code) {
    // The part that is sent ends at byte 324 + 1680 = 2004, so the 2048 bytes asked for cover it.
    // A shorter buffer gives -1 before the device is touched.
    case 10:
        // The network record's 1680 bytes at 324, then the device needs time.
        if (length < 2048) {
            result = -1;
        } else if (DeviceRecord(m.DeviceId())) {
            result = DirectSet(m, 229, -1, buffer + 324, 1680, 1);
            // Results 601 and 908 to 910 wait 3 seconds, others 8. With -25 nothing was sent, so
            // there is no wait. The note and the answer go out after the pause, so the host hears
            // of the save only then.
            if (result != -25)
                Pause(result == 601 || (result >= 908 && result <= 910) ? 3000 : 8000);
        }
        break;
    case 93:
        result = DirectSet(m, 93, request.channel, buffer, length, 0);
        break;
    case 340:
        result = DirectSet(m, 340, request.channel, buffer, length, 0);
        break;
    // For 348 and 349 the device command differs from the request's code: they are sent as 96 and
    // 115. The note below still carries the code that the host used.
    case 348:
        result = DirectSet(m, 96, request.channel, buffer, length, 0);
        break;
    case 349:
        result = DirectSet(m, 115, request.channel, buffer, length, 0);
        break;
    case 346:
        result = UploadVoice(session, m);
        break;
    case 360:
        result = SendFile(session, m);
        break;
    default:
        if (const ConfigCodeEntry *entry = FindConfigCode(code)) {
            if (entry->set)
                result = RunSet(*entry, session, m);
        }
        break;
    }
    // A transfer that started reports through its callback; one that did not
    // start (also with 0) reports here, or the host would wait for nothing.
    if (!(result > 0 && (code == 346 || code == 360))) {
        LogicQueueMsg note;
        ConfigNote saved { request.device, request.channel, code, result, 0 };
        // A named JSON exchange also has an answer to hand back, so its note returns the caller's
        // record and the request length along with the result.
        if (code == 362) {
            note.msg.Id() = MSG_NOTE_CONFIG_SAVED_NAMED;
            note.msg.SetAddress36(m.Address36());
            saved.value28 = request.length;
        } else {
            note.msg.Id() = MSG_NOTE_CONFIG_SAVED;
        }
        saved.To(note.msg);
        PostNote(note);
    }
    AnswerZero(message);
    return result;
}

// ---------------------------------------------------------------- upgrade

void CConfigureMdl::PostUpgradeNote(int deviceId, int handle, int type, int progress, int state, int error)
{
    // Shared by HandleUpgrade and the library's callback, therefore it posts through the guarded
    // global pointer and not through a module object. In the notes sent here state 0 is a failure,
    // 1 the end, 2 a started upgrade, and 3 to 6 are stages of a running one.
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_UPGRADE_PROGRESS;
    UpgradeNote { deviceId, type, progress, state, error, handle }.To(note.msg);
    PostFromLibrary(note);
}

// Starts an upgrade on a log-in of its own, separate from the device's normal one. The path comes
// in the message payload. Each way out of this function posts an upgrade note, so the host learns
// of a missing device, a failed log-in or a failed start as well as of a good one.
int CConfigureMdl::HandleUpgrade(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const ConfigRequest request = ConfigRequest::From(m);
    const int deviceId = request.device;
    const int type = request.command; // the upgrade type
    m_upgradeType = type;
    // The request is answered in every case, so no copy of it stays pending;
    // the outcome travels as MSG_NOTE_UPGRADE_PROGRESS.
    AnswerZero(message);
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    const DeviceInfoPtr device = store ? store->getDeviceById(deviceId) : nullptr;
    if (!device) {
        // With the request's own type a batch moves on to its next device.
        PostUpgradeNote(deviceId, -1, type, 0, 0, 0);
        return 0;
    }
    if (device->LoginHandle <= 0) {
        PostUpgradeNote(deviceId, -1, type, 0, 0, -1);
        return 0;
    }
    // An upgrade log-in left in the device record is ended first. The record has room for one
    // handle, and the new one would overwrite it.
    if (device->UpgradeHandle > 0)
        EndUpgrade(deviceId, device->UpgradeHandle, 0);

    Ravok_DeviceInfo info;
    memset(&info, 0, sizeof(info));
    if (device->Vendor == 10) {
        const int32_t mark = 1000;
        memcpy(reinterpret_cast<char *>(&info) + 828, &mark, sizeof(mark));
    }
    const QByteArray address = fieldBytes(device->Address, sizeof(device->Address));
    const QByteArray user = fieldBytes(device->UserName, sizeof(device->UserName));
    QByteArray password = fieldBytes(device->Password, sizeof(device->Password));
    int error = 0;
    const int login
        = Ravok_Login(address.constData(), device->Port, user.constData(), password.constData(), &info, &error, 1);
    // Overwrites this copy of the password as soon as the log-in call is done, before the memory
    // is released.
    password.fill('\0');
    if (login <= 0) {
        PostUpgradeNote(deviceId, -1, type, 0, 0, -1);
        return 0;
    }
    // Both the handle in the device record and the type must be stored before the upgrade starts.
    // The progress callback looks the device up by this handle and drops its report when either is
    // missing, and it may come as soon as the start call is made.
    store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &d) { d.UpgradeHandle = login; });
    {
        QMutexLocker lock(&g_upgradeMutex);
        g_upgradeTypes[login] = type;
    }

    // Copies the whole payload and cuts it at the first zero byte, or one byte short of the
    // payload's size when there is none.
    QByteArray path(static_cast<const char *>(m.Payload()), LogicMsg::kPayloadSize);
    path.truncate(static_cast<int>(strnlen(path.constData(), LogicMsg::kPayloadSize - 1)));
    // Types 0 and 2 use one start call and type 1 the other. Any other type starts nothing, leaves
    // this at 0 and is handled as a failed start, so the log-in made above is ended again.
    int started = 0;
    if (type == 0 || type == 2)
        started = Ravok_StartUpgrade(login, path.constData(), 0, &CConfigureMdl::OnUpgradeProgress, 1);
    else if (type == 1)
        started = Ravok_StartUpgradeV2(login, path.constData(), 0, &CConfigureMdl::OnUpgradeProgress, 1);
    if (started > 0) {
        PostUpgradeNote(deviceId, -1, type, 0, 2, -1);
        return 0;
    }
    // Read before EndUpgrade, whose log-out is another library call and could replace the last
    // error.
    const int lastError = Ravok_GetLastError();
    qCDebug(lcModules).noquote() << "____Ravok_Upgrade Failed lHandle_____" << started << "_______lRet_________"
                                 << lastError;
    EndUpgrade(deviceId, login, 0);
    PostUpgradeNote(deviceId, -1, type, 0, 0, lastError);
    return 0;
}

// Releases what one upgrade holds: its handle, its log-in, its type entry and the mark in the
// device record. A handle of 0 means that there is none to close, as after a failed start.
void CConfigureMdl::EndUpgrade(int deviceId, int upgradeLogin, int upgradeHandle)
{
    if (upgradeHandle > 0)
        Ravok_CloseUpgradeHandle(upgradeHandle);
    // The upgrade's own log-in is not needed any more: the device would keep it.
    Ravok_Logout(upgradeLogin);
    {
        QMutexLocker lock(&g_upgradeMutex);
        g_upgradeTypes.erase(upgradeLogin);
    }
    if (const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek()) {
        store->modifyDevice(deviceId, [&](Tesra_DeviceInfo &d) {
            // Cleared only if the record still names this log-in, so a newer upgrade of the same
            // device keeps its handle.
            if (d.UpgradeHandle == upgradeLogin)
                d.UpgradeHandle = 0;
        });
    }
}

// Called by the device library with the upgrade's log-in. It turns the library's state and the two
// counters into one note. The user value is only tested for not being 0; the module is reached
// through PostFromLibrary.
void CConfigureMdl::OnUpgradeProgress(int upgradeLogin, int upgradeHandle, int total, int sent, intptr_t user)
{
    if (!user || upgradeLogin <= 0)
        return;
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    const DeviceInfoPtr device = store ? store->getDeviceByUpgradeHandle(upgradeLogin) : nullptr;
    // After EndUpgrade neither the type nor the device is found by this log-in, so a late callback
    // ends here and a finished upgrade is not reported twice.
    const int type = UpgradeType(upgradeLogin);
    if (!device || type < 0)
        return;
    const int deviceId = device->DeviceID;
    const int state = Ravok_GetUpgradeState(upgradeHandle);
    qCDebug(lcModules).noquote() << QStringLiteral(
        "Upgrade  nStatus:%1   lUpgradechannel:%2  nTotalSize:%3  nSendSize:%4")
                                        .arg(state)
                                        .arg(upgradeHandle)
                                        .arg(total)
                                        .arg(sent);
    const auto note = [&](int progress, int reported, int error) {
        PostUpgradeNote(deviceId, upgradeHandle, type, progress, reported, error);
    };
    // The upgrade ends before its end is reported, so a host that reads the
    // device at the event finds the upgrade's log-in gone.
    const auto failed = [&](int error, bool logged) {
        if (logged)
            qCDebug(lcModules).noquote() << "Upgrade Failed :" << error;
        EndUpgrade(deviceId, upgradeLogin, upgradeHandle);
        note(0, 0, error);
    };
    if (state == RAVOK_UPGRADE_DONE) {
        EndUpgrade(deviceId, upgradeLogin, upgradeHandle);
        note(100, 1, 0);
    } else if (state == RAVOK_UPGRADE_FAILED) {
        // In the failed state the sent counter carries the error code, and -2 is reported as 0.
        failed(sent == -2 ? 0 : sent, total == 0);
    } else if (state == RAVOK_UPGRADE_RUNNING) {
        // While running, negative counters are signals and not sizes, so they are tested before
        // any division. The order counts: sent is looked at first, then total. With -1 or -2 as
        // total, sent is already the progress. With a positive total it is a share: 500 of 2000
        // gives 25, with fractions cut off.
        if (sent == -1)
            note(100, 6, 0);
        else if (sent == -2)
            failed(0, false);
        else if (total == -1)
            note(sent, 5, 0);
        else if (total == -2)
            note(sent, 3, 0);
        else if (total == 0)
            failed(sent, true);
        else if (total > 0)
            note(static_cast<int>(sent * 1.0 / total * 100.0), 4, 0);
    }
}

// ---------------------------------------------------------------- device log

bool CConfigureMdl::Breathe(int ms)
{
    // Like Pause, but it does not use the installed function, and it tells the caller whether to
    // go on: false as soon as the module is stopping. The log delivery calls it between entries.
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_pauseMutex);
    while (!m_stop && m_pauseEnd.wait(&m_pauseMutex, deadline)) { }
    return !m_stop;
}

// Sends the prepared query in m_logCondition, which the caller must have filled, and writes the
// answer into a buffer of at least sizeof(Ravok_LogReply) bytes. Callers take 1 as success; -1
// also stands for a device that is not logged in.
int CConfigureMdl::QueryLog(const LogicMsg &m, void *reply)
{
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter))
        return -1;
    // Zeroed first, so a query that writes nothing leaves an entry count of 0 and not the previous
    // page's.
    memset(reply, 0, sizeof(Ravok_LogReply));
    return adapter->SendDevCommand(
        loginHandle, m_logCondition.data(), static_cast<char *>(reply), static_cast<int>(sizeof(Ravok_LogReply)), 0);
}

// One note for each log entry, under the same id as the request. The record must be a whole
// Tesra_LogInfo, because that many bytes are copied into the payload.
void CConfigureMdl::PostLogEntry(int deviceId, int count, const void *record)
{
    LogicQueueMsg note;
    note.msg.Id() = MSG_CFG_LOG_PAGE;
    DeviceLogNote { deviceId, count, 0 }.To(note.msg);
    memcpy(note.msg.Payload(), record, sizeof(Tesra_LogInfo));
    PostNote(note);
}

// Tells the host whether there is a page before and a page after the one shown, each as 1 or 0.
void CConfigureMdl::PostLogPaging(int deviceId, int previous, int next)
{
    LogicQueueMsg note;
    note.msg.Id() = MSG_CFG_LOG_PAGING;
    DeviceLogNote { deviceId, previous, next }.To(note.msg);
    PostNote(note);
}

// Posts the entries of a fresh reply and keeps a short form of them as the next page, so going
// back needs no new query. Both counters move on before the first entry is posted: after the first
// page m_logPageCount is 1 and m_logPage is 0.
void CConfigureMdl::DeliverReply(int deviceId, const void *replyBytes)
{
    const auto *reply = static_cast<const Ravok_LogReply *>(replyBytes);
    // The count comes from the device, so it is held to the 128 entries that the code takes a page
    // to have before it is used as a loop limit.
    const int count = std::clamp(reply->Count, 0, kLogPageEntries);
    std::vector<LogEntry> &page = m_logPages[m_logPageCount];
    page.clear();
    ++m_logPageCount;
    ++m_logPage;
    for (int i = 0; i < count; ++i) {
        const Tesra_LogInfo record = LogRecord(deviceId, reply->Entries[i]);
        PostLogEntry(deviceId, count, &record);
        LogEntry cached;
        cached.category = record.SubType;
        cached.subCode = record.Extra;
        cached.name = fieldBytes(record.DeviceName, sizeof(record.DeviceName));
        cached.info = fieldBytes(record.Text, sizeof(record.Text));
        const Ravok_Time &t = reply->Entries[i].Time;
        cached.time = QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second), Qt::LocalTime)
                          .toSecsSinceEpoch();
        page.push_back(std::move(cached));
        if (!Breathe(10))
            return;
    }
    // A full page may have more behind it, so the query moves on to the entry after the last one:
    // if that one had position 128, the next query starts at 129. A shorter page leaves the query
    // as it is.
    if (count == kLogPageEntries) {
        auto *condition = reinterpret_cast<Ravok_LogQuery *>(m_logCondition.data());
        condition->Position = reply->Entries[count - 1].Position + 1;
    }
}

// Posts a kept page again by rebuilding the host's records from the short form. A page number that
// is not kept posts nothing. The caller moves m_logPage, not this method.
void CConfigureMdl::DeliverCached(int deviceId, int pageNumber)
{
    const auto it = m_logPages.find(pageNumber);
    if (it == m_logPages.end())
        return;
    const int count = static_cast<int>(it->second.size());
    for (const LogEntry &entry : it->second) {
        Tesra_LogInfo record {};
        record.LogType = 1;
        record.SubType = entry.category;
        record.Extra = entry.subCode;
        copyTextField(record.DeviceName, sizeof(record.DeviceName), entry.name);
        copyTextField(record.Text, sizeof(record.Text), entry.info);
        record.State = count;
        record.DeviceID = deviceId;
        // The kept seconds were made from local time in DeliverReply, so they are turned back with
        // the local zone too and give the same calendar fields.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(entry.time, Qt::LocalTime);
        record.Year = local.date().year();
        record.Month = local.date().month();
        record.Day = local.date().day();
        record.Hour = local.time().hour();
        record.Minute = local.time().minute();
        record.Second = local.time().second();
        PostLogEntry(deviceId, count, &record);
        if (!Breathe(10))
            return;
    }
}

// Pages through the device log. m_logPage is the index of the page shown, from 0, and
// m_logPageCount the number of pages fetched so far. When the count is one more than the index,
// the newest page is on show and the next one has to come from the device; otherwise it is already
// kept.
int CConfigureMdl::HandleLogPage(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const DeviceLogRequest request = DeviceLogRequest::From(m);
    const int deviceId = request.device;
    std::vector<char> reply(sizeof(Ravok_LogReply));
    switch (request.page) {
    // Starts over: counters, last-page mark and query are reset before the device is asked. The
    // kept pages go only after a good reply and before DeliverReply stores the new page 0.
    case DeviceLogRequest::kFirstPage: {
        m_logPageCount = 0;
        m_logPage = -1;
        m_logLastPage = -1;
        m_logCondition.assign(sizeof(Ravok_LogQuery), 0);
        auto *condition = reinterpret_cast<Ravok_LogQuery *>(m_logCondition.data());
        condition->Type = request.type;
        condition->Begin = ToRavokTime(request.begin);
        condition->End = ToRavokTime(request.end);
        const int result = QueryLog(m, reply.data());
        if (result != 1)
            return result;
        m_logPages.clear();
        const int count = reinterpret_cast<const Ravok_LogReply *>(reply.data())->Count;
        DeliverReply(deviceId, reply.data());
        // An empty log still sends one note, with count 0 and a zeroed record, so the host is told
        // that nothing was found.
        if (count <= 0) {
            const Tesra_LogInfo empty {};
            PostLogEntry(deviceId, 0, &empty);
        }
        if (count >= kLogPageEntries)
            PostLogPaging(deviceId, 0, 1);
        return 1;
    }
    case DeviceLogRequest::kNextPage: {
        if (m_logPageCount < 0 || m_logCondition.empty())
            return -1;
        if (m_logPageCount == m_logPage + 1) {
            const int result = QueryLog(m, reply.data());
            if (result != 1)
                return result;
            const int count = reinterpret_cast<const Ravok_LogReply *>(reply.data())->Count;
            DeliverReply(deviceId, reply.data());
            // A page of fewer than 128 entries is the last. Its number, counted from 1, is kept so
            // that a later visit from the kept pages can tell that nothing follows.
            if (count < kLogPageEntries) {
                m_logLastPage = m_logPageCount;
                PostLogPaging(deviceId, 1, 0);
            } else {
                PostLogPaging(deviceId, 1, 1);
            }
            return 1;
        }
        // Example: two pages were fetched, the second one short, so the last-page mark is 2. After
        // going back, m_logPage is 0. This step makes it 1, shows kept page 1, and 2 == 1 + 1
        // reports that no page follows.
        ++m_logPage;
        DeliverCached(deviceId, m_logPage);
        // One paging state: the page shown is the last one or it is not.
        PostLogPaging(deviceId, 1, m_logLastPage == m_logPage + 1 ? 0 : 1);
        return 1;
    }
    // Going back never asks the device. On page 0, or before any page was shown, it does nothing
    // and returns 0.
    case DeviceLogRequest::kPreviousPage:
        if (m_logPage < 1)
            return 0;
        DeliverCached(deviceId, m_logPage - 1);
        --m_logPage;
        PostLogPaging(deviceId, m_logPage != 0 ? 1 : 0, 1);
        return 1;
    default:
        return -1;
    }
}

// Reads the whole log for the time span, reply by reply, and hands each entry to the caller's
// callback on this thread. It posts no notes and keeps no pages. The callback and its user value
// travel in the two address fields of the message.
int CConfigureMdl::HandleLogExport(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const DeviceLogRequest request = DeviceLogRequest::From(m);
    const int deviceId = request.device;
    const auto callback = reinterpret_cast<Tesra_LogExportCallback>(m.Address36());
    const auto user = reinterpret_cast<intptr_t>(m.Address40());
    // The record lives only for the length of the call, so a receiver that needs it later has to
    // copy it. The second argument is the size of the current reply, or a negative mark: -100 for
    // an empty log, -200 for the end.
    const auto deliver = [&](const Tesra_LogInfo &record, int countOrMark) {
        if (!callback)
            return;
        CCallbackScope scope;
        callback(&record, countOrMark, user);
    };
    m_logCondition.assign(sizeof(Ravok_LogQuery), 0);
    auto *condition = reinterpret_cast<Ravok_LogQuery *>(m_logCondition.data());
    condition->Type = request.type;
    condition->Begin = ToRavokTime(request.begin);
    condition->End = ToRavokTime(request.end);
    std::vector<char> bytes(sizeof(Ravok_LogReply));
    const auto *reply = reinterpret_cast<const Ravok_LogReply *>(bytes.data());
    int result = QueryLog(m, bytes.data());
    bool first = true;
    while (result == 1) {
        const int count = std::clamp(reply->Count, 0, kLogPageEntries);
        for (int i = 0; i < count; ++i)
            deliver(LogRecord(deviceId, reply->Entries[i]), count);
        if (first && count == 0)
            deliver(Tesra_LogInfo {}, -100);
        first = false;
        // Ends on a reply that is not full or when the module stops. A log of 300 entries takes
        // three queries, of 128, 128 and 44.
        if (count < kLogPageEntries || m_stop)
            break;
        condition->Position = reply->Entries[count - 1].Position + 1;
        result = QueryLog(m, bytes.data());
    }
    // Whatever ended the export, its receiver learns that it ended.
    deliver(Tesra_LogInfo {}, -200);
    return result;
}

// ---------------------------------------------------------------- transfers

bool CConfigureMdl::PostFromLibrary(LogicQueueMsg &note)
{
    // Held during the post as well as the test, so the destructor cannot clear the pointer and go
    // on while a library thread is still using the module. Returns false when no module is left,
    // and the note is dropped.
    QMutexLocker lock(&g_liveMutex);
    if (!g_live)
        return false;
    g_live->PostNote(note);
    return true;
}

// For this code the request's length field is handed on as the third-party call's second argument,
// not used as a buffer size. The outcome comes later through OnVoiceSent.
int CConfigureMdl::UploadVoice(CDeviceConfigSession *session, const LogicMsg &m)
{
    const ConfigRequest request = ConfigRequest::From(m);
    return session->UploadCustomAlarmVoice(
        0, request.length, request.channel, &CConfigureMdl::OnVoiceSent, reinterpret_cast<intptr_t>(this));
}

// The caller's record holds the target path. Without a terminated path the result is -1 and no
// transfer is begun; otherwise OnFileReceived reports how it went.
int CConfigureMdl::ReceiveFile(CDeviceConfigSession *session, const LogicMsg &m)
{
    const char *path = TransferPath(m);
    if (!path)
        return -1;
    return session->RecvDeviceFile(
        2, ConfigRequest::From(m).channel, path, &CConfigureMdl::OnFileReceived, reinterpret_cast<intptr_t>(this));
}

int CConfigureMdl::SendFile(CDeviceConfigSession *session, const LogicMsg &m)
{
    const char *path = TransferPath(m);
    if (!path)
        return -1;
    // The file size is the first four bytes of the caller's record. They can be read here because
    // TransferPath has already made sure that the record is longer than 68 bytes.
    int32_t size = 0;
    memcpy(&size, m.Address36(), sizeof(size));
    return session->SendDeviceFile(
        1, ConfigRequest::From(m).channel, path, size, &CConfigureMdl::OnFileSent, reinterpret_cast<intptr_t>(this));
}

// Runs on the library's callback. The user value is only tested and not used as a pointer, since
// the module it names may have gone. The note has the form of an ordinary save of code 346, with
// channel 0.
void CConfigureMdl::OnVoiceSent(int loginHandle, int type, int value, int, intptr_t user)
{
    const int deviceId = DeviceOfLogin(loginHandle);
    if (!user || deviceId == 0)
        return;
    // Type 1 is reported as 1, type 2 as the negated value, type 3 as -3 and the rest as -1. A
    // type 2 with value 5 therefore becomes -5.
    const int status = type == 1 ? 1 : type == 2 ? -value : type == 3 ? -3 : -1;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_CONFIG_SAVED;
    ConfigNote { deviceId, 0, 346, status, 0 }.To(note.msg);
    PostFromLibrary(note);
}

// Reports the sending of a file as a save of code 360. Type 1 gives status 1, type 2 with value
// 603 gives -100, and other combinations give 0 and are logged.
void CConfigureMdl::OnFileSent(int loginHandle, int type, int value, int, intptr_t user)
{
    const int deviceId = DeviceOfLogin(loginHandle);
    if (!user || deviceId == 0)
        return;
    int status = 0;
    if (type == 1) {
        status = 1;
    } else if (type == 2 && value == 603) {
        status = -100;
    } else {
        qCDebug(lcModules).noquote() << "cbSendMutilTransData______nResult_______" << type << "_____" << value
                                     << "_________";
    }
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_CONFIG_SAVED;
    ConfigNote { deviceId, 0, 360, status, 0 }.To(note.msg);
    PostFromLibrary(note);
}

void CConfigureMdl::OnFileReceived(int loginHandle, int value, int, int status, intptr_t user)
{
    const int deviceId = DeviceOfLogin(loginHandle);
    if (!user || deviceId == 0)
        return;
    const int done = status == 100 ? 1 : 0;
    if (!done)
        qCDebug(lcModules).noquote() << "cbRecvMutilTransData______nRet_______" << done;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_CONFIG_READ;
    ConfigNote { deviceId, value, 359, 0, done }.To(note.msg);
    PostFromLibrary(note);
}

// The counterpart of RunGet. With a table size of 0 the write function gets the caller's buffer
// itself; otherwise it gets a private copy, so changes it makes there do not reach the caller.
int CConfigureMdl::RunSet(const ConfigCodeEntry &entry, CDeviceConfigSession *session, const LogicMsg &m)
{
    ConfigCall call = Call(session, m);
    if (entry.setSize == 0) {
        call.record = m.Address36();
        return entry.set(call);
    }
    // A buffer shorter than its record would be read past its end.
    if (call.length < entry.setSize)
        return -1;
    std::unique_ptr<char[]> work = WorkRecord(entry.setSize);
    if (!work)
        return -1;
    memcpy(work.get(), m.Address36(), static_cast<size_t>(entry.setSize));
    call.record = work.get();
    return entry.set(call);
}

// ---------------------------------------------------------------- PTZ

void CConfigureMdl::PostPtzNote(const LogicMsg &m, int value)
{
    // Repeats the device, channel and command of the request, so the host can match the result to
    // what it sent. The meaning of the value depends on the caller: presets and tours send 1 or 0,
    // a movement 0 or -1.
    const PtzRequest request = PtzRequest::From(m);
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_PTZ_RESULT;
    ChannelNote { request.device, request.channel, request.command, value }.To(note.msg);
    PostNote(note);
}

// Sets or removes a preset on the device and, only if the device accepted it, brings the host's
// preset list into line. A failure leaves the list as it was.
int CConfigureMdl::HandlePreset(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter)) {
        AnswerZero(message);
        return -1;
    }
    const PtzRequest ptz = PtzRequest::From(m);
    const int32_t block[4] = { ptz.preset, 2, 3, 0 };
    char preset[kPresetRecordSize] = {};
    preset[0] = static_cast<char>(ptz.channel);
    const bool done = adapter->PTZControl(loginHandle, ptz.command, ptz.channel, block, preset, sizeof(preset), 1);
    if (done) {
        const std::string key = PtzKey(ptz.device, ptz.channel);
        const auto host = IModuleHost::Current();
        if (m.Id() == MSG_CFG_SET_PRESET) {
            host->SetPtzPreset(key, preset);
        } else {
            // Only byte 0 was filled here, so a number other than 0 in byte 1 was written by the
            // adapter call. A removed preset also has to leave the tours, or they would keep a
            // point that no longer exists.
            const int number = static_cast<uint8_t>(preset[1]);
            host->RemovePtzPreset(key, number);
            host->RemovePresetFromTours(key, number);
        }
    }
    PostPtzNote(m, done ? 1 : 0);
    AnswerZero(message);
    return done ? 0 : -1;
}

int CConfigureMdl::HandleGotoPreset(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    bool done = false;
    if (LoggedIn(m.DeviceId(), &loginHandle, &adapter)) {
        const PtzRequest ptz = PtzRequest::From(m);
        const int32_t block[4] = { ptz.preset, 2, 3, 0 };
        char preset[kPresetRecordSize] = {};
        preset[0] = static_cast<char>(ptz.channel);
        // The preset caches and tours stay as they are: the preset still exists.
        done = adapter->PTZControl(loginHandle, ptz.command, ptz.channel, block, preset, sizeof(preset), 1);
    }
    AnswerZero(message);
    return done ? 0 : -1;
}

// Adds a preset to a tour or takes one out, first on the device and then in the host's copy of the
// tour.
int CConfigureMdl::HandleTourPoint(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter)) {
        AnswerZero(message);
        return -1;
    }
    const PtzRequest ptz = PtzRequest::From(m);
    const std::string key = PtzKey(ptz.device, ptz.channel);
    const auto host = IModuleHost::Current();
    const int32_t block[4] = { ptz.value, ptz.point, ptz.preset, 0 };
    // Byte 0 is the tour number and the 68 bytes after it are the preset's record. In that record
    // byte 1 is the preset number, which is why the point number goes to index 2 when the host
    // knows no such preset.
    char point[1 + kPresetRecordSize] = {};
    point[0] = static_cast<char>(ptz.value);
    if (!host->FindPtzPreset(key, ptz.point, point + 1))
        point[2] = static_cast<char>(ptz.point);
    const bool done = adapter->PTZControl(loginHandle, ptz.command, ptz.channel, block, point, sizeof(point), 1);
    if (done) {
        const int tour = static_cast<uint8_t>(point[0]);
        if (m.Id() == MSG_CFG_TOUR_ADD_POINT)
            host->AddTourPoint(key, tour, point + 1);
        else
            host->RemoveTourPoint(key, tour, ptz.point, -1);
    }
    AnswerZero(message);
    return done ? 0 : -1;
}

// Clears a tour on the device. The host's copy is cleared only after the device agreed, so the two
// stay alike.
int CConfigureMdl::HandleClearTour(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter)) {
        AnswerZero(message);
        return -1;
    }
    const PtzRequest ptz = PtzRequest::From(m);
    const int32_t block[4] = { ptz.value, 2, 3, 0 };
    char reply[4] = {};
    const bool done = adapter->PTZControl(loginHandle, ptz.command, ptz.channel, block, reply, sizeof(reply), 1);
    if (done)
        IModuleHost::Current()->ClearTour(PtzKey(ptz.device, ptz.channel), ptz.value);
    PostPtzNote(m, done ? 1 : 0);
    AnswerZero(message);
    return done ? 0 : -1;
}

// Starts or stops a camera movement or a lens movement; the command in the request says which. No
// preset record goes along, and the host's preset and tour lists are not touched.
int CConfigureMdl::HandlePtzMove(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const PtzRequest ptz = PtzRequest::From(m);
    const int speed = ptz.value;
    const bool stop = ptz.stop != 0;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(ptz.device, &loginHandle, &adapter))
        return -1;
    // Speed twice, then the stop flag as the byte after the three values.
    int32_t block[4] = { speed, speed, 0, 0 };
    reinterpret_cast<uint8_t *>(block)[12] = stop ? 1 : 0;
    const bool done = adapter->PTZControl(loginHandle, ptz.command, ptz.channel, block, nullptr, 0, 0);
    // A stop is not reported; a start is, with 0 or -1.
    if (!stop)
        PostPtzNote(m, done ? 0 : -1);
    if (!done)
        return -1;
    AnswerZero(message);
    return 0;
}

// Runs a tour command on the device, with a log-in first when it is offline. The first pass may
// end in LoginFirst; OnAnswer then calls again with afterLogin set.
int CConfigureMdl::HandleTour(const LogicQueueMsg &message, bool afterLogin)
{
    const LogicMsg &m = message.msg;
    if (!afterLogin && LoginFirst(message))
        return 0;
    DeviceInfoPtr device;
    std::shared_ptr<ISocketInterFace> adapter;
    bool done = false;
    const PtzRequest ptz = PtzRequest::From(m);
    if (DeviceAndAdapter(ptz.device, &device, &adapter)) {
        const int32_t block[4] = { ptz.value, 1, 3, 0 };
        done = adapter->PTZControl(device->LoginHandle, ptz.command, ptz.channel, block, nullptr, 0, 0);
    }
    if (!done) {
        AnswerZero(message);
        return -1;
    }
    const std::string key = PtzKey(ptz.device, ptz.channel);
    const auto host = IModuleHost::Current();
    // The channel's state is read, changed and written back, so its other three values survive. If
    // the host has none, they start from zero, whatever the failed read left in the array.
    int state[4] = {};
    if (host->GetChannelPtzState(key, state) != 0)
        std::fill(state, state + 4, 0);
    state[2] = m.DeviceId();
    host->SetChannelPtzState(key, state);
    AnswerZero(message);
    return 0;
}

// ---------------------------------------------------------------- smaller requests

int CConfigureMdl::HandleChannelName(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    void *record = m.Address36();
    if (!record) {
        AnswerZero(message);
        return 0;
    }
    const auto note = [&](int result) {
        LogicQueueMsg n;
        n.msg.Id() = MSG_NOTE_CHANNEL_NAMES;
        ConfigListNote { m.DeviceId(), result }.To(n.msg);
        n.msg.SetAddress36(record);
        PostNote(n);
    };
    CDeviceConfigSession *session = GetSession(QString(), m.DeviceId(), -1, -1);
    if (!session) {
        note(0);
        return -1;
    }
    // Vendor 7 gets no note here. Its MSG_NOTE_CHANNEL_NAMES is sent by HandleDecoderStatus, where
    // one read yields both the status and a second record.
    const DeviceInfoPtr device = DeviceRecord(m.DeviceId());
    int result = 0;
    if (!device)
        note(0);
    else if (device->Vendor != 7)
        note(result = session->GetChannelName(record));
    AnswerZero(message);
    return result;
}

int CConfigureMdl::HandleDecoderStatus(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    void *buffer = m.Address36();
    if (!buffer) {
        AnswerZero(message);
        return 0;
    }
    // The record is what the receiver reads. The owned pointer is set only for memory made here;
    // for the caller's own buffer it stays null, so the receiver does not free it.
    const auto note = [&](int id, void *record, char *owned, int result) {
        LogicQueueMsg n;
        n.msg.Id() = id;
        ConfigListNote { m.DeviceId(), result }.To(n.msg);
        n.msg.SetAddress36(record);
        n.msg.SetOwnedRecord(owned);
        PostNote(n);
    };
    CDeviceConfigSession *session = GetSession(QString(), m.DeviceId(), -1, -1);
    if (!session) {
        note(MSG_NOTE_DECODER_STATUS, buffer, nullptr, 0);
        return -1;
    }
    const DeviceInfoPtr device = DeviceRecord(m.DeviceId());
    if (device && IsMakerVendor(device->Vendor)) {
        const int result = session->GetNetDecorderChnStatusConfig(buffer, nullptr);
        qCDebug(lcModules) << "pSession->GetNetDecorderChnStatusConfig" << result;
        note(MSG_NOTE_DECODER_STATUS, buffer, nullptr, result);
    } else if (device && device->Vendor == 7) {
        // The second record goes to the receiver of MSG_NOTE_CHANNEL_NAMES, which frees it.
        char *second = new (std::nothrow) char[4096]();
        if (second) {
            const int result = session->GetNetDecorderChnStatusConfig(buffer, second);
            note(MSG_NOTE_DECODER_STATUS, buffer, nullptr, result);
            note(MSG_NOTE_CHANNEL_NAMES, second, second, result);
        }
    }
    AnswerZero(message);
    return 0;
}

// The session's result is the whole report, so no buffer is needed. Other vendors and unknown
// devices get an answer without a note.
int CConfigureMdl::HandleDeviceStatus(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    CDeviceConfigSession *session = GetSession(QString(), m.DeviceId(), -1, -1);
    if (!session)
        return -1;
    const DeviceInfoPtr device = DeviceRecord(m.DeviceId());
    if (device && IsMakerVendor(device->Vendor)) {
        LogicQueueMsg n;
        n.msg.Id() = MSG_NOTE_OEM_STATUS;
        ConfigListNote { m.DeviceId(), session->GetDeviceStatusInfo() }.To(n.msg);
        PostNote(n);
    }
    AnswerZero(message);
    return 0;
}

// Reads or writes by function number instead of configuration code. Writing takes functions 12 and
// 13, reading 12 and 7; other numbers do nothing and are reported with result 0.
int CConfigureMdl::HandleByFunction(const LogicQueueMsg &message, bool set)
{
    const LogicMsg &m = message.msg;
    CDeviceConfigSession *session = GetSession(QString(), m.DeviceId(), -1, -1);
    if (!session)
        return -1;
    if (!DeviceRecord(m.DeviceId())) {
        AnswerZero(message);
        return 0;
    }
    const ConfigRequest request = ConfigRequest::From(m);
    const int function = request.command;
    int channel = request.channel;
    int result = 0;
    if (set) {
        if (function == 12 || function == 13)
            result = session->SetConfigByFunction(function, channel, m.Address36());
    } else if (function == 12) {
        result = session->GetConfigByFunction(function, channel, m.Address36());
    } else if (function == 7) {
        channel = m.At(LogicField::kArg24); // function 7 names its channel here
        result = session->GetConfigByFunction(function, channel, m.Address36());
    }
    LogicQueueMsg n;
    n.msg.Id() = set ? MSG_NOTE_SAVED_BY_FUNCTION : MSG_NOTE_READ_BY_FUNCTION;
    ConfigNote { request.device, channel, function, result, 0 }.To(n.msg);
    PostNote(n);
    return 1;
}

// Changes the fisheye mode by reading the device's 64-byte record, replacing its second value and
// writing all of it back, so the other settings stay. Devices of other vendors, or not logged in,
// are answered without a change.
int CConfigureMdl::HandleFishEye(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    const DeviceInfoPtr device = DeviceRecord(m.DeviceId());
    if (device && IsMakerVendor(device->Vendor) && LoggedIn(m.DeviceId(), &loginHandle, &adapter)) {
        int32_t record[16] = {};
        int returned = 0;
        // Writing back a record that was never read would clear the device's.
        if (adapter->GetDevConfig(
                loginHandle, m.DeviceId(), 224, -1, reinterpret_cast<char *>(record), sizeof(record), &returned, 0)
            <= 0) {
            return -1;
        }
        switch (ConfigRequest::From(m).command) { // the fisheye mode
        case 0:
            // Mode 0 depends on the first value that was read: 2 there gives 2, anything else
            // gives 9. An unknown mode writes the record back unchanged.
            record[1] = record[0] == 2 ? 2 : 9;
            break;
        case 1:
            record[1] = 10;
            break;
        case 2:
            record[1] = 6;
            break;
        case 3:
            record[1] = 0;
            break;
        case 4:
            record[1] = 3;
            break;
        default:
            break;
        }
        if (adapter->SetDevConfig(
                loginHandle, m.DeviceId(), 224, -1, reinterpret_cast<const char *>(record), sizeof(record), 0)
            < 1) {
            return -1;
        }
    }
    AnswerZero(message);
    return 0;
}

// Handles four requests that read or write one fixed-size record straight through the adapter.
// They report through the answer itself and post no note; an adapter result of 0 or below gives -1
// and no answer.
int CConfigureMdl::HandleDeviceRecord(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter))
        return -1;
    int returned = 0;
    int rc = 0;
    LogicQueueMsg answer;
    switch (m.Id()) {
    case MSG_CFG_READ_DEVICE_CONFIG: {
        std::vector<char> reply(2304);
        rc = adapter->GetDevConfig(loginHandle, m.DeviceId(), 0, -1, reply.data(), 2304, &returned, 0);
        if (rc > 0) {
            // A returned size outside 1 to 2303 is taken as the full 2304 bytes, so the size
            // stored never exceeds the buffer.
            const int size = returned > 0 && returned < 2304 ? returned : 2304;
            IModuleHost::Current()->StoreDeviceBaseRecord(m.DeviceId(), reply.data(), size);
        }
        break;
    }
    case MSG_CFG_GET_DIGITAL_TOUR:
        if (!m.Address36())
            return -1;
        rc = adapter->GetDevConfig(loginHandle, m.DeviceId(), 97, m.At(LogicField::kValue48) /* the channel */,
            static_cast<char *>(m.Address36()), 214660, &returned, 0);
        break;
    case MSG_CFG_SET_DIGITAL_TOUR:
        if (!m.Address36())
            return -1;
        rc = adapter->SetDevConfig(loginHandle, m.DeviceId(), 97, m.At(LogicField::kValue48) /* the channel */,
            static_cast<const char *>(m.Address36()), 214660, 0);
        break;
    case MSG_CFG_READ_DECODER_STATE: {
        std::vector<char> reply(2624);
        rc = adapter->GetDevConfig(loginHandle, m.DeviceId(), 98, -1, reply.data(), 2624, &returned, 0);
        int32_t second = 0;
        memcpy(&second, reply.data() + 4, sizeof(second));
        // Made here and not with the others below, because the value comes from the local reply,
        // which is gone after this block. If the read failed, the answer is thrown away at the
        // test of rc.
        MakeAnswer(message, &answer, 1);
        answer.msg.At(LogicField::kArg20) = second;
        break;
    }
    default:
        return -1;
    }
    if (rc <= 0)
        return -1;
    if (m.Id() != MSG_CFG_READ_DECODER_STATE)
        MakeAnswer(message, &answer, m.Id() == MSG_CFG_READ_DEVICE_CONFIG ? 0 : 1);
    PushMessage(Parent(), answer);
    return 0;
}

int CConfigureMdl::HandleLoginThenRead(const LogicQueueMsg &message, bool afterLogin)
{
    const LogicMsg &m = message.msg;
    if (!afterLogin && LoginFirst(message))
        return 0;
    DeviceInfoPtr device;
    std::shared_ptr<ISocketInterFace> adapter;
    if (DeviceAndAdapter(m.DeviceId(), &device, &adapter)) {
        char reply[52] = {};
        int returned = 0;
        adapter->GetDevConfig(device->LoginHandle, m.DeviceId(), static_cast<int>(0x8000019B),
            m.At(LogicField::kChannel), reply, 52, &returned, 0);
    }
    return -1;
}

// Searches the local network and stores each device found with the host, under its identifier
// text. The note is posted after the storing, so a host that reads the list at the event finds it
// complete.
int CConfigureMdl::HandleLanSearch()
{
    std::vector<Tesra_LanDeviceInfo> found(100);
    for (Tesra_LanDeviceInfo &record : found)
        Tesra_InitLanDeviceInfo(&record);
    int count = 0;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(2, 0);
    const bool ok = adapter && adapter->SearchDevice(found.data(), 100, &count, 3000);
    if (ok) {
        const auto host = IModuleHost::Current();
        // The count is set by the adapter, so it is held to the 100 records that exist; a count of
        // 130 would store 100.
        const size_t stored = static_cast<size_t>(std::clamp(count, 0, 100));
        for (size_t i = 0; i < stored; ++i)
            host->StoreLanDevice(lanDeviceIdText(found[i]).toStdString(), found[i]);
    }
    const int result = ok ? 0 : -1;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_LAN_SEARCH_DONE;
    note.msg.Result() = result;
    PostNote(note);
    return result;
}
