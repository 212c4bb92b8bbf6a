/*
 * Sends the XML-backed stores through real files in a temporary home and pins down their result
 * codes, defaults and handling of duplicates. Typically a test fills a store or writes hand-made
 * XML through the fixture, saves or loads it, and checks the values in a second, fresh object, so
 * that nothing in memory can stand in for what the file holds. Codes are compared as exact
 * numbers: -101 for a null or unset path, -102 for a file that cannot be opened or parsed, -201
 * for another root element, and -202, -401 or -402 for a missing attribute. One store often goes
 * through several loads in a row, so later checks depend on what the earlier calls kept or
 * cleared.
 */
#include "CTestHost.h"
#include "stores/CXmlAlarmLinkManager.h"
#include "stores/CXmlBackUpManager.h"
#include "stores/CXmlBackupPeriodTimeManager.h"
#include "stores/CXmlDrivesInfo.h"
#include "stores/CXmlUserInfo.h"
#include "stores/CXmlUserList.h"
#include "stores/XMLMonitorScheme.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

namespace {

// GoogleTest builds a new fixture object for each test, so each has its own CTempHome and names
// such as root.xml can recur between tests.
struct XmlStore : ::testing::Test
{
    CTempHome home;

    // The returned bytes are a temporary. Passed straight into a store call they live until that
    // full expression ends; a pointer taken from them must not be kept longer.
    QByteArray File(const char *name) const { return home.FilePath(name).toUtf8(); }
    // Returns the path so that a call can be nested inside LoadFromFile. WriteOnly truncates, so a
    // second write under one name replaces the first, and the QFile destructor flushes and closes
    // before the caller gets to use the path. The open is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QByteArray Write(const char *name, const QByteArray &text) const
    {
        QFile f(home.FilePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return File(name);
    }
    // A file that cannot be opened reads as empty, which would satisfy a check that some text is
    // absent. Tests therefore assert that the save succeeded before they look at the text.
    QByteArray Read(const char *name) const
    {
        QFile f(home.FilePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// ---------------------------------------------------------------- alarm link

TEST_F(XmlStore, AlarmLinksSaveAndLoadBack)
{
    CXmlAlarmLinkManager store;
    CXmlAlarmDevice *dev = store.AddAlarmLink(12, 3, 0);
    CXmlAlarmKindSet *motion = dev->AddKindSet(1);
    motion->AlarmRecord = 1;
    motion->TimeBefore = 5;
    motion->Sound = 1;
    CXmlAlarmPolicy policy;
    policy.DevID = -1; // written unsigned, read back as it was
    policy.Channel = 2;
    policy.window = 4;
    policy.Prepoint = 7;
    policy.stayTime = 30;
    policy.Decoder = 9;
    policy.DecoderChanner = 1;
    motion->AddPolicy(policy);
    // The same record goes in twice with another channel, so AddPolicy has to keep a copy of its
    // own. It ends up holding channel 3 and serves below as the expected value for the policy read
    // back.
    policy.Channel = 3;
    motion->AddPolicy(policy);
    // Does two jobs: its kind set is left untouched, to show that an empty set survives the file,
    // and its device number 2 is smaller than 12, which makes the order check below meaningful.
    store.AddAlarmLink(2, 0, 1)->AddKindSet(3);
    CXmlAlarmGlobalSet *global = store.AddGlobalSet(0);
    global->Enable = 1;
    // Quotes, ampersand and angle brackets are special in XML, so this path comes back intact only
    // if it is escaped on writing and decoded on reading.
    std::strcpy(global->SoundPath, "/sounds/a \"b\" & <c>.wav");
    ASSERT_EQ(store.SaveToFile(File("alarmlink.xml")), 0);
    EXPECT_TRUE(Read("alarmlink.xml").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));

    CXmlAlarmLinkManager back;
    ASSERT_EQ(back.LoadFromFile(File("alarmlink.xml")), 0);
    EXPECT_EQ(back.AlarmLinkCount(), 2);
    const CXmlAlarmDevice *entry = back.FindAlarmLink(12, 3, 0);
    ASSERT_NE(entry, nullptr);
    const CXmlAlarmKindSet *set = entry->FindKindSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->TimeBefore, 5);
    // Never set above, so 60 is the default of a new kind set, written out and read back like any
    // other value.
    EXPECT_EQ(set->TimeAfter, 60);
    EXPECT_EQ(set->PolicyCount(), 2);
    CXmlAlarmPolicy read;
    // Policies are looked up by device and channel and copied out to the caller. Finding the entry
    // under -1 shows that the sign is restored before the key is used.
    ASSERT_EQ(set->FindPolicy(-1, 3, &read), 0);
    // Field by field: the record has padding, which no copy has to keep.
    EXPECT_EQ(read.DevID, policy.DevID);
    EXPECT_EQ(read.Channel, policy.Channel);
    EXPECT_EQ(read.Prepoint, policy.Prepoint);
    EXPECT_EQ(read.window, policy.window);
    EXPECT_EQ(read.stayTime, policy.stayTime);
    EXPECT_EQ(read.Decoder, policy.Decoder);
    EXPECT_EQ(read.DecoderChanner, policy.DecoderChanner);
    EXPECT_TRUE(back.FindAlarmLink(2, 0, 1)->FindKindSet(3)->IsEmpty());
    EXPECT_STREQ(back.FindGlobalSet(0)->SoundPath, "/sounds/a \"b\" & <c>.wav");
    EXPECT_EQ(back.FindGlobalSet(1), nullptr);

    // Key-text order: "12:3:0" before "2:0:1".
    EXPECT_EQ(back.GetFirstAlarmLink()->DevID, 12);
    // The first characters, 1 against 2, settle the text comparison, although 12 is the larger
    // number. GetFirstAlarmLink sets the cursor that these calls move on, and null marks the end.
    EXPECT_EQ(back.GetNextAlarmLink()->DevID, 2);
    EXPECT_EQ(back.GetNextAlarmLink(), nullptr);

    // The caller owns the clone. It holds equal contents in entries of its own, hence the
    // different addresses checked below.
    std::unique_ptr<CXmlAlarmLinkManager> clone(back.Clone());
    EXPECT_EQ(clone->FindAlarmLink(12, 3, 0)->FindKindSet(1)->PolicyCount(), 2);
    EXPECT_NE(clone->FindAlarmLink(12, 3, 0), back.FindAlarmLink(12, 3, 0));
}

TEST_F(XmlStore, AlarmLinkResultsForBadFiles)
{
    CXmlAlarmLinkManager store;
    // This one entry is the witness for the calls that follow: it shows which failures leave the
    // old contents alone and which clear them.
    store.AddAlarmLink(1, 1, 0);
    EXPECT_EQ(store.LoadFromFile(nullptr), -101);
    EXPECT_EQ(store.LoadFromFile(File("missing.xml")), -102);
    EXPECT_EQ(store.LoadFromFile(Write("broken.xml", "<AlarmLink><AlarmDevice")), -102);
    // Nested past what a read takes: refused before TinyXML recurses into it.
    EXPECT_EQ(store.LoadFromFile(
                  Write("deep.xml", "<AlarmLink>" + QByteArray("<AlarmDevice>").repeated(1000000) + "</AlarmLink>")),
        -102);
    EXPECT_EQ(store.AlarmLinkCount(), 1); // unchanged
    EXPECT_EQ(store.SaveToFile(nullptr), -101);
    // This file parses, so the load gets past the point where the old contents are dropped. Unlike
    // the -102 cases, it leaves the store empty.
    EXPECT_EQ(store.LoadFromFile(Write("root.xml", "<Other/>")), -201);
    EXPECT_EQ(store.AlarmLinkCount(), 0);

    // Two elements of one key load as one entry with the second's values;
    // non-numeric text reads as 0.
    const char *twice = "<AlarmLink>"
                        "<AlarmDevice DevID=\"12\" Channel=\"3\" ChannelType=\"0\"/>"
                        "<AlarmDevice DevID=\"12\" Channel=\"3\" ChannelType=\"0\">"
                        "<VideoLost AlarmRecord=\"1\" TimeBefore=\"2\" TimeAfter=\"3\" Emap=\"0\" Capture=\"0\" "
                        "Sound=\"0\"/></AlarmDevice>"
                        "<AlarmDevice DevID=\"abc\" Channel=\"1\" ChannelType=\"0\"/>"
                        "</AlarmLink>";
    ASSERT_EQ(store.LoadFromFile(Write("twice.xml", twice)), 0);
    // Three elements give two keys: 12:3:0 twice, and 0:1:0 because "abc" reads as 0.
    EXPECT_EQ(store.AlarmLinkCount(), 2);
    EXPECT_EQ(store.FindAlarmLink(12, 3, 0)->FindKindSet(3)->TimeAfter, 3);
    EXPECT_TRUE(store.HasAlarmLink(0, 1, 0));

    // A kind element without TimeBefore ends the read; what came before stays.
    const char *missing = "<AlarmLink>"
                          "<AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\"/>"
                          "<AlarmDevice DevID=\"2\" Channel=\"0\" ChannelType=\"0\">"
                          "<MotionDetecet AlarmRecord=\"1\" TimeAfter=\"3\" Emap=\"0\" Capture=\"0\" Sound=\"0\"/>"
                          "</AlarmDevice><AlarmDevice DevID=\"3\" Channel=\"0\" ChannelType=\"0\"/></AlarmLink>";
    // The read stops inside device 2, so device 1 is present and device 3 is never reached. A
    // caller that gets -401 is left with a partly filled store, not with the one it had before.
    EXPECT_EQ(store.LoadFromFile(Write("missing-attr.xml", missing)), -401);
    EXPECT_TRUE(store.HasAlarmLink(1, 0, 0));
    EXPECT_FALSE(store.HasAlarmLink(3, 0, 0));
}

TEST_F(XmlStore, AnEntryWithOnlyVideoLossIsWrittenAsSuch)
{
    CXmlAlarmLinkManager store;
    // Kind 3 is the one stored as a VideoLost element. Nothing is set on it, so the 10 and 60
    // expected below are the defaults for the times before and after.
    store.AddAlarmLink(4, 1, 0)->AddKindSet(3);
    ASSERT_EQ(store.SaveToFile(File("out.xml")), 0);
    const QByteArray text = Read("out.xml");
    EXPECT_TRUE(text.contains("<AlarmSet />")) << text.constData();
    EXPECT_TRUE(text.contains("<AlarmDevice DevID=\"4\" Channel=\"1\" ChannelType=\"0\">")) << text.constData();
    EXPECT_TRUE(text.contains("<VideoLost AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" "
                              "Capture=\"0\" Sound=\"0\" />"))
        << text.constData();
    // Spelled as in the load test above, where the reader acts on this element. With any other
    // spelling this check would pass without testing anything.
    EXPECT_FALSE(text.contains("MotionDetecet"));
}

TEST_F(XmlStore, KindSetPoliciesAndCursor)
{
    CXmlAlarmKindSet set(1);
    CXmlAlarmPolicy p;
    // An empty set answers -1 at once, so the same return code serves as the loop condition below.
    EXPECT_EQ(set.GetFirstPolicy(&p), -1);
    for (int ch = 0; ch < 3; ++ch) {
        p.DevID = 5;
        p.Channel = static_cast<int16_t>(ch);
        set.AddPolicy(p);
    }
    int seen = 0;
    // GetFirstPolicy rewinds the cursor and GetNextPolicy advances it, each copying an entry into
    // p. Channels have to come back as 0, 1, 2.
    for (int r = set.GetFirstPolicy(&p); r == 0; r = set.GetNextPolicy(&p))
        EXPECT_EQ(p.Channel, seen++);
    // Needed because a loop that never ran would have failed nothing.
    EXPECT_EQ(seen, 3);
    p.stayTime = 9;
    // The entry to change is chosen by the first two arguments: device 5 with channel 1 exists,
    // device 6 does not.
    EXPECT_EQ(set.UpdatePolicy(5, 1, p), 0);
    EXPECT_EQ(set.UpdatePolicy(6, 1, p), -1);
    EXPECT_EQ(set.RemovePolicy(5, 0), 0);
    EXPECT_EQ(set.RemovePolicy(5, 0), -1);
    EXPECT_EQ(set.CopyFrom(nullptr), -1);
}

// ---------------------------------------------------------------- backup

TEST_F(XmlStore, BackupSettingsReadTheirValues)
{
    CXmlBackUpManager store;
    EXPECT_EQ(store.SaveToFile(), -101); // before any load
    EXPECT_EQ(store.LoadFromFile(nullptr), -101);
    EXPECT_EQ(store.LoadFromFile(File("none.xml")), -102);
    EXPECT_EQ(store.LoadFromFile(Write("root.xml", "<Backup/>")), -201);

    const char *text = "<BackupManager><Maininfo Name=\"elevenchars\" Cover=\"5\" Reservetime=\"7\" "
                       "Linkpackettime=\"2\"><Disk Diskid=\"3\"/><Disk/></Maininfo>"
                       "<ChannelS><Channel DevID=\"1\" ChannelNo=\"2\" Name=\"a\" channeltype=\"1\"/>"
                       "<Channel DevID=\"1\" ChannelNo=\"3\" Name=\"b\"/><Channel DevID=\"9\"/>"
                       "<Channel DevID=\"1\" ChannelNo=\"4\" Name=\"c\"/></ChannelS></BackupManager>";
    // The third channel has neither ChannelNo nor Name and ends the read with -202. The two before
    // it stay and the one after it is never reached, so two channels remain. The second channel
    // shows that channeltype may be absent without an error.
    EXPECT_EQ(store.LoadFromFile(Write("backup.xml", text)), -202);
    EXPECT_EQ(store.PacketTime, 0); // missing: 0, not 15
    // The file says 5, but the value is stored as 1.
    EXPECT_EQ(store.Cover, 1);
    EXPECT_EQ(store.Reservetime, 7);
    // The Disk element without a Diskid still counts and is entered as disk 0, beside disk 3.
    EXPECT_EQ(store.DiskCount(), 2);
    EXPECT_TRUE(store.HasDisk(0));
    EXPECT_EQ(store.ChannelCount(), 2);
    EXPECT_TRUE(store.HasChannel(1, 3));
    EXPECT_EQ(store.GetFirstChannel()->channeltype, 1);

    // A shorter name leaves nothing of the longer one.
    EXPECT_EQ(store.LoadFromFile(Write("short.xml", "<BackupManager><Maininfo Name=\"ab\"/></BackupManager>")), 0);
    EXPECT_STREQ(store.Name(), "ab");
    // Together with the two letters this covers 256 bytes, so the name buffer must be at least
    // that long. Copying just "ab" and its terminator over "elevenchars" would leave "venchars"
    // behind from index 3, which a string comparison alone would not notice.
    EXPECT_EQ(std::memcmp(store.Name() + 2, std::string(254, '\0').data(), 254), 0);
    // The two channels of the previous load are gone: a load replaces the lists and does not add
    // to them.
    EXPECT_EQ(store.ChannelCount(), 0);

    // What is saved loads back.
    store.AddChannel(4, 5, "Eingang", 2);
    store.AddDisk(8);
    store.PacketTime = 20;
    // Takes no path and writes to the file loaded last, here short.xml, which is why that name is
    // read back below.
    ASSERT_EQ(store.SaveToFile(), 0);
    CXmlBackUpManager back;
    ASSERT_EQ(back.LoadFromFile(File("short.xml")), 0);
    EXPECT_EQ(back.PacketTime, 20);
    EXPECT_STREQ(back.Name(), "ab");
    ASSERT_EQ(back.ChannelCount(), 1);
    EXPECT_STREQ(back.GetFirstChannel()->Name, "Eingang");
    EXPECT_EQ(back.GetFirstDisk()->Diskid, 8);
}

TEST_F(XmlStore, BackupPeriodsNumberTheirPeriods)
{
    CXmlBackupPeriodTimeManager store;
    EXPECT_EQ(store.SaveToFile(), -101);
    EXPECT_EQ(store.LoadFromFile(File("none.xml")), -102);
    EXPECT_EQ(store.WeekCount(), 0);
    const char *text = "<BackupManager><Weeks><Week WeekNo=\"2\"><Period Status=\"1\" StartTime=\"10\" "
                       "EndTime=\"20\"/><Period/><Period Status=\"x\" StartTime=\"30\"/></Week></Weeks>"
                       "</BackupManager>";
    ASSERT_EQ(store.LoadFromFile(Write("period.xml", text)), 0);
    CXmlBackupWeek *week = store.FindWeek(2);
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->PeriodCount(), 3);
    // Periods carry no number in the file; their position supplies it, counting from 0. The empty
    // Period in the middle takes number 1, so the start time of 30 belongs to period 2.
    EXPECT_EQ(week->FindPeriod(2)->StartTime, 30);
    EXPECT_EQ(week->FindPeriod(2)->Status, 0);
    EXPECT_EQ(week->FindPeriod(0)->EndTime, 20);

    ASSERT_EQ(store.SaveToFile(), 0);
    CXmlBackupPeriodTimeManager back;
    ASSERT_EQ(back.LoadFromFile(File("period.xml")), 0);
    EXPECT_EQ(back.FindWeek(2)->FindPeriod(0)->EndTime, 20);
    // The empty period has to be written too, or the third one would come back as number 1.
    EXPECT_EQ(back.FindWeek(2)->PeriodCount(), 3);
}

// ---------------------------------------------------------------- monitor scheme

TEST_F(XmlStore, MonitorSchemeTasksAndProjects)
{
    XMLMonitorScheme scheme;
    EXPECT_EQ(scheme.AddTask("a", 4)->id, 1);
    EXPECT_EQ(scheme.AddTask("b", 1)->id, 2);
    // This overload takes a ready task and returns the id instead of a pointer. The test keeps no
    // pointer to the task, so freeing it is left to the scheme.
    EXPECT_EQ(scheme.AddTask(new XMLTask("c", 1)), 3);
    XMLProject *project = scheme.AddProject("p");
    project->AddItemTask(2, 10, 20);
    project->AddItemTask(1, 30, 40);
    project->AddItemTask(2, 50, 60);
    scheme.AddProject("q")->AddItemTask(2, 0, 1);
    // Removing a task also removes its entries from the projects. Project p loses two of its three
    // and keeps the one for task 1; q loses its single entry.
    EXPECT_EQ(scheme.RemoveTaskById(2), 0);
    EXPECT_EQ(scheme.FindProject("p")->ItemTaskCount(), 1);
    EXPECT_EQ(scheme.FindProject("q")->ItemTaskCount(), 0);
    EXPECT_EQ(scheme.RemoveTask("zz"), -1);
    // The cast selects the overload that takes a name; a null name gives no project.
    EXPECT_EQ(scheme.AddProject(static_cast<const char *>(nullptr)), nullptr);

    XMLTask *task = scheme.FindTask("a");
    EXPECT_EQ(task->GetWindow(0), nullptr); // no window until they are made
    // 64 windows are the most a task can have. The refused call makes none, so the valid call
    // after it is what GetWindow(2) depends on.
    EXPECT_EQ(task->SetWindowCount(65), -1);
    ASSERT_EQ(task->SetWindowCount(4), 0);
    XMLWindow *window = task->GetWindow(2);
    window->AddChannel(7, 1, 0, 10, 0);
    window->AddChannel(7, 2, 1, 10, 3);
    window->AddChannel(8, 1, 0, 10, 0);
    // With false the current channel is returned and the turn stays where it is; with true it
    // moves on first. From 7/1 the calls give 7/2, then 8/1, then wrap round to 7/1.
    EXPECT_EQ(window->GetTurnChannel(false)->no, 1);
    EXPECT_EQ(window->GetTurnChannel(true)->no, 2);
    EXPECT_EQ(window->GetTurnChannel(true)->id, 8);
    EXPECT_EQ(window->GetTurnChannel(true)->id, 7);
    EXPECT_EQ(task->GetWindow(64), nullptr);

    ASSERT_EQ(scheme.SaveToFile(), -101); // no path yet
    const QByteArray path = Write("scheme.xml", "<MonitorScheme/>");
    // Also gives the scheme the path that the later save without arguments writes to. The id
    // counter starts over as well: it had reached 3, yet the next task gets 1.
    ASSERT_EQ(scheme.LoadFromFile(path), 0); // a load replaces everything
    EXPECT_EQ(scheme.TaskCount(), 0);
    EXPECT_EQ(scheme.AddTask("again", 2)->id, 1);
    XMLTask *again = scheme.FindTask("again");
    // Must come before GetWindow(1): the count passed to AddTask makes no windows by itself.
    again->SetWindowCount(2);
    again->GetWindow(1)->AddChannel(3, 4, 0, 15, 2);
    scheme.AddProject("night")->AddItemTask(1, -1, 86399);
    ASSERT_EQ(scheme.SaveToFile(), 0);

    XMLMonitorScheme back;
    ASSERT_EQ(back.LoadFromFile(path), 0);
    // The counter is stored in the file and holds the last id given out, not the next one.
    EXPECT_EQ(back.IdCreator(), 1);
    XMLTask *loaded = back.FindTaskById(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "again");
    EXPECT_EQ(loaded->windows, 2);
    // Windows keep their positions: the channel was put in window 1, so window 0 has to come back
    // empty rather than receive it.
    EXPECT_EQ(loaded->GetWindow(0)->ChannelCount(), 0);
    ASSERT_EQ(loaded->GetWindow(1)->ChannelCount(), 1);
    EXPECT_EQ(loaded->GetWindow(1)->GetFirstChannel()->presetPos, 2);
    // A negative start time survives the file and can still be used as part of the lookup key.
    EXPECT_EQ(back.FindProject("night")->FindItemTask(1, -1)->endTime, 86399);
    std::unique_ptr<XMLTask> clone(loaded->Clone());
    EXPECT_NE(clone->GetWindow(1), loaded->GetWindow(1));
    EXPECT_EQ(clone->GetWindow(1)->ChannelCount(), 1);
    back.DeleteAllTasks();
    // Deleting the tasks resets the id counter too, otherwise this task would get 2.
    EXPECT_EQ(back.AddTask("x", 1)->id, 1);
}

TEST_F(XmlStore, MonitorSchemeReadErrors)
{
    XMLMonitorScheme scheme;
    EXPECT_EQ(scheme.LoadFromFile(nullptr), -101);
    // LastError describes the most recent load, so it is read straight after each call.
    EXPECT_STREQ(scheme.LastError(), "Invalid Param");
    EXPECT_EQ(scheme.LoadFromFile(File("none.xml")), -102);
    EXPECT_STREQ(scheme.LastError(), "Load File Failed");
    EXPECT_EQ(scheme.LoadFromFile(Write("root.xml", "<Scheme/>")), -201);
    EXPECT_STREQ(scheme.LastError(), "Not Found Root Node");

    // Window 6 of a four-window task is skipped; a channel without presetPos ends the read.
    const char *text = "<MonitorScheme><Tasks idCreator=\"5\">"
                       "<Task id=\"5\" name=\"t\" windows=\"4\"><Window wndNO=\"6\"><Channel id=\"1\"/></Window>"
                       "<Window wndNO=\"1\"><Channel id=\"1\" no=\"2\" subStream=\"0\" timeSpan=\"5\"/></Window>"
                       "</Task></Tasks></MonitorScheme>";
    // The channel in window 6 lacks nearly everything, yet the error names presetPos from window
    // 1. The window number is therefore checked before the channels inside are read.
    EXPECT_EQ(scheme.LoadFromFile(Write("bad.xml", text)), -202);
    EXPECT_STREQ(scheme.LastError(), "Not Found Attribute=[presetPos]");
    // The task is already in the scheme when the read fails, so a load that returned an error can
    // leave tasks behind.
    ASSERT_NE(scheme.FindTaskById(5), nullptr);
    EXPECT_EQ(scheme.FindTaskById(5)->GetWindow(0)->ChannelCount(), 0);

    // A count above 64 is kept, with no window made.
    const char *wide = "<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"w\" windows=\"65\">"
                       "<Window wndNO=\"1\"/></Task></Tasks></MonitorScheme>";
    ASSERT_EQ(scheme.LoadFromFile(Write("wide.xml", wide)), 0);
    // The windows field is therefore no proof that windows exist. Code that counts up to it must
    // expect null from GetWindow.
    EXPECT_EQ(scheme.FindTask("w")->windows, 65);
    EXPECT_EQ(scheme.FindTask("w")->GetWindow(0), nullptr);
}

// ---------------------------------------------------------------- drives and users

TEST_F(XmlStore, DrivesKeepOneEntryPerPath)
{
    CXmlDrivesInfo drives;
    const char *text = "<DrivesInfo><Drive FilePath=\"/mnt/a\"/><Drive FilePath=\"/mnt/ä\"/>"
                       "<Drive FilePath=\"/mnt/a\"/></DrivesInfo>";
    ASSERT_EQ(drives.LoadFromFile(Write("drives.xml", text)), 0);
    // The repeated path is dropped without failing the load, while the path with the umlaut is a
    // separate entry.
    EXPECT_EQ(drives.PathCount(), 2);
    QString path;
    ASSERT_EQ(drives.GetFirstPath(&path), 0);
    ASSERT_EQ(drives.GetNextPath(&path), 0);
    EXPECT_EQ(path, QString::fromUtf8("/mnt/ä"));
    EXPECT_EQ(drives.GetNextPath(&path), -1);
    // AddPath reports a duplicate as false, unlike the cursor calls, where 0 means success.
    EXPECT_FALSE(drives.AddPath("/mnt/a"));
    ASSERT_EQ(drives.SaveToFile(File("saved.xml")), 0);
    CXmlDrivesInfo back;
    ASSERT_EQ(back.LoadFromFile(File("saved.xml")), 0);
    EXPECT_TRUE(back.HasPath(QString::fromUtf8("/mnt/ä")));
    EXPECT_EQ(back.LoadFromFile(File("none.xml")), -102);
    // A file that cannot be opened leaves the loaded paths in place.
    EXPECT_EQ(back.PathCount(), 2);
    EXPECT_EQ(back.LoadFromFile(Write("bad.xml", "<DrivesInfo><Drive/></DrivesInfo>")), -202);
    EXPECT_EQ(back.LoadFromFile(nullptr), -101);
}

TEST_F(XmlStore, UserInformationAndItsDevices)
{
    CXmlUserInfo info;
    CXmlUserInfo::Device device;
    // TinyXML writes the control character as a reference XML does not
    // allow; the file still loads.
    std::strcpy(device.DeviceName, "Tor\x01");
    std::strcpy(device.DeviceIP, "127.0.0.2");
    // Above 32767 on purpose: passed through a signed 16-bit value it would come back as -30969.
    // UserPower at 65535 tests the same and would turn into -1.
    device.DevicePort = 34567;
    EXPECT_EQ(info.AddDevice(device), 0);
    // The same device a second time is refused and the list stays at one entry.
    EXPECT_EQ(info.AddDevice(device), -1);
    EXPECT_EQ(info.DeviceCount(), 1);
    info.UserID = 4;
    std::strcpy(info.UserName, "alice");
    std::strcpy(info.UserPassword, "hunter2");
    std::strcpy(info.UserPhone, "+49 1");
    info.UserPower = 65535;
    ASSERT_EQ(info.SaveToFile(File("user.xml")), 0);
    // The password is not in the file in clear.
    EXPECT_FALSE(Read("user.xml").contains("hunter2"));

    CXmlUserInfo back;
    ASSERT_EQ(back.LoadFromFile(File("user.xml")), 0);
    EXPECT_EQ(back.UserID, 4);
    EXPECT_STREQ(back.UserName, "alice");
    EXPECT_STREQ(back.UserPassword, "") << "the password is only checked, never read back";
    // UserPassword is empty after a load, so the check has to work from the PasswordHash taken
    // from the file.
    EXPECT_TRUE(back.CheckPassword("hunter2"));
    EXPECT_FALSE(back.CheckPassword("hunter3"));
    EXPECT_TRUE(QByteArray(back.PasswordHash).startsWith("pbkdf2-sha256$"));
    EXPECT_EQ(back.UserPower, 65535);
    CXmlUserInfo::Device read;
    ASSERT_EQ(back.GetFirstDevice(&read), 0);
    EXPECT_EQ(read.DevicePort, 34567);
    EXPECT_STREQ(read.DeviceName, "Tor\x01");
    EXPECT_EQ(back.RemoveDevice("127.0.0.2"), 0);
    EXPECT_FALSE(back.HasDevice("127.0.0.2"));

    // Without UserPhone: -402, and the texts stay as they were.
    const char *noPhone = "<Userinfo UserName=\"bob\" PicturePath=\"p\" UserPassword=\"\" UserID=\"1\" "
                          "UserType=\"1\" UserPower=\"1\"/>";
    EXPECT_EQ(back.LoadFromFile(Write("nophone.xml", noPhone)), -402);
    EXPECT_STREQ(back.UserName, "alice");
    // The file has UserID 1, but the missing phone stops the read before the numbers are taken.
    EXPECT_EQ(back.UserID, 4);
    const char *noPower = "<Userinfo UserName=\"bob\" PicturePath=\"p\" UserPhone=\"1\" UserPassword=\"\" "
                          "UserID=\"9\" UserType=\"1\"/>";
    // The phone is present here, so the read gets as far as the numbers and stops at UserPower.
    // After -401 the object mixes a new UserID with the old texts, because the texts are taken
    // over later.
    EXPECT_EQ(back.LoadFromFile(Write("nopower.xml", noPower)), -401);
    EXPECT_EQ(back.UserID, 9); // numbers are taken as they are read
    EXPECT_STREQ(back.UserName, "alice");
    EXPECT_EQ(back.LoadFromFile(Write("root.xml", "<User/>")), -201);
}

TEST_F(XmlStore, UserListIdsAndNames)
{
    CXmlUserList list;
    CXmlUserList::Entry a;
    std::strcpy(a.UserName, "Alice");
    EXPECT_EQ(list.AddUser(&a), 1);
    CXmlUserList::Entry b;
    std::strcpy(b.UserName, "aLICE");
    // Names are compared without regard to case when adding. The refused entry uses up no id:
    // GlobalID, the next id to give out, stays at 2 and Bob receives it.
    EXPECT_EQ(list.AddUser(&b), -1);
    EXPECT_EQ(list.GlobalID, 2);
    EXPECT_TRUE(list.HasUser("ALICE"));
    EXPECT_EQ(list.RemoveUserByName("alice"), -1); // exact for removal
    std::strcpy(b.UserName, "Bob");
    EXPECT_EQ(list.AddUser(&b), 2);
    ASSERT_EQ(list.SaveToFile(File("users.xml")), 0);

    CXmlUserList back;
    ASSERT_EQ(back.LoadFromFile(File("users.xml")), 0);
    EXPECT_EQ(back.GlobalID, 3);
    CXmlUserList::Entry found;
    ASSERT_EQ(back.FindUser(2, &found), 0);
    EXPECT_STREQ(found.UserName, "Bob");

    // Walking with the erase flag empties the list entry by entry.
    CXmlUserList::Entry e;
    ASSERT_EQ(back.GetFirstUser(&e), 0);
    EXPECT_EQ(e.UserID, 1);
    // With the flag set, the entry the cursor stands on is erased before moving on. This call
    // erases user 1 and returns user 2; the next erases user 2 and returns -1, so the last entry
    // goes even though nothing is left to return.
    ASSERT_EQ(back.GetNextUser(&e, true), 0);
    EXPECT_EQ(e.UserID, 2);
    EXPECT_EQ(back.UserCount(), 1);
    EXPECT_EQ(back.GetNextUser(&e, true), -1);
    EXPECT_EQ(back.UserCount(), 0);

    // An id in the file ahead of GlobalID is never handed out twice.
    const char *ahead = "<Userinfo><GlobalID ID=\"1\"/><User UserID=\"1\" UserName=\"x\"/>"
                        "<User UserID=\"2\" UserName=\"y\"/></Userinfo>";
    ASSERT_EQ(back.LoadFromFile(Write("ahead.xml", ahead)), 0);
    std::strcpy(e.UserName, "z");
    // The file claims that 1 is the next id although 1 and 2 are taken, so the counter has to move
    // past the highest id found.
    EXPECT_EQ(back.AddUser(&e), 3);
    EXPECT_EQ(back.UserCount(), 3);
    EXPECT_EQ(back.LoadFromFile(Write("noid.xml", "<Userinfo><GlobalID/></Userinfo>")), -401);
    EXPECT_EQ(back.LoadFromFile(Write("noname.xml", "<Userinfo><User UserID=\"1\"/></Userinfo>")), -402);
}
