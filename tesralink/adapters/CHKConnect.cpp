/*
 * Translates the adapter interface into HCRavok calls and the library's notices back into the
 * callers' callbacks. ConnectDevice yields the handle that streams, key frames, reboot and log-out
 * build on; handles and channels shift by one at each crossing, so a method that skips the shift
 * would reach the wrong log-in or channel. Stream data does not look anything up in the object:
 * the SDK carries a pointer to a route, which the object owns from a successful start until
 * DisconnectChanel. The route map and the stored search callback each have their own lock, and
 * neither is held during an SDK call or a search callback.
 */
#include "CHKConnect.h"

#include "HCRavok.h"
#include "adapters/PeerHelpers.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/SdkErrors.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstring>
#include <memory>
#include <vector>

namespace {

CSingletonHolder<CHKConnect> g_instance;

constexpr int kNotSupported = -25;
// Both the buffer size and the division of the returned byte count in SearchDevice rest on this
// size, so the two must stay the same.
constexpr int kLanEntrySize = static_cast<int>(sizeof(HCRAVOK_LAN_DEVICE));

// Why a stream did not open, by the library's last error.
const char *StreamErrorText(uint32_t error)
{
    // Codes without a case share the default text; ConnectChanel logs the number beside it, so
    // they can still be told apart.
    switch (error) {
    case HCRAVOK_ERR_TIMEOUT:
        return "the device did not answer within the wait";
    case HCRAVOK_ERR_CONNECT:
        return "the device cannot be reached, or the connection was lost";
    case HCRAVOK_ERR_BUSY:
        return "the device takes no more streams";
    case HCRAVOK_ERR_NO_RIGHT:
        return "the device refused it";
    case HCRAVOK_ERR_NOT_SUPPORTED:
        return "the device does not know the request";
    case HCRAVOK_ERR_PARAM:
        return "no such log-in or channel";
    case HCRAVOK_ERR_NOT_INIT:
        return "the library is not started";
    default:
        return "the library failed";
    }
}

} // namespace

std::shared_ptr<CHKConnect> CHKConnect::Instance()
{
    return g_instance.Get([] { return new CHKConnect(); });
}

std::shared_ptr<CHKConnect> CHKConnect::Peek()
{
    return g_instance.Peek();
}

void CHKConnect::UnInstance()
{
    g_instance.Release();
}

CHKConnect::CHKConnect()
{
    const int started = NET_DVR_Init();
    qCDebug(lcAdapters) << "NET_DVR_Init" << started;
    // The SDK calls a static function, which finds its way back to the object through this user
    // value.
    NET_DVR_SetExceptionCallBack(&CHKConnect::onSdkException, this);
}

CHKConnect::~CHKConnect()
{
    // Returns once no notice runs; the clean-up logs everything out, so no
    // SDK thread calls into this object afterwards.
    NET_DVR_SetExceptionCallBack(nullptr, nullptr);
    NET_DVR_Cleanup();
}

void CHKConnect::onSdkException(uint32_t type, int sdkLoginHandle, int, void *user)
{
    auto *self = static_cast<CHKConnect *>(user);
    // Only a lost log-in is passed on. A handle of -1 would become 0 after the shift, which stands
    // for no handle.
    if (!self || type != HCRAVOK_EXCEPTION_LOGIN_LOST || sdkLoginHandle < 0)
        return;
    // SDK handle 0 is reported as 1, the value ConnectDevice returned for it.
    const int loginHandle = sdkLoginHandle + 1;
    qCDebug(lcAdapters) << "HCRavok log-in lost" << loginHandle;
    // The slot stores an untyped pointer, so the cast must match the type that callers register
    // for Disconnect.
    self->m_callbacks.Invoke(CAdapterCallbacks::Disconnect, [&](void *callback, void *callbackUser) {
        reinterpret_cast<DisconnectCallback>(callback)(0, loginHandle, callbackUser);
    });
}

