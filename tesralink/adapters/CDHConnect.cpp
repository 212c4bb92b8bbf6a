/*
 * Drives Dahua devices through their network SDK: log-in, live streams, configuration, PTZ,
 * alarms, LAN and record search, playback and download. One shared object starts the SDK when it
 * is built and shuts it down when it is destroyed. It gives the SDK its own address as the user
 * pointer, which is how the static onSdk functions get back to it and pass events on through
 * m_callbacks. ConnectDevice yields the log-in handle that the device calls need, and each stream
 * or download has a further handle of its own for stopping it. Success is reported differently
 * from method to method.
 */
#include "CDHConnect.h"

#include "DhNetSdk.h"
#include "Ravok.h"
#include "adapters/DahuaRecords.h"
#include "adapters/PeerHelpers.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/RecordQueryItem.h"
#include "adapters/SdkErrors.h"
#include "adapters/ZelkHelpers.h"
#include "stores/RecordFileEntry.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

CSingletonHolder<CDHConnect> g_instance;

constexpr int kNotSupported = -25;
// The kind of this adapter's device messages: its vendor type.
constexpr int kMessageKind = 3;
// These two take the place of the item count in the query callback. They are negative so that they
// cannot be mistaken for a real count, which runs from 0 to 512.
constexpr int kSearchFailed = -1;
constexpr int kSearchFinished = -2;
constexpr int kSearchWaitMs = 5000;
constexpr int kSearchPage = 512;
constexpr int kConfigWaitMs = 500;
constexpr int kLanEntrySize = static_cast<int>(sizeof(DHNET_LAN_DEVICE));
// LAN entries whose address text is no longer than this are no answers.
constexpr int kShortestAddress = 5;

// The SDK fills arrays of these records as raw memory. A different packing would shift every later
// field without any sign at run time, so the build stops instead.
static_assert(sizeof(DHNET_RECORD_FILE) == 196, "record file is 196 bytes");
static_assert(sizeof(DHNET_LAN_DEVICE) == 156, "LAN entry is 156 bytes");
static_assert(sizeof(DHNET_DEVICE_INFO) == 53, "log-in information is 53 bytes");

// Why a stream did not open, by the library's last error.
const char *StreamErrorText(uint32_t error)
{
    switch (error) {
    case DHNET_ERR_TIMEOUT:
        return "the device did not answer within the wait";
    case DHNET_ERR_OFFLINE:
        return "the device cannot be reached, or the connection was lost";
    case DHNET_ERR_BUSY:
        return "the device takes no more streams";
    case DHNET_ERR_NO_RIGHT:
        return "the device refused it";
    case DHNET_ERR_NOT_SUPPORTED:
        return "the device does not know the request";
    case DHNET_ERR_BAD_HANDLE:
    case DHNET_ERR_NOT_LOGGED_IN:
    case DHNET_ERR_PARAM:
        return "no such log-in or channel";
    case DHNET_ERR_NOT_INIT:
        return "the library is not started";
    default:
        return "the library failed";
    }
}

// Copies the wall-clock parts as they stand, without converting between time zones.
DHNET_TIME DhTime(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return DHNET_TIME { uint32_t(d.year()), uint32_t(d.month()), uint32_t(d.day()), uint32_t(t.hour()),
        uint32_t(t.minute()), uint32_t(t.second()) };
}

// The seconds count from 1970 in UTC and come out in the host's local time: 86400 on a host one
// hour ahead of UTC gives 2 January 1970, 01:00:00. Searches and playback therefore match only if
// the device's clock shows the host's local time.
DHNET_TIME DhTimeOf(uint32_t seconds)
{
    return DhTime(QDateTime::fromSecsSinceEpoch(seconds));
}

RecordQueryItem::Time ItemTime(const DHNET_TIME &t)
{
    RecordQueryItem::Time time {};
    time.year = int32_t(t.Year);
    time.month = int32_t(t.Month);
    time.day = int32_t(t.Day);
    time.hour = int32_t(t.Hour);
    time.minute = int32_t(t.Minute);
    time.second = int32_t(t.Second);
    return time;
}

