/*
 * Drives CDataCenter through a fixture that gives each test a home directory of its own and
 * records the events sent to the message center's callback. Logging a user in selects the store
 * folder below data/users; devices are then inserted through CDeviceInfoManager and read back
 * through the center. StartLoad reports its end by a window event from another thread, so a test
 * waits for that event before it calls StopLoad and checks the tables. UnInstance ends a session,
 * and by then the paths that were set must be in the user's config.ini.
 */
#include "CTestHost.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "platform/CIniFile.h"
#include "stores/CDeviceInfoManager.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct DataCenter : ::testing::Test
{
    // Declared before the recorder, so it is built first and destroyed last.
    CTempHome home;
    CEventRecorder events;

    void SetUp() override
    {
        EnsureTestApplication();
        CMessageCenter::Instance()->SetCallback(&CEventRecorder::Callback, events.UserValue());
    }
    // The center goes first, while the home directory and the callback still exist. The callback
    // is cleared next, because its user value refers to the recorder, which dies with the fixture.
    void TearDown() override
    {
        CDataCenter::UnInstance();
        CMessageCenter::Instance()->SetCallback(nullptr, 0);
    }

    // Asks for the instance at each call, so a test that has called UnInstance gets a new center
    // here and not a stale pointer.
    static std::shared_ptr<CDataCenter> Center() { return CDataCenter::Instance(); }

    // The default right 65535 sets bits 0 to 15. The record is zeroed first, so fields not named
    // here are 0 and not stack contents.
    static Tesra_UserInfo User(const QByteArray &name, int right = 65535)
    {
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof(user));
        copyTextField(user.Name, sizeof(user.Name), name);
        user.Type = 1;
        user.Right = right;
        return user;
    }

    static int AddDevice(const QByteArray &name, const QByteArray &address, int group = 0)
    {
        Tesra_DeviceInfo d;
        Tesra_InitDeviceInfo(&d);
        copyTextField(d.Name, sizeof(d.Name), name);
        copyTextField(d.Address, sizeof(d.Address), address);
        d.GroupID = group;
        // insertDevice stores the new ID in d, which is how it reaches the caller. EXPECT is used
        // because ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(CDeviceInfoManager::Instance()->insertDevice(&d, true));
        return d.DeviceID;
    }

    // Logs a user in and waits for the load to finish.
    void LogIn(const QByteArray &name)
    {
        // Without this, the loaded event of an earlier login would satisfy the wait below at once.
        events.Clear();
        ASSERT_TRUE(Center()->SetLoginedUser(User(name)));
        Center()->StartLoad();
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 5s));
        ASSERT_TRUE(Center()->StopLoad());
    }
};

} // namespace

TEST_F(DataCenter, StartLoadFillsTheTablesFromTheUsersStore)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    EXPECT_EQ(Center()->GetUserFolder(), home.FilePath("data/users/alice"));
    Tesra_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof(group));
    copyTextField(group.Name, sizeof(group.Name), QByteArray("Lobby"));
    // Fills in group.ID, which the first device needs for its GroupID.
    ASSERT_TRUE(CDeviceInfoManager::Instance()->insertGroup(&group));
    AddDevice("front door", "127.0.0.2", group.ID);
    AddDevice("yard", "127.0.0.3");
    // A fresh store and load read them back from devices.db.
    CDeviceInfoManager::UnInstance();
    events.Clear();

    Center()->StartLoad();
    TestEvent done;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 5s, &done));
    EXPECT_EQ(done.v[0], -1);
    EXPECT_EQ(done.v[1], -1);
    EXPECT_EQ(done.v[2], -1);
    EXPECT_EQ(done.v[3], 0);
    EXPECT_EQ(done.v[4], 0);
    EXPECT_EQ(done.v[5], 0);
    // The callback runs outside the test's thread, so the recorder is filled from there while the
    // test waits.
    EXPECT_NE(done.thread, std::this_thread::get_id());
    EXPECT_TRUE(Center()->StopLoad());

    EXPECT_EQ(Center()->GetDeviceCount(), 2);
    const auto door = Center()->GetDeviceByName("front door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GroupID, group.ID);
    EXPECT_EQ(Center()->GetDeviceByIP("127.0.0.3"), Center()->GetDeviceByName("yard"));
    // Group 0 was not inserted by this test; it has to be there on its own beside the stored
    // groups.
    ASSERT_NE(Center()->GetGroupInfo(0), nullptr);
    EXPECT_STREQ(Center()->GetGroupInfo(0)->Name, "Default Group");
    ASSERT_NE(Center()->GetGroupByName("Lobby"), nullptr);
    EXPECT_EQ(Center()->GetGroupByName("Lobby")->ID, group.ID);

    // The settings of the load: default folders below the user's folder.
    EXPECT_EQ(Center()->GetCapturePath(), home.FilePath("data/users/alice/pictures"));
    EXPECT_TRUE(QDir(Center()->GetCapturePath()).exists());
    EXPECT_TRUE(QDir(Center()->GetDownloadPath()).exists());
    EXPECT_TRUE(QDir(Center()->GetAlarmRecordPath()).exists());
}

