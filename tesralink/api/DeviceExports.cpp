// The device list and its groups: lookups, additions, edits and removals,
// the LAN search results and the device list backup.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "adapters/CCloudClient.h"
#include "core/CDataCenter.h"
#include "stores/CDeviceStatusTable.h"
#include "util/CWriteLogThread.h"
#include "util/TextHelpers.h"

#include <cstring>

using namespace ExportHelpers;

namespace {

// 0, or the answer of a device change the session may not make now.
int DeviceChangeRefusal()
{
    // Callers return a nonzero answer as it is and ask before they change anything, so a refused
    // session leaves the local table and the cloud account untouched.
    return RightRefusal(TESRA_RIGHT_DEVICE_MANAGE);
}

bool IsCloudAccount(Tesra_UserInfo *user)
{
    // Fills the caller's record as well as answering: the cloud calls take the account name and
    // password from that same record.
    CDataCenter::Instance()->getLoginedUser(user);
    return user->AccountType == 1;
}

QByteArray UserName(const Tesra_UserInfo &user)
{
    return fieldBytes(user.Name, sizeof(user.Name));
}

QByteArray UserPassword(const Tesra_UserInfo &user)
{
    return fieldBytes(user.Password, sizeof(user.Password));
}

bool TableFull()
{
    // At the limit itself the table is full. The additions ask before any cloud step, so a full
    // table cannot leave a device in the cloud alone.
    return CDataCenter::Instance()->GetDeviceCount() >= TESRA_MAX_DEVICES;
}

int CopyDevice(const DeviceInfoPtr &device, Tesra_DeviceInfo *out)
{
    // Lookups that find nothing arrive here as null and become 0. Otherwise the host gets a copy,
    // so its edits do not reach the table's record.
    if (!device)
        return 0;
    std::memcpy(out, device.get(), sizeof(Tesra_DeviceInfo));
    return 1;
}

} // namespace

// ---------------------------------------------------------------- backup

int Tesra_Client_ExportDevicesDB(const char *folder)
{
    if (!folder)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->ExportDevicesDB(Text(folder));
}

int Tesra_Client_ImportDevicesDB(const char *folder)
{
    if (!folder)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // An import changes the device list, so it needs the same right as a single addition or
    // removal.
    if (const int refused = DeviceChangeRefusal())
        return refused;
    return CDataCenter::Instance()->ImportDevicesDB(Text(folder));
}

// ---------------------------------------------------------------- groups

int Tesra_Client_GetGroupList(Tesra_DeviceGroupInfo *groups, int *count)
{
    if (!groups || !count || *count <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // count is the room on entry and the number copied on return. With 5 groups and room for 3,
    // three are copied and both count and the answer are 3, so a full array may mean that there
    // are more.
    int copied = 0;
    for (const DeviceGroupPtr &group : CDataCenter::Instance()->GetGroupList()) {
        if (copied >= *count)
            break;
        groups[copied++] = *group;
    }
    *count = copied;
    return copied;
}

int Tesra_Client_AddGroup(const char *name)
{
    if (!name)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = DeviceChangeRefusal())
        return refused;
    return CDataCenter::Instance()->AddGroup(Bytes(name));
}

int Tesra_Client_EditGroup(int groupId, const char *name)
{
    if (!name)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = DeviceChangeRefusal())
        return refused;
    // UpdateGroup takes a whole record; apart from the ID and the name everything in it is zero
    // here.
    Tesra_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof(group));
    group.ID = groupId;
    copyTextField(group.Name, sizeof(group.Name), Bytes(name));
    return CDataCenter::Instance()->UpdateGroup(groupId, &group) ? 1 : 0;
}

int Tesra_Client_RemoveGroup(int groupId)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    return CDataCenter::Instance()->DeleteGroup(groupId) ? 1 : 0;
}

int Tesra_Client_GetGroupInfo(int groupId, Tesra_DeviceGroupInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const DeviceGroupPtr group = CDataCenter::Instance()->GetGroupInfo(groupId);
    // 0 stands for an unknown group; the error code is kept for a missing output record.
    if (!group)
        return 0;
    *out = *group;
    return 1;
}

