/*
 * Reads and writes a device's configuration records for one session. The record methods give a
 * buffer to the Config_Module library, which reaches the device through the three static callbacks
 * registered by the constructor; these look the device up and exchange data through a family
 * adapter or the maker's SDK. The callbacks answer in the maker's codes, and Translate turns the
 * library's result into a client code for the caller. Other methods skip the library and talk to
 * an adapter or to the Ravok JSON calls directly. The log-in handle is fetched from ISessionHost
 * when a call needs it, so a method works with the handle current at that moment.
 */
#include "CDeviceConfigSession.h"

#include "CConfigByNameReader.h"
#include "CConfigJson.h"
#include "CUploadDataRegistry.h"
#include "ConfigRecords.h"
#include "DeviceServiceHelpers.h"
#include "DeviceServiceRecords.h"
#include "ISessionHost.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SdkErrors.h"
#include "adapters/SocketFactory.h"
#include "platform/CAlarmVoiceFile.h"
#include "stores/CDeviceStatusTable.h"
#include "util/IModuleHost.h"

#include "Ravok.h"
#include "Setvane.h"
#include "tesralink/TesraDeviceRecords.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QFile>
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Room for one JSON answer. It serves the library's read callback and stands in as the answer
// buffer of SetJsonConfig when the host gives none.
constexpr int kAnswerSize = 65536;
constexpr int kLoggedIn = 2;
constexpr int kCommandDirectSet = 29;
constexpr int kCarShapeCommand = 65540;
constexpr int kJsonReadId = 1042;
constexpr int kTimeReadId = 1452;
constexpr int kJsonWriteId = 1040;
constexpr int kCarShapeNameIndex = 23;

// The common opening of the callbacks: the device's record, or the result
// that ends the call.
int OpenDevice(intptr_t user, bool checkLoginState, Tesra_DeviceInfo *device)
{
    // user is the this pointer the constructor gave to Config_Module_init, so the session must
    // still exist whenever a callback runs.
    const auto *session = reinterpret_cast<const CDeviceConfigSession *>(user);
    if (!session)
        return -1;
    if (!ISessionHost::Current()->GetDevice(session->GetDeviceID(), device))
        return -2;
    // The id is set from the session after the lookup, so the callbacks can rely on
    // device.DeviceID whatever the host filled in.
    device->DeviceID = session->GetDeviceID();
    // Usable log-in handles start at 1. A zeroed or negative one ends the call with -3, the same
    // answer as a device that is not in the logged-in state.
    if (device->LoginHandle < 1)
        return -3;
    // The get and set callbacks ask for this second check; the read by name does not and goes by
    // the handle alone.
    if (checkLoginState && IModuleHost::Current()->GetDeviceLoginState(session->GetDeviceID()) != kLoggedIn)
        return -3;
    return 0;
}

// Decides both how result codes are read and whether the maker's SDK may be used with the log-in
// handle. Vendor 9 gives true; vendor 3 gives false, so its adapter codes are converted and its
// JSON records are refused with RAVOK_ERR_NOT_SUPPORTED.
bool IsMakerFamily(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The maker's adapter answers the configuration library in its SDK's codes
// (raw flag 1); the other families' adapters answer client codes, which go to
// the library as the maker's codes of the same meaning.
int FromAdapter(const Tesra_DeviceInfo &device, int result)
{
    return IsMakerFamily(device.Vendor) ? result : makerSdkCodeOf(result);
}

// The smallest buffer the JSON-kept record of a command needs; 0 for other commands.
int JsonRecordSize(int command)
{
    switch (command) {
    case CConfigJson::kGeneralCommand:
        return sizeof(GeneralRecord);
    case CConfigJson::kLocationCommand:
        return sizeof(LocationRecord);
    case CConfigJson::kTimeCommand:
        return sizeof(TimeRecord);
    default:
        return 0;
    }
}

} // namespace

// The device id is the library's key for this registration. Later Config_Module calls pass the
// same id through LibraryId, so both must stay the same number for the life of the session.
CDeviceConfigSession::CDeviceConfigSession(const QString &key, int deviceId, int value1, int value2)
    : CSessionBase(key, deviceId, value1, value2)
{
    // A session exists even when the registration failed; its calls then make no exchange.
    Config_Module_init(&CDeviceConfigSession::onSetvaneGetConfig, &CDeviceConfigSession::onSetvaneSetConfig,
        &CDeviceConfigSession::onSetvaneGetConfigByName, reinterpret_cast<intptr_t>(this),
        static_cast<uint32_t>(deviceId));
}

// The registered callbacks carry a pointer to this object, so the registration has to end with it,
// under the id it was made with.
CDeviceConfigSession::~CDeviceConfigSession()
{
    Config_Module_UnInit(static_cast<uint32_t>(GetDeviceID()));
}

// Serves the library's reads. Commands below kGeneralCommand are binary records fetched by the
// family's adapter; from there on they are JSON texts fetched by name from the maker's SDK and
// parsed into the record. A result above 0 is success on either route.
int CDeviceConfigSession::onSetvaneGetConfig(
    int command, int channel, char *buffer, int size, intptr_t user, int *returned)
{
    Tesra_DeviceInfo device {};
    if (const int opening = OpenDevice(user, true, &device))
        return opening;
    const int deviceId = device.DeviceID;

    if (command < CConfigJson::kGeneralCommand) {
        const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(device.DeviceType, device.Vendor);
        if (!adapter)
            return -3;
        int length = 0;
        const int rc = adapter->GetDevConfig(device.LoginHandle, deviceId, command, channel, buffer, size, &length, 1);
        // The library may pass no place for the length. The length starts at 0 and is handed over
        // even when the read failed.
        if (returned)
            *returned = length;
        return FromAdapter(device, rc);
    }
    // The JSON records live on the maker's devices only; another family's
    // log-in handle means nothing to the maker's SDK.
    if (!IsMakerFamily(device.Vendor))
        return RAVOK_ERR_NOT_SUPPORTED;

    // ParseGeneralConfig is not told how large the buffer is, so the room for the whole record has
    // to be checked before the exchange.
    const int needed = JsonRecordSize(command);
    if (!buffer || size < needed)
        return -1;
    // The nothrow form turns a failed allocation into -1, so no exception from it travels out
    // through the library that made the call. The 64 KiB are kept off the stack.
    std::unique_ptr<char[]> answer(new (std::nothrow) char[kAnswerSize]());
    if (!answer)
        return -1;
    const char *name = "";
    int commandId = kJsonReadId;
    if (command == CConfigJson::kGeneralCommand) {
        name = "General.General";
    } else if (command == CConfigJson::kLocationCommand) {
        name = "General.Location";
    } else if (command == CConfigJson::kTimeCommand) {
        name = "OPTimeQuery";
        // The clock is a query of its own and is read with id 1452, where the general and location
        // configurations use 1042.
        commandId = kTimeReadId;
    }
    int length = 0;
    int result = Ravok_GetDevConfig_JsonV2(
        device.LoginHandle, name, commandId, channel, answer.get(), kAnswerSize, &length, 20000);
    // Only a positive result means there is text to parse. From here the parser's result replaces
    // the SDK's, so an answer that arrived but could not be parsed is reported by the parser's
    // code.
    if (result > 0) {
        // The SDK was told the full 65536 bytes, so an answer of that length would leave no
        // terminator; the last byte is given up for one.
        answer[kAnswerSize - 1] = '\0';
        result = CConfigJson::ParseGeneralConfig(answer.get(), command, buffer);
    }
    qCDebug(lcMedia) << "Ravok_GetDevConfig_JsonV2 ConfigType = " << command << " Result = " << result;
    return result;
}

// Serves the library's saves by three routes: the family's adapter for ordinary binary records,
// the maker's SDK for command 29, and JSON texts for the car shape, general, location and time
// records. Except on the adapter route, a device of another family is refused.
int CDeviceConfigSession::onSetvaneSetConfig(
    int command, int channel, const char *buffer, int size, intptr_t user, intptr_t)
{
    Tesra_DeviceInfo device {};
    if (const int opening = OpenDevice(user, true, &device))
        return opening;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(device.DeviceType, device.Vendor);
    if (!adapter)
        return -3;

    // The two named commands are kept off the adapter route explicitly, so they reach their own
    // branches below on whichever side of kGeneralCommand their numbers lie.
    if (command < CConfigJson::kGeneralCommand && command != kCommandDirectSet && command != kCarShapeCommand)
        return FromAdapter(
            device, adapter->SetDevConfig(device.LoginHandle, device.DeviceID, command, channel, buffer, size, 1));
    // What follows goes through the maker's SDK, which knows only its own log-ins.
    if (!IsMakerFamily(device.Vendor))
        return RAVOK_ERR_NOT_SUPPORTED;

    if (command == kCommandDirectSet)
        return Ravok_SetDevConfig(device.LoginHandle, kCommandDirectSet, channel, buffer, size, 300000);

    if (command == kCarShapeCommand) {
        // The cast keeps the comparison signed. Without it a size of -1 would be converted to a
        // huge unsigned number and pass as large enough.
        if (!buffer || size < static_cast<int>(sizeof(CarShapeAlarmRecord)))
            return -1;
        CarShapeAlarmRecord record;
        // Copied out rather than cast, because a plain char buffer gives no promise of the
        // alignment the record type needs.
        memcpy(&record, buffer, sizeof(record));
        const std::string text = CConfigJson::BuildCarShapeJson(record);
        return Ravok_SetDevConfig_Json(device.LoginHandle, kConfigNameTable[kCarShapeNameIndex], kJsonWriteId, channel,
            text.c_str(), static_cast<int>(text.size()), 5000);
    }

    const int needed = JsonRecordSize(command);
    // The answer 0 on this route means that nothing was sent: the buffer was missing or too short,
    // or the builder below made no text for the command.
    if (!buffer || size < needed)
        return 0;
    std::string text;
    // BuildGeneralConfig fills in the configuration's name along with the text, so the command is
    // not mapped to a name here as the read callback does.
    char name[120] = {};
    if (!CConfigJson::BuildGeneralConfig(&text, command, buffer, name))
        return 0;
    // General records are device-wide, whatever channel the library gave.
    return Ravok_SetDevConfig_Json(
        device.LoginHandle, name, kJsonWriteId, -1, text.c_str(), static_cast<int>(text.size()), 5000);
}

