/*
 * Turns the adapter interface's calls into calls of the Ravok SDK, and the SDK's callbacks into
 * those of the caller. The constructor starts the SDK with this object as the callbacks' user
 * value, so the destructor stops the record searches and cleans the SDK up before the members go.
 * A handle from ConnectDevice is what streams, talks, searches, playback and configuration work
 * on. Callers of talks, picture downloads and playbacks are kept in tables, whose locks are not
 * held while the SDK or a caller's callback runs. Closing log-ins and live streams shares one
 * lock.
 */
#include "CZelkConnect.h"

#include "Ravok.h"
#include "Trobble.h"
#include "adapters/CRecordSearchQueue.h"
#include "adapters/PeerHelpers.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/RecordQueryItem.h"
#include "adapters/SdkErrors.h"
#include "adapters/ZelkHelpers.h"
#include "platform/CAppFolder.h"
#include "platform/CPrivateFile.h"
#include "platform/CWholeFile.h"
#include "stores/CDeviceStatusTable.h"
#include "stores/RecordFileEntry.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTimeZone>

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

CSingletonHolder<CZelkConnect> g_instance;

constexpr int kNotSupported = -25;
// An upper bound, not a pool made in advance: the queue starts threads as searches arrive. A 65th
// search at the same time waits until a worker is free.
constexpr size_t kSearchWorkers = 64;
constexpr int kSearchPage = RAVOK_FIND_PAGE;
constexpr int kSearchWaitMs = 5000;
constexpr int kPictureDownloadType = 16;
// The storage check of a sub-stream search: a 4-byte flag and the ability
// record whose byte 217 says the device plays its sub stream back.
constexpr int kSubStorageCommand = 184;
constexpr int kAbilityCommand = 9;
// Must stay above kExtendedPlaybackByte: RunSearch reads byte 217 of a buffer of this size, so at
// least 218 bytes are needed.
constexpr int kAbilitySize = 229;
constexpr int kExtendedPlaybackByte = 217;
// Search results and statuses.
constexpr int kSearchFailed = -1;
constexpr int kSearchFinished = -2;
constexpr int kSearchTimedOut = -3;
constexpr int kSearchNoSubStream = -4;
constexpr int kPictureSaved = 1;
// The same number as kSearchFailed, so the request has to be known to read it: a picture download
// sends it after its last picture, a record search when it failed.
constexpr int kPicturesDone = -1;
constexpr int kLanEntrySize = static_cast<int>(sizeof(Ravok_LanDevice));
constexpr int kLanSearchEntries = 500;
constexpr int kAbilityBufferSize = 65536;
constexpr int kMaxChannels = 128;
// Offset of the software version text in a device's status block.
constexpr size_t kStatusVersionOffset = 168;
constexpr size_t kStatusVersionSize = 64;

// Offsets in the 192-byte general time record (command 18).
constexpr int kTimeRecordSize = 192;
constexpr int kDstOnOffset = 136;
// Each rule is six 4-byte words, and the two close the record: the start rule takes bytes 144 to
// 167, the end rule bytes 168 to 191.
constexpr int kDstStartOffset = 144;
constexpr int kDstEndOffset = 168;
// Device zone and PC zone may differ by this much and still count as one.
constexpr int kZoneToleranceMinutes = 3;

QByteArray Field(const char *field, size_t size)
{
    return fieldBytes(field, size);
}

// Copies a text into a fixed field, always terminated.
void PutField(char *field, size_t size, const QByteArray &text)
{
    // One byte is kept for the terminator: a text of 70 bytes in a 64-byte field leaves 63 bytes
    // and a zero. size must be at least 1, since size - 1 would wrap. The cut counts bytes;
    // PutUtf8Field is the one that keeps characters whole.
    const size_t length = qMin(static_cast<size_t>(text.size()), size - 1);
    memcpy(field, text.constData(), length);
    memset(field + length, 0, size - length);
}

bool IsDottedIpv4(const QByteArray &text)
{
    uint8_t ip[4];
    return zelkParseIpv4(text.constData(), static_cast<size_t>(text.size()), ip);
}

// A failed SDK call as an SDK error: its last error, never 0 or above.
int FailureCode()
{
    const int error = Ravok_GetLastError();
    // An error of 0, where the SDK recorded no reason, becomes -1; -11314 would pass unchanged.
    return error < 0 ? error : -1;
}

int32_t Word(const char *record, int offset)
{
    // Copied with memcpy because the record is a plain char buffer and the offset need not be
    // aligned for an int32_t. There is no range check: the caller makes sure that offset + 4 lies
    // inside the record.
    int32_t value = 0;
    memcpy(&value, record + offset, sizeof(value));
    return value;
}

void SetWord(char *record, int offset, int32_t value)
{
    memcpy(record + offset, &value, sizeof(value));
}

// Reads one ability flag; false when the value is no boolean (the answer is
// then not to be trusted).
bool ReadFlag(const Json::Value &value, bool *flag)
{
    // JsonCpp converts null and numbers to bool as well as true and false, so a missing member
    // reads as false and 1 as true. A text, an array or an object does not convert, and *flag then
    // keeps its former value.
    if (!value.isConvertibleTo(Json::booleanValue))
        return false;
    *flag = value.asBool();
    return true;
}

// A member of an object, or null for a member of null; false for anything
// that is no object.
bool Member(const Json::Value &object, const char *name, Json::Value *out)
{
    // Null passes through as null, so a chain of members can be read without tests in between:
    // with no SystemFunction in the answer, OtherFunction and the flags below it come out null and
    // ReadFlag makes them false.
    if (object.isNull()) {
        *out = Json::Value();
        return true;
    }
    // The object is const here, so [] answers null for a missing name instead of adding it.
    if (!object.isObject())
        return false;
    *out = object[name];
    return true;
}

// The SDK's user value for one search. It lives on the stack of SearchDevice_V2, so
// onLanDeviceFound must not be called with it after Ravok_SearchDeviceEx has returned. count is
// both the next free slot and the number of records written.
struct LanSearch
{
    Tesra_LanDeviceInfo *records = nullptr;
    int capacity = 0;
    int count = 0;
    int mode = 0;
};

// One answering device of a search with callback, on the searching thread.
void onLanDeviceFound(Ravok_LanDevice *entry, intptr_t user)
{
    auto *search = reinterpret_cast<LanSearch *>(user);
    // A full array ends the taking but not the search: later answers are discarded. A search
    // without records has capacity 0, so its first answer already stops here and count stays 0.
    if (!entry || !search || search->count >= search->capacity)
        return;
    // Done before zelkLanRecord, so that the copied record carries the derived serial too.
    if (entry->SerialNo[0] == '\0') {
        const QByteArray serial = zelkSerialFromMac(entry->MAC, sizeof(entry->MAC));
        PutField(entry->SerialNo, sizeof(entry->SerialNo), serial);
    }
    // Mode 1 leaves out devices without a Pid. Returning before the count moves lets the next
    // answer take the same slot, so the records have no gaps.
    if (search->mode == 1 && entry->Pid[0] == '\0')
        return;
    zelkLanRecord(*entry, &search->records[search->count], true, search->mode);
    ++search->count;
}

// The device type and the four counts of a log-in.
void CopyCounts(const Ravok_DeviceInfo &info, Tesra_DeviceInfo *target)
{
    target->DeviceType = info.DeviceType;
    target->AnalogChan = info.ChannelNum;
    target->DigitalChan = info.DigChannel;
    target->AlarmInputChan = info.AlarmInPortNum;
    target->AlarmChan = info.AlarmOutPortNum;
}

// The cloud identifier (the serial the device reports; a UUID log-in keeps the
// record's own) and the device information text.
void CopyIdentity(
    const Ravok_DeviceInfo &info, const Tesra_DeviceInfo &device, int connectType, Tesra_DeviceInfo *target)
{
    // An empty serial or model leaves the target's field as it came in instead of clearing it.
    if (connectType == RAVOK_CONNECT_UUID)
        memcpy(target->CloudID, device.CloudID, sizeof(target->CloudID));
    else if (info.SerialNo[0] != '\0')
        PutField(target->CloudID, sizeof(target->CloudID), Field(info.SerialNo, sizeof(info.SerialNo)));
    if (info.DeviceModel[0] != '\0')
        PutField(
            target->DeviceInfoText, sizeof(target->DeviceInfoText), Field(info.DeviceModel, sizeof(info.DeviceModel)));
}

QString TimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMdd hhmmss dddd"));
}

} // namespace

// ---------------------------------------------------------------- life

std::shared_ptr<CZelkConnect> CZelkConnect::Instance()
{
    return g_instance.Get([] {
        qCDebug(lcAdapters) << "ZelkConnect::Instance() Create";
        return new CZelkConnect();
    });
}

std::shared_ptr<CZelkConnect> CZelkConnect::Peek()
{
    return g_instance.Peek();
}

void CZelkConnect::UnInstance()
{
    g_instance.Release();
}

CZelkConnect::CZelkConnect()
    : m_searches(std::make_unique<CRecordSearchQueue>(kSearchWorkers))
{
    // The search queue already exists at this point, made in the initializer list. A failed start
    // does not stop the construction; it is only kept in m_sdkStarted.
    m_sdkStarted = InitSdk();
}

