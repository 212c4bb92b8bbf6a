/*
 * Drives devices through the Pelvane library and turns its events into the callbacks registered
 * with SetCallback. A log-in also reads the device's serial number and channel counts into the
 * caller's record, and its handle goes back unshifted, since the library's valid handles start at
 * 1. Log-in events travel with the object as user value, while stream data travels with a route of
 * its own, owned by the object from a successful start until DisconnectChanel. Record search is
 * not offered: both of its entry points report that at once, so a waiting caller is not left
 * hanging.
 */
#include "COnvifConnect.h"

#include "Pelvane.h"
#include "Ravok.h"
#include "adapters/OnvifHelpers.h"
#include "adapters/PeerHelpers.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/SdkErrors.h"
#include "adapters/ZelkHelpers.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

CSingletonHolder<COnvifConnect> g_instance;

// Both search entry points give this to the callback; FindFile returns it as well.
constexpr int kNotSupported = -25;
// The kind of this adapter's device messages: its vendor type.
constexpr int kMessageKind = 1;
// No device has more channels than a live page has windows.
constexpr int32_t kMostChannels = 64;

// Adds in 64 bits and then clamps to 0..INT32_MAX: 4, 4 and four zeros give 8, two counts of
// 2000000000 give 2147483647 instead of overflowing, and a negative sum gives 0.
int SumOf(const int32_t (&counts)[6])
{
    int64_t sum = 0;
    for (int32_t count : counts)
        sum += count;
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(sum, 0), INT32_MAX));
}

} // namespace

std::shared_ptr<COnvifConnect> COnvifConnect::Instance()
{
    return g_instance.Get([] { return new COnvifConnect(); });
}

std::shared_ptr<COnvifConnect> COnvifConnect::Peek()
{
    return g_instance.Peek();
}

void COnvifConnect::UnInstance()
{
    g_instance.Release();
}

COnvifConnect::COnvifConnect()
{
    Pelvane_Init();
    // The three callbacks are static and get the object back from this integer, so the object must
    // outlive their registration; the destructor takes them back.
    Pelvane_SetDisconnectCallBack(&COnvifConnect::onSdkDisconnect, reinterpret_cast<intptr_t>(this));
    Pelvane_SetAlarmCallBack(&COnvifConnect::onSdkAlarm, reinterpret_cast<intptr_t>(this));
    Pelvane_SetAlarmStateCallBack(&COnvifConnect::onSdkAlarmState, reinterpret_cast<intptr_t>(this));
}

COnvifConnect::~COnvifConnect()
{
    // Logs everything out and stops every stream and subscription, waiting
    // for callbacks under way: nothing calls into this object afterwards.
    Pelvane_SetAlarmCallBack(nullptr, 0);
    Pelvane_SetAlarmStateCallBack(nullptr, 0);
    Pelvane_SetDisconnectCallBack(nullptr, 0);
    Pelvane_Cleanup();
}

int COnvifConnect::SetCallback(int type, void *callback, void *user)
{
    // Accepts the alarm channel's state besides messages and disconnects. A type that is not taken
    // comes back as the result, a stored one answers 1.
    if (type != CAdapterCallbacks::Message && type != CAdapterCallbacks::Disconnect
        && type != CAdapterCallbacks::AlarmState)
        return type;
    m_callbacks.Set(type, callback, user);
    return 1;
}

void COnvifConnect::onSdkDisconnect(int loginHandle, const char *, int, int reason, intptr_t user)
{
    auto *self = reinterpret_cast<COnvifConnect *>(user);
    if (!self)
        return;
    // A device that stopped answering is a plain loss (0); one that refuses
    // the log-in's credentials gives the code a log-in would give (-7).
    const int why = reason < 0 && reason != PELVANE_ERR_OFFLINE ? translateSdkError(reason, SDK_FAMILY_ONVIF) : 0;
    self->m_callbacks.Invoke(CAdapterCallbacks::Disconnect, [&](void *callback, void *callbackUser) {
        reinterpret_cast<DisconnectCallback>(callback)(why, loginHandle, callbackUser);
    });
}

void COnvifConnect::onSdkAlarm(int loginHandle, const Pelvane_AlarmInfo *alarm, intptr_t user)
{
    auto *self = reinterpret_cast<COnvifConnect *>(user);
    if (!self || !alarm)
        return;
    // The record lives on this stack, so a receiver that needs the alarm later must copy it before
    // returning.
    Ravok_AlarmInfo record;
    onvifAlarmRecord(*alarm, &record);
    // The type is worked out from the event alone; the receiver gets it beside the converted
    // record.
    const int alarmType = onvifAlarmType(alarm->Event);
    self->m_callbacks.Invoke(CAdapterCallbacks::Message, [&](void *callback, void *callbackUser) {
        reinterpret_cast<DeviceMessageCallback>(callback)(loginHandle, alarmType, kMessageKind,
            reinterpret_cast<const char *>(&record), static_cast<int>(sizeof(record)), callbackUser);
    });
}