// The client record type by the file's kind letter; the search's own type
// for a letter without one.
int RecordTypeOf(uint8_t tag, int fallback)
{
    // A tag of 'R' becomes the text [R]; the size passed on is 4, since it counts the terminator.
    const char text[4] = { '[', static_cast<char>(tag), ']', '\0' };
    return zelkRecordType(text, sizeof(text), false, fallback);
}

} // namespace

std::shared_ptr<CDHConnect> CDHConnect::Instance()
{
    return g_instance.Get([] { return new CDHConnect(); });
}

// Gives the holder no factory, unlike Instance, whose lambda builds the object and with it starts
// the SDK.
std::shared_ptr<CDHConnect> CDHConnect::Peek()
{
    return g_instance.Peek();
}

void CDHConnect::UnInstance()
{
    g_instance.Release();
}

CDHConnect::CDHConnect()
{
    // The result is only logged, so an object exists even when the SDK did not start. Events that
    // arrive before SetCallback find no callback set and are dropped by Invoke.
    const int started = CLIENT_Init(&CDHConnect::onSdkDisconnect, this);
    CLIENT_SetStreamLostCallBack(&CDHConnect::onSdkStreamLost, this);
    qCDebug(lcAdapters) << "CLIENT_Init" << started;
}

CDHConnect::~CDHConnect()
{
    // Logs everything out: no SDK thread calls into this object afterwards.
    CLIENT_Cleanup();
}

int CDHConnect::SetCallback(int type, void *callback, void *user)
{
    // Only types 0 and 1 are stored. Any other type is returned unchanged, so 2 answers 2; as 1 is
    // itself a valid type, a result of 1 always means that the callback was accepted.
    if (type != CAdapterCallbacks::Message && type != CAdapterCallbacks::Disconnect)
        return type;
    // This can block until a running call of the old callback ends, so the caller must not hold a
    // lock which that callback takes.
    m_callbacks.Set(type, callback, user);
    return 1;
}

void CDHConnect::onSdkDisconnect(int loginHandle, const char *, int, void *user)
{
    auto *self = static_cast<CDHConnect *>(user);
    if (!self)
        return;
    self->m_callbacks.Invoke(CAdapterCallbacks::Disconnect, [&](void *callback, void *callbackUser) {
        // The slot keeps a bare pointer, and nothing checks that the module registered a function
        // of exactly this signature.
        reinterpret_cast<DisconnectCallback>(callback)(0, loginHandle, callbackUser);
    });
}

void CDHConnect::onSdkAlarm(int loginHandle, const DHNET_ALARM *alarm, void *user)
{
    auto *self = static_cast<CDHConnect *>(user);
    if (!self || !alarm)
        return;
    Ravok_AlarmInfo record;
    dhAlarmRecord(*alarm, &record);
    const int alarmType = dhAlarmType(alarm->Event);
    // The module gets a pointer to a local record that ends with this function, so it has to copy
    // whatever it wants to keep before it returns.
    self->m_callbacks.Invoke(CAdapterCallbacks::Message, [&](void *callback, void *callbackUser) {
        reinterpret_cast<DeviceMessageCallback>(callback)(loginHandle, alarmType, kMessageKind,
            reinterpret_cast<const char *>(&record), static_cast<int>(sizeof(record)), callbackUser);
    });
}

// The session learns of the end from a call with kStreamEndedData, a null pointer and length 0, so
// a data callback has to look at the kind before it touches any bytes.
void CDHConnect::onSdkStreamLost(int handle, int, void *user)
{
    // A live stream's session hears of the end through its data callback;
    // a playback's handle is not among them.
    if (auto *self = static_cast<CDHConnect *>(user))
        self->OnStreamData(handle, kStreamEndedData, nullptr, 0);
}

// ---------------------------------------------------------------- log-in