int Tesra_Client_GetGroupInfoByName(const char *name, Tesra_DeviceGroupInfo *out)
{
    if (!name || !out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const DeviceGroupPtr group = CDataCenter::Instance()->GetGroupByName(Text(name));
    if (!group)
        return 0;
    *out = *group;
    return 1;
}

// ---------------------------------------------------------------- lookups

int Tesra_Client_GetLocalDeviceList(int groupId, Tesra_DeviceInfo *devices, int *count)
{
    if (!devices || !count || *count <= 0) {
        CWriteLogThread::Instance()->WriteLog(QStringLiteral("Tesra_Client_GetLocalDeviceList failed, invalid param"));
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    }
    int copied = 0;
    for (const DeviceInfoPtr &device : CDataCenter::Instance()->GetDeviceList()) {
        if (copied >= *count)
            break;
        // Only devices of the group use up room. With room for 2 and devices in groups 1, 2 and 1,
        // asking for group 1 copies the first and the third and returns 2.
        if (device->GroupID == groupId)
            std::memcpy(&devices[copied++], device.get(), sizeof(Tesra_DeviceInfo));
    }
    *count = copied;
    return copied;
}

int Tesra_Client_GetDeviceInfo(int deviceId, Tesra_DeviceInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // An unknown id is an error code here, while the lookups by text below answer 0 for it.
    return CDataCenter::Instance()->CopyDeviceInfo(deviceId, out) ? 1 : TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
}

// Reading and clearing below move sizeof the host record from offset 0. If the two sizes drifted
// apart they would cover the wrong span, so the build stops instead.
static_assert(sizeof(Tesra_DeviceStatusInfo) == CDeviceStatusTable::kBlockSize, "the host record is the whole block");

int Tesra_Client_GetDeviceStatusInfo(int deviceId, Tesra_DeviceStatusInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // The status is not in the device record, which holds just the number of its block, so the
    // record has to be fetched first.
    Tesra_DeviceInfo device {};
    if (!CDataCenter::Instance()->CopyDeviceInfo(deviceId, &device))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    // A block freed since the copy reads as an empty one.
    if (!CDeviceStatusTable::Read(device.StatusBlock, 0, out, sizeof(*out)))
        std::memset(out, 0, sizeof(*out));
    return 1;
}

int Tesra_Client_ClearDeviceStatusInfo(int deviceId)
{
    Tesra_DeviceInfo device {};
    if (!CDataCenter::Instance()->CopyDeviceInfo(deviceId, &device))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    // Clearing overwrites the block with zeros; the device keeps its block and block number.
    static const Tesra_DeviceStatusInfo empty {};
    CDeviceStatusTable::Write(device.StatusBlock, 0, &empty, sizeof(empty));
    return 1;
}

int Tesra_Client_GetDeviceByID(const char *idText, Tesra_DeviceInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // A null text counts as a device not found and gives 0, while a null output record is a wrong
    // parameter. The next two lookups keep the same rule.
    return idText ? CopyDevice(CDataCenter::Instance()->GetDeviceByID(Text(idText)), out) : 0;
}

int Tesra_Client_GetDeviceByIP(const char *address, Tesra_DeviceInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return address ? CopyDevice(CDataCenter::Instance()->GetDeviceByIP(Text(address)), out) : 0;
}

int Tesra_Client_GetDeviceByCloudID(const char *cloudId, Tesra_DeviceInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return cloudId ? CopyDevice(CDataCenter::Instance()->GetDeviceByCloudID(Text(cloudId)), out) : 0;
}

int Tesra_Client_GetFirstDevice(Tesra_DeviceInfo *out, int)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CopyDevice(CDataCenter::Instance()->GetFirstDevice(), out);
}