// AddDevice names no user: the store behind CDeviceInfoManager::Instance() has to follow the
// login. Going back to alice shows that her device was kept and that bob's did not end up in her
// store.
TEST_F(DataCenter, ASecondUserGetsStoresOfHisOwn)
{
    LogIn("alice");
    AddDevice("alice cam", "127.0.0.2");
    LogIn("bob");
    EXPECT_EQ(Center()->GetDeviceCount(), 0);
    EXPECT_TRUE(QFile::exists(home.FilePath("data/users/bob/devices.db")));
    AddDevice("bob cam", "127.0.0.3");
    LogIn("alice");
    ASSERT_EQ(Center()->GetDeviceCount(), 1);
    EXPECT_NE(Center()->GetDeviceByName("alice cam"), nullptr);
    EXPECT_EQ(Center()->GetDeviceByName("bob cam"), nullptr);
}

TEST_F(DataCenter, UserNamesThatAreNoFolderNamesAreRefused)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    // Covers the empty name, both kinds of slash, a leading dot, double dots even inside a name,
    // and control characters. Each refusal must leave alice logged in with her folder.
    for (const QByteArray &name :
        { QByteArray(""), QByteArray("../evil"), QByteArray("a/b"), QByteArray("a\\b"), QByteArray(".hidden"),
            QByteArray(".."), QByteArray("x..y"), QByteArray("tab\there"), QByteArray("nl\n") }) {
        EXPECT_FALSE(Center()->SetLoginedUser(User(name))) << name.constData();
        EXPECT_EQ(Center()->GetUserFolder(), home.FilePath("data/users/alice"));
    }
    // Taken as a path below data/users, "../evil" would lead here.
    EXPECT_FALSE(QDir(home.FilePath("data/evil")).exists());
    Tesra_UserInfo user;
    Center()->getLoginedUser(&user);
    EXPECT_STREQ(user.Name, "alice");
}

TEST_F(DataCenter, UserPowerAndCloudIdentity)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice", 65535)));
    // The argument is a bit number: 65535 has bit 15 as its highest set bit, so 16 and 31 give 0.
    EXPECT_EQ(Center()->GetUserPower(15), 1);
    EXPECT_EQ(Center()->GetUserPower(16), 0);
    EXPECT_EQ(Center()->GetUserPower(31), 0);

    uint8_t block[CDataCenter::kGlobalBlockSize];
    Center()->CopyGlobalBlock(block);
    const QRegularExpression hex("^[0-9a-f]{32}$");
    // The block starts with three 64-byte slots at offsets 0, 64 and 128, each holding 32
    // lower-case hex digits and a terminator; a 32-bit 1 follows at 192.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hex.match(QString::fromLatin1(reinterpret_cast<char *>(block + 64 * i))).hasMatch()) << i;
    int32_t one = 0;
    std::memcpy(&one, block + 192, 4);
    EXPECT_EQ(one, 1);
    // A null target must be tolerated; the check is simply that the call returns.
    Center()->CopyGlobalBlock(nullptr);
}