int CDHConnect::ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    // Without a target the results go into a throw-away copy, which spares the lines below their
    // null checks.
    Tesra_DeviceInfo scratch = device;
    if (!target)
        target = &scratch;
    // These calls take no log-in handle: the waits apply to the whole SDK and are set again before
    // each attempt. A connection gets two tries of 5 seconds.
    CLIENT_SetConnectTime(5000, 2);
    DHNET_NET_PARAM param;
    memset(&param, 0, sizeof(param));
    param.LoginWaitMs = 8000;
    param.RequestWaitMs = 3000;
    param.Reserved[0] = 3;
    param.Reserved[1] = 100;
    CLIENT_SetNetworkParam(&param);
    // Both early exits leave the target untouched: log-in type 2 answers -25, and an address that
    // does not resolve answers 0. Status is written only after a log-in was tried.
    if (device.LoginType == 2)
        return kNotSupported;
    QByteArray address;
    if (!peerResolveAddress(peerField(device.Address, sizeof(device.Address)), &address))
        return 0;

    DHNET_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    const QByteArray user = peerField(device.UserName, sizeof(device.UserName));
    const QByteArray password = peerField(device.Password, sizeof(device.Password));
    int error = 0;
    const int handle = CLIENT_Login(
        address.constData(), static_cast<uint16_t>(device.Port), user.constData(), password.constData(), &info, &error);
    // The SDK's handles are above 1.
    if (handle <= 1) {
        // The code comes from the SDK's last error, read before another SDK call can replace it.
        // The error number filled in by the log-in itself goes to the log only.
        const int code = translateSdkError(static_cast<int>(CLIENT_GetLastError()), SDK_FAMILY_DAHUA);
        qCDebug(lcAdapters) << "CLIENT_Login failed, ip =" << address << "port =" << device.Port << "error =" << error;
        target->Status = code;
        return code;
    }
    target->Status = 1;
    // A device that reports one channel is stored as type 2, one with four channels as type 0. All
    // its channels count as analogue.
    target->DeviceType = info.ChannelCount == 1 ? 2 : 0;
    target->AnalogChan = info.ChannelCount;
    target->DigitalChan = 0;
    target->AlarmChan = info.AlarmOutputs;
    peerPutField(target->CloudID, sizeof(target->CloudID), peerField(info.SerialNumber, sizeof(info.SerialNumber)));
    const DHNET_TIME now = DhTime(QDateTime::currentDateTime());
    // Every log-in sets the device's clock to the host's local time. The result is ignored, so a
    // device that refuses stays logged in.
    CLIENT_SetupDeviceTime(handle, &now);
    return handle;
}