int Tesra_Client_GetNextDevice(Tesra_DeviceInfo *out, int)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // Neither this call nor GetFirstDevice passes a position: the place in the list is not the
    // host's to keep. A walk starts with GetFirstDevice and ends when this returns 0.
    return CopyDevice(CDataCenter::Instance()->GetNextDevice(), out);
}

int Tesra_Client_GetLanDeviceInfo(const char *idText, Tesra_LanDeviceInfo *out)
{
    if (!idText || !out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // Whatever FindLanDevice answers other than 1 becomes 0 here; ModifyIPWithoutLogin passes such
    // answers on instead.
    return CDataCenter::Instance()->FindLanDevice(Text(idText), out) == 1 ? 1 : 0;
}

// ---------------------------------------------------------------- additions

int Tesra_Client_AddDeviceByIP(const char *address, int port, const char *userName, const char *password, int vendor,
    const char *name, int groupId, int channelCount, int deviceType, int addMode)
{
    // Right and room come before the arguments, so a session without the right gets its refusal
    // even with a null address.
    if (const int refused = DeviceChangeRefusal())
        return refused;
    if (TableFull())
        return TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT;
    if (!address || addMode < 0 || addMode > 2)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_DeviceInfo record;
    Tesra_InitDeviceInfo(&record);
    const QByteArray addressText = Bytes(address);
    // A device without a name is listed under its address.
    copyTextField(record.Name, sizeof(record.Name), name ? Bytes(name) : addressText);
    copyTextField(record.Address, sizeof(record.Address), addressText);
    if (userName)
        copyTextField(record.UserName, sizeof(record.UserName), Bytes(userName));
    if (password)
        copyTextField(record.Password, sizeof(record.Password), Bytes(password));
    // An IPv6 address contains colons and gives 5; an IPv4 one has dots only and gives 0. The port
    // has its own argument, so it must not be appended to the address, or the colon would turn 0
    // into 5.
    record.LoginType = addressText.contains(':') ? 5 : 0;
    record.Port = port;
    record.Vendor = vendor;
    record.GroupID = groupId;
    // For other vendors the two arguments are ignored and the record keeps its initial values.
    if (vendor == 1) {
        record.AnalogChan = channelCount;
        record.DeviceType = deviceType;
    }
    const auto center = CDataCenter::Instance();
    Tesra_LanDeviceInfo lan;
    Tesra_InitLanDeviceInfo(&lan);
    const QString lanAddress = QString::fromUtf8(addressText);
    const int found
        = addMode == 0 ? center->TakeLanDeviceByIP(lanAddress, &lan) : center->FindLanDeviceByIP(lanAddress, &lan);
    // A LAN search result only completes the record with MAC and serial number. A device the
    // search has not seen is added without them.
    if (found == 1) {
        copyTextField(record.MAC, sizeof(record.MAC), fieldBytes(lan.MAC, sizeof(lan.MAC)));
        copyTextField(record.CloudID, sizeof(record.CloudID), fieldBytes(lan.SerialNo, sizeof(lan.SerialNo)));
    }
    return center->AddDevice(&record, addMode);
}

int Tesra_Client_AddDeviceByID(
    const char *idText, const char *userName, const char *password, int vendor, const char *name, int groupId)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    if (TableFull())
        return TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT;
    QByteArray serial, mac;
    // The id text must split into a serial number and a MAC. The serial becomes the CloudID, and
    // the name when none is given.
    if (!idText || !CDeviceInfoManager::splitIdText(Text(idText), &serial, &mac))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_DeviceInfo record;
    Tesra_InitDeviceInfo(&record);
    copyTextField(record.Name, sizeof(record.Name), name ? Bytes(name) : serial);
    copyTextField(record.CloudID, sizeof(record.CloudID), serial);
    if (userName)
        copyTextField(record.UserName, sizeof(record.UserName), Bytes(userName));
    if (password)
        copyTextField(record.Password, sizeof(record.Password), Bytes(password));
    // Holds unless the LAN search knows the device; then it becomes -1 below.
    record.LoginType = 2;
    record.Vendor = vendor;
    record.GroupID = groupId;
    const auto center = CDataCenter::Instance();
    Tesra_UserInfo user;
    if (IsCloudAccount(&user)) {
        // What the local table would refuse is not added to the cloud either.
        const int refused = center->CheckNewDevice(record, 1);
        // The mode 1 of this check is the one AddDevice gets at the end, so both judge by the same
        // rule.
        if (refused != 0)
            return refused;
        // The cloud goes first: if it refuses, the function ends with nothing added to the local
        // table.
        const int added = CCloudClient::AddDevice(record, UserName(user), UserPassword(user));
        if (added <= 0)
            return mapCloudError(added);
    }
    Tesra_LanDeviceInfo lan;
    Tesra_InitLanDeviceInfo(&lan);
    // Comes after the cloud step, so the cloud got the record without this LAN address and with
    // LoginType 2. The MAC is the one from the id text, not the one in the search result.
    if (center->FindLanDevice(Text(idText), &lan) == 1) {
        copyTextField(record.Address, sizeof(record.Address), fieldBytes(lan.IP, sizeof(lan.IP)));
        record.Port = lan.TcpPort;
        copyTextField(record.MAC, sizeof(record.MAC), mac);
        record.LoginType = -1;
    }
    return center->AddDevice(&record, 1);
}