CZelkConnect::~CZelkConnect()
{
    // Searches first: they call the SDK and this object.
    m_searches->Stop();
    // The talk, picture and playback tables are members and are destroyed after this body, hence
    // after the last SDK callback that may read them. Moving the clean-up elsewhere would break
    // that order.
    qCDebug(lcAdapters) << "CZelkConnect:: Ravok_Cleanup  before";
    // Ends every log-in and stream: no SDK thread calls into this object afterwards.
    Ravok_Cleanup();
    qCDebug(lcAdapters) << "CZelkConnect:: Ravok_Cleanup  after";
}

bool CZelkConnect::InitSdk()
{
    // Every setting is passed, also when empty or off, so that an adapter
    // made again after a shut-down does not keep the former one's.
    QByteArray server = CLibSettings::P2PServer().toUtf8().left(64);
    if (!server.isEmpty()) {
        qCDebug(lcAdapters) << "Init P2P Address " << server;
        // "host[:port]": a host name is resolved, the port kept.
        QByteArray host = server;
        QByteArray port;
        // lastIndexOf finds the port's colon and mid keeps it in the text: "name:8000" gives the
        // host "name" and the port ":8000", so address + port needs no separator. With a colon at
        // position 0 there is no host to split off, and the text stays whole.
        const int colon = server.lastIndexOf(':');
        if (colon > 0) {
            host = server.left(colon);
            port = server.mid(colon);
        }
        // A dotted address is used as it stands, and a name that cannot be resolved is passed on
        // unchanged.
        QByteArray address;
        if (!IsDottedIpv4(host) && peerResolveAddress(host, &address))
            server = address + port;
        qCDebug(lcAdapters) << "Domain P2P Address Convert" << server;
    }
    Ravok_SetP2PServer(server.constData(), 0);
    Ravok_SetSkipP2P(CLibSettings::SkipP2P() ? 1 : 0);
    const QByteArray discovery = CLibSettings::DiscoveryAddresses().toUtf8();
    Ravok_SetDiscoveryAddresses(discovery.isEmpty() ? nullptr : discovery.constData());

    // The SDK gets this as a bare number that holds no reference: it stays valid until
    // Ravok_Cleanup in the destructor. The settings and callbacks below are passed also when the
    // start failed.
    const bool started = Ravok_Init(&CZelkConnect::onSdkDisconnect, reinterpret_cast<intptr_t>(this)) != 0;
    qCDebug(lcAdapters) << "Ravok_Init" << started;
    Ravok_SetEncrypt(CLibSettings::Encrypt() ? 1 : 0);
    unsigned char info[CLibSettings::kAppInfoSize];
    CLibSettings::AppInfoBlock(info);
    const int infoResult = Ravok_InitAppInfo(info, sizeof(info));
    qCDebug(lcAdapters) << " Ravok_InitAppInfo Err=" << infoResult;
    Ravok_SetMessCallBack(&CZelkConnect::onSdkMessage, reinterpret_cast<intptr_t>(this));
    Ravok_SetConnectStateCallBack(&CZelkConnect::onSdkConnectState, reinterpret_cast<intptr_t>(this));
    return started;
}

// ---------------------------------------------------------------- callbacks

int CZelkConnect::SetCallback(int type, void *callback, void *user)
{
    // The maker's devices bring their alarms in their own messages: no
    // alarm-state notices come from them.
    if (type == CAdapterCallbacks::AlarmState || !m_callbacks.Set(type, callback, user))
        return type;
    // The callback is stored already, so a message that comes as soon as the SDK has its handler
    // finds it.
    if (type == CAdapterCallbacks::Message)
        Ravok_SetMessCallBack(&CZelkConnect::onSdkMessage, reinterpret_cast<intptr_t>(this));
    return 1;
}

void CZelkConnect::onSdkDisconnect(int loginHandle, const char *, int, intptr_t user)
{
    auto *self = reinterpret_cast<CZelkConnect *>(user);
    if (!self)
        return;
    // The code given first is 0 for each loss the SDK reports; the address and the number that
    // came with it are not passed on.
    self->m_callbacks.Invoke(CAdapterCallbacks::Disconnect, [&](void *callback, void *callbackUser) {
        reinterpret_cast<DisconnectCallback>(callback)(0, loginHandle, callbackUser);
    });
}

int CZelkConnect::onSdkMessage(int loginHandle, char *buffer, int length, intptr_t user, int messageType, int)
{
    if (auto *self = reinterpret_cast<CZelkConnect *>(user))
        self->DispatchMessage(loginHandle, buffer, length, messageType);
    return 1;
}

// Alarms and device messages go to the message callback, other kinds end here. The buffer is
// handed on as it came, not copied, with 0 as the kind between alarm type and buffer.
void CZelkConnect::DispatchMessage(int loginHandle, char *buffer, int length, int messageType)
{
    int alarmType = 0;
    if (messageType == RAVOK_MSG_ALARM) {
        // The event code is the alarm record's second word.
        if (!buffer || length < 8)
            return;
        // Word reads bytes 4 to 7, which is why fewer than 8 bytes are refused above. The SDK's
        // event code is then mapped to the client's alarm type.
        alarmType = zelkAlarmType(Word(buffer, 4));
    } else if (messageType == RAVOK_MSG_DEVICE) {
        alarmType = 11;
    } else {
        return;
    }
    m_callbacks.Invoke(CAdapterCallbacks::Message, [&](void *callback, void *user) {
        reinterpret_cast<DeviceMessageCallback>(callback)(loginHandle, alarmType, 0, buffer, length, user);
    });
}

void CZelkConnect::onSdkConnectState(int value1, int state, int value3, intptr_t user)
{
    auto *self = reinterpret_cast<CZelkConnect *>(user);
    // The caller hears of state 1 alone, so the constant 1 passed below is the state itself.
    if (!self || state != 1)
        return;
    self->m_callbacks.Invoke(CAdapterCallbacks::ConnectState, [&](void *callback, void *callbackUser) {
        reinterpret_cast<ConnectStateCallback>(callback)(value1, 1, value3, callbackUser);
    });
}

int CZelkConnect::onSdkRealData(int streamHandle, int dataType, unsigned char *buffer, int size, intptr_t user)
{
    auto *self = reinterpret_cast<CZelkConnect *>(user);
    if (!self)
        return 0;
    // The user value names the adapter, not the stream, so the handle is what tells streams apart
    // here. ConnectChanel therefore files the caller under the handle before it registers this
    // function.
    self->OnStreamData(streamHandle, dataType, buffer, size);
    return 1;
}

void CZelkConnect::writeAdapterLog(const QByteArray &text)
{
    // Whole texts, also when several threads log at once.
    static QMutex s_mutex;
    QMutexLocker lock(&s_mutex);
    const QString path = CAppFolder::FilePath(QStringLiteral("/ZelkConnectDeviceLog.txt"));
    CPrivateFile::Prepare(path);
    // Declared after the lock, so the file is closed and its text flushed before the mutex is
    // released. If it cannot be opened, the text is lost and the caller is not told.
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return;
    file.write(text);
}

// ---------------------------------------------------------------- log-in

bool CZelkConnect::ReadAbilities(int loginHandle, Tesra_DeviceInfo *target)
{
    // False makes ConnectDevice refuse the log-in, true lets it go on. A failed request is
    // refused, and so is an answer with Ret 100 whose members have the wrong type. An answer that
    // is no JSON object, or has another whole number as Ret, passes and leaves the three target
    // fields as they are.
    std::vector<char> buffer(kAbilityBufferSize, 0);
    int length = 0;
    const int rc = Ravok_GetDevConfig_JsonV2(
        loginHandle, "SystemFunction", 1360, -1, buffer.data(), kAbilityBufferSize, &length, 20000);
    if (rc != 1)
        return false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        // The text ends at the first zero byte, bounded by the buffer, since an answer that fills
        // all 65536 bytes would have no terminator.
        const size_t size = strnlen(buffer.data(), buffer.size());
        if (!reader->parse(buffer.data(), buffer.data() + size, &root, nullptr) || !root.isObject())
            return true; // no answer to read the abilities from: the log-in goes on without them
        const Json::Value &ret = root["Ret"];
        if (!ret.isIntegral() || ret.asInt() != 100)
            return true;
        Json::Value system;
        Json::Value other;
        if (!Member(root, "SystemFunction", &system) || !Member(system, "OtherFunction", &other))
            return false;
        Json::Value netDetect;
        Json::Value twoLens;
        Json::Value multiLens;
        bool netDetectFlag = false;
        bool twoLensFlag = false;
        bool multiLensFlag = false;
        if (!Member(other, "SupportNetDetect", &netDetect) || !Member(other, "SupportScaleTwoLens", &twoLens)
            || !Member(other, "SupportMultiLensJoin", &multiLens) || !ReadFlag(netDetect, &netDetectFlag)
            || !ReadFlag(twoLens, &twoLensFlag) || !ReadFlag(multiLens, &multiLensFlag))
            return false;
        // Written after the last check, so that a refused answer changes none of the three fields.
        target->SupportNetDetect = netDetectFlag ? 1 : 0;
        target->TwoLens[0] = twoLensFlag ? 1 : 0;
        target->SupportMultiLensJoin = multiLensFlag ? 1 : 0;
        return true;
    } catch (const std::exception &) {
        // JsonCpp throws when a value does not fit, for example at asInt for a whole number beyond
        // the range of int. Such an answer refuses the log-in like one with wrong types.
        return false;
    }
}

