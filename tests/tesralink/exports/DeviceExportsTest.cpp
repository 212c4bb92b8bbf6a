/*
 * Exercises the device and group exports through their C interface: adding, editing, listing,
 * iterating and removing, with the result code of each refusal. Tests start with the administrator
 * logged in and check a change by reading it back, in some cases after a restart, so that stored
 * data is tested and not only memory. Where an export depends on another part of the library, such
 * as the LAN table, the status table or the log-out handshake, the test sets that part's state
 * directly through the internal classes. Success values differ between the exports, so compare
 * with the exact number and not just with zero.
 */
#include "CExportsFixture.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "stores/CDeviceStatusTable.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct DeviceExports : CExportsFixture
{
    // Changing devices needs a right that the administrator has; without a log-in every add would
    // be refused.
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }

    static int AddByIP(const char *address, const char *name, int group = 0, int mode = 1, int port = 34567)
    {
        return Tesra_Client_AddDeviceByIP(address, port, "admin", "secret", 0, name, group, 0, 2, mode);
    }

    static Tesra_DeviceInfo Read(int id)
    {
        Tesra_DeviceInfo device = Device(0);
        EXPECT_EQ(Tesra_Client_GetDeviceInfo(id, &device), 1);
        return device;
    }

    // The count goes in as the room in the buffer and comes back as the number of records filled
    // in, which must equal the return value.
    static std::vector<Tesra_DeviceInfo> ListOfGroup(int group, int capacity = 16)
    {
        std::vector<Tesra_DeviceInfo> devices(static_cast<size_t>(capacity));
        int count = capacity;
        const int n = Tesra_Client_GetLocalDeviceList(group, devices.data(), &count);
        EXPECT_EQ(n, count);
        // A negative error code would turn into a huge size_t, so it gives an empty list instead.
        devices.resize(static_cast<size_t>(n > 0 ? n : 0));
        return devices;
    }
};

} // namespace

TEST_F(DeviceExports, DevicesAndGroupsAreAddedEditedMovedAndRemovedAndSurviveARestart)
{
    const int lobby = Tesra_Client_AddGroup("Lobby");
    ASSERT_GT(lobby, 0);
    const int gate = AddByIP("127.0.0.2", "Gate", lobby);
    const int yard = AddByIP("127.0.0.3:8000", nullptr, 0);
    ASSERT_GT(gate, 0);
    ASSERT_GT(yard, gate);

    Tesra_DeviceInfo device = Read(gate);
    EXPECT_EQ(Name(device.Name), "Gate");
    EXPECT_EQ(Name(device.Password), "secret");
    EXPECT_EQ(device.LoginType, 0);
    EXPECT_EQ(device.GroupID, lobby);
    // A null name is the address; an address with a port logs in by it.
    device = Read(yard);
    EXPECT_EQ(Name(device.Name), "127.0.0.3:8000");
    EXPECT_EQ(device.LoginType, 5);

    // Edit: a new name and port, moved into the default group. The run-time
    // fields stay the library's whatever the caller's copy holds.
    events.Clear();
    device = Read(gate);
    std::strcpy(device.Name, "Front gate");
    device.Port = 35000;
    device.GroupID = 0;
    device.RefCount = 77;
    device.LoginHandle = 5;
    ASSERT_EQ(Tesra_Client_EditDevice(gate, &device), 0);
    // The event is copied out so that its first value, the device's id, can be checked.
    TestEvent changed;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED, 2s, &changed));
    EXPECT_EQ(changed.v[0], gate);
    device = Read(gate);
    EXPECT_EQ(Name(device.Name), "Front gate");
    EXPECT_EQ(device.Port, 35000);
    EXPECT_EQ(device.LoginHandle, 0);
    EXPECT_NE(device.RefCount, 77);
    EXPECT_TRUE(ListOfGroup(lobby).empty());
    EXPECT_EQ(ListOfGroup(0).size(), 2u);

    // From here the values must come from the stored data. The restart leaves nobody logged in, so
    // the log-in has to be repeated before devices can be read.
    Restart();
    LogIn("admin", "quast");
    device = Read(gate);
    EXPECT_EQ(Name(device.Name), "Front gate");
    EXPECT_EQ(Name(device.Password), "secret");
    EXPECT_EQ(device.Port, 35000);
    Tesra_DeviceGroupInfo group;
    ASSERT_EQ(Tesra_Client_GetGroupInfo(lobby, &group), 1);
    EXPECT_EQ(Name(group.Name), "Lobby");

    // RemoveDevice and EditDevice answer 0 for success, while RemoveGroup answers 1.
    EXPECT_EQ(Tesra_Client_RemoveDevice(gate), 0);
    Tesra_DeviceInfo gone = Device(0);
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(gate, &gone), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_RemoveGroup(lobby), 1);
    Restart();
    LogIn("admin", "quast");
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(gate, &gone), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_GetGroupInfo(lobby, &group), 0);
    // Only the yard device is left; it was added to the default group and never moved.
    EXPECT_EQ(ListOfGroup(0).size(), 1u);
}