// Serves the library's reads of named configurations. CConfigByNameReader decides what to ask for
// and how to fill the record; this callback only finds the device and lends it a function that
// performs one exchange.
int CDeviceConfigSession::onSetvaneGetConfigByName(
    int nameIndex, int channel, void *record, intptr_t, intptr_t user, intptr_t)
{
    Tesra_DeviceInfo device {};
    if (const int opening = OpenDevice(user, false, &device))
        return opening;
    if (!IsMakerFamily(device.Vendor))
        return RAVOK_ERR_NOT_SUPPORTED;
    const int loginHandle = device.LoginHandle;
    // The handle is captured by value, so the reader needs to know nothing of the device.
    // commandId counts only when withId is true; the other SDK call has no place for it.
    const auto read = [loginHandle](const char *name, bool withId, int commandId, int readChannel, char *answer,
                          int capacity, int *length, int wait) {
        return withId
            ? Ravok_GetDevConfig_JsonV2(loginHandle, name, commandId, readChannel, answer, capacity, length, wait)
            : Ravok_GetDevConfig_Json(loginHandle, name, readChannel, answer, capacity, length, wait);
    };
    // The reader gets the total number of channels: 4 analog and 16 digital ones are passed as 20.
    return CConfigByNameReader::Read(nameIndex, channel, record, device.AnalogChan + device.DigitalChan, read);
}

// ---------------------------------------------------------------- operations

namespace {

// One translation serves all families, because FromAdapter has already converted the codes of the
// other families into the maker's codes before the library saw them.
int Translate(int sdkResult)
{
    return translateSdkError(sdkResult, SDK_FAMILY_MAKER);
}

// A get into a zeroed copy of the record, handed back whole whatever the answer.
template <typename Call> int GetCleared(void *record, int size, Call call)
{
    // The size must be that of the caller's record, since exactly that many bytes are overwritten.
    // After a failed read the caller finds zeros wherever the library wrote nothing, and the
    // previous contents are gone.
    if (!record)
        return -1;
    std::vector<char> cleared(static_cast<size_t>(size), 0);
    const int rc = call(cleared.data());
    memcpy(record, cleared.data(), cleared.size());
    return Translate(rc);
}

// A get straight into the caller's record.
template <typename Call> int GetInto(void *record, Call call)
{
    // No size is known here, so nothing is cleared: bytes the library does not write keep the
    // values the caller put there, and the caller must supply a record of the full length.
    if (!record)
        return -1;
    return Translate(call(record));
}

// A save of the record's bytes; the library gets its own copy.
template <typename Call> int SaveCopy(const void *record, int size, Call call)
{
    if (!record)
        return -1;
    // Reads size bytes from the caller, so the record must be at least that long. The caller's
    // const record is never exposed to the library, which takes a writable pointer.
    std::vector<char> copy(static_cast<const char *>(record), static_cast<const char *>(record) + size);
    return Translate(call(copy.data()));
}

// The display page's record is the display part followed directly by the general part, so this
// size is also where the general part starts.
constexpr int kDisplayPartSize = SETVANE_DISPLAY_CONFIG_SIZE;
// GetDisplayConfigInfo writes the date order, separator and time format with one copy of three
// 32-bit numbers. That is right only while the fields lie at distances 0, 4 and 8 from the first.
static_assert(SETVANE_GENERAL_DATE_SEPARATOR_OFFSET == SETVANE_GENERAL_DATE_ORDER_OFFSET + 4
        && SETVANE_GENERAL_TIME_FORMAT_OFFSET == SETVANE_GENERAL_DATE_ORDER_OFFSET + 8,
    "the clock's formats follow each other");
// GetDisplayConfigInfo writes the clock first and the formats after it; were the 28 bytes to reach
// into the date order, the second copy would overwrite the end of the clock.
static_assert(SETVANE_GENERAL_CLOCK_OFFSET + 28 <= SETVANE_GENERAL_DATE_ORDER_OFFSET, "the clock is 28 bytes");
// The composite record joins two service records: service 1001 in bytes 0 to 323 and service 2 in
// bytes 324 to 2003, 2004 bytes in all.
constexpr int kCompositeFirstService = 1001;
constexpr int kCompositeSecondService = 2;
constexpr int kCompositeFirstSize = 324;
constexpr int kCompositeSecondSize = 1680;
constexpr int kStatusCommand = 275;
constexpr int kStatusSize = 232;
constexpr int kStatusVersionOffset = 168;
constexpr int kUnsupported = -25;

// The version text takes the tail of the status record, bytes 168 to 231. Those are 64 characters,
// and the array has a 65th byte that stays zero, so a text filling the whole field still ends.
QString StatusVersion(int32_t block)
{
    char version[kStatusSize - kStatusVersionOffset + 1] = {};
    CDeviceStatusTable::Read(block, kStatusVersionOffset, version, kStatusSize - kStatusVersionOffset);
    return QString::fromUtf8(version);
}

} // namespace

// Must give the same number the constructor registered with, as the library is addressed by it in
// the calls below.
uint32_t CDeviceConfigSession::LibraryId() const
{
    return static_cast<uint32_t>(GetDeviceID());
}

// Tells only that the host knows the device; it says nothing about a log-in.
bool CDeviceConfigSession::HasDevice() const
{
    Tesra_DeviceInfo device {};
    return ISessionHost::Current()->GetDevice(GetDeviceID(), &device);
}