TEST_F(DataCenter, StatesAndOpenChannels)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    // A device that was never set reads 0, the same as one that was cleared.
    EXPECT_EQ(Center()->GetDeviceLoginState(42), 0);
    Center()->SetDeviceLoginState(42, 2);
    EXPECT_EQ(Center()->GetDeviceLoginState(42), 2);
    Center()->ClearDeviceLoginState(42);
    EXPECT_EQ(Center()->GetDeviceLoginState(42), 0);

    const int id = AddDevice("cam", "127.0.0.2");
    // The channel keys below begin with the device ID as text, so the test relies on the first
    // device getting ID 1.
    ASSERT_EQ(id, 1);
    Center()->SetOpenChannel("1:0:0", 1, 1);
    // Keys of devices 12 and 13 also start with the character 1. A prefix comparison that leaves
    // out the colon would reset or remove them together with device 1.
    Center()->SetOpenChannel("12:0:0", 1, 0);
    Center()->SetOpenChannel("13:2", 1, 1);
    Center()->SetChannelRecordFlag("13:2", 1);
    Center()->ResetOpenChannels(1, 0, 0);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int pair[2] = { -1, -1 };
    ASSERT_TRUE(Center()->GetOpenChannel("1:0:0", pair));
    EXPECT_EQ(pair[0], 0);
    ASSERT_TRUE(Center()->GetOpenChannel("12:0:0", pair));
    EXPECT_EQ(pair[0], 1);

    Center()->SetDeviceLoginState(1, 2);
    // Removal takes the device record, its login state and its open channels together; the keys of
    // other devices stay.
    Center()->RemoveDeviceState(1);
    EXPECT_EQ(Center()->GetDeviceInfo(1), nullptr);
    EXPECT_EQ(Center()->GetDeviceLoginState(1), 0);
    EXPECT_FALSE(Center()->GetOpenChannel("1:0:0", pair));
    EXPECT_TRUE(Center()->GetOpenChannel("12:0:0", pair)) << "device 12 is not device 1";
    EXPECT_TRUE(Center()->GetOpenChannel("13:2", pair));
    EXPECT_EQ(Center()->GetChannelRecordFlag("13:2"), 1);
    EXPECT_EQ(Center()->GetChannelRecordFlag("14:2"), 0);
}