int CDHConnect::DisconnectDevice(int loginHandle)
{
    return CLIENT_Logout(loginHandle) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- live streams

int CDHConnect::ConnectChanel(
    int loginHandle, int channel, int stream, uintptr_t, int *, StreamDataCallback callback, void *user)
{
    const int kind = stream == 0 ? DHNET_REALPLAY_MAIN : stream == 1 ? DHNET_REALPLAY_SUB : DHNET_REALPLAY_DEFAULT;
    // The 0 stands for the window: the SDK draws nothing and the pictures arrive only as data.
    const int streamHandle = CLIENT_RealPlayEx(loginHandle, channel, 0, kind);
    if (streamHandle == 0) {
        printf("NTDC !IsRealPlay() failed \n");
        // The caller's error stays unwritten (its events read no code of
        // this family): the log says why, once per try.
        const uint32_t error = CLIENT_GetLastError();
        // Channels count from 0 in the SDK but from 1 in the log, so channel 0 is logged as 1. The
        // error is printed in hexadecimal.
        const QString line = QStringLiteral("dhnetsdk: stream of log-in %1 channel %2 not opened, %3 (error 0x%4)")
                                 .arg(loginHandle)
                                 .arg(channel + 1)
                                 .arg(QLatin1String(StreamErrorText(error)))
                                 .arg(error, 0, 16);
        qCWarning(lcAdapters).noquote() << line;
        return 0;
    }
    // The SDK hands the data to the session itself.
    if (CLIENT_SetRealDataCallBack(streamHandle, callback, user) != 0)
        AddStreamCallback(streamHandle, callback, user);
    return streamHandle;
}

int CDHConnect::DisconnectChanel(int streamHandle, int, int, int)
{
    // The stream is stopped before its callback entry goes, and the entry goes whatever the stop
    // answers.
    const int rc = CLIENT_StopRealPlayEx(streamHandle);
    RemoveStreamCallback(streamHandle);
    return rc != 0 ? 1 : 0;
}

int CDHConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return CLIENT_MakeKeyFrame(loginHandle, channel, stream) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- configuration and control

int CDHConnect::GetDevConfig(int loginHandle, int, int command, int channel, char *buffer, int size, int *returned, int)
{
    uint32_t length = 0;
    // A negative size is raised to 0 first; cast directly, -1 would tell the SDK that the buffer
    // holds 4294967295 bytes.
    const int rc = CLIENT_GetDevConfig(
        loginHandle, command, channel, buffer, static_cast<uint32_t>(qMax(size, 0)), &length, kConfigWaitMs);
    // The length is handed over on failure as well, and is 0 if the SDK set none.
    if (returned)
        *returned = static_cast<int>(length);
    if (rc != 0)
        return rc;
    return translateSdkError(static_cast<int>(CLIENT_GetLastError()), SDK_FAMILY_DAHUA);
}

bool CDHConnect::PTZControl(int loginHandle, int command, int channel, const int32_t *params, char *, int, int)
{
    if (!params)
        return false;
    // Byte 12 is the first byte of params[3], so the caller must supply at least four values. On a
    // little-endian host only the low byte counts: 1 stops, while 256 reads as 0.
    const int stop = reinterpret_cast<const uint8_t *>(params)[12];
    const DhPtzRequest r = dhPtzRequest(command, params);
    bool ok = false;
    // Plain commands carry their two parameters as single bytes, so 300 would arrive as 44.
    // Extended ones carry three full integers and do not use the stop flag.
    if (!r.extended) {
        ok = CLIENT_PTZControl(loginHandle, channel, r.code, static_cast<uint8_t>(r.param1),
                 static_cast<uint8_t>(r.param2), 0, stop, nullptr)
            != 0;
        // Subtracting the high bit leaves the short number: 0x80000007 is logged as 7.
        qCDebug(lcAdapters) << "CLIENT_PTZControl result" << ok << "error "
                            << (ok ? 0u : CLIENT_GetLastError() - 0x80000000u);
    } else {
        ok = CLIENT_DHPTZControlEx(loginHandle, channel, r.code, r.param1, r.param2, r.param3, 0) != 0;
        qCDebug(lcAdapters) << "CLIENT_DHPTZControlEx result" << ok << "error "
                            << (ok ? 0u : CLIENT_GetLastError() - 0x80000000u);
    }
    return ok;
}

bool CDHConnect::SyncTime(int loginHandle)
{
    const DHNET_TIME now = DhTime(QDateTime::currentDateTime());
    return CLIENT_SetupDeviceTime(loginHandle, &now) != 0;
}

bool CDHConnect::SetupAlarmChan(int loginHandle, bool open)
{
    // Closing passes null for both the handler and the user pointer.
    return CLIENT_AlarmListen(
               loginHandle, open ? 1 : 0, open ? &CDHConnect::onSdkAlarm : nullptr, open ? this : nullptr)
        != 0;
}

int CDHConnect::RebootDevice(int loginHandle)
{
    return CLIENT_RebootDev(loginHandle) != 0 ? 1 : 0;
}

bool CDHConnect::SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs)
{
    if (!records || !count || capacity <= 0)
        return false;
    const QByteArray discovery = CLibSettings::DiscoveryAddresses().toUtf8();
    CLIENT_SetDiscoveryAddresses(discovery.isEmpty() ? nullptr : discovery.constData());
    // The SDK gets this buffer's size in bytes and reports what it filled in bytes too: room for
    // 10 entries is 1560 bytes, and an answer of 468 means 3 entries.
    std::vector<char> buffer(static_cast<size_t>(capacity) * kLanEntrySize, 0);
    int returned = 0;
    CLIENT_SearchDevices(buffer.data(), static_cast<int>(buffer.size()), &returned, waitMs);
    // The array's capacity bounds the entries (callers leave *count 0 on entry).
    const int entries = qMin(returned / kLanEntrySize, capacity);
    int stored = 0;
    for (int i = 0; i < entries; ++i) {
        DHNET_LAN_DEVICE entry;
        // The entry is copied out because a position in a char buffer is not a DHNET_LAN_DEVICE
        // object that could be read in place.
        memcpy(&entry, buffer.data() + static_cast<size_t>(i) * kLanEntrySize, sizeof(entry));
        const QByteArray ip = peerField(entry.IP, sizeof(entry.IP));
        if (ip.size() <= kShortestAddress)
            continue;
        Tesra_LanDeviceInfo &record = records[stored++];
        memset(&record, 0, sizeof(record));
        record.Vendor = 3;
        record.DeviceKind = 0;
        peerPutField(record.IP, sizeof(record.IP), ip);
        record.TcpPort = entry.Port;
        peerPutField(record.Submask, sizeof(record.Submask), peerField(entry.Mask, sizeof(entry.Mask)));
        peerPutField(record.Gateway, sizeof(record.Gateway), peerField(entry.Gateway, sizeof(entry.Gateway)));
        const QByteArray mac = peerField(entry.MAC, sizeof(entry.MAC));
        peerPutField(record.MAC, sizeof(record.MAC), mac);
        // The MAC doubles as the serial number in the LAN record.
        peerPutField(record.SerialNo, 40, mac);
        qCDebug(lcAdapters) << "DH Search---->>>"
                            << "IP:" << ip << "Mac:" << mac << "CloudSn" << mac << "Port:" << entry.Port
                            << "Mask:" << peerField(entry.Mask, sizeof(entry.Mask))
                            << "GateWay:" << peerField(entry.Gateway, sizeof(entry.Gateway));
    }
    *count = stored;
    // True means that the SDK returned bytes, even if every entry was skipped and the count is 0.
    return returned > 0;
}