TEST_F(DeviceExports, EveryRefusalHasItsCode)
{
    const int first = AddByIP("127.0.0.2", "Cam");
    ASSERT_GT(first, 0);
    Tesra_DeviceInfo other = Device(0);

    struct Case
    {
        const char *what;
        int result;
        int expected;
    } cases[] = {
        { "name in use", AddByIP("127.0.0.9", "Cam"), TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST },
        { "address and port in use", AddByIP("127.0.0.2", "Other"), TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST },
        { "no such group", AddByIP("127.0.0.4", "Lost", 4242), TESRA_CLIENT_ERROR_GROUP_NOTEXIST },
        { "ID text without an underscore", Tesra_Client_AddDeviceByID("SN123", "admin", "", 0, "X", 0),
            TESRA_CLIENT_ERROR_INVALID_PARAM },
        { "edit of an unknown device", Tesra_Client_EditDevice(9999, &other), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST },
        { "edit with a null record", Tesra_Client_EditDevice(first, nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM },
        { "removal of an unknown device", Tesra_Client_RemoveDevice(9999), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST },
        { "group name in use", Tesra_Client_AddGroup("Default Group"), TESRA_CLIENT_ERROR_INVALID_PARAM },
        { "edit of an unknown group", Tesra_Client_EditGroup(4242, "X"), 0 },
        { "list of a null buffer", Tesra_Client_GetLocalDeviceList(0, nullptr, nullptr),
            TESRA_CLIENT_ERROR_INVALID_PARAM },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // No duplicate checks in mode 0; another port at the same address is another device.
    EXPECT_GT(AddByIP("127.0.0.9", "Cam", 0, 0), 0);
    // Port 34568 instead of 34567 makes this a separate device at the same address. It is the one
    // edited below.
    const int samePlace = AddByIP("127.0.0.2", "Second", 0, 1, 34568);
    EXPECT_GT(samePlace, 0);
    // Every device at an address counts, not only the first one found there.
    EXPECT_EQ(AddByIP("127.0.0.2", "Third", 0, 1, 34568), TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST);

    // Edits that would make two devices alike.
    Tesra_DeviceInfo device = Read(samePlace);
    // An edit to a name in use answers with the general parameter error, not with the name code
    // that an add gives.
    std::strcpy(device.Name, "Cam");
    EXPECT_EQ(Tesra_Client_EditDevice(samePlace, &device), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // Read again to drop the refused name, so that only the address can clash in the next edit.
    device = Read(samePlace);
    std::strcpy(device.Address, "127.0.0.9");
    device.Port = 34567;
    EXPECT_EQ(Tesra_Client_EditDevice(samePlace, &device), TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST);

    // A removed device is gone: removing it again is no success.
    ASSERT_EQ(Tesra_Client_RemoveDevice(first), 0);
    EXPECT_EQ(Tesra_Client_RemoveDevice(first), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
}

TEST_F(DeviceExports, EditByIdTextReturnsTheEditsResult)
{
    // As a LAN search leaves them: the ID text of B is known with its address.
    Tesra_LanDeviceInfo found;
    Tesra_InitLanDeviceInfo(&found);
    std::strcpy(found.IP, "127.0.0.7");
    std::strcpy(found.SerialNo, "SNB");
    std::strcpy(found.MAC, "0002");
    // The ID text is the serial number and the MAC joined by an underscore: "SNB" and "0002" give
    // "SNB_0002". This has to be in the table before B is added, since the add takes the address
    // from it.
    CDataCenter::Instance()->UpdateLanDevice(QStringLiteral("SNB_0002"), found);
    const int a = Tesra_Client_AddDeviceByID("SNA_0001", "admin", "", 0, "Alpha", 0);
    const int b = Tesra_Client_AddDeviceByID("SNB_0002", "admin", "", 0, "Beta", 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The device of a LAN result takes its address; the MAC comes with it.
    Tesra_DeviceInfo device = Read(b);
    EXPECT_EQ(Name(device.CloudID), "SNB");
    EXPECT_EQ(Name(device.MAC), "0002");
    EXPECT_EQ(Name(device.Address), "127.0.0.7");
    // The login type tells the two cases apart: -1 for B, which the LAN table knows, and 2 for A,
    // which it does not.
    EXPECT_EQ(device.LoginType, -1);
    EXPECT_EQ(Name(Read(a).MAC), "");
    EXPECT_EQ(Read(a).LoginType, 2);
    EXPECT_EQ(Tesra_Client_GetLanDeviceInfo("SNB_0002", &found), 1);
    // The name of another device: refused, and said so.
    EXPECT_EQ(Tesra_Client_EditDeviceByID("SNB_0002", "root", "pw", "Alpha", 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Name(Read(b).Name), "Beta");
    // Success is 1 here, unlike EditDevice's 0, and an ID text that no device has gives 0 instead
    // of an error code.
    EXPECT_EQ(Tesra_Client_EditDeviceByID("SNB_0002", "root", "pw", "Bravo", 0), 1);
    device = Read(b);
    EXPECT_EQ(Name(device.Name), "Bravo");
    EXPECT_EQ(Name(device.UserName), "root");
    EXPECT_EQ(Tesra_Client_EditDeviceByID("SNX_0009", "root", "pw", "X", 0), 0);

    EXPECT_EQ(Tesra_Client_GetDeviceByID("SNB_0002", &device), 1);
    EXPECT_EQ(device.DeviceID, b);
    // A was added without a LAN entry and has no MAC, so its full ID text finds nothing. Its
    // serial number alone does, through the cloud ID look-up below.
    EXPECT_EQ(Tesra_Client_GetDeviceByID("SNA_0001", &device), 0);
    EXPECT_EQ(Tesra_Client_GetDeviceByCloudID("SNA", &device), 1);
    EXPECT_EQ(device.DeviceID, a);
    EXPECT_EQ(Tesra_Client_RemoveDeviceByID("SNB_0002"), 1);
    // The second removal finds nothing and answers 0, where RemoveDevice would give the "does not
    // exist" code.
    EXPECT_EQ(Tesra_Client_RemoveDeviceByID("SNB_0002"), 0);
}

TEST_F(DeviceExports, GroupsListsAndIteration)
{
    const int g1 = Tesra_Client_AddGroup("North");
    const int g2 = Tesra_Client_AddGroup("South");
    for (int i = 0; i < 5; ++i)
        ASSERT_GT(AddByIP(QByteArray("127.0.1.").append(QByteArray::number(i)).constData(),
                      QByteArray("N").append(QByteArray::number(i)).constData(), g1),
            0);
    // A list with room for two gets two.
    EXPECT_EQ(ListOfGroup(g1, 2).size(), 2u);
    EXPECT_EQ(ListOfGroup(g1).size(), 5u);

    Tesra_DeviceGroupInfo groups[8];
    int count = 8;
    // The default group counts as well and comes first: one built in and two added make three.
    EXPECT_EQ(Tesra_Client_GetGroupList(groups, &count), 3);
    EXPECT_EQ(groups[0].ID, 0);
    EXPECT_EQ(Name(groups[0].Name), "Default Group");

    // Two groups of one name: the later one is found.
    ASSERT_EQ(Tesra_Client_EditGroup(g1, "Same"), 1);
    // Renaming accepts a name in use, although AddGroup refuses one.
    ASSERT_EQ(Tesra_Client_EditGroup(g2, "Same"), 1);
    Tesra_DeviceGroupInfo found;
    ASSERT_EQ(Tesra_Client_GetGroupInfoByName("Same", &found), 1);
    EXPECT_EQ(found.ID, g2);

    // Removing a group leaves its devices their group id.
    ASSERT_EQ(Tesra_Client_RemoveGroup(g1), 1);
    EXPECT_EQ(Tesra_Client_RemoveGroup(g1), 0);
    EXPECT_EQ(ListOfGroup(g1).size(), 5u);

    // The five devices still carry the removed group's id, yet the walk with 0 reaches all of
    // them.
    int seen = 0;
    Tesra_DeviceInfo device = Device(0);
    for (int r = Tesra_Client_GetFirstDevice(&device, 0); r == 1; r = Tesra_Client_GetNextDevice(&device, 0))
        ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(Tesra_Client_GetDeviceByIP("127.0.1.3", &device), 1);
    EXPECT_EQ(Name(device.Name), "N3");
    Tesra_LanDeviceInfo lan;
    // No search has filled the LAN table in this test, so the look-up finds nothing.
    EXPECT_EQ(Tesra_Client_GetLanDeviceInfo("SIM1_0200", &lan), 0);
    EXPECT_EQ(Tesra_Client_RemoveAllDevice(), 1);
    EXPECT_EQ(Tesra_Client_GetFirstDevice(&device, 0), 0);
}

TEST_F(DeviceExports, TheStatusBlockIsReadAndClearedByDevice)
{
    const int id = AddByIP("127.0.1.9", "Hall");
    ASSERT_GT(id, 0);
    // The record is needed for its StatusBlock, which says where in the status table this device's
    // data lies.
    const Tesra_DeviceInfo device = Read(id);
    Tesra_DeviceStatusInfo written {};
    written.ConnectCount = 2;
    // An entry well inside the disk array shows that the block is copied as a whole and not just
    // its leading fields.
    written.Disks[7].FreeMB = 77;
    std::strcpy(written.Version, "V1.2.3");
    ASSERT_TRUE(CDeviceStatusTable::Write(device.StatusBlock, 0, &written, sizeof written));

    Tesra_DeviceStatusInfo read;
    // Filled with a pattern first, so that any byte the call leaves unwritten makes the memcmp
    // below fail.
    std::memset(&read, 0xAB, sizeof read);
    ASSERT_EQ(Tesra_Client_GetDeviceStatusInfo(id, &read), 1);
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);

    // Clearing empties the block but keeps the device, so the next read still succeeds and gives
    // zeros.
    ASSERT_EQ(Tesra_Client_ClearDeviceStatusInfo(id), 1);
    ASSERT_EQ(Tesra_Client_GetDeviceStatusInfo(id, &read), 1);
    EXPECT_EQ(read.ConnectCount, 0);
    EXPECT_EQ(read.Disks[7].FreeMB, 0);
    EXPECT_STREQ(read.Version, "");

    EXPECT_EQ(Tesra_Client_GetDeviceStatusInfo(id, nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // Only one device exists here, so id + 100 belongs to none.
    EXPECT_EQ(Tesra_Client_GetDeviceStatusInfo(id + 100, &read), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_ClearDeviceStatusInfo(id + 100), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
}

TEST_F(DeviceExports, AThousandDevicesRefuseEveryFurtherAdd)
{
    // Mode 0 skips the look-ups; the limit counts all the same.
    for (int i = 0; i < TESRA_MAX_DEVICES; ++i)
        ASSERT_GT(AddByIP("127.0.0.2", "Many", 0, 0, 1000 + i), 0) << i;
    // Name and address are both free, so only the limit can refuse this add.
    EXPECT_EQ(AddByIP("127.0.0.3", "One more"), TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT);
    // Null arguments still give the "full" code, which means that the limit is checked before the
    // arguments.
    EXPECT_EQ(
        Tesra_Client_AddDeviceByID(nullptr, nullptr, nullptr, 0, nullptr, 0), TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT);
    EXPECT_EQ(Tesra_Client_AddDeviceByUUID(nullptr, nullptr, nullptr, 0, nullptr, 0),
        TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT);
}

TEST_F(DeviceExports, ChangesNeedTheDeviceManagementRight)
{
    // The user must be added while the administrator is still logged in. The two rights given
    // leave out device management.
    ASSERT_GT(Tesra_Client_AddUser("viewer", "v", TESRA_RIGHT_MONITOR | TESRA_RIGHT_PLAYBACK), 0);
    LogIn("viewer", "v");
    // No device or group has been added in this test. The calls must still answer "no right" and
    // not "does not exist", so the right has to be checked before the id is looked up.
    const int device = 1;
    const int group = 1;
    Tesra_DeviceInfo record = Device(device);
    const int refusals[] = {
        AddByIP("127.0.0.5", "New"),
        Tesra_Client_AddDeviceByID("SN_01", "admin", "", 0, "X", 0),
        Tesra_Client_AddDeviceByUUID("uuid-1", "admin", "", 0, "Y", 0),
        Tesra_Client_EditDevice(device, &record),
        Tesra_Client_EditDeviceByID("SN_01", "a", "b", "c", 0),
        Tesra_Client_RemoveDevice(device),
        Tesra_Client_RemoveDeviceByID("SN_01"),
        Tesra_Client_RemoveAllDevice(),
        Tesra_Client_AddGroup("H"),
        Tesra_Client_EditGroup(group, "H"),
        Tesra_Client_RemoveGroup(group),
        Tesra_Client_ImportDevicesDB(home.Path().toUtf8().constData()),
    };
    for (int result : refusals)
        EXPECT_EQ(result, TESRA_CLIENT_ERROR_NO_RIGHT);
    // Reading needs no right.
    Tesra_DeviceGroupInfo groups[2];
    int count = 2;
    // Just the default group is there, which also shows that none of the refused group calls took
    // effect.
    EXPECT_EQ(Tesra_Client_GetGroupList(groups, &count), 1);
    // Nobody logged in holds no right at all.
    Restart();
    EXPECT_EQ(AddByIP("127.0.0.5", "New"), TESRA_CLIENT_ERROR_NO_RIGHT);
}

TEST_F(DeviceExports, AHostMayCallBackIntoTheLibraryFromItsEvents)
{
    const int device = AddByIP("127.0.0.2", "Cam");
    // Each branch counts only when the calls it makes back into the library succeed. The library
    // must therefore not hold a lock those calls need while it delivers an event.
    struct Host
    {
        // Atomic, so that the count holds whichever thread delivers the event.
        std::atomic<int> reads { 0 };
        static void Callback(
            int type, int subType, intptr_t v1, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t user)
        {
            // The last argument is the user value given to Tesra_Client_Init, here the address of
            // the host object.
            auto *host = reinterpret_cast<Host *>(user);
            Tesra_DeviceInfo record;
            Tesra_DeviceGroupInfo groups[4];
            int count = 4;
            Tesra_ViewProjectInfo view;
            if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_CHANGED
                && Tesra_Client_GetDeviceInfo(static_cast<int>(v1), &record) == 1
                && Tesra_Client_GetGroupList(groups, &count) > 0)
                ++host->reads;
            if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_USER_DATA_LOADED
                && Tesra_Client_GetGroupList(groups, &count) > 0)
                ++host->reads;
            if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_VIEW_REMOVED
                && Tesra_Client_GetFirstViewProject(&view) != 0)
                ++host->reads;
        }
    } host;
    // The restart starts the library with the fixture's recorder, and the Init after it moves the
    // events to Host::Callback.
    Restart();
    Tesra_Client_Init(0, &Host::Callback, reinterpret_cast<intptr_t>(&host), 0);
    // A deadlock in a callback would otherwise hang the whole test run; the watchdog limits the
    // wait to 20 seconds.
    RunWithWatchdog("events answered from the callback", 20s, [&] {
        // LogIn() cannot be used here, since it waits for an event in the recorder, which no
        // longer gets any.
        ASSERT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
        Tesra_DeviceInfo record = Device(0);
        // The log-in returns before the user's data is loaded, so the device is polled for until
        // it can be read.
        ASSERT_TRUE(PumpEvents([&] { return Tesra_Client_GetDeviceInfo(device, &record) == 1; }));
        std::strcpy(record.Name, "Renamed");
        ASSERT_EQ(Tesra_Client_EditDevice(device, &record), 0);
        // A window that plays the device, saved as a view and removed again.
        CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(0);
        slot->SetDeviceID(device);
        slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        const int view = Tesra_Client_CreateViewProject("View", 0, 1);
        ASSERT_GT(view, 0);
        EXPECT_EQ(Tesra_Client_RemoveViewProject(view), 1);
    });
    // One read each for the loaded user data, the renamed device and the removed view. A second
    // change event for the device would make it four.
    EXPECT_EQ(host.reads.load(), 3);
}

TEST_F(DeviceExports, ALoggedInDeviceIsRemovedAfterTheLoginModulesAnswer)
{
    const int device = AddByIP("127.0.0.2", "Online");
    const auto center = CDataCenter::Instance();
    // As the login module has it once the device is logged in.
    ASSERT_TRUE(center->ModifyDevice(device, [](Tesra_DeviceInfo &d) { d.LoginHandle = 7; }));
    // A release and a result left over from an earlier removal do not end
    // the wait: the login module's log-out handshake gives the result.
    center->SetRemovalResult(-9);
    center->RemovalSemaphore().release();
    // The stale -9 must not come back as the answer, nor may the extra release let the removal go
    // ahead early. The 0 has to come from the log-out that this call itself starts because the
    // login handle is not 0.
    EXPECT_EQ(Tesra_Client_RemoveDevice(device), 0);
    Tesra_DeviceInfo gone = Device(0);
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(device, &gone), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
}