TEST_F(DataCenter, PtzCaches)
{
    // Byte 1 carries the preset number and the other bytes the fill value, so out[0] tells which
    // of two writes with the same number was kept. The array is returned by value, and its data()
    // is valid until the end of the calling statement.
    auto record = [](int number, int fill) {
        std::array<uint8_t, CDataCenter::kPtzRecordSize> r {};
        r.fill(static_cast<uint8_t>(fill));
        r[1] = static_cast<uint8_t>(number);
        return r;
    };
    Center()->SetPtzPreset("3:0", record(5, 1).data());
    Center()->SetPtzPreset("3:0", record(5, 2).data());
    Center()->SetPtzPreset("3:0", record(6, 3).data());
    uint8_t out[CDataCenter::kPtzRecordSize] = {};
    ASSERT_TRUE(Center()->FindPtzPreset("3:0", 5, out));
    EXPECT_EQ(out[0], 2) << "a preset of the same number is overwritten";
    Center()->RemovePtzPreset("3:0", 5);
    EXPECT_FALSE(Center()->FindPtzPreset("3:0", 5, out));
    // A null buffer only asks whether the preset exists.
    EXPECT_TRUE(Center()->FindPtzPreset("3:0", 6, nullptr));

    Center()->AddTourPoint("3:0", 1, record(5, 0).data());
    Center()->AddTourPoint("3:0", 1, record(6, 0).data());
    Center()->RemoveTourPoint("3:0", 1, 6, 3);
    EXPECT_EQ(Center()->GetTourPointCount("3:0", 1), 2) << "position 3 of two points deletes nothing";
    // Positions count from 0: preset 5 is at 0 and preset 6 at 1. Position and preset must both
    // match before a point is deleted.
    Center()->RemoveTourPoint("3:0", 1, 5, 1);
    EXPECT_EQ(Center()->GetTourPointCount("3:0", 1), 2) << "the point at 1 names another preset";
    // Position -1 finds the point by its preset alone; preset 5 is left in the tour.
    Center()->RemoveTourPoint("3:0", 1, 6, -1);
    EXPECT_EQ(Center()->GetTourPointCount("3:0", 1), 1);
    Center()->AddTourPoint("3:0", 2, record(5, 0).data());
    // Preset 5 is now the one point in both tour 1 and tour 2, so both drop to 0.
    Center()->RemovePresetFromTours("3:0", 5);
    EXPECT_EQ(Center()->GetTourPointCount("3:0", 1), 0);
    EXPECT_EQ(Center()->GetTourPointCount("3:0", 2), 0);
    // Clearing a tour that is already empty must do no harm.
    Center()->ClearTour("3:0", 2);

    int state[4] = {};
    // -1 means that nothing is stored for the channel yet; 0 is success for both the setter and
    // the getter.
    EXPECT_EQ(Center()->GetChannelPtzState("3:0", state), -1);
    const int values[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(Center()->SetChannelPtzState("3:0", values), 0);
    EXPECT_EQ(Center()->GetChannelPtzState("3:0", state), 0);
    EXPECT_EQ(state[3], 4);
}

TEST_F(DataCenter, LanResults)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    auto lan = [](const char *ip, const char *serial, int vendor) {
        Tesra_LanDeviceInfo info;
        Tesra_InitLanDeviceInfo(&info);
        copyTextField(info.IP, sizeof(info.IP), QByteArray(ip));
        copyTextField(info.SerialNo, sizeof(info.SerialNo), QByteArray(serial));
        info.TcpPort = 34600;
        info.Vendor = vendor;
        return info;
    };
    Tesra_LanDeviceInfo out;
    // Nothing matches, so the result is -1, and the null output must be accepted.
    EXPECT_EQ(Center()->FindLanDevice("x", nullptr), -1);
    // The key is the serial number, an underscore and the MAC. Both entries share one address on
    // purpose, for the lookups by IP below.
    Center()->UpdateLanDevice("SN1_aabbccddeeff", lan("127.0.0.5", "SN1", 0));
    Center()->UpdateLanDevice("SN2_112233445566", lan("127.0.0.5", "SN2", 0));
    // The serial number matches although the MAC differs, which gives 1.
    EXPECT_EQ(Center()->FindLanDevice("SN2_000000000000", &out), 1);
    EXPECT_STREQ(out.SerialNo, "SN2");
    // Here the serial number is unknown and just the MAC matches, which gives 0; the result is the
    // kind of match, not an index.
    EXPECT_EQ(Center()->FindLanDevice("SN3_112233445566", &out), 0);
    EXPECT_EQ(Center()->CountDevicesAtAddress(lan("127.0.0.5", "", 0)), 2);
    EXPECT_EQ(Center()->FindLanDeviceByIP("127.0.0.5", &out), 1);
    // Each take uses up one of the two entries at this address. They are not deleted, so the plain
    // lookup afterwards still finds one.
    EXPECT_EQ(Center()->TakeLanDeviceByIP("127.0.0.5", &out), 1);
    EXPECT_EQ(Center()->TakeLanDeviceByIP("127.0.0.5", &out), 1);
    EXPECT_EQ(Center()->TakeLanDeviceByIP("127.0.0.5", &out), 0) << "taken entries are used up";
    EXPECT_EQ(Center()->FindLanDeviceByIP("127.0.0.5", &out), 1);

    // A search that finds a known device at a new address moves it there.
    Tesra_DeviceInfo d;
    Tesra_InitDeviceInfo(&d);
    // The name equals the address, and both are expected to change together when the device moves.
    copyTextField(d.Name, sizeof(d.Name), QByteArray("127.0.0.7"));
    copyTextField(d.Address, sizeof(d.Address), QByteArray("127.0.0.7"));
    // CloudID and MAC together correspond to the key SN9_a1b2c3d4e5f6 of the search result, which
    // is how the device is recognised at its new address.
    copyTextField(d.CloudID, sizeof(d.CloudID), QByteArray("SN9"));
    copyTextField(d.MAC, sizeof(d.MAC), QByteArray("a1b2c3d4e5f6"));
    ASSERT_TRUE(CDeviceInfoManager::Instance()->insertDevice(&d, true));
    events.Clear();
    Center()->UpdateLanDevice("SN9_a1b2c3d4e5f6", lan("127.0.0.8", "SN9", 0));
    const auto moved = Center()->GetDeviceInfo(d.DeviceID);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->Address, "127.0.0.8");
    EXPECT_STREQ(moved->Name, "127.0.0.8");
    // The port comes from the search result too, set to 34600 in the lambda above.
    EXPECT_EQ(moved->Port, 34600);
    TestEvent changed;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED, 1s, &changed));
    EXPECT_EQ(changed.v[0], d.DeviceID);
    EXPECT_EQ(changed.v[2], 1);

    // Another vendor type is another device.
    events.Clear();
    // The key is the same as before and only the vendor differs, 3 instead of 0. Neither the
    // address may change nor an event be sent.
    Center()->UpdateLanDevice("SN9_a1b2c3d4e5f6", lan("127.0.0.9", "SN9", 3));
    EXPECT_STREQ(Center()->GetDeviceInfo(d.DeviceID)->Address, "127.0.0.8");
    EXPECT_EQ(events.Count(), 0u);
}