// ---------------------------------------------------------------- record search

int CDHConnect::FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user)
{
    // The search runs on the caller's thread, and its callbacks have finished when this returns.
    // The 1 says nothing about success; a failure reaches only the callback.
    RunSearch(condition, callback, user);
    return 1;
}

void CDHConnect::SetRecordQueryCallback(RecordQueryCallback callback)
{
    QMutexLocker lock(&m_searchLock);
    m_recordQueryCallback = callback;
}

int CDHConnect::GetNetPicture(const RecordQueryCondition &condition, void *user)
{
    RecordQueryCallback callback = nullptr;
    {
        // The pointer is copied under the lock and called without it, so a callback may itself
        // call SetRecordQueryCallback without a deadlock.
        QMutexLocker lock(&m_searchLock);
        callback = m_recordQueryCallback;
    }
    RunSearch(condition, callback, user);
    return 0;
}

void CDHConnect::RunSearch(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user)
{
    if (!callback)
        return;
    const DHNET_TIME begin = DhTimeOf(condition.beginTime);
    const DHNET_TIME end = DhTimeOf(condition.endTime);
    // Capacities from 1 to 512 are used as given; 0 or 600 becomes 512. A single query is made, so
    // files beyond that number are not reported.
    const int capacity
        = condition.pageCapacity >= 1 && condition.pageCapacity <= kSearchPage ? condition.pageCapacity : kSearchPage;
    std::vector<DHNET_RECORD_FILE> files(static_cast<size_t>(capacity));
    int count = 0;
    // The array's size goes in as bytes, 512 * 196 = 100352 for a full page, while count comes
    // back in records.
    const int ok = CLIENT_QueryRecordFile(condition.loginHandle, condition.channel, condition.recordType, &begin, &end,
        nullptr, files.data(), static_cast<int>(files.size() * sizeof(DHNET_RECORD_FILE)), &count, kSearchWaitMs, 0);
    if (!ok) {
        // A failed search makes this one call only, with no finishing call after it.
        callback(condition.requestId, nullptr, kSearchFailed, user);
        return;
    }
    count = qBound(0, count, capacity);
    std::vector<RecordQueryItem> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const DHNET_RECORD_FILE &file = files[static_cast<size_t>(i)];
        RecordQueryItem &item = items[static_cast<size_t>(i)];
        memset(&item, 0, sizeof(item));
        item.channel = file.Channel;
        item.fileSize = static_cast<int32_t>(file.Size);
        item.recordType = RecordTypeOf(file.Tag, condition.recordType);
        peerPutField(item.fileName, sizeof(item.fileName), dhRecordFileName(file));
        item.beginTime = ItemTime(file.Begin);
        item.endTime = ItemTime(file.End);
        item.stream = condition.stream;
    }
    // Three files give a call with count 3 and then one with -2; an empty result gives a null
    // pointer with count 0 before the -2. The items belong to this function, so the callback must
    // copy what it keeps.
    callback(condition.requestId, items.empty() ? nullptr : items.data(), count, user);
    RecordQueryItem status;
    memset(&status, 0, sizeof(status));
    status.channel = condition.channel;
    callback(condition.requestId, &status, kSearchFinished, user);
}