// Answers the SDK's log-in handle on success, otherwise a translated error, 0 or -25. The order
// is: choose the connect type and address by LoginType, log in, read the abilities, check the
// channel count, then set the language and copy the identity. Once Ravok_Login has given a handle,
// a way out without success has to go through refuse, or the device keeps a session nobody can
// close.
int CZelkConnect::ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    // A caller without a target gets this local copy written instead, so the code below needs no
    // null tests.
    Tesra_DeviceInfo scratch = device;
    if (!target)
        target = &scratch;
    const QByteArray user = Field(device.UserName, sizeof(device.UserName));
    // The devices' built-in guest accounts never log in.
    if (user == "guest" || user == "739184" || user == "default") {
        // No request goes to the device for these names; the translation of -11314 is both the
        // result and the Status.
        const int code = translateSdkError(-11314, SDK_FAMILY_MAKER);
        target->Status = code;
        return code;
    }
    const QByteArray password = Field(device.Password, sizeof(device.Password));
    const QByteArray cloudId = Field(device.CloudID, sizeof(device.CloudID));
    QByteArray address = Field(device.Address, sizeof(device.Address));
    int port = device.Port;
    int connectType = device.ConnectType;
    const int loginType = device.LoginType;
    Ravok_SetConnectTime(loginType == 2 ? 10000 : 5000, 2);

    Ravok_DeviceInfo info;
    memset(&info, 0, sizeof(info));
    // Types 2 and 4 log in by the record's CloudID, so that text becomes the address and the port
    // is 0. Type 5 keeps address, port and ConnectType as given and resolves no name. The other
    // types turn a host name into an address first.
    switch (loginType) {
    case 2:
        writeAdapterLog("-->login type = cloud sn \r\n");
        connectType = RAVOK_CONNECT_CLOUD_SN;
        address = cloudId;
        port = 0;
        break;
    case 4:
        connectType = RAVOK_CONNECT_UUID;
        address = cloudId;
        port = 0;
        break;
    case 5:
        writeAdapterLog(
            QStringLiteral("before login, ip=%1,port=%2").arg(QString::fromUtf8(address)).arg(port).toUtf8());
        break;
    default:
        writeAdapterLog("-->login type = ip login \r\n");
        if (!IsDottedIpv4(address)) {
            QByteArray resolved;
            if (!peerResolveAddress(address, &resolved))
                return 0;
            address = resolved;
        }
        writeAdapterLog(
            QStringLiteral("before login, ip=%1,port=%2").arg(QString::fromUtf8(address)).arg(port).toUtf8());
        break;
    }
    int error = 0;
    const int handle
        = Ravok_Login(address.constData(), port, user.constData(), password.constData(), &info, &error, connectType);

    const QString addressText = QString::fromUtf8(address);
    if (handle <= 0) {
        const QString line
            = QStringLiteral("ip=%1,port=%2,error=%3, login failed").arg(addressText).arg(port).arg(error);
        writeAdapterLog(line.toUtf8());
        qCDebug(lcAdapters) << "----->>>" << line << "CloudErrorCode"
                            << Field(info.CloudErrorCode, sizeof(info.CloudErrorCode));
        // A failed log-in never reads as success, also without an SDK error.
        const int code = error < 0 ? translateSdkError(error, SDK_FAMILY_MAKER) : 0;
        target->Status = code;
        return code;
    }

    // Asked before any further SDK call, which could replace what the log-in left behind. LinkFlag
    // becomes 0 just for a type 2 log-in that left -11609, and 1 otherwise.
    const int lastError = Ravok_GetLastError();
    target->LinkFlag = loginType == 2 && lastError == -11609 ? 0 : 1;
    qCDebug(lcAdapters) << "login id = " << handle;
    writeAdapterLog(QStringLiteral("ip=%1,port=%2, login succeed,device type = %3")
                        .arg(addressText)
                        .arg(port)
                        .arg(info.DeviceType)
                        .toUtf8());

    // A log-in the adapter refuses is closed again on the device.
    const auto refuse = [&]() {
        target->Status = kNotSupported;
        // The caller gets no handle for this session, so it has to be closed here. The lock is the
        // one DisconnectDevice and DisconnectChanel take, so that closings do not overlap.
        QMutexLocker lock(&m_logoutLock);
        Ravok_Logout(handle);
        return kNotSupported;
    };
    if (!ReadAbilities(handle, target))
        return refuse();

    target->Status = 1;
    CopyCounts(info, target);
    // Summed in 64 bits, so that two large counts cannot overflow into a small or negative sum. 64
    // analog and 64 digital channels make 128 and pass; one more is refused, and the two counts
    // copied above go back to 0.
    const int64_t channels = static_cast<int64_t>(info.ChannelNum) + info.DigChannel;
    if (channels > kMaxChannels || channels < 0) {
        target->AnalogChan = 0;
        target->DigitalChan = 0;
        return refuse();
    }

    // From here on nothing refuses the log-in any more: a language the device does not take is
    // logged and otherwise ignored.
    SetDeviceLanguage(handle);

    CopyIdentity(info, device, connectType, target);
    // The version is written as a whole 64-byte field to bytes 168 to 231 of the status block, so
    // the rest of a longer former text is overwritten too. Without a block or a version the table
    // is left alone.
    if (target->StatusBlock != 0 && info.SoftWareVersion[0] != '\0') {
        char version[kStatusVersionSize];
        PutField(version, sizeof(version), Field(info.SoftWareVersion, sizeof(info.SoftWareVersion)));
        CDeviceStatusTable::Write(target->StatusBlock, kStatusVersionOffset, version, sizeof(version));
    }
    return handle;
}

// The log-in by cloud serial alone: a LoginType other than 2 gets 0 and a failure line in the log,
// without a call to Ravok_Login. Unlike ConnectDevice it reads no abilities, has no channel limit,
// sets no language and does not touch LinkFlag, so those target fields keep the caller's values.
int CZelkConnect::ConnectDeviceEx(Tesra_DeviceInfo device, Tesra_DeviceInfo *target)
{
    Tesra_DeviceInfo scratch = device;
    if (!target)
        target = &scratch;
    Ravok_SetConnectTime(10000, 1);
    Ravok_DeviceInfo info;
    memset(&info, 0, sizeof(info));
    const QByteArray cloudId = Field(device.CloudID, sizeof(device.CloudID));
    const QString failed = QStringLiteral("ip=%1,port=%2,error=%3, login failed");
    if (device.LoginType != 2) {
        const QString line = failed.arg(QString::fromUtf8(cloudId)).arg(0).arg(0);
        writeAdapterLog(line.toUtf8());
        qCDebug(lcAdapters) << "----->>>" << line;
        target->Status = 0;
        return 0;
    }
    writeAdapterLog("-->login type = cloud sn \r\n");
    const QByteArray user = Field(device.UserName, sizeof(device.UserName));
    const QByteArray password = Field(device.Password, sizeof(device.Password));
    int error = 0;
    const int handle = Ravok_Login(
        cloudId.constData(), 0, user.constData(), password.constData(), &info, &error, RAVOK_CONNECT_CLOUD_SN);
    if (handle <= 0) {
        const QString line = failed.arg(QString::fromUtf8(cloudId)).arg(0).arg(error);
        writeAdapterLog(line.toUtf8());
        qCDebug(lcAdapters) << "----->>>" << line;
        const int code = error < 0 ? translateSdkError(error, SDK_FAMILY_MAKER) : 0;
        target->Status = code;
        return code;
    }
    qCDebug(lcAdapters) << "login id = " << handle;
    target->Status = 1;
    writeAdapterLog(QStringLiteral("ip=%1,port=%2, login succeed,device type = %3")
                        .arg(QString::fromUtf8(cloudId))
                        .arg(0)
                        .arg(info.DeviceType)
                        .toUtf8());
    CopyCounts(info, target);
    CopyIdentity(info, device, RAVOK_CONNECT_CLOUD_SN, target);
    return handle;
}

int CZelkConnect::DisconnectDevice(int loginHandle)
{
    // Waits while another log-in or live stream is being closed. An answer of the SDK other than 1
    // becomes 0, so the caller does not learn the reason.
    QMutexLocker lock(&m_logoutLock);
    return Ravok_Logout(loginHandle) == 1 ? 1 : 0;
}

void CZelkConnect::SetDeviceLanguage(int loginHandle)
{
    const QString language = CLibSettings::Language();
    const int32_t number = zelkLanguageNumber(language);
    const int rc = Ravok_SetDevConfig(loginHandle, 164, -1, &number, sizeof(number), 15000);
    qCDebug(lcAdapters) << " ChangeLanguage nRet = " << rc << "Language:" << language;
}

// ---------------------------------------------------------------- live streams

int CZelkConnect::ConnectChanel(
    int loginHandle, int channel, int stream, uintptr_t, int *sdkError, StreamDataCallback callback, void *user)
{
    Ravok_ClientInfo info {};
    info.Channel = channel;
    info.Stream = stream;
    const int streamHandle = Ravok_RealPlay(loginHandle, &info);
    if (streamHandle > 0) {
        char text[256];
        snprintf(text, sizeof(text), "Start RealPlay OK,loginhandle=%d, channel=%d,stream = %d\n", loginHandle, channel,
            stream);
        qCDebug(lcAdapters) << text;
        writeAdapterLog(text);
        Ravok_MakeKeyFrame(loginHandle, channel, stream);
        // Filed before the SDK gets its data callback: data may come as soon as that is set and
        // must find its caller.
        AddStreamCallback(streamHandle, callback, user);
        Ravok_SetRealDataCallBack(streamHandle, &CZelkConnect::onSdkRealData, reinterpret_cast<intptr_t>(this));
        return streamHandle;
    }
    // On failure the result is the SDK's own answer, 0 or below, and the reason goes to sdkError
    // untranslated. Nothing was filed for the stream, so there is nothing to undo.
    const int error = Ravok_GetLastError();
    if (sdkError)
        *sdkError = error;
    const QString line = QStringLiteral("Start RealPlay Error,loginhandle = %1 channel = %2 error = %3")
                             .arg(loginHandle)
                             .arg(channel)
                             .arg(error);
    qCDebug(lcAdapters) << line;
    writeAdapterLog(line.toUtf8());
    return streamHandle;
}