TEST_F(DataCenter, SettingsAndPaths)
{
    // The level is held within 1 to 7: "0" becomes 1 and "9" becomes 7. Text that is no number
    // ends at 1, while a missing entry gives the default 4.
    struct Case
    {
        const char *value;
        int level;
    } cases[] = { { "0", 1 }, { "9", 7 }, { "7", 7 }, { "3", 3 }, { "abc", 1 }, { nullptr, 4 } };
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    const QString userIni = home.FilePath("data/users/alice/config.ini");
    for (const Case &c : cases) {
        // The entry is written in lower case and removed in mixed case. If case counted, the "abc"
        // of the case before would remain and the last case would give 1 instead of 4.
        if (c.value)
            ASSERT_TRUE(CIniFile(userIni).SetString("local/fluencylevel", c.value));
        else
            ASSERT_TRUE(CIniFile(userIni).Remove("Local/FluencyLevel"));
        Center()->LoadSettings();
        EXPECT_EQ(Center()->GetFluencyLevel(), c.level) << (c.value ? c.value : "missing");
    }

    ASSERT_TRUE(CIniFile(userIni).SetString("Path/DownloadPath", home.FilePath("dl")));
    // Language, record format and time sync are read from the installation's config.ini, while the
    // paths and the fluency level come from the user's own file.
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Local/Language", "English"));
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("local/recordformat", "1"));
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetBool("Local/AutoSyncSystemTime", false));
    Center()->LoadSettings();
    EXPECT_EQ(Center()->GetDownloadPath(), home.FilePath("dl"));
    EXPECT_EQ(Center()->GetLanguage(), "English");
    EXPECT_EQ(Center()->GetRecordFormat(), 1);
    EXPECT_FALSE(Center()->GetAutoSyncSystemTime());

    // The comma and the blank have to come back as part of one string, not as a list.
    Center()->SetCapturePath(home.FilePath("shots, 2024"));
    Center()->SetRecordPath("/mnt/rec");
    // The file is opened after the teardown, when the paths that were set must have been written.
    CDataCenter::UnInstance();
    CIniFile saved(userIni);
    EXPECT_EQ(saved.String("Path/CapturePath"), home.FilePath("shots, 2024"));
    EXPECT_EQ(saved.String("Path/RecordPath"), "/mnt/rec");
    EXPECT_EQ(saved.String("Path/DownloadPath"), home.FilePath("dl"));

    // The record path is not read back at the next load; a run that does not
    // set it leaves the stored one.
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    Center()->LoadSettings();
    // An empty path in memory must not replace the stored one at the next teardown, which the last
    // checks confirm.
    EXPECT_EQ(Center()->GetRecordPath(), QString());
    Center()->SetCapturePath(home.FilePath("shots"));
    CDataCenter::UnInstance();
    EXPECT_EQ(CIniFile(userIni).String("Path/RecordPath"), "/mnt/rec");
    EXPECT_EQ(CIniFile(userIni).String("Path/CapturePath"), home.FilePath("shots"));
}

// There is a login but no load, so the center never took the path from the file. A teardown that
// wrote its own unloaded value would wipe out the stored one.
TEST_F(DataCenter, TeardownBeforeTheLoadKeepsSavedPaths)
{
    ASSERT_TRUE(Center()->SetLoginedUser(User("alice")));
    const QString userIni = home.FilePath("data/users/alice/config.ini");
    ASSERT_TRUE(CIniFile(userIni).SetString("Path/CapturePath", "/keep/me"));
    CDataCenter::UnInstance();
    EXPECT_EQ(CIniFile(userIni).String("Path/CapturePath"), "/keep/me");
    EXPECT_EQ(CDataCenter::UserFolder(), QString()) << "nobody is logged in after the teardown";
}