int CHKConnect::ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    QByteArray address;
    // An address that does not resolve ends here with 0, before the target is touched: its Status
    // then says nothing about this try.
    if (!peerResolveAddress(peerField(device.Address, sizeof(device.Address)), &address))
        return 0;
    // Without a target the results go into a copy and are dropped, which spares the code below a
    // null test at each write.
    Tesra_DeviceInfo scratch = device;
    if (!target)
        target = &scratch;
    HCRAVOK_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    const QByteArray user = peerField(device.UserName, sizeof(device.UserName));
    const QByteArray password = peerField(device.Password, sizeof(device.Password));
    const int handle = NET_DVR_Login_V30(
        address.constData(), static_cast<uint16_t>(device.Port), user.constData(), password.constData(), &info);
    // 0 is a valid SDK handle, so only negative values are failures.
    if (handle < 0) {
        const int error = static_cast<int>(NET_DVR_GetLastError());
        // The reason reaches the caller through Status alone, since the return value is 0 for
        // every failed log-in.
        target->Status = translateSdkError(error, SDK_FAMILY_HIKVISION);
        qCDebug(lcAdapters) << "NET_DVR_Login_V30 failed, ip =" << address << "port =" << device.Port
                            << "error =" << error;
        return 0;
    }
    target->Status = 1;
    // Exactly one analog channel gives type 2, anything else 0: 1 channel gives 2, while 0 or 16
    // channels give 0.
    target->DeviceType = info.AnalogChannels == 1 ? 2 : 0;
    target->AnalogChan = info.AnalogChannels;
    target->DigitalChan = info.DigitalChannels;
    target->AlarmChan = info.AlarmOutputs;
    return handle + 1;
}

int CHKConnect::DisconnectDevice(int loginHandle)
{
    return NET_DVR_Logout(loginHandle - 1);
}

int CHKConnect::ConnectChanel(
    int loginHandle, int channel, int stream, uintptr_t, int *, StreamDataCallback callback, void *user)
{
    HCRAVOK_PREVIEW preview;
    memset(&preview, 0, sizeof(preview));
    // Callers count channels from 0 and the SDK from 1: channel 0 is asked for as 1.
    preview.Channel = channel + 1;
    preview.Stream = stream;
    // The stream's thread runs before the call returns its handle: it finds
    // its caller through its route, so starts of several streams run at once,
    // each waiting on its own device.
    auto route = std::make_unique<StreamRoute>();
    route->callback = callback;
    route->user = user;
    // The SDK gets a bare pointer while the route stays owned here. If the start fails, the route
    // is freed on return.
    const int sdkHandle = NET_DVR_RealPlay_V30(loginHandle - 1, &preview, &CHKConnect::onSdkRealData, route.get(), 0);
    if (sdkHandle < 0) {
        // The caller's error stays unwritten (its events read no code of
        // this family): the log says why, once per try.
        const uint32_t error = NET_DVR_GetLastError();
        const QString line = QStringLiteral("HCRavok: stream of log-in %1 channel %2 not opened, %3 (error %4)")
                                 .arg(loginHandle)
                                 .arg(channel + 1)
                                 .arg(QLatin1String(StreamErrorText(error)))
                                 .arg(error);
        qCWarning(lcAdapters).noquote() << line;
        return -1; // a stream that did not start never called
    }
    // Locked only after the start returned, because holding the lock across it would make every
    // other start and stop wait for this device. Moving the pointer into the map leaves the route
    // at the address the SDK already holds.
    QMutexLocker lock(&m_routeLock);
    m_routes[sdkHandle + 1] = std::move(route);
    return sdkHandle + 1;
}

void CHKConnect::onSdkRealData(int sdkHandle, uint32_t dataType, uint8_t *buffer, uint32_t size, void *user)
{
    const auto *route = static_cast<const StreamRoute *>(user);
    if (!route || !route->callback || !route->user)
        return;
    // The SDK's end mark becomes the library's own one; other data types keep their number.
    const int type = dataType == HCRAVOK_DATA_END ? kStreamEndedData : static_cast<int>(dataType);
    // The shifted handle equals the one ConnectChanel returns, though data may arrive before it
    // has returned. The buffer is handed on without a copy.
    route->callback(sdkHandle + 1, type, buffer, static_cast<int>(size), route->user);
}

int CHKConnect::DisconnectChanel(int streamHandle, int, int, int)
{
    // Once the stop returned the SDK calls nothing more for this stream, and
    // its route goes (also when the log-out ended the stream before).
    const int rc = NET_DVR_StopRealPlay(streamHandle - 1);
    // Declared outside the locked block, so the route is destroyed after the lock is released. A
    // handle not in the map leaves this empty and changes nothing.
    std::unique_ptr<StreamRoute> route;
    {
        QMutexLocker lock(&m_routeLock);
        const auto found = m_routes.find(streamHandle);
        if (found != m_routes.end()) {
            route = std::move(found->second);
            m_routes.erase(found);
        }
    }
    // Tells only whether the SDK stopped the stream; the route is gone in either case.
    return rc != 0 ? 1 : 0;
}

int CHKConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    // Stream 1 is the sub stream; any other asks the main stream.
    const int rc = stream == 1 ? NET_DVR_MakeKeyFrameSub(loginHandle - 1, channel + 1)
                               : NET_DVR_MakeKeyFrame(loginHandle - 1, channel + 1);
    return rc != 0 ? 1 : 0;
}

int CHKConnect::RebootDevice(int loginHandle)
{
    return NET_DVR_RebootDVR(loginHandle - 1);
}

void CHKConnect::SetRecordQueryCallback(RecordQueryCallback callback)
{
    QMutexLocker lock(&m_searchLock);
    m_recordQueryCallback = callback;
}

int CHKConnect::GetNetPicture(const RecordQueryCondition &condition, void *user)
{
    // The callback is copied under the lock and called without it, so it may itself call
    // SetRecordQueryCallback without a deadlock.
    RecordQueryCallback callback = nullptr;
    {
        QMutexLocker lock(&m_searchLock);
        callback = m_recordQueryCallback;
    }
    if (callback)
        callback(condition.requestId, nullptr, kNotSupported, user);
    return 0;
}

int CHKConnect::SetCallback(int type, void *callback, void *user)
{
    // A type that is not taken comes back as the result and nothing is stored; a stored callback
    // answers 1.
    if (type != CAdapterCallbacks::Message && type != CAdapterCallbacks::Disconnect)
        return type;
    m_callbacks.Set(type, callback, user);
    return 1;
}

bool CHKConnect::SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs)
{
    // On this path *count is left as it was.
    if (!records || !count || capacity <= 0)
        return false;
    // Kept in a local so that the pointer given to the SDK stays valid during the search; an empty
    // setting is passed as null.
    const QByteArray discovery = CLibSettings::DiscoveryAddresses().toUtf8();
    NET_DVR_SetDiscoveryAddresses(discovery.isEmpty() ? nullptr : discovery.constData());
    std::vector<char> buffer(static_cast<size_t>(capacity) * kLanEntrySize, 0);
    uint32_t returned = 0;
    NET_DVR_SearchDevices(buffer.data(), static_cast<uint32_t>(buffer.size()), &returned, waitMs);
    // Turns bytes into whole entries, dropping a partial one at the end, and never lets the loop
    // write past the caller's array.
    const int entries = qMin(static_cast<int>(returned / kLanEntrySize), capacity);
    // Counts apart from i so that skipped entries leave no gap: if the second of three has no IP,
    // records 0 and 1 hold the first and third, and the count is 2.
    int stored = 0;
    for (int i = 0; i < entries; ++i) {
        HCRAVOK_LAN_DEVICE entry;
        // Copied out because the byte buffer is not an array of this struct and should not be read
        // through a cast pointer.
        memcpy(&entry, buffer.data() + static_cast<size_t>(i) * kLanEntrySize, sizeof(entry));
        const QByteArray ip = peerField(entry.IPv4, sizeof(entry.IPv4));
        if (ip.isEmpty())
            continue;
        Tesra_LanDeviceInfo &record = records[stored++];
        Tesra_InitLanDeviceInfo(&record);
        record.Vendor = 2;
        record.DeviceKind = 0;
        record.TcpPort = entry.Port;
        peerPutField(record.IP, sizeof(record.IP), ip);
        peerPutField(record.MAC, sizeof(record.MAC), peerField(entry.MAC, sizeof(entry.MAC)));
        peerPutField(
            record.SerialNo, sizeof(record.SerialNo), peerField(entry.SerialNumber, sizeof(entry.SerialNumber)));
        peerCopyName(record.HostName, sizeof(record.HostName), entry.DeviceName, sizeof(entry.DeviceName));
        qCDebug(lcAdapters) << "HK Search---->>>"
                            << "IP:" << ip << "Port:" << entry.Port << "Mac:" << record.MAC
                            << "Channels:" << entry.Channels;
    }
    *count = stored;
    return stored > 0;
}