int Tesra_Client_AddDeviceByUUID(
    const char *uuid, const char *userName, const char *password, int, const char *name, int groupId)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    if (TableFull())
        return TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT;
    // The uuid serves as CloudID and, without a name, as the name too, so an empty one is refused
    // like a null.
    if (!uuid || !*uuid)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_DeviceInfo record;
    Tesra_InitDeviceInfo(&record);
    copyTextField(record.Name, sizeof(record.Name), name ? Bytes(name) : Bytes(uuid));
    copyTextField(record.CloudID, sizeof(record.CloudID), Bytes(uuid));
    if (userName)
        copyTextField(record.UserName, sizeof(record.UserName), Bytes(userName));
    if (password)
        copyTextField(record.Password, sizeof(record.Password), Bytes(password));
    // Type 4 devices are not sent to the cloud, even for a cloud account; EditDevice leaves the
    // cloud out for them as well.
    record.LoginType = 4;
    record.GroupID = groupId;
    return CDataCenter::Instance()->AddDevice(&record, 1);
}

// ---------------------------------------------------------------- edits

int Tesra_Client_EditDevice(int deviceId, const Tesra_DeviceInfo *record)
{
    if (!record)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = DeviceChangeRefusal())
        return refused;
    const auto center = CDataCenter::Instance();
    // The changes are gathered in this copy and reach the table with the last call, so each
    // refusal on the way leaves the stored device as it was.
    Tesra_DeviceInfo device;
    // An unknown device is a failure of its own, not the 0 of success.
    if (!center->CopyDeviceInfo(deviceId, &device))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    const QString address = fieldText(record->Address, sizeof(record->Address));
    if (address != fieldText(device.Address, sizeof(device.Address))) {
        // Address and port clash only together: two devices may share an address on different
        // ports. The edited device itself does not count as a clash.
        const DeviceInfoPtr other = center->GetDeviceByAddressAndPort(address, record->Port);
        if (other && other->DeviceID != deviceId)
            return TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST;
    }
    // Taken before CloudID is overwritten below: the cloud still knows the device by the old
    // serial, and ChangeDevice needs it along with the new record.
    const QByteArray serial = fieldBytes(device.CloudID, sizeof(device.CloudID));
    // Only the listed fields come from the host. Others, such as the MAC and the status block
    // number, keep their stored values whatever the host's record holds.
    std::memcpy(device.UserName, record->UserName, sizeof(device.UserName));
    std::memcpy(device.Password, record->Password, sizeof(device.Password));
    std::memcpy(device.Name, record->Name, sizeof(device.Name));
    std::memcpy(device.Address, record->Address, sizeof(device.Address));
    std::memcpy(device.CloudID, record->CloudID, sizeof(device.CloudID));
    device.LoginType = record->LoginType;
    device.Port = record->Port;
    device.GroupID = record->GroupID;
    // An ONVIF device has the channels the operator says it has (its log-in
    // adds the video sources it offers beyond them).
    if (device.Vendor == 1 && record->Vendor == 1 && record->AnalogChan + record->DigitalChan > 0) {
        // Reached only if the device was vendor 1 and stays so, with at least one channel given; a
        // record with 0 and 0 keeps the stored counts.
        device.AnalogChan = record->AnalogChan;
        device.DigitalChan = record->DigitalChan;
        device.DeviceType = record->DeviceType;
    }
    // Set after the channel test, which has to see the old vendor.
    device.Vendor = record->Vendor;
    Tesra_UserInfo user;
    if (IsCloudAccount(&user) && device.LoginType != 4) {
        // With a cloud account the host's group is dropped and the device goes to group 0.
        device.GroupID = 0;
        // For a cloud account the name must be free as well; finding the edited device under its
        // own name is fine.
        const DeviceInfoPtr named = center->GetDeviceByName(fieldText(device.Name, sizeof(device.Name)));
        if (named && named->DeviceID != deviceId)
            return TESRA_CLIENT_ERROR_INVALID_PARAM;
        // The cloud changes first, and a failure there returns before the local table is touched,
        // so the table does not run ahead of the cloud.
        const int changed = CCloudClient::ChangeDevice(serial, device, UserName(user), UserPassword(user));
        if (changed <= 0)
            return mapCloudError(changed);
    }
    return center->EditDevice(deviceId, device);
}