// A host thread keeps reading while another logs users in and out: every
// record it holds stays readable, whole, whatever store it came from.
TEST_F(DataCenter, HostReadsWhileTheUserChanges)
{
    for (const QByteArray &name : { QByteArray("alice"), QByteArray("bob") }) {
        ASSERT_TRUE(Center()->SetLoginedUser(User(name)));
        // Each store gets the device IDs 1 to 10, so the reader finds the same IDs whichever user
        // is logged in.
        for (int i = 0; i < 10; ++i)
            AddDevice(name + QByteArray::number(i), "127.0.0.2");
        Tesra_DeviceGroupInfo group {};
        copyTextField(group.Name, sizeof(group.Name), name);
        ASSERT_TRUE(CDeviceInfoManager::Instance()->insertGroup(&group));
    }
    std::atomic<bool> stop { false };
    std::atomic<long> seen { 0 };
    // The reader only adds up what it finds, as the user may change between two calls and a lookup
    // may come back empty.
    std::thread reader([&] {
        while (!stop) {
            // The shared pointer keeps this center alive for the whole round, and each record is
            // likewise held by the pointer it was returned in.
            const auto center = CDataCenter::Instance();
            for (int id = 1; id <= 10; ++id) {
                if (const auto d = center->GetDeviceInfo(id))
                    seen += d->Port == 34567 && (d->Name[0] == 'a' || d->Name[0] == 'b');
                if (const auto g = center->GetGroupInfo(id % 2))
                    seen += g->Name[0] != 0;
            }
            // The walk continues from a position kept by the center, so a login in the middle may
            // change the store under it; each step must still give a readable record or end the
            // loop.
            for (auto d = center->GetFirstDevice(); d; d = center->GetNextDevice())
                seen += d->Port == 34567;
            for (const auto &g : center->GetGroupList())
                seen += g->ID >= 0;
            // Fills a record owned by the caller, unlike the lookups above that hand out pointers.
            Tesra_DeviceInfo copy;
            if (center->CopyDeviceInfo(3, &copy))
                seen += copy.DeviceID == 3;
        }
    });
    // No load is waited for, so a login or a new load can meet one that is still running. The last
    // round, i = 49, is odd and leaves alice logged in.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(Center()->SetLoginedUser(User(i % 2 ? "alice" : "bob")));
        Center()->StartLoad();
    }
    // Any of the loads may have sent this event, so it does not prove that the last one is done;
    // the StopLoad loop below does the waiting.
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 5s));
    // Must come before join, or the reader's loop would never end.
    stop = true;
    reader.join();
    EXPECT_GT(seen.load(), 0);
    // StopLoad returns false as long as it could not finish, so it is repeated before the tables
    // are checked.
    while (!Center()->StopLoad()) { }
    EXPECT_EQ(Center()->GetDeviceCount(), 10);
    EXPECT_NE(Center()->GetDeviceByName("alice3"), nullptr);
}

TEST_F(DataCenter, TheLoggedInUserCannotBeRemoved)
{
    Tesra_UserInfo alice = User("alice");
    Tesra_UserInfo bob = User("bob");
    ASSERT_GT(Center()->InsertUser(&alice), 0);
    ASSERT_GT(Center()->InsertUser(&bob), 0);
    // Both users log in once so that both have a folder with a store; alice comes last and is the
    // one who can't be removed.
    ASSERT_TRUE(Center()->SetLoginedUser(bob));
    AddDevice("bob cam", "127.0.0.2");
    ASSERT_TRUE(Center()->SetLoginedUser(alice));
    AddDevice("alice cam", "127.0.0.2");

    EXPECT_EQ(Center()->DeleteUserByName("alice"), TESRA_CLIENT_ERROR_USER_LOGGED_IN);
    EXPECT_NE(Center()->GetUserByName("alice"), nullptr);
    EXPECT_TRUE(QFile::exists(home.FilePath("data/users/alice/devices.db")));
    EXPECT_EQ(Center()->GetDeviceCount(), 1) << "his open stores stay in use";
    // Goes beyond reading: after the refused removal the open store must still accept new devices.
    AddDevice("alice cam 2", "127.0.0.3");
    EXPECT_EQ(Center()->GetDeviceCount(), 2);

    EXPECT_EQ(Center()->DeleteUserByName("bob"), 1) << "another user goes, with his folder";
    EXPECT_EQ(Center()->GetUserByName("bob"), nullptr);
    EXPECT_FALSE(QDir(home.FilePath("data/users/bob")).exists());
}