int CZelkConnect::DisconnectChanel(int streamHandle, int, int, int)
{
    QMutexLocker lock(&m_logoutLock);
    // The order counts: the SDK's data callback is cleared, then the stream is stopped, and the
    // caller's entry goes last, so that data still on its way finds it. The entry is removed also
    // when the stop fails.
    Ravok_SetRealDataCallBack(streamHandle, nullptr, 0);
    const int rc = Ravok_StopRealPlay(streamHandle);
    RemoveStreamCallback(streamHandle);
    return rc == 1 ? 1 : 0;
}

int CZelkConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return Ravok_MakeKeyFrame(loginHandle, channel, stream);
}

// ---------------------------------------------------------------- configuration

int CZelkConnect::GetDevConfig(
    int loginHandle, int, int command, int channel, char *buffer, int size, int *returned, int rawResult)
{
    // Stays 0 for the information commands 65534 to 65536, whose SDK call reports no length:
    // *returned is then 0 even on success.
    int length = 0;
    int rc = 0;
    const auto deviceInfo = [&](int kind, int waitMs) {
        // The information call answers 1 or 0; a failure keeps its reason.
        const int result = Ravok_GetDevInfo(loginHandle, buffer, size, kind, waitMs);
        return result == 1 ? 1 : FailureCode();
    };
    // Commands 65534 to 65536 are not sent as such; they choose the kind of an information call. A
    // command that is not listed gets 3 s, so one that a device answers more slowly needs a case
    // of its own.
    switch (command) {
    case 134:
    case 192:
        rc = Ravok_GetDevConfig(loginHandle, command, channel, buffer, size, &length, 15000);
        break;
    case 129:
    case 51:
    case 67:
        rc = Ravok_GetDevConfig(loginHandle, command, channel, buffer, size, &length, 10000);
        break;
    case 313:
        rc = Ravok_GetDevConfigByChannel(loginHandle, channel, 313, buffer, size, &length, 3000);
        break;
    case 65534:
        rc = deviceInfo(RAVOK_DEVINFO_LOGIN, 10000);
        break;
    case 65535:
        rc = deviceInfo(RAVOK_DEVINFO_EXTENDED, 30000);
        break;
    case 65536:
        rc = deviceInfo(RAVOK_DEVINFO_STATUS, 30000);
        break;
    default:
        rc = Ravok_GetDevConfig(loginHandle, command, channel, buffer, size, &length, 3000);
        break;
    }
    qCDebug(lcAdapters) << "Get Dev Config Type = " << command << "lRet=" << rc;
    if (returned)
        *returned = length;
    // rawResult hands back the SDK's number as it is; 0 gives the translated code, which is what
    // SyncTime works with.
    return rawResult ? rc : translateSdkError(rc, SDK_FAMILY_MAKER);
}

int CZelkConnect::SetDevConfig(
    int loginHandle, int, int command, int channel, const char *buffer, int size, int rawResult)
{
    // The first match decides. Command 33 waits 2 s also for channel -1, command 52 waits 15 s
    // whatever its channel, and a command not named here waits 10 s for channel 255 or -1 and 5 s
    // for others.
    int waitMs = 5000;
    if (command == 33)
        waitMs = 2000;
    else if (command == 52 || command == 134 || command == 157 || command == 161 || command == 195)
        waitMs = 15000;
    else if (channel == 255 || channel == -1)
        waitMs = 10000;
    const int rc = Ravok_SetDevConfig(loginHandle, command, channel, buffer, size, waitMs);
    qCDebug(lcAdapters) << "Set Dev Config Type = " << command << "lRet=" << rc;
    return rawResult ? rc : translateSdkError(rc, SDK_FAMILY_MAKER);
}

int CZelkConnect::SendDevCommand(int loginHandle, const void *condition, char *result, int size, int)
{
    // The SDK fills a whole page; a smaller buffer is refused, not overrun.
    if (!condition || !result || size < static_cast<int>(sizeof(Ravok_LogReply)))
        return translateSdkError(RAVOK_ERR_PARAM, SDK_FAMILY_MAKER);
    // The SDK is told the size of one reply page, not the caller's size, so a larger buffer is
    // filled no further than that.
    const int ok = Ravok_FindDevLog(loginHandle, static_cast<const Ravok_LogQuery *>(condition), result,
        static_cast<int>(sizeof(Ravok_LogReply)), 4000);
    if (ok == 1)
        return 1;
    // A failed query stays a failure, also when the SDK gives no reason.
    const int error = Ravok_GetLastError();
    return error < 0 ? translateSdkError(error, SDK_FAMILY_MAKER) : 0;
}

// ---------------------------------------------------------------- control

bool CZelkConnect::PTZControl(
    int loginHandle, int command, int channel, const int32_t *params, char *reply, int replyLength, int)
{
    if (!params)
        return false;
    // Three values, then the stop flag as one byte.
    const int stop = reinterpret_cast<const uint8_t *>(params)[12];
    // params must hold at least 13 bytes: three 4-byte values and the flag at byte 12. Commands 0
    // to 13 use the first value alone, and 31 sends the three values and the flag as one block,
    // without the reply buffer. Other commands use the call with a reply when the caller brings a
    // buffer for it.
    int rc = 0;
    if (command >= 0 && command <= 13) {
        rc = Ravok_PTZControl(loginHandle, channel, command, stop, params[0]);
    } else if (command == 31) {
        const Ravok_PtzBlock block { params[0], params[1], params[2], stop };
        rc = Ravok_PTZControlExtend(loginHandle, channel, &block);
    } else if (reply && replyLength > 0) {
        rc = Ravok_PTZControlWithBuffer(
            loginHandle, channel, command, params[0], params[1], params[2], stop, reply, replyLength, 0);
    } else {
        rc = Ravok_PTZControlEx(loginHandle, channel, command, params[0], params[1], params[2], stop);
    }
    return rc == 1;
}

bool CZelkConnect::SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs)
{
    std::vector<char> buffer(static_cast<size_t>(kLanSearchEntries) * kLanEntrySize, 0);
    int returned = 0;
    const int rc = Ravok_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, waitMs);
    if (rc != 1 || returned <= 0)
        return false;
    // The SDK reports filled bytes, not devices: three answers come as 3 * kLanEntrySize and give
    // 3 here. An incomplete entry at the end is dropped by the division.
    int found = returned / kLanEntrySize;
    if (found > capacity)
        found = capacity;
    // Without records nothing is copied and *count becomes 0, while the result is still true
    // because devices answered.
    if (!records)
        found = 0;
    for (int i = 0; i < found; ++i) {
        Ravok_LanDevice entry;
        memcpy(&entry, buffer.data() + static_cast<size_t>(i) * kLanEntrySize, sizeof(entry));
        zelkLanRecord(entry, &records[i], false, 0);
    }
    if (count)
        *count = found;
    return true;
}

bool CZelkConnect::SearchDevice_V2(Tesra_LanDeviceInfo *records, int capacity, int *found, int waitMs, int mode)
{
    // One search at a time: a second caller waits here until the first one's search is over, so
    // its own waitMs begins only then. *found is written on success alone.
    QMutexLocker lock(&m_lanSearchLock);
    LanSearch search;
    search.records = records;
    search.capacity = records ? capacity : 0;
    search.mode = mode;
    const int rc = Ravok_SearchDeviceEx(&onLanDeviceFound, reinterpret_cast<intptr_t>(&search), waitMs);
    if (rc == 1 && found)
        *found = search.count;
    return rc == 1;
}