int Tesra_Client_EditDeviceByID(const char *idText, const char *userName, const char *password, const char *name, int)
{
    if (!idText || !userName || !password || !name)
        return 0;
    if (const int refused = DeviceChangeRefusal())
        return refused;
    const auto center = CDataCenter::Instance();
    const DeviceInfoPtr found = center->GetDeviceByID(Text(idText));
    if (!found)
        return 0;
    // A copy, so the stored record stays whole until EditDevice takes the new one. Just user name,
    // password and name change.
    Tesra_DeviceInfo device = *found;
    copyTextField(device.UserName, sizeof(device.UserName), Bytes(userName));
    copyTextField(device.Password, sizeof(device.Password), Bytes(password));
    copyTextField(device.Name, sizeof(device.Name), Bytes(name));
    const int result = center->EditDevice(device.DeviceID, device);
    // EditDevice answers 0 for success, but here 0 already means a missing argument or an unknown
    // device, so success becomes 1 and errors pass through.
    return result == 0 ? 1 : result;
}

// ---------------------------------------------------------------- removals

int Tesra_Client_RemoveDevice(int deviceId)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    const auto center = CDataCenter::Instance();
    Tesra_UserInfo user;
    if (IsCloudAccount(&user)) {
        const DeviceInfoPtr device = center->GetDeviceInfo(deviceId);
        if (!device)
            return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
        // Deleted in the cloud first, by CloudID. If that fails the device stays in the local
        // table, and the removal can be tried again.
        const int deleted = CCloudClient::DeleteDevice(
            fieldBytes(device->CloudID, sizeof(device->CloudID)), UserName(user), UserPassword(user));
        if (deleted <= 0)
            return mapCloudError(deleted);
        // Gone from the cloud: it goes here too, whether or not its log-out answers.
        return center->RemoveDevice(deviceId, true);
    }
    return center->RemoveDevice(deviceId);
}

int Tesra_Client_RemoveDeviceByID(const char *idText)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    if (!idText)
        return 0;
    return CDataCenter::Instance()->RemoveDeviceByID(Text(idText)) ? 1 : 0;
}

int Tesra_Client_RemoveAllDevice(void)
{
    if (const int refused = DeviceChangeRefusal())
        return refused;
    CDataCenter::Instance()->RemoveAllDevice();
    return 1;
}