void COnvifConnect::onSdkAlarmState(int loginHandle, int lost, int httpStatus, const char *cause, intptr_t user)
{
    auto *self = reinterpret_cast<COnvifConnect *>(user);
    if (!self)
        return;
    self->m_callbacks.Invoke(CAdapterCallbacks::AlarmState, [&](void *callback, void *callbackUser) {
        // A missing cause is passed as an empty string, so receivers can read the text without a
        // null test.
        reinterpret_cast<AlarmStateCallback>(callback)(loginHandle, lost, httpStatus, cause ? cause : "", callbackUser);
    });
}

// ---------------------------------------------------------------- log-in

int COnvifConnect::ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    // Without a target the results land in a copy and are dropped. The device parameter itself
    // stays as the caller filled it, which ReadCounts relies on for the host's own counts.
    Tesra_DeviceInfo scratch = device;
    if (!target)
        target = &scratch;
    Pelvane_SetConnectTime(5000, 1);
    QByteArray address = peerField(device.Address, sizeof(device.Address));
    // Only these two log-in types have the address resolved first; any other type hands the field
    // to the library as it stands. A failed lookup returns 0 and leaves the target's Status alone.
    if (device.LoginType == 0 || device.LoginType == -1) {
        QByteArray resolved;
        if (!peerResolveAddress(address, &resolved))
            return 0;
        address = resolved;
    }
    const QByteArray user = peerField(device.UserName, sizeof(device.UserName));
    const QByteArray password = peerField(device.Password, sizeof(device.Password));
    int error = 0;
    const int handle
        = Pelvane_Login(address.constData(), device.Port, user.constData(), password.constData(), 0, 0, 0, &error);
    if (handle < 1) {
        // Nothing is read of a device that refused the log-in.
        const int code = translateSdkError(handle < 0 ? handle : error, SDK_FAMILY_ONVIF);
        qCDebug(lcAdapters) << "Pelvane_Login failed, ip =" << address << "port =" << device.Port << "error =" << error;
        target->Status = code;
        // The translated code is both stored and returned, so callers must test for a handle above
        // 0 and not merely for a value other than 0.
        return code;
    }
    // What the device fails to report does not fail the log-in: the handle is returned and Status
    // becomes 1 all the same.
    ReadCounts(handle, device, target);
    target->Status = 1;
    return handle;
}

// Fills the target from several queries whose results are not tested. Each buffer is zeroed first,
// so a query that writes nothing is read as zeros and not as stray memory.
void COnvifConnect::ReadCounts(int loginHandle, const Tesra_DeviceInfo &device, Tesra_DeviceInfo *target)
{
    Pelvane_DeviceInfo info;
    memset(&info, 0, sizeof(info));
    Pelvane_GetDeviceInfo(loginHandle, 0, -1, &info, sizeof(info));
    peerPutField(target->CloudID, sizeof(target->CloudID), peerField(info.SerialNo, 63));

    Pelvane_GeneralConfig general;
    memset(&general, 0, sizeof(general));
    int returned = 0;
    Pelvane_GetDevConfig(loginHandle, PELVANE_CFG_GENERAL, -1, &general, sizeof(general), &returned);
    target->AlarmChan = general.AlarmOutputs;
    // The type stays the one the host gave; the device kind below decides only the channel counts.
    target->DeviceType = device.DeviceType;

    switch (info.DeviceKind) {
    case PELVANE_KIND_CAMERA:
    case PELVANE_KIND_ENCODER:
        target->DigitalChan = 0;
        // Starts from the host's count, which the sources can only raise up to the limit: 1 with 4
        // sources becomes 4, 8 with 4 sources stays 8, and 1 with 100 sources becomes 64.
        target->AnalogChan = device.AnalogChan;
        // A device added from the LAN search comes as a one-channel camera:
        // each video source it offers is a channel, or its others could
        // never be reached. A count the host gave above that stays. The
        // type is the user's: a camera of several sources lists them as
        // channels as it is (the hosts list every channel of a record with
        // more than one).
        if (info.VideoSources > target->AnalogChan)
            target->AnalogChan = std::min(info.VideoSources, kMostChannels);
        break;
    case PELVANE_KIND_NVR: {
        // A recorder keeps a table of channel modes, and this index picks the one that applies. It
        // stays 0, the first entry, if the query writes nothing.
        int32_t index = 0;
        Pelvane_GetDevConfig(loginHandle, PELVANE_CFG_CHANNEL_INDEX, -1, &index, sizeof(index), &returned);
        // Held on the heap, which keeps the whole table off the calling thread's stack.
        auto table = std::make_unique<Pelvane_ChannelTable>();
        memset(table.get(), 0, sizeof(*table));
        Pelvane_GetDevConfig(loginHandle, PELVANE_CFG_CHANNEL_TABLE, -1, table.get(), sizeof(*table), &returned);
        // An index outside the table's entries reads nothing.
        if (index < 0 || index >= PELVANE_MAX_CHANNEL_MODES) {
            // Both channel counts keep what the target held before; the serial number, alarm
            // outputs and type are already set.
            qCDebug(lcAdapters) << "onvif channel table index out of range" << index;
            break;
        }
        const Pelvane_ChannelMode &mode = table->Modes[index];
        // Each mode splits its channels over six counts, and the record wants only their totals.
        target->AnalogChan = SumOf(mode.Analog);
        target->DigitalChan = SumOf(mode.Digital);
        break;
    }
    // For any other kind the channel counts stay as the target had them.
    default:
        break;
    }
}