int CZelkConnect::ModifyIPWithoutLogin(void *request)
{
    if (!request)
        return translateSdkError(RAVOK_ERR_PARAM, SDK_FAMILY_MAKER);
    const auto *change = static_cast<const Tesra_ModifyIPInfo *>(request);
    const Tesra_LanDeviceInfo &lan = change->lanDevInfo;
    Ravok_NetConfig config;
    memset(&config, 0, sizeof(config));
    // Without a readable new address there is nothing to send: a device must
    // never be told 0.0.0.0.
    if (!zelkParseIpv4(lan.IP, sizeof(lan.IP), config.HostIP))
        return translateSdkError(RAVOK_ERR_PARAM, SDK_FAMILY_MAKER);
    zelkParseIpv4(lan.Submask, sizeof(lan.Submask), config.Submask);
    zelkParseIpv4(lan.Gateway, sizeof(lan.Gateway), config.Gateway);
    PutField(config.HostName, sizeof(config.HostName), Field(lan.HostName, sizeof(lan.HostName)));
    // The two records order these values differently: Ext212 holds the UDP port at 0, the HTTP
    // port at 1 and the SSL port at 2, while the TCP port has a field of its own.
    config.HttpPort = lan.Ext212[1];
    config.TcpPort = lan.TcpPort;
    config.SslPort = lan.Ext212[2];
    config.UdpPort = lan.Ext212[0];
    config.MaxBps = lan.Ext212[3];
    config.Reserved1 = lan.Ext212[4];
    config.MonMode = lan.Ext212[5];
    config.UseHSDownLoad = lan.Ext240[0];
    PutField(config.DeviceMAC, sizeof(config.DeviceMAC), Field(lan.MAC, sizeof(lan.MAC)));
    PutField(config.UserName, sizeof(config.UserName), Field(change->userName, sizeof(change->userName)));
    PutField(config.Password, sizeof(config.Password), Field(change->password, sizeof(change->password)));
    PutField(config.LocalMAC, sizeof(config.LocalMAC), Field(change->localMac, sizeof(change->localMac)));
    config.Value = change->flag;
    int rc = Ravok_SetConfigOverNet(20, 254, &config, sizeof(config), 7000);
    // The password is wiped once the SDK has used it. The writes go through a volatile pointer
    // because a compiler may drop plain writes to a local that is not read again.
    volatile char *secret = config.Password;
    for (size_t i = 0; i < sizeof(config.Password); ++i)
        secret[i] = 0;
    qCDebug(lcAdapters).noquote() << QStringLiteral(
        "Ravok_SetConfigOverNet = %1 \n username = %2, passward = ***, addrConfg->lanDevInfo.IP = %3,  "
        "addrConfg->lanDevInfo.submask %4, addrConfg->lanDevInfo.gateway %5 \n mac=%6 addrConfg mac = %7")
                                         .arg(rc)
                                         .arg(QString::fromUtf8(Field(change->userName, sizeof(change->userName))),
                                             QString::fromUtf8(Field(lan.IP, sizeof(lan.IP))),
                                             QString::fromUtf8(Field(lan.Submask, sizeof(lan.Submask))),
                                             QString::fromUtf8(Field(lan.Gateway, sizeof(lan.Gateway))),
                                             QString::fromUtf8(Field(change->localMac, sizeof(change->localMac))),
                                             QString::fromUtf8(Field(lan.MAC, sizeof(lan.MAC))));
    // A refused change reads as a password error.
    if (rc == RAVOK_ERR_NET_REFUSED)
        rc = -11315;
    return translateSdkError(rc, SDK_FAMILY_MAKER);
}

// Reads the device's zone and its time record, then takes one of two ways: with the PC's zone
// close to the device's it sends local time through Ravok_SetDevTime, otherwise it sends UTC as
// command 244.
bool CZelkConnect::SyncTime(int loginHandle)
{
    int32_t zone[2] = { 0, 0 };
    int length = 0;
    GetDevConfig(loginHandle, 0, 165, -1, reinterpret_cast<char *>(zone), sizeof(zone), &length, 0);
    const int deviceZone = zone[0];
    // Minutes west of UTC, as the device counts its zone; daylight saving
    // is the device's own rule, below.
    const QDateTime now = QDateTime::currentDateTime();
    // standardTimeOffset gives seconds east of UTC without daylight saving, hence the sign and the
    // division: a PC two hours east has 7200 s and gets -120.
    const int pcZone = -QTimeZone::systemTimeZone().standardTimeOffset(now) / 60;

    char record[kTimeRecordSize] = {};
    GetDevConfig(loginHandle, 0, 18, -1, record, sizeof(record), &length, 0);

    // Inclusive on both sides: a device zone of -120 accepts PC zones from -123 to -117.
    if (pcZone >= deviceZone - kZoneToleranceMinutes && pcZone <= deviceZone + kZoneToleranceMinutes) {
        // The same zone: the device takes the PC's local time.
        const QDate date = now.date();
        const QTime time = now.time();
        // Writes over the device's time in the record read above. Offset 12, the weekday in this
        // layout, is not written and keeps what the device answered.
        SetWord(record, 0, date.year());
        SetWord(record, 4, date.month());
        SetWord(record, 8, date.day());
        SetWord(record, 16, time.hour());
        SetWord(record, 20, time.minute());
        SetWord(record, 24, time.second());
        SetWord(record, 28, now.isDaylightTime() ? 1 : 0);
        // The record begins with the fields of a Ravok_Time, so its first bytes are all that has
        // to be sent.
        Ravok_Time local;
        memcpy(&local, record, sizeof(local));
        // The outcome is the device's answer to the set.
        return Ravok_SetDevTime(loginHandle, &local, 0) == 1;
    }

    // Another zone: the device takes UTC, an hour later inside its daylight-saving window.
    qint64 utc = QDateTime::currentSecsSinceEpoch();
    if (Word(record, kDstOnOffset) != 0) {
        // The device's own clock, as just read, is what the window is compared with; it also gives
        // the year, which the rules do not supply.
        const QDate deviceDate(Word(record, 0), Word(record, 4), Word(record, 8));
        const QDateTime deviceTime(deviceDate, QTime(Word(record, 16), Word(record, 20), Word(record, 24)));
        // Reads one word of a rule: field 3 of the end rule is at 168 + 4 * 3 = 180. Field 1 is
        // the month, 4 the hour and 5 the minute.
        const auto rule = [&](int offset, int field) { return Word(record, offset + 4 * field); };
        QDateTime start;
        QDateTime end;
        // Field 2 of the start rule decides for both ends. At 0, field 3 is taken as a day of the
        // month; otherwise fields 2 and 3 go to nthWeekdayOfMonth, which works the date out.
        const bool fixedDates = rule(kDstStartOffset, 2) == 0;
        if (fixedDates) {
            start = QDateTime(QDate(deviceDate.year(), rule(kDstStartOffset, 1), rule(kDstStartOffset, 3)),
                QTime(rule(kDstStartOffset, 4), rule(kDstStartOffset, 5)));
            end = QDateTime(QDate(deviceDate.year(), rule(kDstEndOffset, 1), rule(kDstEndOffset, 3)),
                QTime(rule(kDstEndOffset, 4), rule(kDstEndOffset, 5)));
            qCDebug(lcAdapters) << "_____stStartTime1 ___ " << TimeText(start);
            qCDebug(lcAdapters) << "_____stCurTime1\t___ " << TimeText(deviceTime);
            qCDebug(lcAdapters) << "_____stEndTime1\t___ " << TimeText(end);
        } else {
            start = nthWeekdayOfMonth(rule(kDstStartOffset, 1), rule(kDstStartOffset, 2), rule(kDstStartOffset, 3),
                rule(kDstStartOffset, 4), rule(kDstStartOffset, 5), deviceDate);
            end = nthWeekdayOfMonth(rule(kDstEndOffset, 1), rule(kDstEndOffset, 2), rule(kDstEndOffset, 3),
                rule(kDstEndOffset, 4), rule(kDstEndOffset, 5), deviceDate);
            qCDebug(lcAdapters) << "_____stStartTime ___ " << TimeText(start);
            qCDebug(lcAdapters) << "_____stCurTime\t___ " << TimeText(deviceTime);
            qCDebug(lcAdapters) << "_____stEndTime\t___ " << TimeText(end);
        }
        // Both ends belong to the window. A rule or a device time that is no real date is invalid
        // and leaves utc without the extra hour.
        if (start.isValid() && end.isValid() && deviceTime.isValid() && start <= deviceTime && deviceTime <= end)
            utc += 3600;
    }
    const QDateTime shifted = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
    Ravok_Time fields {};
    fields.Year = shifted.date().year();
    fields.Month = shifted.date().month();
    fields.Day = shifted.date().day();
    fields.Hour = shifted.time().hour();
    fields.Minute = shifted.time().minute();
    fields.Second = shifted.time().second();
    // Says that the device's rule is switched on, not that the hour was added: outside the window
    // it is 1 as well.
    fields.IsDst = Word(record, kDstOnOffset) != 0 ? 1 : 0;
    // The outcome is the device's answer: a refusal is no success.
    return SetDevConfig(loginHandle, 0, 244, -1, reinterpret_cast<const char *>(&fields), sizeof(fields), 0) == 1;
}

bool CZelkConnect::SetupAlarmChan(int loginHandle, bool open)
{
    return (open ? Ravok_SetupAlarmChan(loginHandle) : Ravok_CloseAlarmChan(loginHandle)) == 1;
}

// RebootDevice and ClearDevLog hand back the SDK's own answer, without a translation.
int CZelkConnect::RebootDevice(int loginHandle)
{
    return Ravok_ControlDevice(loginHandle, RAVOK_CTRL_REBOOT, 4000);
}

int CZelkConnect::ClearDevLog(int loginHandle)
{
    return Ravok_ControlDevice(loginHandle, RAVOK_CTRL_CLEAR_LOG, 4000);
}

// ---------------------------------------------------------------- talk

int CZelkConnect::StartTalk(int loginHandle, const void *, TalkDataCallback callback, void *user)
{
    // -1 marks a talk with the device instead of one of its channels; OpenTalk picks the SDK call
    // by the sign.
    return OpenTalk(loginHandle, -1, callback, user);
}

int CZelkConnect::StartChannelTalk(int loginHandle, int channel, const void *, TalkDataCallback callback, void *user)
{
    return OpenTalk(loginHandle, channel, callback, user);
}

