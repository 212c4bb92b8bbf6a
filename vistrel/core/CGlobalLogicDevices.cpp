// The facade's device list: groups, devices, LAN search and addresses.
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CGlobalLogicPrivate.h"
#include "RecordText.h"
#include "ResumeLayout.h"

#include <cstring>
#include <vector>

using namespace GlobalLogicPrivate;

namespace {

// A list the library fills to the brim is read again with twice the room, up
// to this many entries.
const int kMaxListCapacity = 1 << 16;

// The comparison ends at the first NUL, so bytes left over behind the terminator do not make two
// fields differ, and a field filled to its last byte without a NUL is not read past its size.
bool sameField(const char *a, const char *b, size_t size)
{
    return std::strncmp(a, b, size) == 0;
}

// The fields whose change makes the library log the device out and in again.
bool logInChanges(const Tesra_DeviceInfo &before, const Tesra_DeviceInfo &after)
{
    return !sameField(before.UserName, after.UserName, sizeof before.UserName)
        || !sameField(before.Password, after.Password, sizeof before.Password)
        || !sameField(before.Address, after.Address, sizeof before.Address)
        || !sameField(before.CloudID, after.CloudID, sizeof before.CloudID) || before.LoginType != after.LoginType
        || before.Port != after.Port;
}

} // namespace

void CGlobalLogic::searchDevice(int waitTime, bool includeAdded, int mode)
{
    const int capacity = 1024;
    std::vector<Tesra_LanDeviceInfo> found(capacity);
    for (Tesra_LanDeviceInfo &info : found)
        Tesra_InitLanDeviceInfo(&info);
    std::memset(found.data(), 0, found.size() * sizeof(Tesra_LanDeviceInfo));
    int count = capacity;
    Tesra_Client_SearchDevice(found.data(), &count, includeAdded, waitTime, mode);
    // The library gets the room in the buffer through count and writes back the number of entries.
    // The clamp keeps the loop inside the buffer: -1 announces no device, 2000 announces 1024.
    count = qBound(0, count, capacity);
    Q_EMIT searchDeviceStarted();
    for (int i = 0; i < count; ++i)
        Q_EMIT searchedOneDevice(found[size_t(i)], mode);
    found.clear();
    Q_EMIT searchDeviceEnded();
}

// Asks channelAvailable for each index below AnalogChan + DigitalChan: with 4 analog and 8 digital
// channels it asks for 0 to 11, and three zero answers leave 9. A device whose record can not be
// read counts as having no channels.
int CGlobalLogic::countAvailableChannels(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) <= 0)
        return 0;
    int count = 0;
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int c = 0; c < channels; ++c) {
        if (channelAvailable(device, c) != 0)
            ++count;
    }
    return count;
}

// Reads a list of unknown length. A count that reaches the capacity may mean a cut list, so the
// read starts over with a larger buffer: 300 groups fill 128 and 256 entries and fit into 512. A
// failed read returns an empty list, just as having no groups does.
std::vector<Tesra_DeviceGroupInfo> CGlobalLogic::readGroups()
{
    for (int capacity = 128;; capacity *= 2) {
        std::vector<Tesra_DeviceGroupInfo> groups(static_cast<size_t>(capacity));
        std::memset(groups.data(), 0, groups.size() * sizeof(Tesra_DeviceGroupInfo));
        int count = capacity;
        if (getGroupList(groups.data(), &count) < 0)
            return {};
        // The second condition ends the loop: at 65536 entries the list is returned even if it is
        // full. The clamp turns a negative count into an empty list.
        if (count < capacity || capacity >= kMaxListCapacity) {
            groups.resize(size_t(qBound(0, count, capacity)));
            return groups;
        }
    }
}

// Grows its buffer as readGroups does, but each entry starts as defaultDevice() instead of zero
// bytes. The caller gets its own copy, so it may remove devices while it walks the list.
std::vector<Tesra_DeviceInfo> CGlobalLogic::readGroupDevices(int group)
{
    for (int capacity = 128;; capacity *= 2) {
        std::vector<Tesra_DeviceInfo> devices(size_t(capacity), defaultDevice());
        int count = capacity;
        if (Tesra_Client_GetLocalDeviceList(group, devices.data(), &count) < 0)
            return {};
        if (count < capacity || capacity >= kMaxListCapacity) {
            devices.resize(size_t(qBound(0, count, capacity)));
            return devices;
        }
    }
}

int CGlobalLogic::addGroup(const QString &name)
{
    const QByteArray name8 = local8(name);
    const int result = Tesra_Client_AddGroup(name8.constData());
    // A positive result is the new group's ID. The record for the signal is built here and not
    // read back, so its fields other than ID and Name are zero.
    if (result > 0) {
        Tesra_DeviceGroupInfo group;
        std::memset(&group, 0, sizeof group);
        group.ID = result;
        RecordText::copy(group.Name, sizeof group.Name, name8);
        Q_EMIT groupAdded(group);
    }
    return result;
}