int COnvifConnect::DisconnectDevice(int loginHandle)
{
    // 0 and negative values are failed log-ins, so they are answered without calling the library.
    if (loginHandle <= 0)
        return 0;
    return Pelvane_Logout(loginHandle) >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- live streams

int COnvifConnect::ConnectChanel(
    int loginHandle, int channel, int stream, uintptr_t, int *, StreamDataCallback callback, void *user)
{
    Pelvane_ClientInfo request;
    memset(&request, 0, sizeof(request));
    // Channel and stream go to the library unchanged, with no shift by one.
    request.Channel = channel;
    request.Stream = stream;
    // The stream's thread runs before the call returns its handle: it finds
    // its caller through its route.
    auto route = std::make_unique<StreamRoute>();
    route->callback = callback;
    route->user = user;
    const int streamHandle
        = Pelvane_RealPlay(loginHandle, request, &COnvifConnect::onSdkData, reinterpret_cast<intptr_t>(route.get()));
    // The library's own code is returned untranslated, and the route is freed on the way out.
    if (streamHandle <= 0)
        return streamHandle; // a stream that did not start never called
    // Taken only once the stream is open, so a slow device holds up no other start or stop. The
    // route keeps its address when the map takes it over.
    QMutexLocker lock(&m_routeLock);
    m_routes[streamHandle] = std::move(route);
    return streamHandle;
}

int COnvifConnect::onSdkData(
    int streamHandle, const Pelvane_FrameInfo *info, const unsigned char *buffer, int size, intptr_t user)
{
    const auto *route = reinterpret_cast<const StreamRoute *>(user);
    // Returns 0 when nothing was delivered and 1 after a delivery. A null user value also drops
    // the data, so callers must pass one to receive anything.
    if (!route || !info || !route->callback || !route->user)
        return 0;
    // The data type is derived from the frame's description, and the buffer is handed on without a
    // copy.
    route->callback(streamHandle, onvifDataType(*info), buffer, size, route->user);
    return 1;
}

int COnvifConnect::DisconnectChanel(int streamHandle, int, int, int)
{
    // Once the stop returned the library calls nothing more for this
    // stream, and its route goes.
    const int rc = Pelvane_StopRealPlay(streamHandle);
    // Lives outside the locked block, so the route is freed after the lock is released; an unknown
    // handle leaves it empty.
    std::unique_ptr<StreamRoute> route;
    {
        QMutexLocker lock(&m_routeLock);
        const auto found = m_routes.find(streamHandle);
        if (found != m_routes.end()) {
            route = std::move(found->second);
            m_routes.erase(found);
        }
    }
    // Here only a positive result counts as success, unlike the log-out, where 0 does too.
    return rc > 0 ? 1 : 0;
}

int COnvifConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return Pelvane_MakeKeyFrame(loginHandle, channel, stream) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- control

bool COnvifConnect::PTZControl(int loginHandle, int command, int channel, const int32_t *params, char *, int, int)
{
    // The parameters carry the stop flag as well as the two values, so without them no command can
    // be built.
    if (!params)
        return false;
    // The stop flag is byte 12, the first byte of the fourth integer, so the array must hold at
    // least four. On a little-endian machine a fourth value of 1 gives 1, but 256 gives 0.
    const int stop = reinterpret_cast<const uint8_t *>(params)[12];
    Pelvane_PtzCommand request;
    memset(&request, 0, sizeof(request));
    // The caller's command number is mapped to the library's code; the first two integers go along
    // as they are.
    request.Code = onvifPtzCode(command);
    request.Param1 = params[0];
    request.Param2 = params[1];
    return Pelvane_PTZControl(loginHandle, channel, request, stop) > 0;
}

bool COnvifConnect::SyncTime(int loginHandle)
{
    // The device is set to this computer's local time, taken at the moment of the call.
    Pelvane_Time record;
    onvifTimeRecord(QDateTime::currentDateTime(), &record);
    return Pelvane_DeviceControl(loginHandle, PELVANE_CTRL_SET_TIME, &record, sizeof(record)) >= 0;
}

int COnvifConnect::RebootDevice(int loginHandle)
{
    // This control takes no payload, and any result from 0 up counts as success.
    return Pelvane_DeviceControl(loginHandle, PELVANE_CTRL_REBOOT, nullptr, 0) >= 0 ? 1 : 0;
}

int COnvifConnect::ClearDevLog(int loginHandle)
{
    return Pelvane_DeviceControl(loginHandle, PELVANE_CTRL_CLEAR_LOG, nullptr, 0) >= 0 ? 1 : 0;
}

bool COnvifConnect::SetupAlarmChan(int loginHandle, bool open)
{
    // Opening subscribes this log-in to alarms, which then arrive in onSdkAlarm; closing ends the
    // subscription.
    return (open ? Pelvane_SubscribeAlarm(loginHandle) : Pelvane_UnsubscribeAlarm(loginHandle)) >= 0;
}

bool COnvifConnect::SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs)
{
    // The array's capacity bounds the search (callers leave *count 0 on entry).
    if (!records || !count || capacity <= 0)
        return false;
    std::vector<Pelvane_LanDevice> entries(static_cast<size_t>(capacity));
    const QByteArray discovery = CLibSettings::DiscoveryAddresses().toUtf8();
    Pelvane_SetDiscoveryAddresses(discovery.isEmpty() ? nullptr : discovery.constData());
    // Goes in as the room available and comes out as the number found.
    int found = capacity;
    // Any answer but 1 is a failed search, and *count is not written.
    if (Pelvane_SearchDevice(entries.data(), capacity, &found, waitMs) != 1)
        return false;
    // Bounds the loop to the array whatever the library reports, negative values included.
    found = qBound(0, found, capacity);
    for (int i = 0; i < found; ++i) {
        const Pelvane_LanDevice &entry = entries[static_cast<size_t>(i)];
        Tesra_LanDeviceInfo &record = records[i];
        // Clears what the caller's array held, so fields not set below read as zero.
        memset(&record, 0, sizeof(record));
        record.DeviceKind = entry.DeviceKind;
        record.Vendor = 1;
        peerPutField(record.Gateway, sizeof(record.Gateway), peerField(entry.Gateway, sizeof(entry.Gateway)));
        peerPutField(record.IP, sizeof(record.IP), peerField(entry.IP, sizeof(entry.IP)));
        peerPutField(record.MAC, sizeof(record.MAC), peerField(entry.MAC, sizeof(entry.MAC)));
        peerPutField(record.Submask, sizeof(record.Submask), peerField(entry.Mask, sizeof(entry.Mask)));
        record.TcpPort = entry.Port;
        record.Ext212[0] = entry.MetadataVersion;
        record.Ext212[1] = entry.Secure;
        peerCopyName(record.HostName, sizeof(record.HostName), entry.HostName, sizeof(entry.HostName));
        const QByteArray serial = peerField(entry.SerialNo, sizeof(entry.SerialNo));
        // A device that gives no serial number gets one made from its MAC address, so the record
        // still tells it apart.
        peerPutField(record.SerialNo, sizeof(record.SerialNo),
            serial.isEmpty() ? zelkSerialFromMac(entry.MAC, sizeof(entry.MAC)) : serial);
    }
    *count = found;
    // A search that ran but found nothing is also true, with a count of 0; callers must look at
    // the count.
    return true;
}

// ---------------------------------------------------------------- record search

int COnvifConnect::FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user)
{
    // The refusal arrives on the caller's thread before this returns, with no page of records.
    if (callback)
        callback(condition.requestId, nullptr, kNotSupported, user);
    return kNotSupported;
}

void COnvifConnect::SetRecordQueryCallback(RecordQueryCallback callback)
{
    QMutexLocker lock(&m_searchLock);
    m_recordQueryCallback = callback;
}

int COnvifConnect::GetNetPicture(const RecordQueryCondition &condition, void *user)
{
    // Copied under the lock and called after it is released, so the callback may register another
    // one without a deadlock.
    RecordQueryCallback callback = nullptr;
    {
        QMutexLocker lock(&m_searchLock);
        callback = m_recordQueryCallback;
    }
    if (callback)
        callback(condition.requestId, nullptr, kNotSupported, user);
    // The refusal goes only through the callback; with none set, the caller learns nothing from
    // this 0.
    return 0;
}