// Opens a talk in three steps: file the caller under a new slot, start the talk with the slot as
// the SDK's user value, then tie the handle to the slot. The caller is filed first because sound
// may arrive before the SDK has returned the handle.
int CZelkConnect::OpenTalk(int loginHandle, int channel, TalkDataCallback callback, void *user)
{
    intptr_t slot = 0;
    {
        QMutexLocker lock(&m_talkLock);
        // Slots count up and are not used again, so a late callback of an ended talk finds no
        // entry instead of reaching the caller of a newer talk.
        slot = ++m_nextTalkSlot;
        m_talkTargets[slot] = { callback, user };
    }
    // The SDK's user value is a slot of this adapter: the instance lives as long as its talks.
    const intptr_t sdkUser = slot;
    // m_talkLock is free during this call: onSdkTalkData takes it and could otherwise be blocked
    // while the SDK is still starting the talk.
    const int handle = channel < 0
        ? Ravok_StartTalk(loginHandle, &CZelkConnect::onSdkTalkData, sdkUser)
        : Ravok_StartChannelTalk(loginHandle, channel, &CZelkConnect::onSdkTalkData, sdkUser);
    QMutexLocker lock(&m_talkLock);
    if (handle <= 0) {
        m_talkTargets.erase(slot);
        return 0;
    }
    // The way back from handle to slot, which StopTalk needs to find the caller's entry.
    m_talkSlots[handle] = slot;
    return handle;
}

void CZelkConnect::onSdkTalkData(int talkHandle, char *data, int length, char kind, intptr_t user)
{
    // The shared pointer keeps the adapter alive until the caller's callback below has returned.
    // Once the instance is gone, the data is dropped.
    const std::shared_ptr<CZelkConnect> self = Peek();
    if (!self)
        return;
    TalkDataCallback callback = nullptr;
    void *target = nullptr;
    {
        QMutexLocker lock(&self->m_talkLock);
        const auto found = self->m_talkTargets.find(user);
        if (found == self->m_talkTargets.end())
            return;
        // Copied out under the lock and called without it, so that a callback may open or stop a
        // talk itself without blocking on this mutex.
        callback = found->second.first;
        target = found->second.second;
    }
    if (callback)
        callback(talkHandle, data, length, static_cast<unsigned char>(kind), target);
}

int CZelkConnect::StopTalk(int talkHandle, int)
{
    // Stopped before the lock is taken, as a callback waiting for m_talkLock could otherwise hold
    // the stop up. The entry is removed whatever the SDK answers, so no more sound reaches the
    // caller after this.
    const int rc = Ravok_StopTalk(talkHandle);
    QMutexLocker lock(&m_talkLock);
    const auto found = m_talkSlots.find(talkHandle);
    if (found != m_talkSlots.end()) {
        m_talkTargets.erase(found->second);
        m_talkSlots.erase(found);
    }
    return rc == 1 ? 1 : 0;
}

int CZelkConnect::SendTalkData(int talkHandle, const char *data, int length)
{
    // Only the low byte of the answer comes back, so the result lies between 0 and 255: -1 reads
    // as 255.
    return Ravok_SendTalkData(talkHandle, data, length) & 0xFF;
}

// ---------------------------------------------------------------- record search

namespace {

Ravok_SearchTime SearchTime(uint32_t seconds)
{
    // Without a zone argument Qt gives the PC's local time, so the same second yields other fields
    // on a PC in another zone.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate date = local.date();
    const QTime time = local.time();
    return Ravok_SearchTime { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() };
}

// The SDK's eight-field time of seconds since 1970 (local time), weekday and flag 0.
Ravok_Time FileTime(uint32_t seconds)
{
    const Ravok_SearchTime t = SearchTime(seconds);
    return Ravok_Time { t.Year, t.Month, t.Day, 0, t.Hour, t.Minute, t.Second, 0 };
}

Ravok_SearchTime SearchTimeOf(const Ravok_Time &time)
{
    return Ravok_SearchTime { time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second };
}

bool Later(const Ravok_SearchTime &a, const Ravok_SearchTime &b)
{
    // Strictly later: the comparison asks whether b comes before a, field by field from the year
    // on. 1 February is later than 31 January because the month decides before the day. Equal
    // times answer false, which RunSearch relies on to stop.
    const int32_t left[6] = { a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second };
    const int32_t right[6] = { b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second };
    return std::lexicographical_compare(right, right + 6, left, left + 6);
}

QString DateText(const Ravok_SearchTime &t)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(t.Year)
        .arg(t.Month)
        .arg(t.Day)
        .arg(t.Hour)
        .arg(t.Minute)
        .arg(t.Second);
}

// Goes along with a status code, so that the callback finds a readable item with the channel and
// zeros in the other fields.
RecordQueryItem StatusItem(int channel)
{
    RecordQueryItem item;
    memset(&item, 0, sizeof(item));
    item.channel = channel;
    return item;
}

RecordQueryItem ItemOf(const Ravok_FileEntry &entry, const RecordQueryCondition &condition)
{
    RecordQueryItem item;
    memset(&item, 0, sizeof(item));
    item.channel = entry.Channel;
    item.fileSize = entry.Size;
    item.recordType
        = zelkRecordType(entry.FileName, sizeof(entry.FileName), condition.pictureFlag != 0, condition.recordType);
    memcpy(item.fileName, entry.FileName, sizeof(item.fileName));
    item.fileName[sizeof(item.fileName) - 1] = '\0';
    static_assert(sizeof(item.beginTime) == sizeof(entry.Begin), "time blocks");
    // Copied as raw blocks: both time types need the same order of fields, while the assertion
    // above checks no more than the size.
    memcpy(&item.beginTime, &entry.Begin, sizeof(item.beginTime));
    memcpy(&item.endTime, &entry.End, sizeof(item.endTime));
    item.sdkValue = entry.Disk;
    item.stream = condition.stream;
    return item;
}

// Copies a text into a fixed field without splitting a UTF-8 sequence; always terminated.
void PutUtf8Field(char *field, size_t size, const QByteArray &text)
{
    // When the text is cut, the length steps back while the first byte left out is a continuation
    // byte. Bytes 61 62 C3 A9 in a field of 4 start with length 3; A9 is a continuation byte, so
    // the length becomes 2 and just the first two characters are kept.
    size_t length = qMin(static_cast<size_t>(text.size()), size - 1);
    while (length > 0 && length < static_cast<size_t>(text.size())
        && (static_cast<uint8_t>(text[static_cast<int>(length)]) & 0xC0) == 0x80)
        --length;
    memset(field, 0, size);
    memcpy(field, text.constData(), length);
}

} // namespace

// One picture download: its own caller, counter and stream reader, so that
// downloads running at once neither mix their bytes nor their counts.
struct CZelkConnect::PictureJob
{
    CZelkConnect *adapter = nullptr;
    RecordQueryCallback callback = nullptr;
    void *user = nullptr;
    int requestId = 0;
    int loginHandle = 0;
    int channel = 0;
    int counter = 0;
    // Atomic because OnPicture reads the flag of the other downloads in the table, whose own calls
    // may be setting it at that moment.
    std::atomic<bool> done { false };
    intptr_t key = 0;
    // Goes with the job: Trobble_Destroy is called for it unless the reader could not be made and
    // is null.
    std::unique_ptr<void, int (*)(void *)> reader { nullptr, &Trobble_Destroy };
};

// The SDK's user value for one playback or download, owned by m_plays under its handle. The
// callbacks read it without a lock. That holds because it is not changed once the SDK has it and
// is freed only after a successful stop, a refused start or the clean-up.
struct CZelkConnect::PlayContext
{
    PlayPositionCallback position = nullptr;
    StreamDataCallback data = nullptr;
    void *user = nullptr;
};

// Returns 0 at once; the results come through the callback from a worker thread. If the queue is
// stopped before the search has begun, its drop function answers kSearchFailed, so the caller is
// not left waiting.
int CZelkConnect::FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user)
{
    {
        std::lock_guard<std::mutex> lock(m_searchLock);
        m_recordQueryCallback = callback;
        m_recordQueryUser = user;
    }
    // Every search keeps what it was given, also when a later one replaces the stored callback.
    CRecordSearchQueue::Job job;
    // The job holds a bare this, which is why the destructor has to stop the queue before anything
    // else.
    job.run = [this, condition, callback, user]() { RunSearch(condition, callback, user, false); };
    job.drop = [condition, callback, user]() {
        if (!callback)
            return;
        const RecordQueryItem item = StatusItem(condition.channel);
        callback(condition.requestId, &item, kSearchFailed, user);
    };
    m_searches->Post(std::move(job));
    return 0;
}

void CZelkConnect::SetRecordQueryCallback(RecordQueryCallback callback)
{
    std::lock_guard<std::mutex> lock(m_searchLock);
    m_recordQueryCallback = callback;
}

// Runs the search on the calling thread, so a record search has made its last callback when this
// returns. Without a stored callback nothing is searched, and the answer is 0 as well.
int CZelkConnect::GetNetPicture(const RecordQueryCondition &condition, void *user)
{
    RecordQueryCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_searchLock);
        callback = m_recordQueryCallback;
        if (!callback)
            return 0;
        m_recordQueryUser = user;
    }
    // The callback was copied under m_searchLock, which is free by now: a search may last for many
    // waits of 5 s, and FindFile must be able to store its callback meanwhile.
    RunSearch(condition, callback, user, true);
    return 0;
}