// These macros define one method each. The method's name is pasted onto Config_Module_, so a
// method made this way must be called exactly like its library function. This form is for reads
// whose record length is known and which start from zeros.
#define CONFIG_GET_CLEARED(Name, Size)                                                                                 \
    int CDeviceConfigSession::Name(void *record)                                                                       \
    {                                                                                                                  \
        return GetCleared(record, Size, [this](void *part) { return Config_Module_##Name(part, LibraryId()); });       \
    }
// The _CH forms take the channel first and the record second, while the library wants the record
// first; the lambda swaps them.
#define CONFIG_GET_CLEARED_CH(Name, Size)                                                                              \
    int CDeviceConfigSession::Name(int channel, void *record)                                                          \
    {                                                                                                                  \
        return GetCleared(                                                                                             \
            record, Size, [this, channel](void *part) { return Config_Module_##Name(part, channel, LibraryId()); });   \
    }
// For reads that go straight into the caller's record. No size is given, so nothing is cleared or
// copied back.
#define CONFIG_GET(Name)                                                                                               \
    int CDeviceConfigSession::Name(void *record)                                                                       \
    {                                                                                                                  \
        return GetInto(record, [this](void *part) { return Config_Module_##Name(part, LibraryId()); });                \
    }
#define CONFIG_GET_CH(Name)                                                                                            \
    int CDeviceConfigSession::Name(int channel, void *record)                                                          \
    {                                                                                                                  \
        return GetInto(                                                                                                \
            record, [this, channel](void *part) { return Config_Module_##Name(part, channel, LibraryId()); });         \
    }
// A null record answers -1 before the library is called. Otherwise the library works on a copy
// that is gone when the method returns.
#define CONFIG_SAVE(Name, Size)                                                                                        \
    int CDeviceConfigSession::Name(const void *record)                                                                 \
    {                                                                                                                  \
        return SaveCopy(record, Size, [this](void *copy) { return Config_Module_##Name(copy, LibraryId()); });         \
    }
#define CONFIG_SAVE_CH(Name, Size)                                                                                     \
    int CDeviceConfigSession::Name(int channel, const void *record)                                                    \
    {                                                                                                                  \
        return SaveCopy(                                                                                               \
            record, Size, [this, channel](void *copy) { return Config_Module_##Name(copy, channel, LibraryId()); });   \
    }

// A size in this list must match the record the library works on. One too small lets the library
// run past the temporary copy; one too large reads or writes past the end of the caller's record.
CONFIG_GET_CLEARED(GetSystemVirsionInfo, SETVANE_SYSTEM_VERSION_SIZE)
CONFIG_GET_CLEARED(GetNetCommonConfigInfo, SETVANE_NET_COMMON_SIZE)
CONFIG_SAVE(SaveNetCommonConfigInfo, SETVANE_NET_COMMON_SIZE)
CONFIG_SAVE(SetDiskCtlInfo, SETVANE_DISK_INFO_SIZE)
CONFIG_GET_CLEARED_CH(GetRecordConfigInfo, SETVANE_RECORD_CONFIG_SIZE)
CONFIG_SAVE_CH(SaveRecordConfigInfo, SETVANE_RECORD_CONFIG_SIZE)
CONFIG_GET_CLEARED_CH(GetSnapshotConfigInfo, SETVANE_SNAPSHOT_CONFIG_SIZE)
CONFIG_SAVE_CH(SaveSnapshotConfigInfo, SETVANE_SNAPSHOT_CONFIG_SIZE)
CONFIG_GET_CLEARED(GetDefaultSetInfo, SETVANE_RESUME_DEFAULT_SIZE)
CONFIG_SAVE_CH(SaveEncodeConfigInfo, SETVANE_ENCODE_CONFIG_SIZE)
CONFIG_SAVE(SaveDisplayConfigInfo, SETVANE_DISPLAY_CONFIG_SIZE)
CONFIG_GET(GetPTZConfigInfo)
CONFIG_SAVE_CH(SavePTZConfigInfo, SETVANE_PTZ_CONFIG_SIZE)
CONFIG_GET_CLEARED_CH(GetCameraParamInfo, SETVANE_CAMERA_PARAM_SIZE)
CONFIG_SAVE_CH(SaveCameraParamInfo, SETVANE_CAMERA_PARAM_SIZE)
CONFIG_GET_CLEARED(GetAbnormalAlarmConfigInfo, SETVANE_ABNORMAL_ALARM_SIZE)
CONFIG_SAVE(SaveAbnormalAlarmConfigInfo, SETVANE_ABNORMAL_ALARM_SIZE)
CONFIG_GET_CLEARED_CH(GetMotionAlarmConfigInfo, SETVANE_MOTION_ALARM_SIZE)
CONFIG_SAVE_CH(SaveMotionAlarmConfigInfo, SETVANE_MOTION_ALARM_SIZE)
CONFIG_GET_CLEARED_CH(GetShelterAlarmConfigInfo, SETVANE_SHELTER_ALARM_SIZE)
CONFIG_SAVE_CH(SaveShelterAlarmConfigInfo, SETVANE_SHELTER_ALARM_SIZE)
CONFIG_GET_CLEARED_CH(GetVideoLossAlarmConfigInfo, SETVANE_VIDEO_LOSS_ALARM_SIZE)
CONFIG_SAVE_CH(SaveVideoLossAlarmConfigInfo, SETVANE_VIDEO_LOSS_ALARM_SIZE)
CONFIG_GET(GetAlarmOutConfigInfo)
CONFIG_SAVE(SaveAlarmOutConfigInfo, SETVANE_ALARM_OUT_SIZE)
CONFIG_GET_CLEARED(GetUserManagerConfigInfo, SETVANE_USER_MANAGE_SIZE)
CONFIG_SAVE(AddUserInfo, SETVANE_USER_INFO_SIZE)
CONFIG_SAVE(AddGroupInfo, SETVANE_USER_GROUP_SIZE)
CONFIG_SAVE(ModifyUserInfo, SETVANE_MODIFY_USER_SIZE)
CONFIG_SAVE(ModifyGroupInfo, SETVANE_MODIFY_GROUP_SIZE)
CONFIG_GET(GetUserManagerSafeQuestion)
CONFIG_SAVE(SaveUserManagerSafeQuestion, SETVANE_SAFE_QUESTION_SIZE)
CONFIG_SAVE(SaveDigChannelInfo, SETVANE_DIG_CHANNEL_SIZE)
CONFIG_GET(GetDigRemoteChannelInfo)
CONFIG_SAVE(ModifyDeviceCommNetInfo, SETVANE_IP_SET_SIZE)
CONFIG_GET_CLEARED(GetUartConfigInfo, SETVANE_UART_CONFIG_SIZE)
CONFIG_SAVE(SaveUartConfigInfo, SETVANE_UART_CONFIG_SIZE)
CONFIG_GET(GetAutoMaintainConfigInfo)
CONFIG_SAVE(SaveAutoMaintainConfigInfo, SETVANE_AUTO_MAINTAIN_SIZE)
CONFIG_GET(GetUpgradeConfigInfo)
CONFIG_GET(GetExportConfigInfo)
CONFIG_SAVE(SaveImportConfigInfo, SETVANE_IMPORT_EXPORT_SIZE)
CONFIG_GET(GetChannelModeConfigInfo)
CONFIG_SAVE(SaveChannelModeConfigInfo, SETVANE_CHANNEL_MODE_SIZE)
CONFIG_GET_CH(GetPlateCheckAlarmConfigInfo)
CONFIG_SAVE_CH(SavePlateCheckAlarmConfigInfo, SETVANE_PLATE_CHECK_SIZE)
CONFIG_GET_CH(GetBlurCheckAlarmConfigInfo)
CONFIG_SAVE_CH(SaveBlurCheckAlarmConfigInfo, SETVANE_BLUR_CHECK_SIZE)
CONFIG_GET_CH(GetFaceCheckAlarmConfigInfo)
CONFIG_SAVE_CH(SaveFaceCheckAlarmConfigInfo, SETVANE_FACE_CHECK_SIZE)
CONFIG_GET_CH(GetFaceMotionCheckAlarmConfigInfo)
CONFIG_SAVE_CH(SaveFaceMotionCheckAlarmConfigInfo, SETVANE_FACE_MOTION_CHECK_SIZE)
CONFIG_GET_CLEARED_CH(GetVideoAnalyseAlarmConfigInfo, SETVANE_VIDEO_ANALYSE_SIZE)
CONFIG_SAVE_CH(SaveVideoAnalyseAlarmConfigInfo, SETVANE_VIDEO_ANALYSE_SIZE)
CONFIG_GET_CLEARED_CH(GetSnapScheduleConfigInfo, SETVANE_SNAP_SCHEDULE_SIZE)
CONFIG_SAVE_CH(SaveSnapScheduleConfigInfo, SETVANE_SNAP_SCHEDULE_SIZE)
CONFIG_GET_CLEARED_CH(GetHumanMotionAlarmConfigInfo, SETVANE_HUMAN_MOTION_SIZE)
CONFIG_SAVE_CH(SaveHumanMotionAlarmConfigInfo, SETVANE_HUMAN_MOTION_SIZE)
CONFIG_GET_CLEARED_CH(GetCarShapeAlarmConfigInfo, SETVANE_CARSHAPE_CONFIG_SIZE)
CONFIG_SAVE_CH(SaveCarShapeAlarmConfigInfo, SETVANE_CARSHAPE_CONFIG_SIZE)

#undef CONFIG_GET_CLEARED
#undef CONFIG_GET_CLEARED_CH
#undef CONFIG_GET
#undef CONFIG_GET_CH
#undef CONFIG_SAVE
#undef CONFIG_SAVE_CH

int CDeviceConfigSession::GetSystemFunction(void *record, int channel)
{
    // Fills the table of ability bytes that other methods index with the SETVANE_ABILITY_
    // constants. The code returned here is translated, unlike that of the methods which call the
    // library's function themselves.
    return GetInto(
        record, [this, channel](void *part) { return Config_Module_GetSystemFunction(part, channel, LibraryId()); });
}

int CDeviceConfigSession::GetNetServiceConfigInfo(int service, void *record)
{
    // The record's length depends on the service. A service without a positive size is refused
    // here, since there would be no sound length for the copy.
    const int size = setvane::NetServiceSize(service);
    if (size <= 0)
        return -1;
    return GetCleared(record, size,
        [this, service](void *part) { return Config_Module_GetNetServiceConfigInfo(part, service, LibraryId()); });
}

int CDeviceConfigSession::SaveNetServiceConfigInfo(int service, const void *record)
{
    const int size = setvane::NetServiceSize(service);
    if (size <= 0)
        return -1;
    return SaveCopy(record, size,
        [this, service](void *copy) { return Config_Module_SaveNetServiceConfigInfo(copy, service, LibraryId()); });
}

int CDeviceConfigSession::GetNetServiceComposite(void *record)
{
    if (!record)
        return -1;
    std::vector<char> first(kCompositeFirstSize, 0);
    std::vector<char> second(kCompositeSecondSize, 0);
    // The code of this first read is not kept: the result speaks for the second service alone, and
    // the first 324 bytes stay zero if the library wrote nothing into them.
    Config_Module_GetNetServiceConfigInfo(first.data(), kCompositeFirstService, LibraryId());
    const int rc = Config_Module_GetNetServiceConfigInfo(second.data(), kCompositeSecondService, LibraryId());
    char *bytes = static_cast<char *>(record);
    memcpy(bytes, first.data(), first.size());
    memcpy(bytes + kCompositeFirstSize, second.data(), second.size());
    return Translate(rc);
}

int CDeviceConfigSession::SaveNetServiceComposite(const void *record)
{
    if (!record)
        return -1;
    // Only the second service is saved. Its record starts at byte 324, and the first part of the
    // caller's composite record is ignored.
    return SaveNetServiceConfigInfo(kCompositeSecondService, static_cast<const char *>(record) + kCompositeFirstSize);
}

int CDeviceConfigSession::SearchWifiDevices(void *record)
{
    if (!record)
        return -1;
    // The copy starts from the caller's bytes and not from zeros, so the library sees whatever the
    // caller prepared. It is copied back whatever the result.
    std::vector<char> copy(static_cast<char *>(record), static_cast<char *>(record) + SETVANE_WIFI_DEVICES_SIZE);
    const int rc = Config_Module_SearchWifiDevices(copy.data(), LibraryId());
    memcpy(record, copy.data(), copy.size());
    return Translate(rc);
}

int CDeviceConfigSession::GetDiskInfo(void *record)
{
    if (!record)
        return -1;
    std::vector<char> cleared(SETVANE_DISK_INFO_SIZE, 0);
    const int rc = Config_Module_GetDiskInfo(cleared.data(), LibraryId());
    // The caller's record changes only on success. This differs from GetCleared, which would
    // replace it with zeros after a failed read.
    if (rc > 0)
        memcpy(record, cleared.data(), cleared.size());
    return Translate(rc);
}

int CDeviceConfigSession::ResumeDefault(const void *record)
{
    // SaveCopy has already translated the code, so the -4 tested below is a client code and not
    // one of the maker's.
    const int result = SaveCopy(record, SETVANE_RESUME_DEFAULT_SIZE,
        [this](void *copy) { return Config_Module_ResumeDefault(copy, LibraryId()); });
    // The device drops the link while it restores its defaults.
    return result == -4 ? 1 : result;
}

int CDeviceConfigSession::GetEncodeConfigInfo(int channel, void *record)
{
    if (!record)
        return -1;
    // The library wants the general settings read before the encode record.
    std::vector<char> general(SETVANE_GENERAL_CONFIG_SIZE, 0);
    // Done only for its effect on the library: the bytes are thrown away, and a failure here shows
    // up, if at all, in the result of the encode read that follows.
    Config_Module_GetGeneralConfigInfo(general.data(), LibraryId());
    return Translate(Config_Module_GetEncodeConfigInfo(record, channel, LibraryId()));
}

// The library's own code is returned without translation, unlike the record reads above, so a
// caller must not compare it with client codes.
int CDeviceConfigSession::GetCodeStreamValue(void *record, int channel, int stream, int *table)
{
    return Config_Module_GetCodeStreamValue(record, channel, stream, table, LibraryId());
}

int CDeviceConfigSession::FrameChange(void *record, int channel, const void *format, int stream, int *table)
{
    // The refusal uses the library's parameter error, in keeping with the untranslated result
    // returned at the end.
    if (!format)
        return SETVANE_ERR_PARAM;
    SDK_VIDEO_FORMAT value;
    // The library takes the format by value. Copying the bytes out places no alignment demand on
    // the caller's pointer.
    memcpy(&value, format, sizeof(value));
    return Config_Module_FrameChange(record, channel, value, stream, table, LibraryId());
}

// Reads two records side by side into the caller's memory, which therefore needs room for the
// display part and the whole general part after it. When the general read succeeds, the clock and
// its formats are also copied to the places where the host looks for them.
int CDeviceConfigSession::GetDisplayConfigInfo(void *record)
{
    if (!record)
        return -1;
    char *bytes = static_cast<char *>(record);
    Config_Module_GetDisplayConfigInfo(bytes, LibraryId());
    // The general read decides; a failure stays a failure.
    char *general = bytes + kDisplayPartSize;
    const int result = Translate(Config_Module_GetGeneralConfigInfo(general, LibraryId()));
    if (result > 0) {
        // The host's overlay page reads the clock and its formats where the
        // general record's page keeps them, not in the parts the device's
        // named configurations fill.
        TimeRecord time;
        LocationRecord location;
        // Both parts are taken into locals before anything is written back, so the result does not
        // depend on whether their sources and destinations overlap.
        memcpy(&time, general + SETVANE_TIME_OFFSET, sizeof time);
        memcpy(&location, general + SETVANE_LOCATION_OFFSET, sizeof location);
        memcpy(general + SETVANE_GENERAL_CLOCK_OFFSET, &time, sizeof time);
        // The host's time format is the reverse of the device's: a device value of 0 becomes 1,
        // and a device value of 1 becomes 0. GetGeneralConfigInfo applies the same rule.
        const int32_t formats[] = { location.DateFormat, location.DateSeparator, location.TimeFormat == 0 ? 1 : 0 };
        memcpy(general + SETVANE_GENERAL_DATE_ORDER_OFFSET, formats, sizeof formats);
    }
    return result;
}

// Reads the motion record only for a channel whose ability table shows human detection and does
// not show SETVANE_ABILITY_PEA_IN_HUMAN_PED. A failed ability query returns the library's code
// untranslated; unsuitable abilities or a null record give -1.
int CDeviceConfigSession::GetMotionAlarmConfigInfoChecked(int channel, void *record)
{
    uint8_t abilities[SETVANE_SYSTEM_FUNCTION_SIZE] = {};
    const int rc = Config_Module_GetSystemFunction(abilities, channel, LibraryId());
    if (rc < 0)
        return rc;
    if (abilities[SETVANE_ABILITY_HUMAN_DETECTION] == 0 || abilities[SETVANE_ABILITY_PEA_IN_HUMAN_PED] != 0 || !record)
        return -1;
    return GetMotionAlarmConfigInfo(channel, record);
}

int CDeviceConfigSession::GetAlarmInConfigInfo(int channel, int kind, void *record)
{
    if (!record)
        return -1;
    const int rc = Config_Module_GetAlarmInConfigInfo(record, static_cast<int16_t>(kind), channel, LibraryId());
    // A -1 from the library is passed on as it is and does not go through the translation table.
    return rc == -1 ? -1 : Translate(rc);
}

int CDeviceConfigSession::SaveAlarmInConfigInfo(int channel, const void *record)
{
    // A save uses 0 for the kind, where the read lets its caller choose.
    return SaveCopy(record, SETVANE_ALARM_IN_SIZE,
        [this, channel](void *copy) { return Config_Module_SaveAlarmInConfigInfo(copy, 0, channel, LibraryId()); });
}

int CDeviceConfigSession::ModifyPassword(const void *record)
{
    const int result = SaveCopy(record, SETVANE_MODIFY_PASSWORD_SIZE,
        [this](void *copy) { return Config_Module_ModifyPassword(copy, LibraryId()); });
    // Never the password itself.
    qCDebug(lcMedia) << "Modify Password:" << result << "***";
    return result;
}

int CDeviceConfigSession::DeleteUserInfo(const void *record)
{
    // The library deletes by name, so it gets a pointer to the name inside the copied record. The
    // copy lives until SaveCopy returns, which covers the whole call.
    return SaveCopy(record, SETVANE_USER_INFO_SIZE, [this](void *copy) {
        return Config_Module_DeleteUserInfo(static_cast<const char *>(copy) + SETVANE_USER_NAME_OFFSET, LibraryId());
    });
}

int CDeviceConfigSession::DeleteGroupInfo(const void *record)
{
    return SaveCopy(record, SETVANE_USER_GROUP_SIZE, [this](void *copy) {
        return Config_Module_DeleteGroupInfo(static_cast<const char *>(copy) + SETVANE_GROUP_NAME_OFFSET, LibraryId());
    });
}

int CDeviceConfigSession::GetDigChannelInfo(void *record)
{
    if (!record)
        return -1;
    std::vector<char> general(SETVANE_GENERAL_CONFIG_SIZE, 0);
    // Same order as in GetEncodeConfigInfo: the general settings are read first and dropped, then
    // the wanted record is read.
    Config_Module_GetGeneralConfigInfo(general.data(), LibraryId());
    return Translate(Config_Module_GetDigChannelInfo(record, LibraryId()));
}

int CDeviceConfigSession::SearchLocalDeviceList(void *record)
{
    return GetInto(record, [this](void *part) { return Config_Module_SearchLocalDeviceList(part, -1, LibraryId()); });
}

int CDeviceConfigSession::SearchDeviceList(void *record, int protocol)
{
    return GetInto(
        record, [this, protocol](void *part) { return Config_Module_SearchDeviceList(part, protocol, LibraryId()); });
}

int CDeviceConfigSession::GetNetDecorderChnStatusConfig(void *record, void *)
{
    // An unknown device answers 0, and this is tested before the record, so without a device a
    // null record also gives 0 and not -1.
    if (!HasDevice())
        return 0;
    return GetInto(record, [this](void *part) { return Config_Module_GetDecorderChannelState(part, LibraryId()); });
}

int CDeviceConfigSession::GetChannelName(void *record)
{
    if (!record)
        return -1;
    // The names are cleared in place, so after a failed read the previous ones are gone. The
    // caller's record must hold SETVANE_CHANNEL_NAME_SIZE bytes.
    memset(record, 0, SETVANE_CHANNEL_NAME_SIZE);
    return Translate(Config_Module_GetChannelName(record, LibraryId()));
}

// ---------------------------------------------------------------- direct commands

bool CDeviceConfigSession::DeviceAndAdapter(Tesra_DeviceInfo *device, std::shared_ptr<ISocketInterFace> *adapter) const
{
    // Fills both outputs or returns false. Unlike OpenDevice it checks neither the handle nor the
    // log-in state; a bad handle is left to the adapter to report.
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), device))
        return false;
    *adapter = getSocketInterface(device->DeviceType, device->Vendor);
    return *adapter != nullptr;
}

// The adapter already gives a client code (raw flag 0); it is passed on as it is.
int CDeviceConfigSession::DirectGet(int command, int channel, void *buffer, int size, int missing)
{
    Tesra_DeviceInfo device {};
    std::shared_ptr<ISocketInterFace> adapter;
    // missing is the answer the caller wants when there is no buffer, device or adapter. It
    // differs between commands, so it is a parameter and not a fixed code.
    if (!buffer || !DeviceAndAdapter(&device, &adapter))
        return missing;
    int length = 0;
    return adapter->GetDevConfig(
        device.LoginHandle, GetDeviceID(), command, channel, static_cast<char *>(buffer), size, &length, 0);
}

int CDeviceConfigSession::DirectSet(int command, int channel, const void *buffer, int size, int missing)
{
    Tesra_DeviceInfo device {};
    std::shared_ptr<ISocketInterFace> adapter;
    if (!buffer || !DeviceAndAdapter(&device, &adapter))
        return missing;
    // The adapter works on a private copy of size bytes, so the caller's record must be at least
    // that long and is not touched.
    std::vector<char> copy(static_cast<const char *>(buffer), static_cast<const char *>(buffer) + size);
    return adapter->SetDevConfig(device.LoginHandle, GetDeviceID(), command, channel, copy.data(), size, 0);
}

// The methods from here to SaveConfig235 each fix a command, its record length and the answer for
// a missing device. The caller's record must have the full length, 84 bytes in this case; channel
// -1 goes with each of them.
int CDeviceConfigSession::GetConfig188(void *record)
{
    return DirectGet(188, -1, record, 84, 0);
}

int CDeviceConfigSession::SaveConfig188(const void *record)
{
    return DirectSet(188, -1, record, 84, 0);
}

// A missing device or record gives -1 here and in the matching save, where the neighbouring
// commands answer 0.
int CDeviceConfigSession::GetConfig328(void *record)
{
    return DirectGet(328, -1, record, 9216, -1);
}

int CDeviceConfigSession::SaveConfig328(const void *record)
{
    return DirectSet(328, -1, record, 9216, -1);
}

int CDeviceConfigSession::GetConfig340(void *record)
{
    return DirectGet(340, -1, record, 2, 0);
}

int CDeviceConfigSession::GetConfig308(void *record)
{
    return DirectGet(308, -1, record, 516, 0);
}

int CDeviceConfigSession::SaveConfig308(const void *record)
{
    return DirectSet(308, -1, record, 516, 0);
}

int CDeviceConfigSession::GetConfig309(void *record)
{
    return DirectGet(309, -1, record, 168, 0);
}

int CDeviceConfigSession::SaveConfig235(const void *record)
{
    return DirectSet(235, -1, record, 16, 0);
}

// Joins two commands in one record of 204 bytes: command 94 fills bytes 0 to 83 and command 84
// fills bytes 84 to 203. Command 84 is read first; if it fails, command 94 is not asked and the
// first 84 bytes keep what the caller had.
int CDeviceConfigSession::GetConfig84And94(int channel, void *record)
{
    Tesra_DeviceInfo device {};
    std::shared_ptr<ISocketInterFace> adapter;
    // A null record has to be caught here. DirectGet is given the record's address plus 84, which
    // would no longer look null to its own check.
    if (!record || !DeviceAndAdapter(&device, &adapter))
        return -1;
    char *bytes = static_cast<char *>(record);
    const int first = DirectGet(84, channel, bytes + 84, 120, -1);
    if (first <= 0)
        return first;
    return DirectGet(94, channel, bytes, 84, -1);
}

int CDeviceConfigSession::SaveConfig84And94(int channel, const void *record)
{
    Tesra_DeviceInfo device {};
    std::shared_ptr<ISocketInterFace> adapter;
    if (!record || !DeviceAndAdapter(&device, &adapter))
        return -1;
    const char *bytes = static_cast<const char *>(record);
    // Both halves use the layout of GetConfig84And94. The two saves are separate exchanges, so if
    // the second one fails the device has already taken the first.
    const int first = DirectSet(84, channel, bytes + 84, 120, -1);
    if (first < 1)
        return first;
    return DirectSet(94, channel, bytes, 84, -1);
}

// Refreshes the device's block in CDeviceStatusTable, which GetSystemFunctionAbility later reads
// for the version. An unknown device, a failed ability query or a device without the ability gives
// 0, and the table is left alone.
int CDeviceConfigSession::GetDeviceStatusInfo()
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return 0;
    uint8_t abilities[SETVANE_SYSTEM_FUNCTION_SIZE] = {};
    if (Config_Module_GetSystemFunction(abilities, -1, LibraryId()) < 0
        || abilities[SETVANE_ABILITY_DEVICE_INFO_NEW] == 0)
        return 0;
    char status[kStatusSize] = {};
    const int rc = DirectGet(kStatusCommand, -1, status, kStatusSize, 0);
    if (rc > 0) {
        // The block number comes from the device record and may not name an existing block yet;
        // then the host is asked to provide one before anything is written.
        int32_t block = device.StatusBlock;
        if (!CDeviceStatusTable::Exists(block))
            block = ISessionHost::Current()->EnsureStatusBlock(GetDeviceID());
        // Logged before and after the write, so the log shows the old version next to the new one.
        qCDebug(lcMedia) << "CDeviceConfigSession DeviceStatusInfo --->>> Version:" << StatusVersion(block);
        CDeviceStatusTable::Write(block, 0, status, kStatusSize);
        qCDebug(lcMedia) << "CDeviceConfigSession DeviceStatusInfo --->>> Version:" << StatusVersion(block);
    }
    return rc;
}

// Toggles a single alarm output. The device takes the outputs as one record, so all of them are
// read, one entry is changed, and the whole record is sent back with the others as they were read.
int CDeviceConfigSession::SwitchAlarmOut(const void *record)
{
    uint8_t abilities[SETVANE_SYSTEM_FUNCTION_SIZE] = {};
    const int ability = Config_Module_GetSystemFunction(abilities, -1, LibraryId());
    if (ability < 0)
        return ability;
    if (abilities[SETVANE_ABILITY_ALARM_CONFIG] == 0)
        return kUnsupported;
    if (!record)
        return 0;
    int32_t output = 0;
    memcpy(&output, static_cast<const char *>(record) + SETVANE_ALARM_OUT_NUMBER_OFFSET, sizeof(output));
    // The record holds 64 outputs; another number would switch bytes past its end.
    if (output < 0 || output >= SETVANE_ALARM_OUT_COUNT)
        return -1;
    std::vector<char> outputs(SETVANE_ALARM_OUT_SIZE, 0);
    const int rc = Config_Module_GetAlarmOutConfigInfo(outputs.data(), LibraryId());
    // A result of 0 stops here too; going on would save a record that is still all zeros over the
    // device's settings.
    if (rc <= 0)
        return Translate(rc);
    // Entries lie one after another behind the record's head: output 3 starts at
    // SETVANE_ALARM_OUT_ENTRY_OFFSET plus 3 times SETVANE_ALARM_OUT_ENTRY_SIZE.
    char *entry = outputs.data() + SETVANE_ALARM_OUT_ENTRY_OFFSET + output * SETVANE_ALARM_OUT_ENTRY_SIZE;
    int32_t mode = 0;
    memcpy(&mode, entry, sizeof(mode));
    // Mode 1 becomes 2, and any other value becomes 1, so two calls in a row switch an output
    // between 1 and 2. The number after the mode is set to 0 each time.
    mode = mode == 1 ? 2 : 1;
    const int32_t cleared = 0;
    memcpy(entry, &mode, sizeof(mode));
    memcpy(entry + sizeof(mode), &cleared, sizeof(cleared));
    return Translate(Config_Module_SaveAlarmOutConfigInfo(outputs.data(), LibraryId()));
}

// Routes a numeric function code to a method. The codes that answer 0 make no exchange and leave
// the record untouched, so 0 must not be taken for a filled record.
int CDeviceConfigSession::GetConfigByFunction(int code, int channel, void *record)
{
    switch (code) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 10:
        return 0;
    case 7:
        // The lists are neither imported nor exported here: saying so beats
        // reporting a transfer that never happened.
        return HasDevice() ? kUnsupported : 0;
    case 12:
        return GetPlateCheckAlarmConfigInfo(channel, record);
    default:
        return -1;
    }
}

// The codes accepted here differ from those of GetConfigByFunction: 1 and 11 answer 0 and 13 saves
// a record, while all three give -1 on a get. Code 7 has an answer of its own only on a get and
// falls to -1 here.
int CDeviceConfigSession::SetConfigByFunction(int code, int channel, const void *record)
{
    switch (code) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
        return 0;
    case 12:
        return SavePlateCheckAlarmConfigInfo(channel, record);
    case 13:
        return SaveConfig235(record);
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- device services

namespace {

constexpr int kSetVolumeAbility = SETVANE_ABILITY_SET_VOLUME;
constexpr int kVolumeAnswerSize = 1024;
constexpr int kOpFileId = 3500;
constexpr int kOpFileAnswerSize = 256;
constexpr int kSafetyAnswerSize = 1048576;
constexpr int kResetAnswerSize = 1024;
constexpr int kPingBufferSize = 128;
constexpr int kNetworkCommand = 20;
constexpr int kNetworkRecordSize = 144;
constexpr int kNetworkAddressOffset = 72;
constexpr int kUploadKind = 8;
constexpr int kIpcLogAnswerSize = 655360;
constexpr int kIpcLogEnableReadId = 1042;
constexpr int kIpcLogReadId = 4020;
constexpr int kIpcLogResetId = 4022;
constexpr int kAbilityAnswerSize = 307200;
constexpr int kBypassAbilityId = 1362;
constexpr int kSystemAbilityId = 1360;
constexpr int kCameraVersionCommand = 313;
constexpr int kCameraVersionSize = 832;
constexpr int kTableChannels = 64;

// True for exactly one analog and no digital channel. A device with 4 analog channels or with a
// single digital one is not meant. The volume calls demand it, and GetSystemFunctionAbility
// chooses its queries by it.
bool SingleChannel(const Tesra_DeviceInfo &device)
{
    return device.AnalogChan == 1 && device.DigitalChan == 0;
}

std::string FieldText(const char *field, size_t width)
{
    // A text that fills its whole field has no terminator, so the length is bounded by the field's
    // width.
    return std::string(field, strnlen(field, width));
}

// A zeroed answer buffer one byte longer than the SDK is told, so the answer
// always ends in a terminator; false when it cannot be had.
bool AnswerBuffer(int size, std::vector<char> *buffer)
{
    try {
        buffer->assign(static_cast<size_t>(size) + 1, 0);
        return true;
    } catch (const std::bad_alloc &) {
        // The answer buffers go up to a mebibyte, so a failed allocation is turned into a result
        // the callers can return.
        return false;
    }
}

int JsonGet(int login, const char *name, int commandId, int channel, std::vector<char> *answer, int waitMs)
{
    // Clearing first lets one buffer serve several queries: without it the end of a longer earlier
    // answer would remain behind a shorter new one.
    std::fill(answer->begin(), answer->end(), 0);
    int length = 0;
    // The SDK is told one byte less than the buffer has, which keeps the spare byte of
    // AnswerBuffer zero: a buffer made for 1024 holds 1025 bytes, and 1024 is passed on.
    return Ravok_GetDevConfig_JsonV2(
        login, name, commandId, channel, answer->data(), static_cast<int>(answer->size()) - 1, &length, waitMs);
}

int JsonSet(int login, const char *name, int commandId, const std::string &text, int waitMs)
{
    // Sent for channel -1. The length leaves out the terminator, and the SDK's own code is
    // returned without translation.
    return Ravok_SetDevConfig_Json(login, name, commandId, -1, text.c_str(), static_cast<int>(text.size()), waitMs);
}

} // namespace

// Only a single-channel device with the volume ability is asked. A failed ability query returns
// its translated code; the other refusals and a failed exchange all give -1.
int CDeviceConfigSession::GetAudioVolume(int channel, void *record)
{
    if (!record)
        return -1;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device) || !SingleChannel(device))
        return -1;
    uint8_t abilities[SETVANE_SYSTEM_FUNCTION_SIZE] = {};
    const int ability = GetSystemFunction(abilities, channel);
    if (ability < 0)
        return ability;
    if (abilities[kSetVolumeAbility] == 0)
        return -1;
    std::vector<char> answer;
    if (!AnswerBuffer(kVolumeAnswerSize, &answer))
        return -1;
    if (JsonGet(device.LoginHandle, "fVideo.Volume", kJsonReadId, -1, &answer, 8000) <= 0)
        return -1;
    return deviceservice::ReadAudioVolume(answer.data(), static_cast<AudioVolumeRecord *>(record));
}

int CDeviceConfigSession::SetAudioVolume(const void *record)
{
    if (!record)
        return -1;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device) || !SingleChannel(device))
        return -1;
    uint8_t abilities[SETVANE_SYSTEM_FUNCTION_SIZE] = {};
    // The ability is asked with channel -1, as there is no channel parameter here; the read asks
    // with its caller's channel.
    const int ability = GetSystemFunction(abilities, -1);
    if (ability < 0)
        return ability;
    if (abilities[kSetVolumeAbility] == 0)
        return -1;
    const std::string text = deviceservice::AudioVolumeJson(*static_cast<const AudioVolumeRecord *>(record));
    return JsonSet(device.LoginHandle, "fVideo.Volume", kJsonWriteId, text, 5000);
}

// Sends the custom voice file in three steps: measure it, announce its size to the device, then
// start the transfer. The first parameter is not used. The answers are -1 without a device or
// file, -2 for an empty file, -3 when the announcement is refused, 1 once the transfer has
// started, otherwise the SDK's last error.
int CDeviceConfigSession::UploadCustomAlarmVoice(
    int, int withChannel, int channel, FileSendCallback callback, intptr_t user)
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const QString path = CAlarmVoiceFile::Path();
    qint64 size = 0;
    {
        // Opened for appending: a missing file is made empty (and private);
        // a link at the path is refused.
        FILE *file = CAlarmVoiceFile::Open(path, "ab+");
        if (!file)
            return -1;
        struct stat info = {};
        // A size that cannot be read counts as 0 and ends as -2, like the file just made empty.
        // The file is closed before the SDK gets its path.
        size = ::fstat(fileno(file), &info) == 0 ? qint64(info.st_size) : 0;
        std::fclose(file);
    }
    if (size <= 0)
        return -2;
    const std::string head = deviceservice::AlarmVoiceHead(withChannel != 0, channel, size);
    // The device must accept the announcement, with an answer of exactly 1, before any of the file
    // is sent.
    if (JsonSet(device.LoginHandle, "OPFile", kOpFileId, head, 2000) != 1)
        return -3;
    // Any value but 0 from the SDK counts as started and is reported as 1; for 0 the reason is
    // taken from the SDK's last error.
    if (Ravok_SendFile(device.LoginHandle, path.toUtf8().constData(), callback, user) != 0)
        return 1;
    return Ravok_GetLastError();
}

// Downloads in two steps: the device is asked for the file and its size is read from the answer,
// then the transfer is started with that size. A purpose for which no request text is built gives
// 0 and makes no exchange.
int CDeviceConfigSession::RecvDeviceFile(
    int purpose, int channel, const char *localPath, FileRecvCallback callback, intptr_t user)
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const std::string request = deviceservice::OpFileRecvRequest(purpose, channel);
    if (request.empty())
        return 0;
    std::vector<char> answer;
    if (!AnswerBuffer(kOpFileAnswerSize, &answer))
        return -1;
    const int rc = Ravok_DevConfig_JsonRequest(device.LoginHandle, "OPFile", kOpFileId, -1, request.c_str(),
        static_cast<int>(request.size()), answer.data(), kOpFileAnswerSize, 5000);
    // Only a negative code ends the call here. After a 0 the answer is still examined, and the
    // size found in it decides.
    if (rc < 0)
        return rc;
    int size = 0;
    const int read = deviceservice::ReadOpFileSize(answer.data(), &size);
    // An answer that cannot be read starts no download and is no success.
    if (read == 0)
        return -1;
    if (read < 0)
        return read;
    return Ravok_RecvFile(device.LoginHandle, localPath ? localPath : "", size, channel, 0, callback, user, 5000);
}

// Announces the file with the size given by the caller, then sends it. The announcement must be
// answered with exactly 1; any other code is returned and no transfer starts. The result of
// Ravok_SendFile is returned as it is, where UploadCustomAlarmVoice turns it into 1.
int CDeviceConfigSession::SendDeviceFile(
    int purpose, int channel, const char *localPath, int fileSize, FileSendCallback callback, intptr_t user)
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const std::string request = deviceservice::OpFileSendRequest(purpose, channel, fileSize);
    if (request.empty())
        return 0;
    const int rc = JsonSet(device.LoginHandle, "OPFile", kOpFileId, request, 5000);
    if (rc != 1)
        return rc;
    return Ravok_SendFile(device.LoginHandle, localPath ? localPath : "", callback, user);
}

// Works without a log-in: the target is the address and port in the request, not the session's own
// device.
int CDeviceConfigSession::SafetyQuestionRequest(void *record)
{
    if (!record)
        return -1;
    const auto *request = static_cast<const SafetyRequestRecord *>(record);
    const std::string address = FieldText(request->Address, sizeof(request->Address));
    const std::string name = FieldText(request->Name, sizeof(request->Name));
    std::vector<char> answer;
    if (!AnswerBuffer(kSafetyAnswerSize, &answer))
        return -1;
    int length = 0;
    const int rc = Ravok_GetDevConfig_JsonNoLogin(
        address.c_str(), request->Port, name.c_str(), answer.data(), kSafetyAnswerSize, &length, 0);
    // With Parse at 0 the caller wants only the SDK's code, so a missing result record is no error
    // in that case.
    if (rc <= 0 || request->Parse == 0)
        return rc;
    // The result record is the caller's; without one there is nothing to fill.
    if (!request->Data)
        return -1;
    if (deviceservice::FillSafetyResult(name.c_str(), answer.data(), request->Data) < 0)
        return -1;
    return rc;
}

int CDeviceConfigSession::ResetPasswordRequest(void *record)
{
    if (!record)
        return -1;
    const auto *request = static_cast<const SafetyRequestRecord *>(record);
    // Here Data is input, the text to send, so it is required from the start. In
    // SafetyQuestionRequest the same field is the place for the result. It must end in a
    // terminator, as no length goes with it.
    if (!request->Data)
        return -1;
    const std::string address = FieldText(request->Address, sizeof(request->Address));
    const std::string name = FieldText(request->Name, sizeof(request->Name));
    std::vector<char> answer;
    if (!AnswerBuffer(kResetAnswerSize, &answer))
        return -1;
    int length = 0;
    // The text carries answers or a new password: it is never logged.
    const int rc = Ravok_SetDevConfig_JsonNoLogin(address.c_str(), request->Port, name.c_str(),
        static_cast<const char *>(request->Data), answer.data(), kResetAnswerSize, &length, 0);
    if (rc <= 0 || request->Parse == 0)
        return rc;
    return deviceservice::ResetResult(name.c_str(), answer.data(), rc);
}

// address is both input and output and must have room for 128 bytes. A given text is used as it
// stands; an empty one is replaced by the address from the device's network record, which the
// caller then finds in the buffer.
int CDeviceConfigSession::AppointPingIp(int, char *address)
{
    Tesra_DeviceInfo device {};
    if (!address || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    std::string text = FieldText(address, kPingBufferSize);
    if (text.empty()) {
        uint8_t network[kNetworkRecordSize] = {};
        int length = 0;
        if (Ravok_GetDevConfig(device.LoginHandle, kNetworkCommand, -1, network, kNetworkRecordSize, &length, 1000)
            <= 0) {
            return -1;
        }
        // The address is four bytes in reading order: byte 72 of the record is the first number of
        // the dotted text and byte 75 the last. The longest such text has 15 characters, well
        // within the buffer.
        const uint8_t *ip = network + kNetworkAddressOffset;
        text = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "."
            + std::to_string(ip[3]);
        std::memset(address, 0, kPingBufferSize);
        std::memcpy(address, text.data(), std::min<size_t>(text.size(), kPingBufferSize - 1));
    }
    return JsonSet(device.LoginHandle, "AppointPingIp", kJsonWriteId, deviceservice::PingJson(text), 5000);
}

int CDeviceConfigSession::StartUploadData(int, const void *record)
{
    Tesra_DeviceInfo device {};
    if (!record || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const auto *upload = static_cast<const UploadDataRecord *>(record);
    const std::string name = FieldText(upload->Name, sizeof(upload->Name));
    // Registered before the device is told to start, so that results arriving at once already find
    // their callback. If the start fails, the entry is taken out again.
    CUploadDataRegistry::Instance().Add(
        device.LoginHandle, GetDeviceID(), upload->Kind, name, upload->Callback, upload->User);
    // Only the low byte of the SDK's answer is kept, so rc lies between 0 and 255 and the test
    // below takes 0 alone as failure.
    const int rc = static_cast<uint8_t>(Ravok_StartUploadData(device.LoginHandle, kUploadKind, 0, 0, name.c_str()));
    if (rc <= 0)
        CUploadDataRegistry::Instance().Remove(device.LoginHandle, name);
    qCDebug(lcMedia) << "startUploadDataConfig" << name.c_str() << "_________ret" << rc;
    return rc;
}

int CDeviceConfigSession::StopUploadData(int, const void *record)
{
    Tesra_DeviceInfo device {};
    if (!record || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const auto *upload = static_cast<const UploadDataRecord *>(record);
    // The registry entry is found by log-in handle and name, so the record must carry the same
    // name as the one given to StartUploadData.
    const std::string name = FieldText(upload->Name, sizeof(upload->Name));
    // Results that arrive after this are dropped, whatever the device answers.
    CUploadDataRegistry::Instance().Remove(device.LoginHandle, name);
    return static_cast<uint8_t>(Ravok_StopUploadData(device.LoginHandle, kUploadKind, name.c_str()));
}

// Asks first whether the log is switched on and fetches the log itself only if it is. One answer
// buffer serves both queries, so the switch is read out before the second query clears it.
int CDeviceConfigSession::GetIpcLostLog(void *record)
{
    Tesra_DeviceInfo device {};
    if (!record || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    auto *log = static_cast<IpcLostLogRecord *>(record);
    std::vector<char> answer;
    if (!AnswerBuffer(kIpcLogAnswerSize, &answer))
        return -1;
    int result = 1;
    const int enableRc = JsonGet(device.LoginHandle, "LostConetLogEnable", kIpcLogEnableReadId, -1, &answer, 8000);
    qCDebug(lcMedia) << "Get LostConetLogEnable->ret = " << enableRc;
    if (enableRc <= 0) {
        result = -1;
    } else {
        qCDebug(lcMedia) << "Get LostConetLogEnable" << answer.data() << "\r\n";
        result = deviceservice::ReadIpcLogEnable(answer.data(), &log->LogEnable);
    }
    // A log that is switched off is a success with LogEnable at 0. The other fields of the record
    // then keep the caller's values, because only the switch has been written.
    if (result > 0 && log->LogEnable == 0)
        return 1;
    if (result <= 0)
        return result;

    const int logRc = JsonGet(device.LoginHandle, "GetIpcLog", kIpcLogReadId, -1, &answer, 8000);
    qCDebug(lcMedia) << "GetIpcLog:Ret:" << logRc << "\r\n" << answer.data() << "\r\n";
    if (logRc < 1) {
        qCDebug(lcMedia) << "GetIPC log Error";
        return logRc;
    }
    qCDebug(lcMedia) << "GetIPC log Success";
    std::string why;
    // The log is filled with the device's total channel count at hand; when it cannot be filled,
    // the reason comes back as text for the log line.
    result = deviceservice::FillIpcLostLog(answer.data(), device.AnalogChan + device.DigitalChan, log, &why);
    if (result < 0)
        qCDebug(lcMedia) << why.c_str();
    return result;
}

int CDeviceConfigSession::SetIpcLogEnable(const void *record)
{
    Tesra_DeviceInfo device {};
    if (!record || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    // Only the LogEnable field of the record is used; the entries in it are not looked at.
    const auto *log = static_cast<const IpcLostLogRecord *>(record);
    return JsonSet(
        device.LoginHandle, "LostConetLogEnable", kJsonWriteId, deviceservice::IpcLogEnableJson(log->LogEnable), 4000);
}

int CDeviceConfigSession::ResetIpcLostLog(const void *entry)
{
    Tesra_DeviceInfo device {};
    if (!entry || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    // The entry is one camera of the log record, and only its hardware address goes into the
    // request.
    const auto *camera = static_cast<const IpcLostLogChannel *>(entry);
    const std::string mac = FieldText(camera->MacAddr, sizeof(camera->MacAddr));
    return JsonSet(
        device.LoginHandle, "ResetIpcLostLog", kIpcLogResetId, deviceservice::ResetIpcLostLogJson(mac), 4000);
}

// Sends a JSON request of the host's own making and puts the answer into the host's buffer. For
// OPSensorGet on a device type other than 2, the channel's two-lens ability is asked first and
// noted with the host, and the request is sent only if that succeeds.
int CDeviceConfigSession::GetJsonConfig(int channel, void *record)
{
    auto *request = static_cast<JsonRequestRecord *>(record);
    Tesra_DeviceInfo device {};
    if (!request || !request->Answer || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const std::string name = FieldText(request->Name, sizeof(request->Name));
    if (name == "OPSensorGet" && device.DeviceType != 2) {
        // The host's two-lens table is indexed by channel and holds 0 to 63, so -1 for the whole
        // device is refused too.
        if (channel < 0 || channel >= kTableChannels)
            return -3;
        std::vector<char> ability;
        if (!AnswerBuffer(kAbilityAnswerSize, &ability))
            return -1;
        if (JsonGet(device.LoginHandle, "bypass@SystemFunction", kBypassAbilityId, channel, &ability, 20000) != 1)
            return -3;
        // A flag of 1 is recorded in the table and the request goes on. A flag of -2 lets the
        // request go on with the table unchanged. Any other value ends the call with -3.
        const int twoLens = deviceservice::AbilityFlag(ability.data(), "OtherFunction", "SupportScaleTwoLens");
        if (twoLens == 1)
            ISessionHost::Current()->SetChannelByte(GetDeviceID(), ISessionHost::TwoLensTable, channel, 1);
        else if (twoLens != -2)
            return -3;
    }
    int length = 0;
    // A request without a text is allowed here and goes out with length 0; a negative length is
    // raised to 0 as well.
    const int rc = Ravok_DevConfig_JsonRequestEx(device.LoginHandle, name.c_str(), request->CommandId, channel,
        request->Request ? request->Request : "", request->Request ? std::max(request->RequestLength, 0) : 0,
        request->Answer, request->AnswerSize, &length, 20000);
    // Positive results are passed on untouched, as they carry the SDK's own answer; only 0 and
    // negative codes are translated.
    return rc > 0 ? rc : Translate(rc);
}

int CDeviceConfigSession::SetJsonConfig(int channel, void *record)
{
    auto *request = static_cast<JsonRequestRecord *>(record);
    Tesra_DeviceInfo device {};
    if (!request || !request->Request || !ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const std::string name = FieldText(request->Name, sizeof(request->Name));
    // The host may want no answer; the device still sends one.
    std::vector<char> scratch;
    char *answer = request->Answer;
    int answerSize = request->AnswerSize;
    // Either a missing buffer or a size that is not positive switches to the scratch buffer, so
    // the SDK always gets a buffer and a size that belong together.
    if (!answer || answerSize <= 0) {
        scratch.assign(kAnswerSize, 0);
        answer = scratch.data();
        answerSize = kAnswerSize;
    }
    const int rc = Ravok_DevConfig_JsonRequest(device.LoginHandle, name.c_str(), request->CommandId, channel,
        request->Request, std::max(request->RequestLength, 0), answer, answerSize, 20000);
    return rc > 0 ? rc : Translate(rc);
}

// Works out the flip and mirror bytes of a channel and leaves them in the host's tables. The
// return value says only that the work was done: 0 also follows queries that failed, and -1 means
// no device or no memory.
int CDeviceConfigSession::GetSystemFunctionAbility(int channel)
{
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    const int login = device.LoginHandle;
    const bool single = SingleChannel(device);
    // A single-channel device answers for itself, under channel 0. For any other, the bypass@ name
    // and its own id direct the question to the camera on the given channel.
    const char *abilityName = single ? "SystemFunction" : "bypass@SystemFunction";
    const int abilityId = single ? kSystemAbilityId : kBypassAbilityId;
    const int requestChannel = single ? 0 : channel;
    std::vector<char> answer;
    if (!AnswerBuffer(kAbilityAnswerSize, &answer))
        return -1;

    std::string version;
    if (single) {
        // The version comes from the status block that GetDeviceStatusInfo fills. Without a block
        // it stays empty and is judged as such.
        if (CDeviceStatusTable::Exists(device.StatusBlock))
            version = StatusVersion(device.StatusBlock).toStdString();
    } else {
        char camera[kCameraVersionSize + 1] = {};
        int length = 0;
        // The binary record is tried first. Only when it fails is the JSON route taken, and then
        // only if the device says that it supports the version query.
        if (Ravok_GetDevConfigByChannel(
                login, channel, kCameraVersionCommand, camera, kCameraVersionSize, &length, 3000)
            > 0) {
            version = camera;
        } else if (JsonGet(login, "SystemFunction", kSystemAbilityId, -1, &answer, 5000) == 1
            && deviceservice::AbilityFlag(answer.data(), "OtherFunction", "SupportAPPGetCameraVersion") == 1
            && JsonGet(login, "CameraVersionInfo", kJsonReadId, channel, &answer, 5000) == 1) {
            deviceservice::ReadCameraVersion(answer.data(), &version);
        }
    }
    const int versionFlag = deviceservice::VersionFlag(version);

    const bool ptzRead = JsonGet(login, "Uart.PTZControlCmd", kJsonReadId, requestChannel, &answer, 5000) == 1;
    // Copied out of the buffer because the function passed below fetches another answer into it
    // while this text may still be in use.
    const std::string ptzAnswer = ptzRead ? std::string(answer.data()) : std::string();
    const deviceservice::IpcKind kind = deviceservice::DecideIpcKind(
        ptzRead ? ptzAnswer.c_str() : nullptr, channel, device.AnalogChan, single, [&]() {
            // This further exchange takes place only if DecideIpcKind calls the function. A failed
            // read is passed on as null, so that the version flag still reaches the decision.
            const bool read = JsonGet(login, abilityName, abilityId, requestChannel, &answer, 5000) == 1;
            return deviceservice::TraditionalByAbility(read ? answer.data() : nullptr, versionFlag);
        });
    // The tables hold channels 0-63.
    if (kind.write && requestChannel >= 0 && requestChannel < kTableChannels) {
        // The host is held in a local so that both bytes go to the same one. When kind.write is
        // false, neither table is changed.
        const std::shared_ptr<ISessionHost> host = ISessionHost::Current();
        host->SetChannelByte(GetDeviceID(), ISessionHost::FlipTable, requestChannel, kind.flip);
        host->SetChannelByte(GetDeviceID(), ISessionHost::MirrorTable, requestChannel, kind.mirror);
    }
    return 0;
}

// ---------------------------------------------------------------- general settings

// Record 39 as the host reads it is the settings page's record: the device
// keeps the same settings as its named general and location configurations,
// its clock and its zone record (command 165), so a read assembles the page's
// record from them and a save takes the page's fields back into them. The two
// named parts travel inside the bytes the page leaves alone, so that a save
// sends back what the page does not carry as it was read.
namespace {

// The general part starts at byte 4 of the page's record and the location part follows directly.
// Read and save must use the same two offsets, and the assertion keeps both parts clear of the
// fields from TimeZone on.
constexpr size_t kViewGeneralOffset = 4;
constexpr size_t kViewLocationOffset = kViewGeneralOffset + sizeof(GeneralRecord);
static_assert(kViewLocationOffset + sizeof(LocationRecord) <= offsetof(GENERAL_CONFIG_INFO, TimeZone),
    "the named parts fit before the time zone");

constexpr int kZoneRecordCommand = 165;
constexpr int kLanguageListId = 1360;

// The language words of the record's language index, in index order.
const char *const kGeneralLanguages[] = { "English", "SimpChinese", "TradChinese", "Italian", "Spanish", "Japanese",
    "Russian", "French", "German", "Portugal", "Turkey", "Poland", "Romanian", "Hungarian", "Finnish", "Estonian",
    "Korean", "Farsi", "Dansk", "Thai", "Greek", "Vietnamese", "Ukrainian", "Brazilian", "Hebrew", "Indonesian",
    "Arabic", "Swedish", "Czech", "Bulgarian", "Slovakia", "Dutch" };
// The index runs from 0 for English to 31 for Dutch. A word's position is the value the host sees,
// so a new word belongs at the end; inserting one would shift the meaning of those after it.
constexpr int kGeneralLanguageCount = int(sizeof kGeneralLanguages / sizeof kGeneralLanguages[0]);

// A text into a fixed field, cut short of the field and never inside a UTF-8
// sequence.
void PutField(char *field, size_t width, const std::string &text)
{
    // text[n] is the first byte left out; while it is a continuation byte, the cut moves back.
    // With a width of 4, the letters a and b followed by a two-byte character start at n = 3, step
    // back to 2 and leave only ab. The width must be at least 1.
    size_t n = std::min(text.size(), width - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Clearing the whole field supplies the terminator and removes what a longer earlier text left
    // behind.
    memset(field, 0, width);
    memcpy(field, text.data(), n);
}

// The names of a device's named list ("MultiLanguage", "MultiVstd"); empty
// when the device offers none.
std::vector<std::string> NamedList(int login, const char *name)
{
    // Every failure ends in an empty list: no buffer, no answer, text that does not parse, or a
    // member that is not an array. The caller treats all of them as a device without the list.
    std::vector<std::string> names;
    std::vector<char> answer;
    if (!AnswerBuffer(16384, &answer) || JsonGet(login, name, kLanguageListId, -1, &answer, 8000) <= 0)
        return names;
    Json::Value root;
    if (!CConfigJson::Parse(answer.data(), answer.data() + strlen(answer.data()), &root) || !root.isObject())
        return names;
    // The array is found under a member that has the same name as the query.
    const Json::Value list = root[name];
    if (!list.isArray())
        return names;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        if (list[i].isString())
            names.push_back(list[i].asString());
    }
    return names;
}

} // namespace

// Builds the settings page's record from the library's general, location and time parts, the zone
// record and the two name lists. The record is written even after a failure and is then all zeros,
// so the caller must go by the result.
int CDeviceConfigSession::GetGeneralConfigInfo(void *record)
{
    if (!record)
        return -1;
    std::vector<char> parts(SETVANE_GENERAL_CONFIG_SIZE, 0);
    const int result = Translate(Config_Module_GetGeneralConfigInfo(parts.data(), LibraryId()));
    GENERAL_CONFIG_INFO view {};
    if (result > 0) {
        GeneralRecord general;
        LocationRecord location;
        TimeRecord time;
        memcpy(&general, parts.data() + SETVANE_GENERAL_OFFSET, sizeof general);
        memcpy(&location, parts.data() + SETVANE_LOCATION_OFFSET, sizeof location);
        memcpy(&time, parts.data() + SETVANE_TIME_OFFSET, sizeof time);

        // Room for the longer zone record some devices keep.
        int32_t zone[4] = { 0, 0, 0, 0 };
        // A device that does not answer leaves TimeZoneFlag at 0, and a later save then sends no
        // zone. Only the first number of the answer is used.
        if (DirectGet(kZoneRecordCommand, -1, zone, sizeof zone, -1) > 0) {
            view.TimeZoneFlag = 1;
            view.TimeZone = zone[0];
        }
        Tesra_DeviceInfo device {};
        std::vector<std::string> languages;
        std::vector<std::string> standards;
        if (ISessionHost::Current()->GetDevice(GetDeviceID(), &device)) {
            languages = NamedList(device.LoginHandle, "MultiLanguage");
            standards = NamedList(device.LoginHandle, "MultiVstd");
        }
        const std::string language = FieldText(location.Language, sizeof location.Language);
        const std::string standard = FieldText(location.VideoFormat, sizeof location.VideoFormat);
        // A device without the lists offers what it runs.
        if (languages.empty() && !language.empty())
            languages.push_back(language);
        if (standards.empty() && !standard.empty())
            standards.push_back(standard);
        view.LanguageCount = int32_t(std::min<size_t>(languages.size(), GENERAL_LANGUAGE_SLOTS));
        for (int i = 0; i < view.LanguageCount; ++i)
            PutField(view.Languages[i], GENERAL_NAME_SIZE, languages[size_t(i)]);
        view.VideoStandardCount = int32_t(std::min<size_t>(standards.size(), GENERAL_VIDEO_STANDARD_SLOTS));
        // Stays at -1 when the standard in use is not among the names offered. The save takes that
        // as no choice and keeps the standard it was read with.
        view.VideoStandard = -1;
        for (int i = 0; i < view.VideoStandardCount; ++i) {
            PutField(view.VideoStandards[i], GENERAL_NAME_SIZE, standards[size_t(i)]);
            if (view.VideoStandard < 0 && standards[size_t(i)] == standard)
                view.VideoStandard = i;
        }
        // A language word outside the table leaves -1, and SaveGeneralConfigInfo then sends the
        // word back as it was read.
        view.Language = -1;
        for (int i = 0; i < kGeneralLanguageCount; ++i) {
            if (language == kGeneralLanguages[i])
                view.Language = i;
        }
        view.Year = time.Year;
        view.Month = time.Month;
        view.Day = time.Day;
        view.Hour = time.Hour;
        view.Minute = time.Minute;
        view.Second = time.Second;
        view.DiskFullAction = general.OverWrite;
        view.StandbyTime = general.ScreenAutoShutDown;
        view.DateFormat = location.DateFormat;
        view.DateSeparator = location.DateSeparator;
        // Reversed here and reversed again on saving, so 0 and 1 come back unchanged. Any other
        // device value is shown as 0 and would be saved as 1.
        view.TimeFormat = location.TimeFormat == 0 ? 1 : 0;
        view.DstEnabled = location.DSTRule != 0 ? 1 : 0;
        // Copied as raw bytes, so the start and end of summer time must have the same layout in
        // both records; the save copies them back the same way.
        memcpy(&view.DstStart, &location.DSTStart, sizeof view.DstStart);
        memcpy(&view.DstEnd, &location.DSTEnd, sizeof view.DstEnd);
        char *bytes = reinterpret_cast<char *>(&view);
        // SaveGeneralConfigInfo takes both parts from these same places. The host must therefore
        // hand the record back with these bytes unchanged, including those it does not show.
        memcpy(bytes + kViewGeneralOffset, &general, sizeof general);
        memcpy(bytes + kViewLocationOffset, &location, sizeof location);
    }
    memcpy(record, &view, sizeof view);
    return result;
}

// Saves in three steps: the named configurations, then the zone, then the clock. A step that fails
// ends the call with its code, and what earlier steps saved stays saved. The record should come
// from GetGeneralConfigInfo, because the fields the page does not show are sent from the parts
// stored in it.
int CDeviceConfigSession::SaveGeneralConfigInfo(const void *record)
{
    if (!record)
        return -1;
    GENERAL_CONFIG_INFO view;
    memcpy(&view, record, sizeof view);
    // What the page does not carry (the machine name, the work days...) goes
    // back as the read brought it.
    std::vector<char> parts(SETVANE_GENERAL_CONFIG_SIZE, 0);
    GeneralRecord general;
    LocationRecord location;
    memcpy(&general, static_cast<const char *>(record) + kViewGeneralOffset, sizeof general);
    memcpy(&location, static_cast<const char *>(record) + kViewLocationOffset, sizeof location);
    general.OverWrite = view.DiskFullAction;
    general.ScreenAutoShutDown = view.StandbyTime;
    // An index outside the table, such as the -1 of an unknown word, leaves the language as it was
    // read.
    if (view.Language >= 0 && view.Language < kGeneralLanguageCount)
        PutField(location.Language, sizeof location.Language, kGeneralLanguages[view.Language]);
    // The index must lie below both the number of names offered and 3. With 5 names and index 3
    // the standard stays as it was read; with index 2 it is replaced.
    if (view.VideoStandard >= 0 && view.VideoStandard < std::min<int32_t>(view.VideoStandardCount, 3))
        PutField(location.VideoFormat, sizeof location.VideoFormat,
            FieldText(view.VideoStandards[view.VideoStandard], GENERAL_NAME_SIZE));
    location.DateFormat = view.DateFormat;
    location.DateSeparator = view.DateSeparator;
    location.TimeFormat = view.TimeFormat == 0 ? 1 : 0;
    location.DSTRule = view.DstEnabled != 0 ? 1 : 0;
    memcpy(&location.DSTStart, &view.DstStart, sizeof location.DSTStart);
    memcpy(&location.DSTEnd, &view.DstEnd, sizeof location.DSTEnd);
    // Only the general and location parts are filled in. The bytes of the time part stay zero, and
    // the clock goes to the device on its own further down.
    memcpy(parts.data() + SETVANE_GENERAL_OFFSET, &general, sizeof general);
    memcpy(parts.data() + SETVANE_LOCATION_OFFSET, &location, sizeof location);
    const int result = Translate(Config_Module_SaveGeneralConfigInfo(parts.data(), LibraryId()));
    if (result <= 0)
        return result;

    // The zone first, so that the clock is read in it.
    if (view.TimeZoneFlag != 0) {
        // The save sends two numbers, 8 bytes, though the read leaves room for four; the second
        // one is always 0.
        const int32_t zone[2] = { view.TimeZone, 0 };
        const int rc = DirectSet(kZoneRecordCommand, -1, zone, sizeof zone, -1);
        if (rc <= 0)
            return rc;
    }
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(GetDeviceID(), &device))
        return -1;
    Ravok_Time clock {};
    clock.Year = view.Year;
    clock.Month = view.Month;
    clock.Day = view.Day;
    clock.Hour = view.Hour;
    clock.Minute = view.Minute;
    clock.Second = view.Second;
    // The clock goes straight to the maker's SDK and not through the library, so its code is
    // translated here. On success the result of the first save is returned.
    const int rc = Ravok_SetDevTime(device.LoginHandle, &clock, 0);
    return rc > 0 ? result : Translate(rc);
}