// ---------------------------------------------------------------- playback and download

int CDHConnect::PlaybackByRecordFile(int loginHandle, int channel, const RecordFileEntry *file,
    PlayPositionCallback position, StreamDataCallback data, void *user, int)
{
    if (!file)
        return 0;
    // The file is played by its time span; its name is not used. Both callbacks get the same user
    // pointer.
    const DHNET_TIME begin = DhTimeOf(file->beginTime);
    const DHNET_TIME end = DhTimeOf(file->endTime);
    return CLIENT_PlayBackByTimeEx(loginHandle, channel, &begin, &end, 0, position, user, data, user);
}

int CDHConnect::DownLoadByRecordFile(
    int loginHandle, int, const RecordFileEntry *file, const char *localPath, PlayPositionCallback position, void *user)
{
    if (!file || !localPath)
        return 0;
    // The SDK wants its own file record, which is rebuilt from the file name. The name must
    // therefore keep the form that RunSearch gave it through dhRecordFileName. The size is then
    // taken from the entry.
    DHNET_RECORD_FILE record;
    const QByteArray name = peerField(file->fileName, sizeof(file->fileName));
    dhParseRecordFileName(name.constData(), &record);
    record.Size = file->fileSize;
    return CLIENT_DownloadByRecordFile(loginHandle, &record, localPath, position, user);
}

bool CDHConnect::PausePlayback(int streamHandle, int, int, bool pause)
{
    return CLIENT_PausePlayBack(streamHandle, pause ? 1 : 0) != 0;
}

bool CDHConnect::StopPlayback(int streamHandle, int, int)
{
    // 0 is no stream: PlaybackByRecordFile answers it when it gets no file. The SDK is not asked
    // then.
    if (streamHandle == 0)
        return false;
    return CLIENT_StopPlayBack(streamHandle) != 0;
}

bool CDHConnect::StopDownload(int downloadHandle, int, int)
{
    if (downloadHandle == 0)
        return false;
    return CLIENT_StopDownload(downloadHandle) != 0;
}

bool CDHConnect::SeekPlayback(int streamHandle, int timeOffset, int byteOffset, int, int)
{
    // The casts turn a negative offset into a large unsigned one: -1 is passed as 4294967295.
    return CLIENT_SeekPlayBack(streamHandle, static_cast<uint32_t>(timeOffset), static_cast<uint32_t>(byteOffset)) != 0;
}
