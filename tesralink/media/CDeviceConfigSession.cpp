#include "CDeviceConfigSession.h"

#include "CConfigByNameReader.h"
#include "CConfigJson.h"
#include "ConfigRecords.h"
#include "ISessionHost.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "modules/IModuleHost.h"

#include "Ravok.h"
#include "Setvane.h"

#include <QDebug>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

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
    const auto *session = reinterpret_cast<const CDeviceConfigSession *>(user);
    if (!session)
        return -1;
    if (!ISessionHost::Current()->GetDevice(session->GetDeviceID(), device))
        return -2;
    device->DeviceID = session->GetDeviceID();
    if (device->LoginHandle < 1)
        return -3;
    if (checkLoginState && IModuleHost::Current()->GetDeviceLoginState(session->GetDeviceID()) != kLoggedIn)
        return -3;
    return 0;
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

CDeviceConfigSession::CDeviceConfigSession(const QString &key, int deviceId, int value1, int value2)
    : CSessionBase(key, deviceId, value1, value2)
{
    // A session exists even when the registration failed; its calls then make no exchange.
    Config_Module_init(&CDeviceConfigSession::onSetvaneGetConfig, &CDeviceConfigSession::onSetvaneSetConfig,
        &CDeviceConfigSession::onSetvaneGetConfigByName, reinterpret_cast<intptr_t>(this),
        static_cast<uint32_t>(deviceId));
}

CDeviceConfigSession::~CDeviceConfigSession()
{
    Config_Module_UnInit(static_cast<uint32_t>(GetDeviceID()));
}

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
        if (returned)
            *returned = length;
        return rc;
    }

    const int needed = JsonRecordSize(command);
    if (!buffer || size < needed)
        return -1;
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
        commandId = kTimeReadId;
    }
    int length = 0;
    int result = Ravok_GetDevConfig_JsonV2(
        device.LoginHandle, name, commandId, channel, answer.get(), kAnswerSize, &length, 20000);
    if (result > 0) {
        answer[kAnswerSize - 1] = '\0';
        result = CConfigJson::ParseGeneralConfig(answer.get(), command, buffer);
    }
    qDebug() << "Ravok_GetDevConfig_JsonV2 ConfigType = " << command << " Result = " << result;
    return result;
}

int CDeviceConfigSession::onSetvaneSetConfig(
    int command, int channel, const char *buffer, int size, intptr_t user, intptr_t)
{
    Tesra_DeviceInfo device {};
    if (const int opening = OpenDevice(user, true, &device))
        return opening;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(device.DeviceType, device.Vendor);
    if (!adapter)
        return -3;

    if (command == kCommandDirectSet)
        return Ravok_SetDevConfig(device.LoginHandle, kCommandDirectSet, channel, buffer, size, 300000);

    if (command == kCarShapeCommand) {
        if (!buffer || size < static_cast<int>(sizeof(CarShapeAlarmRecord)))
            return -1;
        CarShapeAlarmRecord record;
        memcpy(&record, buffer, sizeof(record));
        const std::string text = CConfigJson::BuildCarShapeJson(record);
        return Ravok_SetDevConfig_Json(device.LoginHandle, kConfigNameTable[kCarShapeNameIndex], kJsonWriteId, channel,
            text.c_str(), static_cast<int>(text.size()), 5000);
    }

    if (command < CConfigJson::kGeneralCommand)
        return adapter->SetDevConfig(device.LoginHandle, device.DeviceID, command, channel, buffer, size, 1);

    const int needed = JsonRecordSize(command);
    if (!buffer || size < needed)
        return 0;
    std::string text;
    char name[120] = {};
    if (!CConfigJson::BuildGeneralConfig(&text, command, buffer, name))
        return 0;
    // General records are device-wide, whatever channel the library gave.
    return Ravok_SetDevConfig_Json(
        device.LoginHandle, name, kJsonWriteId, -1, text.c_str(), static_cast<int>(text.size()), 5000);
}

int CDeviceConfigSession::onSetvaneGetConfigByName(
    int nameIndex, int channel, void *record, intptr_t, intptr_t user, intptr_t)
{
    Tesra_DeviceInfo device {};
    if (const int opening = OpenDevice(user, false, &device))
        return opening;
    const int loginHandle = device.LoginHandle;
    const auto read = [loginHandle](const char *name, bool withId, int commandId, int readChannel, char *answer,
                          int capacity, int *length, int wait) {
        return withId
            ? Ravok_GetDevConfig_JsonV2(loginHandle, name, commandId, readChannel, answer, capacity, length, wait)
            : Ravok_GetDevConfig_Json(loginHandle, name, readChannel, answer, capacity, length, wait);
    };
    return CConfigByNameReader::Read(nameIndex, channel, record, device.AnalogChan + device.DigitalChan, read);
}