// For a record search the callback's third argument tells what came: above 0 it counts the items
// of a page, 0 means an empty page, and a negative number ends the search. After its pages a
// search ends with kSearchFinished; if the very first page is empty, 0 is the last call.
void CZelkConnect::RunSearch(
    const RecordQueryCondition &condition, RecordQueryCallback callback, void *user, bool synchronous)
{
    if (!callback)
        return;
    const int requestId = condition.requestId;
    const int login = condition.loginHandle;
    const auto status = [&](int code) {
        const RecordQueryItem item = StatusItem(condition.channel);
        callback(requestId, &item, code, user);
    };

    if (condition.recordType == kPictureDownloadType) {
        StartPictureDownload(condition, callback, user);
        return;
    }

    if (condition.stream == 1) {
        // One of the two is enough: a flag of 0 with ability byte 217 at 1 goes on, both at 0
        // answer kSearchNoSubStream. The buffers start as zeros, so reads that fill in nothing
        // count as no support.
        int32_t subStored = 0;
        char ability[kAbilitySize] = {};
        int length = 0;
        Ravok_GetDevConfig(login, kSubStorageCommand, -1, &subStored, sizeof(subStored), &length, kSearchWaitMs);
        Ravok_GetDevConfig(login, kAbilityCommand, -1, ability, sizeof(ability), &length, kSearchWaitMs);
        if (subStored == 0 && ability[kExtendedPlaybackByte] == 0) {
            status(kSearchNoSubStream);
            return;
        }
    }

    Ravok_FindCondition find;
    memset(&find, 0, sizeof(find));
    find.Channel = condition.channel;
    // Types 6 and 14 are searched as smart files, told apart as pictures or video by the
    // extension. The other types add 3 for pictures: type 2 stays 2 for video and becomes 5 for
    // pictures.
    if (condition.recordType == 6 || condition.recordType == 14) {
        find.FileType = RAVOK_FILE_SMART;
        PutField(find.TypeText, sizeof(find.TypeText), "IGSU");
        PutField(find.Extension, sizeof(find.Extension), condition.pictureFlag ? "jpg" : "h264");
    } else {
        find.FileType = condition.recordType + (condition.pictureFlag ? 3 : 0);
    }
    find.Begin = SearchTime(condition.beginTime);
    find.End = SearchTime(condition.endTime);
    find.Stream = condition.stream;
    qCDebug(lcAdapters) << (synchronous ? "QueryRecordFile" : "QueryRecordFileThread")
                        << (synchronous ? "(pInfo.nRecordType" : "(pInfo->nRecordType") << condition.recordType
                        << "searchInfo.nFileType" << find.FileType;

    // Pages of the SDK's size: a full page goes on from the end of its last entry.
    const int capacity
        = condition.pageCapacity >= 1 && condition.pageCapacity <= kSearchPage ? condition.pageCapacity : kSearchPage;
    // A pageCapacity outside 1 to kSearchPage gives kSearchPage. With a smaller one the search
    // ends after a single page, since found cannot reach kSearchPage.
    std::vector<Ravok_FileEntry> page(static_cast<size_t>(capacity));
    std::vector<RecordQueryItem> items;
    bool delivered = false;
    for (;;) {
        memset(page.data(), 0, page.size() * sizeof(Ravok_FileEntry));
        int found = 0;
        const int rc = Ravok_FindFile(
            login, &find, page.data(), static_cast<int>(page.size() * sizeof(Ravok_FileEntry)), &found, kSearchWaitMs);
        // This may also happen on a later page. The pages already delivered stand, and the error
        // status takes the place of kSearchFinished.
        if (rc < 1) {
            const int error = Ravok_GetLastError();
            if (synchronous)
                qCDebug(lcAdapters).noquote() << QStringLiteral("OPFileQuery ret <= 0----------->Channel: %1 lError=%2")
                                                     .arg(condition.channel)
                                                     .arg(error);
            status(error == RAVOK_ERR_TIMEOUT ? kSearchTimedOut : kSearchFailed);
            return;
        }
        if (synchronous)
            qCDebug(lcAdapters).noquote()
                << QStringLiteral("OPFileQuery ret > 0----------->Channel: %1").arg(condition.channel);
        // The loop below indexes the page by this number, so it is held between 0 and the entries
        // that fit.
        found = qBound(0, found, capacity);
        items.clear();
        for (int i = 0; i < found; ++i)
            items.push_back(ItemOf(page[static_cast<size_t>(i)], condition));
        // An empty page after a delivered one is still passed on, with a null item pointer and 0,
        // before kSearchFinished follows. Callbacks must therefore check the count before they
        // read the items.
        if (found > 0 || delivered) {
            callback(requestId, items.empty() ? nullptr : items.data(), found, user);
            delivered = true;
        } else {
            status(0);
            return;
        }
        // A page that is not full is the last one. Past this test the capacity equals kSearchPage,
        // so index kSearchPage - 1 is the last entry and lies inside the buffer.
        if (found != kSearchPage)
            break;
        const Ravok_SearchTime next = SearchTimeOf(page[kSearchPage - 1].End);
        // A page that would not move on ends the search rather than repeat itself.
        if (!Later(next, find.Begin))
            break;
        // Begin moves forward with each round, and the other conditions stay as they are.
        find.Begin = next;
    }
    status(kSearchFinished);
}

// Starts the download and returns; the pictures come through onNetPictureData and OnPicture,
// possibly before this has returned.
void CZelkConnect::StartPictureDownload(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user)
{
    const Ravok_SearchTime begin = SearchTime(condition.beginTime);
    const Ravok_SearchTime end = SearchTime(condition.endTime);
    qCDebug(lcAdapters).noquote() << "Ravok_GetNetPicV2 startTime " << DateText(begin);
    qCDebug(lcAdapters).noquote() << "Ravok_GetNetPicV2 endtime" << DateText(end);
    Ravok_PictureCondition picture;
    memset(&picture, 0, sizeof(picture));
    picture.Channel = condition.channel;
    picture.Kind = RAVOK_PICTURE_ALL;
    PutField(picture.Type, sizeof(picture.Type), "F");
    picture.Begin = Ravok_Time { begin.Year, begin.Month, begin.Day, 0, begin.Hour, begin.Minute, begin.Second, 0 };
    picture.End = Ravok_Time { end.Year, end.Month, end.Day, 0, end.Hour, end.Minute, end.Second, 0 };

    // Shared between this function and m_pictures: when the entry is erased after a failure, the
    // job lives on until this function ends.
    auto job = std::make_shared<PictureJob>();
    job->adapter = this;
    job->callback = callback;
    job->user = user;
    job->requestId = condition.requestId;
    job->loginHandle = condition.loginHandle;
    job->channel = condition.channel;
    job->reader.reset(Trobble_Create(nullptr));
    {
        // In the table before the call: the first picture may come before it returns.
        std::lock_guard<std::mutex> lock(m_pictureLock);
        job->key = reinterpret_cast<intptr_t>(job.get());
        m_pictures[job->key] = job;
    }
    // Without a reader the SDK is not asked, and the count of 0 takes the same way as a refused
    // download.
    const int count = job->reader
        ? Ravok_GetNetPicV2(condition.loginHandle, &picture, &CZelkConnect::onNetPictureData, job->key)
        : 0;
    if (count < 1) {
        {
            std::lock_guard<std::mutex> lock(m_pictureLock);
            m_pictures.erase(job->key);
        }
        // With nothing to download the caller gets kSearchFinished, not kPicturesDone, and an item
        // with channel 0.
        const RecordQueryItem item = StatusItem(0);
        callback(condition.requestId, &item, kSearchFinished, user);
    }
}

void CZelkConnect::onNetPictureData(unsigned char *buffer, int size, int total, intptr_t user)
{
    // The job stays in its adapter's table until its last picture, and the
    // SDK calls nothing after Ravok_Cleanup.
    auto *job = reinterpret_cast<PictureJob *>(user);
    if (job && job->adapter)
        job->adapter->OnPicture(*job, buffer, size, total);
}

void CZelkConnect::OnPicture(PictureJob &job, const unsigned char *buffer, int size, int total)
{
    // Calls that come after the last expected picture are ignored, so kPicturesDone is sent once.
    if (job.done)
        return;
    RecordQueryItem item = StatusItem(job.channel);
    Trobble_InputPicData(job.reader.get(), buffer, size);
    if (const TROBBLE_PICTURE_INFO *picture = Trobble_GetNextPicture(job.reader.get())) {
        const QString folder = CAppFolder::FilePath(QStringLiteral("/FacePath"));
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        // Two downloads in the same second must not overwrite each other's pictures.
        const QString path = uniqueFilePath(QStringLiteral("%1/%2_%3.jpg").arg(folder, stamp).arg(job.counter));
        qCDebug(lcAdapters).noquote() << "AllPicNum " << total << " CurrentIndx " << job.counter << "  Name " << path;
        // A picture the disk did not take whole is not listed: its entry goes
        // without a file name, and the writer's warning names the file.
        const QByteArray data = QByteArray::fromRawData(
            reinterpret_cast<const char *>(picture->pData), qMax<qsizetype>(0, picture->nLength));
        // data refers to the picture's bytes without a copy of its own, so it must be saved before
        // the reader is fed again.
        if (CWholeFile::Save(path, data)) {
            if (job.counter < total) {
                PutUtf8Field(item.fileName, sizeof(item.fileName), path.toUtf8());
                item.beginTime.year = picture->nYear;
                item.beginTime.month = picture->nMonth;
                item.beginTime.day = picture->nDay;
                item.beginTime.hour = picture->nHour;
                item.beginTime.minute = picture->nMinute;
                item.beginTime.second = picture->nSecond;
            }
        }
    }
    // Counts calls, whether or not one brought a picture that could be saved, so the download
    // still ends when a picture fails: with a total of 3 the third call makes the counter 3 and
    // finishes it.
    ++job.counter;
    job.callback(job.requestId, &item, kPictureSaved, job.user);
    if (job.counter >= total) {
        // Set before the table is looked through, so the job does not count itself. Of two
        // downloads that end at the same time, at least one then finds no other running and makes
        // the end call.
        job.done = true;
        job.callback(job.requestId, &item, kPicturesDone, job.user);
        // The SDK's end call ends every picture download of the log-in: it
        // waits for the last one of them. The job itself goes with the
        // adapter, since this call still runs on it.
        bool others = false;
        {
            std::lock_guard<std::mutex> lock(m_pictureLock);
            for (const auto &entry : m_pictures)
                others = others || (!entry.second->done && entry.second->loginHandle == job.loginHandle);
        }
        if (!others)
            Ravok_StopGetNetPic(job.loginHandle, 0);
    }
}