int CGlobalLogic::removeGroup(int group)
{
    const int result = Tesra_Client_RemoveGroup(group);
    if (result <= 0)
        return result;
    // deviceRemoved goes out for the single devices before groupRemoved. Their results are not
    // passed on; the caller gets the group's result.
    for (const Tesra_DeviceInfo &device : readGroupDevices(group))
        removeDevice(device.DeviceID);
    Q_EMIT groupRemoved(group);
    return result;
}

int CGlobalLogic::addDevice(int group, int loginType, const QString &address, int port, const QString &idText,
    const QString &user, const QString &password, const QString &name, int kind, int extraA, int extraB, int fromLan)
{
    // The converted texts stay in named variables because the library gets bare pointers into
    // them, which have to hold until its call returns.
    const QByteArray address8 = local8(address);
    const QByteArray id8 = local8(idText);
    const QByteArray user8 = local8(user);
    const QByteArray password8 = local8(password);
    const QByteArray name8 = local8(name);
    int result;
    // Types 0, 5 and -1 add by address, 4 adds by UUID, and other values add by ID. Only the
    // address call takes address, port, extraA, extraB and fromLan; the other two take idText in
    // place of the address.
    if (loginType == 0 || loginType == 5 || loginType == -1)
        result = Tesra_Client_AddDeviceByIP(address8.constData(), port, user8.constData(), password8.constData(), kind,
            name8.constData(), group, extraA, extraB, fromLan);
    else if (loginType == 4)
        result = Tesra_Client_AddDeviceByUUID(
            id8.constData(), user8.constData(), password8.constData(), kind, name8.constData(), group);
    else
        result = Tesra_Client_AddDeviceByID(
            id8.constData(), user8.constData(), password8.constData(), kind, name8.constData(), group);
    if (result <= 0)
        return result;
    // The record is read back under the new ID so that deviceAdded carries what the library
    // stored. If the read fails, its code is returned in place of the ID and no signal goes out.
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(result, &info);
    if (read <= 0)
        return read;
    Q_EMIT deviceAdded(info);
    return result;
}

int CGlobalLogic::editDevice(long device, const Tesra_DeviceInfo *record)
{
    // The old record has to be read before the edit: the log-in fields are compared with it, and
    // its LoginHandle tells whether the device was logged in.
    Tesra_DeviceInfo before = defaultDevice();
    const bool known = getDeviceInfo(device, &before) > 0;
    QList<PlayWindowInfo> windows;
    // The windows are copied before the previews are stopped, since the copy is what tells later
    // which device, channel, window and stream to start again.
    for (const PlayWindowInfo &entry : CGlobalData::Instance()->getPlayWindows()) {
        if (entry.device == int(device))
            windows.append(entry);
    }
    stopPreviewAllChannels(device);
    const int result = Tesra_Client_EditDevice(int(device), record);
    // The windows the edit stopped play again: at once while the device
    // stays logged in, else when it is back (a changed log-in is logged out
    // and in again), waiting as a lost connection's windows do.
    const bool relogs = result == 0 && record && known && logInChanges(before, *record);
    // A new name on a logged-in device restarts its windows here. A successful edit of the port
    // from 8000 to 8001 makes relogs true and leaves them to the reconnect list, and so does a
    // device that had no LoginHandle before. A failed edit leaves relogs false, so the windows of
    // a logged-in device come back at once.
    const bool atOnce = known && before.LoginHandle > 0 && !relogs;
    for (const PlayWindowInfo &entry : windows) {
        if (atOnce)
            startPreview(entry.device, entry.channel, entry.window, entry.stream);
        else
            CGlobalData::Instance()->addReconnectWindow(entry);
    }
    if (!windows.isEmpty())
        noteLiveLayoutChanged();
    return result;
}

int CGlobalLogic::removeDevice(long device)
{
    // The record is read first because deviceRemoved hands out the whole record, not just the ID.
    // A device that can not be read is not removed, and the read's code is returned.
    Tesra_DeviceInfo info = defaultDevice();
    const int read = Tesra_Client_GetDeviceInfo(int(device), &info);
    if (read <= 0)
        return read;
    const int result = Tesra_Client_RemoveDevice(int(device));
    if (result >= 0)
        Q_EMIT deviceRemoved(info);
    return result;
}