// ---------------------------------------------------------------- playback and download

namespace {

Ravok_FileEntry SdkFileOf(const RecordFileEntry &file)
{
    Ravok_FileEntry entry;
    memset(&entry, 0, sizeof(entry));
    entry.Channel = file.channel;
    entry.Size = static_cast<int32_t>(file.fileSize);
    // The copy takes the size of the SDK's field, so file.fileName must not be shorter than that.
    // The last byte is then overwritten, which ends a name that fills the field.
    memcpy(entry.FileName, file.fileName, sizeof(entry.FileName));
    entry.FileName[sizeof(entry.FileName) - 1] = '\0';
    entry.Begin = FileTime(file.beginTime);
    entry.End = FileTime(file.endTime);
    return entry;
}

Ravok_FindCondition SpanOf(int channel, int64_t begin, int64_t end, int stream)
{
    Ravok_FindCondition condition;
    memset(&condition, 0, sizeof(condition));
    condition.Channel = channel;
    condition.FileType = RAVOK_FILE_ALL;
    // The span is cut to 32 bits, which hold up to 4294967295 seconds after 1970, and is then
    // turned into local time like the search conditions.
    condition.Begin = SearchTime(static_cast<uint32_t>(begin));
    condition.End = SearchTime(static_cast<uint32_t>(end));
    condition.Stream = stream;
    return condition;
}

} // namespace

// Made before the SDK call, which needs it as user value while the handle is not known yet. The
// bare pointer belongs to the caller until KeepPlayContext takes it over, so that call has to
// follow on every path.
CZelkConnect::PlayContext *CZelkConnect::NewPlayContext(
    PlayPositionCallback position, StreamDataCallback data, void *user)
{
    auto *context = new PlayContext;
    context->position = position;
    context->data = data;
    context->user = user;
    return context;
}

void CZelkConnect::KeepPlayContext(int handle, PlayContext *context)
{
    // Ownership is taken first: for a refused start the context is freed on return, otherwise it
    // moves into the table.
    std::unique_ptr<PlayContext> owned(context);
    if (handle <= 0)
        return; // the SDK refused: none of its callbacks runs
    std::lock_guard<std::mutex> lock(m_playLock);
    m_plays[handle] = std::move(owned);
}

void CZelkConnect::FreePlayContext(int handle)
{
    // Declared before the lock and so destroyed after it: the context is freed when m_playLock is
    // already released.
    std::unique_ptr<PlayContext> context;
    std::lock_guard<std::mutex> lock(m_playLock);
    const auto found = m_plays.find(handle);
    if (found != m_plays.end()) {
        context = std::move(found->second);
        m_plays.erase(found);
    }
}

void CZelkConnect::onSdkPlayPosition(int handle, unsigned int total, unsigned int done, intptr_t user)
{
    const auto *context = reinterpret_cast<const PlayContext *>(user);
    if (context && context->position)
        context->position(handle, static_cast<int64_t>(total), static_cast<int64_t>(done), context->user);
}

int CZelkConnect::onSdkPlayData(int handle, int dataType, unsigned char *buffer, int size, intptr_t user)
{
    const auto *context = reinterpret_cast<const PlayContext *>(user);
    // What the caller's callback answers goes back to the SDK; without a data callback the answer
    // is 0.
    if (context && context->data)
        return context->data(handle, dataType, buffer, size, context->user);
    return 0;
}

int CZelkConnect::PlaybackByRecordFile(int loginHandle, int channel, const RecordFileEntry *file,
    PlayPositionCallback position, StreamDataCallback data, void *user, int)
{
    if (!file)
        return 0;
    // The SDK gets the channel stored in the file record; the channel argument is just logged.
    const Ravok_FileEntry entry = SdkFileOf(*file);
    PlayContext *context = NewPlayContext(position, data, user);
    const int handle = Ravok_PlayBackByName(loginHandle, &entry, &CZelkConnect::onSdkPlayPosition,
        &CZelkConnect::onSdkPlayData, reinterpret_cast<intptr_t>(context));
    KeepPlayContext(handle, context);
    qCDebug(lcAdapters) << "CZelkConnect::PlaybackByRecordFile" << handle << loginHandle << channel
                        << fieldText(file->fileName, sizeof(file->fileName));
    return handle;
}

int CZelkConnect::DownLoadByRecordFile(
    int loginHandle, int, const RecordFileEntry *file, const char *localPath, PlayPositionCallback position, void *user)
{
    if (!file || !localPath)
        return 0;
    const Ravok_FileEntry entry = SdkFileOf(*file);
    // The SDK writes the file to localPath itself, so the context has a position callback and no
    // data callback.
    PlayContext *context = NewPlayContext(position, nullptr, user);
    const int handle = Ravok_GetFileByName(
        loginHandle, &entry, localPath, &CZelkConnect::onSdkPlayPosition, reinterpret_cast<intptr_t>(context), 0);
    KeepPlayContext(handle, context);
    return handle;
}

int CZelkConnect::PlaybackByTime(int loginHandle, int channel, int64_t begin, int64_t end,
    PlayPositionCallback position, StreamDataCallback data, void *user, int stream, int)
{
    const Ravok_FindCondition condition = SpanOf(channel, begin, end, stream);
    PlayContext *context = NewPlayContext(position, data, user);
    // One context serves both callbacks, hence the same value twice below. This SDK call takes the
    // data callback before the position callback, the reverse of Ravok_PlayBackByName.
    const intptr_t value = reinterpret_cast<intptr_t>(context);
    const int handle = Ravok_PlayBackByTime(
        loginHandle, &condition, &CZelkConnect::onSdkPlayData, value, &CZelkConnect::onSdkPlayPosition, value);
    KeepPlayContext(handle, context);
    qCDebug(lcAdapters) << "CZelkConnect::PlaybackByTime" << handle << " iD " << loginHandle << " Channel " << channel
                        << " stream " << stream;
    return handle;
}

int CZelkConnect::DownloadByTime(int loginHandle, int channel, int64_t begin, int64_t end, char *nameOut,
    const char *localPath, PlayPositionCallback position, int, void *user)
{
    if (!localPath)
        return 0;
    // Not const, unlike in PlaybackByTime: the SDK may fill in FileName, which is copied to
    // nameOut afterwards. SpanOf zeroes the condition, so a name that was not filled in copies
    // nothing. The stream is fixed at 0.
    Ravok_FindCondition condition = SpanOf(channel, begin, end, 0);
    PlayContext *context = NewPlayContext(position, nullptr, user);
    const int handle = Ravok_GetFileByTime(loginHandle, &condition, localPath, 1, &CZelkConnect::onSdkPlayPosition,
        reinterpret_cast<intptr_t>(context), 0);
    KeepPlayContext(handle, context);
    if (nameOut)
        memcpy(nameOut, condition.FileName, strnlen(condition.FileName, sizeof(condition.FileName)));
    qCDebug(lcAdapters) << "Ravok_GetFileByTime " << localPath;
    return handle;
}

bool CZelkConnect::PausePlayback(int streamHandle, int, int, bool pause)
{
    // Pausing, seeking and the speed changes go by the stream handle alone; the other handle and
    // channel arguments are not used. An answer other than 1 reads as false.
    return Ravok_PlayBackControl(streamHandle, pause ? RAVOK_PLAY_PAUSE : RAVOK_PLAY_RESUME, 0, 0) == 1;
}

bool CZelkConnect::SeekPlayback(int streamHandle, int timeOffset, int, int, int)
{
    return Ravok_PlayBackControl(streamHandle, RAVOK_PLAY_SEEK, timeOffset, 0) == 1;
}

bool CZelkConnect::FastPlayback(int streamHandle, int, int speed)
{
    return Ravok_PlayBackControl(streamHandle, RAVOK_PLAY_FAST, speed, 0) == 1;
}

bool CZelkConnect::SlowPlayback(int streamHandle, int, int speed)
{
    return Ravok_PlayBackControl(streamHandle, RAVOK_PLAY_SLOW, speed, 0) == 1;
}

bool CZelkConnect::StopPlayback(int streamHandle, int, int)
{
    if (streamHandle == 0)
        return false;
    // If the SDK refuses the stop, the context is kept, since its callbacks may still run and read
    // it. A later stop that succeeds, or the end of the adapter, frees it.
    const bool stopped = Ravok_StopPlayBack(streamHandle) == 1;
    // Its callbacks have ended with the stop.
    if (stopped)
        FreePlayContext(streamHandle);
    return stopped;
}

bool CZelkConnect::StopDownload(int downloadHandle, int, int)
{
    if (downloadHandle == 0)
        return false;
    // Downloads and playbacks share m_plays, which relies on the SDK giving them different
    // handles: an equal one would replace, and so free, a context still in use.
    const bool stopped = Ravok_StopGetFile(downloadHandle) == 1;
    if (stopped)
        FreePlayContext(downloadHandle);
    return stopped;
}