// Rebuilds the listeners' lists from nothing: the clear comes first, then each group ahead of its
// own devices, so a listener knows the group before a device of it arrives. An empty list still
// returns 0.
int CGlobalLogic::loadLocalDeviceList()
{
    Q_EMIT clearAddedDevice();
    for (const Tesra_DeviceGroupInfo &group : readGroups()) {
        Q_EMIT groupAdded(group);
        for (const Tesra_DeviceInfo &device : readGroupDevices(group.ID))
            Q_EMIT deviceAdded(device);
    }
    return 0;
}

int CGlobalLogic::exportDevicesDB(const QString &path)
{
    // The temporary from local8 lives until the whole statement ends, which covers the call.
    // Keeping only its constData() in a variable would leave a dangling pointer.
    return Tesra_Client_ExportDevicesDB(local8(path).constData());
}

int CGlobalLogic::importDevicesDB(const QString &path)
{
    return Tesra_Client_ImportDevicesDB(local8(path).constData());
}

// count is read and written: the room in groups goes in, the number of entries comes out.
// readGroups relies on this.
int CGlobalLogic::getGroupList(Tesra_DeviceGroupInfo *groups, int *count)
{
    if (!groups || !count)
        return -1;
    return Tesra_Client_GetGroupList(groups, count);
}

int CGlobalLogic::getGroupInfoByName(const QString &name, Tesra_DeviceGroupInfo *group)
{
    if (!group)
        return -1;
    return Tesra_Client_GetGroupInfoByName(local8(name).constData(), group);
}

int CGlobalLogic::getGroupInfo(int group, Tesra_DeviceGroupInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetGroupInfo(group, info);
}

int CGlobalLogic::editGroup(int group, const QString &name)
{
    // Only a null name is turned away here; an empty one that is not null goes on to the library.
    if (name.isNull())
        return -1;
    const int result = Tesra_Client_EditGroup(group, local8(name).constData());
    if (result > 0) {
        // The devices of the renamed group are announced again, one signal each, so that views
        // showing them refresh.
        for (const Tesra_DeviceInfo &device : readGroupDevices(group))
            Q_EMIT updateDeviceInfo(device);
    }
    return result;
}

int CGlobalLogic::getDeviceInfo(long device, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceInfo(int(device), info);
}

int CGlobalLogic::getLanDeviceInfo(const QString &idText, Tesra_LanDeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetLanDeviceInfo(local8(idText).constData(), info);
}

int CGlobalLogic::getFirstDevice(Tesra_DeviceInfo *info, int reserved)
{
    return Tesra_Client_GetFirstDevice(info, reserved);
}

int CGlobalLogic::getNextDevice(Tesra_DeviceInfo *info, int reserved)
{
    return Tesra_Client_GetNextDevice(info, reserved);
}

int CGlobalLogic::getDeviceInfoByID(const QString &idText, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByID(local8(idText).constData(), info);
}

int CGlobalLogic::getDeviceByIP(const QString &address, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByIP(local8(address).constData(), info);
}

int CGlobalLogic::getDeviceByCloudID(const QString &serial, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByCloudID(local8(serial).constData(), info);
}

int CGlobalLogic::getLocalDeviceList(int group, Tesra_DeviceInfo *devices, int *count)
{
    return Tesra_Client_GetLocalDeviceList(group, devices, count);
}

int CGlobalLogic::enableAutoModDeviceIP(bool on)
{
    return Tesra_Client_EnableAutoModDeviceIP(on ? 1 : 0);
}

int CGlobalLogic::setAutoModifyIP(bool on)
{
    return Tesra_Client_SetAutoModifyIP(on ? 1 : 0);
}

int CGlobalLogic::getAutoGetAddress(long device, void *value)
{
    return Tesra_Client_GetAutoGetAddress(int(device), value);
}

int CGlobalLogic::modifyDeviceIP(long device, void *value)
{
    return Tesra_Client_ModifyDeviceIP(int(device), value);
}

// The device is named by idText, not by a device ID of the local list, and the user and password
// travel with the call.
int CGlobalLogic::modifyIPWithoutLogin(const QString &idText, const QString &address, int port, const QString &mask,
    const QString &gateway, const QString &user, const QString &password)
{
    return Tesra_Client_ModifyIPWithoutLogin(local8(idText).constData(), local8(address).constData(), port,
        local8(mask).constData(), local8(gateway).constData(), local8(user).constData(), local8(password).constData());
}

int CGlobalLogic::testIP(const QString &address)
{
    return Tesra_Client_TestIP(local8(address).constData());
}

// Log-in and log-out share one library call; the last argument picks the direction.
bool CGlobalLogic::deviceLogin(long device)
{
    return Tesra_Client_DeviceLoginOrLogout(int(device), true) != 0;
}

bool CGlobalLogic::deviceLogout(long device)
{
    return Tesra_Client_DeviceLoginOrLogout(int(device), false) != 0;
}
