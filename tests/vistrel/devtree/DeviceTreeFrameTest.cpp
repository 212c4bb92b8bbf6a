// The tree frame over the usage kinds: clicks, double clicks, context menus,
// command codes, renaming, removal, filter and sort.
#include "DeviceTreeTestSupport.h"

#include "ui/FilterWidget.h"
#include "ui/HintLineEdit.h"

#include <QLineEdit>
#include <QUrl>

namespace {

// Emissions other than the left-click reports that every press makes.
QStringList Commands(CSignalRecorder &recorder)
{
    // Emitted returns what was recorded since the previous call, so each call of Commands also
    // uses up the click reports it drops.
    QStringList texts = Emitted(recorder);
    // remove_if only moves the kept texts to the front, in their order; erase then cuts off the
    // leftover tail.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                    [](const QString &t) {
                        // Matching on the start of the text ignores the arguments, and "GetRecord"
                        // covers both GetRecordDevice and GetRecordLocal.
                        return t.startsWith("channelClicked") || t.startsWith("GetRecord") || t.startsWith("dragStart");
                    }),
        texts.end());
    return texts;
}

// Renaming is split in two: rename runs the menu command and the commit in one go, while a test
// that has to act on the item with the editor open calls menuOf and commit itself.
class DeviceTreeFrameTest : public DeviceTreeTest
{
protected:
    // Renames through the menu command and a commit of the text.
    void rename(CDeviceTree *tree, const QModelIndex &index, int code, const QString &text)
    {
        // The menu step has to come first: commit gets no index and writes to the tree's current
        // one, which the right click on this item has to set.
        menuOf(tree->view(), index, code);
        commit(tree, text);
    }

    // Commits the text as the editor does (the model's edit role of the
    // current item).
    void commit(CDeviceTree *tree, const QString &text)
    {
        // Writing through the model's setData takes the path of a finished edit, with its checks
        // and the library call. The events are processed afterwards so that queued work is done
        // before the caller compares texts and toasts.
        tree->view()->model()->setData(tree->currentIndex(), text, Qt::EditRole);
        QCoreApplication::processEvents();
    }
};

// Walks the ten usage kinds over the same channel row. Neither the click signal nor the double
// click follows from the model alone: kinds 0, 3 and 9 all show model 0, yet 9 reports
// GetRecordLocal and 3 opens nothing.
TEST_F(DeviceTreeFrameTest, UsageKindsPickModelClickSignalAndDoubleClick)
{
    loadWorld();
    // Model 0 has channel rows only for a device that is online, so the recorder must be connected
    // before a channel item is looked up.
    connectDevice(kDvr);
    struct Case
    {
        int usage;
        int model;
        QString left;
        // Empty where a double click adds nothing to the click reports.
        QString twice;
    } cases[] = {
        { 0, 0, "channelClicked(11,1)", "realPlay(11,1,0,0)" },
        { 1, 1, "GetRecordDevice(11,1)", "" },
        { 2, 1, "GetRecordLocal(11,1)", "" },
        { 3, 0, "channelClicked(11,1)", "" },
        { 4, 1, "GetRecordLocal(11,1)", "" },
        { 5, 1, "GetRecordLocal(11,1)", "" },
        { 6, 1, "GetRecordLocal(11,1)", "" },
        { 7, 0, "channelClicked(11,1)", "realPlay(11,1,0,0)" },
        { 8, 0, "channelClicked(11,1)", "" },
        { 9, 0, "GetRecordLocal(11,1)", "addDeviceToSkedra(11,1,Channel2)" },
    };
    for (const Case &c : cases) {
        CDeviceTree *tree = treeOf(makePane(c.usage));
        EXPECT_EQ(tree->view()->model(), manager->model(c.model)) << c.usage;
        CSignalRecorder recorder(tree);
        const QModelIndex channel = indexOf(manager->findChannelItem(c.model, kDvr, 1, 2));
        click(tree->view(), channel);
        // The whole list is compared, so a second signal from one click fails as well. Reading it
        // also empties the recorder before the double click.
        EXPECT_EQ(Emitted(recorder), QStringList { c.left }) << c.usage;
        doubleClick(tree->view(), channel);
        EXPECT_EQ(Commands(recorder).join(' '), c.twice) << c.usage;
    }
}

// The cases run in order on the same items and records, and what one prepare sets stays set for
// the next. In realPlay the third argument is the stream (0 main, 1 extra) and the last is 0 for a
// double click, 1 for a menu command.
TEST_F(DeviceTreeFrameTest, DoubleClickOpensClosesOrLogsIn)
{
    loadWorld();
    connectDevice(kDvr);
    connectDevice(kIpc);
    // Looks the item up at each call, so no item pointer is held while records and roles are
    // changed.
    const auto channel = [&] { return manager->findChannelItem(0, kDvr, 1, 2); };
    struct Case
    {
        const char *what;
        int usage;
        // Runs before the recorder is created, so signals caused by the preparation are not taken
        // for the result of the double click.
        std::function<QModelIndex()> prepare;
        QString expected;
    } cases[] = {
        { "playing channel", 0,
            [&] {
                // The flag stays set for the next case, which shows that the tour dialog opens a
                // playing channel again where live view stops it.
                channel()->setData(1, CModelManager::RolePlaying);
                return indexOf(channel());
            },
            "stopRealPlay(11,1)" },
        { "playing channel, tour dialog", 7, [&] { return indexOf(channel()); }, "realPlay(11,1,0,0)" },
        { "cloud log-in refused as unlinked", 0,
            [&] {
                // Takes back the flag of the first case; with it still set the double click would
                // stop the channel instead of opening it.
                channel()->setData(0, CModelManager::RolePlaying);
                editRecord(kDvr, [](Tesra_DeviceInfo &d) {
                    d.LoginType = 2;
                    d.LinkFlag = 0;
                });
                return indexOf(channel());
            },
            "realPlay(11,1,1,0)" },
        { "cloud log-in linked", 0,
            [&] {
                // Only the link flag changes and LoginType is still 2, so the move from stream 1
                // to stream 0 comes from the link alone.
                editRecord(kDvr, [](Tesra_DeviceInfo &d) { d.LinkFlag = 1; });
                return indexOf(channel());
            },
            "realPlay(11,1,0,0)" },
        { "UID", 0,
            [&] {
                // LinkFlag is still 1 from the case before: with log-in type 4 a link does not
                // bring back the main stream.
                editRecord(kDvr, [](Tesra_DeviceInfo &d) { d.LoginType = 4; });
                return indexOf(channel());
            },
            "realPlay(11,1,1,0)" },
        { "no source", 0,
            [&] {
                // The source stays 0 from here on, so this has to be the last case that plays this
                // channel; the later ones use device rows.
                channel()->setData(0, CModelManager::RoleSource);
                return indexOf(channel());
            },
            "" },
        { "IPC", 0, [&] { return indexOf(dev(0, kIpc)); }, "realPlay(12,0,0,0)" },
        { "multi-channel device", 0, [&] { return indexOf(dev(0, kDvr)); }, "" },
        { "offline device", 0, [&] { return indexOf(dev(0, kNvr)); }, "loginDevice(14)" },
        { "offline device, tour dialog", 7, [&] { return indexOf(dev(0, kNvr)); }, "loginDevice(14)" },
        { "offline device, plan", 9, [&] { return indexOf(dev(0, kNvr)); }, "loginDevice(14)" },
        { "IPC, plan", 9, [&] { return indexOf(dev(0, kIpc)); }, "addDeviceToSkedra(12,0,)" },
    };
    for (const Case &c : cases) {
        CDeviceTree *tree = treeOf(makePane(c.usage));
        const QModelIndex index = c.prepare();
        ASSERT_TRUE(index.isValid()) << c.what;
        CSignalRecorder recorder(tree);
        doubleClick(tree->view(), index);
        // An empty expectation means that no command went out, only click reports at most.
        EXPECT_EQ(Commands(recorder).join(' '), c.expected) << c.what;
    }
}

// Each menu is compared entry by entry as "text:code", with + or - behind the entries that show an
// on or off state. As the cases share the items, the records and the talk state, their order
// matters.
TEST_F(DeviceTreeFrameTest, ContextMenusFollowItemDeviceAndUsage)
{
    loadWorld();
    // Set for the "Net Detect:26" entry that both menus of this recorder expect.
    editRecord(kDvr, [](Tesra_DeviceInfo &d) { d.SupportNetDetect = 1; });
    connectDevice(kDvr);
    connectDevice(kIpc);
    connectDevice(kOther);
    connectDevice(kNvr);
    // The talk state lives in this shared object and not in the items, so each case that depends
    // on it sets it before its menu opens.
    CGlobalData *data = CGlobalData::Instance();
    // Ends the menu of every online device in the cases, and is all that remains when an IPC has
    // no source. An offline device has Login in place of Logout.
    const QStringList deviceTail { "Logout:23", "Delete Device:10" };
    // The default group has just these; any other group has Remove and Edit Group Name in front of
    // them.
    const QStringList groupEntries { "AscendingOrder:24", "DescendingOrder:25", "Sync all device System Time:18",
        "Auto Realplay Main Stream:20", "Auto Realplay Sub Stream:21" };
    struct Case
    {
        const char *what;
        int usage;
        std::function<QModelIndex()> prepare;
        QStringList expected;
    } cases[] = {
        { "default group", 0, [&] { return indexOf(manager->findGroupItem(0, 0)); }, groupEntries },
        { "group", 0, [&] { return indexOf(manager->findGroupItem(0, 1)); },
            QStringList { "Remove:12", "Edit Group Name:13" } + groupEntries },
        { "group, tour dialog", 7, [&] { return indexOf(manager->findGroupItem(0, 1)); }, {} },
        { "maker's recorder, net detect, device talk", 0,
            [&] {
                // Talk channel -1 means talking to the device as a whole, which is what turns on
                // the device's own entry, code 16.
                data->setTalking(kDvr, true);
                data->setTalkChannel(-1);
                return indexOf(dev(0, kDvr));
            },
            QStringList { "OpenAll By Main Stream:3", "OpenAll By Sub Stream:4", "CloseAll Channels:5",
                "Stream Statistics:27", "Net Detect:26", "Edit Device Name:14", "Reboot Device:9",
                "Sync The System Time:11", "Talk:16+", "Config:17", "Reset Config:8" }
                + deviceTail },
        { "maker's recorder talking on a channel", 0,
            [&] {
                // The device still counts as talking from the case before. Only the channel
                // changes, from -1 to 2, and that alone turns the device's Talk entry off.
                data->setTalkChannel(2);
                return indexOf(dev(0, kDvr));
            },
            QStringList { "OpenAll By Main Stream:3", "OpenAll By Sub Stream:4", "CloseAll Channels:5",
                "Stream Statistics:27", "Net Detect:26", "Edit Device Name:14", "Reboot Device:9",
                "Sync The System Time:11", "Talk:16-", "Config:17", "Reset Config:8" }
                + deviceTail },
        { "other vendor's recorder", 0, [&] { return indexOf(dev(0, kOther)); },
            QStringList { "OpenAll By Main Stream:3", "OpenAll By Sub Stream:4", "CloseAll Channels:5",
                "Edit Device Name:14", "Reboot Device:9", "Sync The System Time:11", "Config:17", "Reset Config:8" }
                + deviceTail },
        { "recorder, tour dialog", 7, [&] { return indexOf(dev(0, kDvr)); }, {} },
        { "IPC on the main stream", 0,
            [&] {
                // Setting a stream marks its entry and goes with a Close entry; channels with no
                // stream set show both streams off and no Close.
                dev(0, kIpc)->setData(0, CModelManager::RoleStream);
                return indexOf(dev(0, kIpc));
            },
            QStringList { "Main Stream:0+", "Extra Stream:1-", "Close:2", "Reboot Device:9", "Edit Device Name:14",
                "Sync The System Time:11", "Stream Statistics:27", "Talk:15-", "Config:17", "Reset Config:8" }
                + deviceTail },
        { "IPC without source", 0,
            [&] {
                // Without a source the stream, talk and configuration entries all go, although the
                // device is still online.
                dev(0, kIpc)->setData(0, CModelManager::RoleSource);
                return indexOf(dev(0, kIpc));
            },
            deviceTail },
        { "NVR channel on the sub stream, talking there", 0,
            [&] {
                // Talk is on for channel 1, so this row shows "Talk:15+" and channel 0 of the same
                // recorder, in the next case, "Talk:15-".
                data->setTalking(kNvr, true);
                data->setTalkChannel(1);
                // The stream stays set on this row. The tour dialog case further down opens the
                // same row and still expects "Extra Stream:1-", so that menu does not mark the
                // running stream.
                manager->findChannelItem(0, kNvr, 1, 2)->setData(1, CModelManager::RoleStream);
                return indexOf(manager->findChannelItem(0, kNvr, 1, 2));
            },
            QStringList { "Main Stream:0-", "Extra Stream:1+", "Close:2", "Talk:15+" } },
        { "NVR channel, talk on another channel", 0, [&] { return indexOf(manager->findChannelItem(0, kNvr, 0, 2)); },
            QStringList { "Main Stream:0-", "Extra Stream:1-", "Talk:15-" } },
        { "DVR channel (no channel talk)", 0, [&] { return indexOf(manager->findChannelItem(0, kDvr, 0, 2)); },
            QStringList { "Main Stream:0-", "Extra Stream:1-" } },
        { "channel, tour dialog", 7, [&] { return indexOf(manager->findChannelItem(0, kNvr, 1, 2)); },
            QStringList { "Main Stream:0-", "Extra Stream:1-" } },
        { "channel, alarm settings", 3, [&] { return indexOf(manager->findChannelItem(0, kNvr, 1, 2)); }, {} },
        { "offline device", 0,
            [&] {
                // Has to come last, because an earlier case expects the full online menu of the
                // same device.
                Q_EMIT facade->deviceDisconected(kOther);
                return indexOf(dev(0, kOther));
            },
            QStringList { "Login:22", "Delete Device:10" } },
    };
    for (const Case &c : cases) {
        CDeviceTree *tree = treeOf(makePane(c.usage));
        const QModelIndex index = c.prepare();
        ASSERT_TRUE(index.isValid()) << c.what;
        EXPECT_EQ(menuOf(tree->view(), index), c.expected) << c.what;
    }
}

// Picks one entry each on a channel, a device and a group, to show that the ids in the signal come
// from the row under the menu.
TEST_F(DeviceTreeFrameTest, MenuEntriesReachTheCommandOfTheirItem)
{
    loadWorld();
    connectDevice(kNvr);
    CDeviceTree *tree = treeOf(makePane(0));
    CSignalRecorder recorder(tree);
    // Code 1 on channel 1 of device 14 gives realPlay(14,1,1,1): device, channel, extra stream,
    // and 1 for the context menu.
    menuOf(tree->view(), indexOf(manager->findChannelItem(0, kNvr, 1, 2)), 1);
    menuOf(tree->view(), indexOf(dev(0, kNvr)), 4);
    // The first number of the expected signal is the group's id here, and the second is the sub
    // stream of code 21.
    menuOf(tree->view(), indexOf(manager->findGroupItem(0, 1)), 21);
    EXPECT_EQ(
        Commands(recorder), (QStringList { "realPlay(14,1,1,1)", "playDevice(14,1)", "autoRealPlayByGroup(1,1)" }));
}

// Calls the dispatcher directly with a code, id 5 and channel 3. For the group codes 12, 18, 20
// and 21 the 5 is a group id, for the others a device id.
TEST_F(DeviceTreeFrameTest, CommandCodesBecomeSignals)
{
    loadWorld();
    CDeviceTree *tree = treeOf(makePane(0));
    CSignalRecorder recorder(tree);
    // Codes 10, 13, 14, 17, 24 and 25 are left out because they ask, edit, open a page or sort;
    // tests of their own cover them. An empty text means the code emits nothing.
    const QMap<int, QString> expected {
        { 0, "realPlay(5,3,0,1)" },
        { 1, "realPlay(5,3,1,1)" },
        { 2, "stopRealPlay(5,3)" },
        { 3, "playDevice(5,0)" },
        { 4, "playDevice(5,1)" },
        { 5, "stopDevice(5)" },
        { 6, "" },
        { 7, "" },
        { 8, "resetConfig(5)" },
        { 9, "rebootDevice(5)" },
        { 11, "synDeviceTime(5)" },
        { 12, "removeGroup(5)" },
        { 15, "talk(5,3)" },
        { 16, "talk(5,-1)" },
        { 18, "syncDeviceTimeByGroup(5)" },
        { 19, "addDeviceToSkedra(5,3,)" },
        { 20, "autoRealPlayByGroup(5,0)" },
        { 21, "autoRealPlayByGroup(5,1)" },
        { 22, "loginDevice(5)" },
        { 23, "logoutDevice(5)" },
        { 26, "netDetect(5)" },
        { 27, "streamStatistics(5)" },
        { 28, "devAlarmOut(5,3)" },
        { 29, "" },
        { -1, "" },
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        tree->onDeviceOperation(it.key(), 5, 3, CDeviceTree::Triggered_ContextMenu);
        // Joining the texts makes a second signal show up as a mismatch, and reading them leaves
        // the recorder empty for the next code.
        EXPECT_EQ(Emitted(recorder).join(' '), it.value()) << it.key();
    }

    // Code 19 in the plan's tree names the channel; a device the device tree
    // does not hold adds nothing.
    connectDevice(kDvr);
    CDeviceTree *plan = treeOf(makePane(9));
    CSignalRecorder planned(plan);
    // Channels count from 0 and their default names from 1, so channel 2 arrives as "Channel3".
    plan->onDeviceOperation(19, kDvr, 2, CDeviceTree::Triggered_DoubleClick);
    plan->onDeviceOperation(19, 99, 0, CDeviceTree::Triggered_DoubleClick);
    EXPECT_EQ(Emitted(planned), QStringList { "addDeviceToSkedra(11,2,Channel3)" });
}

// Code 17 ends in exactly one of three ways: the config signal, an opened address or a toast. Each
// case checks all three, so an extra effect fails too.
TEST_F(DeviceTreeFrameTest, ConfigOpensTheMakersConfigurationOrAnotherVendorsPage)
{
    loadWorld();
    QList<QUrl> opened;
    // Collects the address in place of opening a page; the returned true reports to the tree that
    // the opening worked.
    CDeviceTree::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    CDeviceTree *tree = treeOf(makePane(0));
    QSignalSpy configs(facade, &CGlobalLogic::config);
    struct Case
    {
        const char *what;
        int vendor;
        int loginType;
        // An IPv6 literal gets brackets in the URL, as its colons would otherwise read as the
        // start of a port. The "by serial" case has a good address too, but log-in type 2 rules
        // out using it.
        const char *address;
        QString url;
        QString toast;
        bool config;
    } cases[] = {
        { "maker", 0, 0, "10.1.1.5", "", "", true },
        { "other vendor by address", 2, 0, "10.1.1.5", "http://10.1.1.5", "", false },
        { "host name", 3, -1, "cam.local", "http://cam.local", "", false },
        { "IPv6 literal", 1, 6, "fe80::12", "http://[fe80::12]", "", false },
        { "not a host", 2, 0, "a b/c@d", "", "Invalid device address", false },
        { "by serial", 2, 2, "10.1.1.5", "", "Device Not Support", false },
    };
    for (const Case &c : cases) {
        // The memset also zeroes the last byte, which strncpy is told not to write, so the address
        // ends properly whatever the previous case left there.
        editRecord(kOther, [&](Tesra_DeviceInfo &d) {
            d.Vendor = c.vendor;
            d.LoginType = c.loginType;
            std::memset(d.Address, 0, sizeof d.Address);
            std::strncpy(d.Address, c.address, sizeof d.Address - 1);
        });
        opened.clear();
        configs.clear();
        tree->onDeviceOperation(17, kOther, 0, CDeviceTree::Triggered_ContextMenu);
        EXPECT_EQ(opened.isEmpty() ? QString() : opened.first().toString(), c.url) << c.what;
        // Taking the toast also clears it, so each case sees just its own message.
        EXPECT_EQ(takeToast(), c.toast) << c.what;
        EXPECT_EQ(configs.size(), c.config ? 1 : 0) << c.what;
    }
    // A device the library does not know goes to the configuration window.
    tree->onDeviceOperation(17, 99, 0, CDeviceTree::Triggered_ContextMenu);
    // The last case of the loop cleared the spy and expected no signal, so this one comes from the
    // unknown device.
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs.at(0).at(0).toLongLong(), 99);
}

// A new name is trimmed and checked before the library is asked, and the item takes it only if the
// library agrees. The limit counts UTF-8 bytes: 21 characters of 3 bytes make 63 and pass, 22 make
// 66 and are refused.
TEST_F(DeviceTreeFrameTest, GroupRenameChecksTheNameAndTheLibrarysResult)
{
    loadWorld();
    CDeviceTree *tree = treeOf(makePane(0));
    QStandardItem *yard = manager->findGroupItem(0, 1);
    const QString han21 = QString(21, QChar(0x6C34)); // 63 bytes in UTF-8
    struct Case
    {
        const char *what;
        QString typed;
        // What the library call returns. Here 1 is success, and both 0 and a negative code are
        // failures, unlike the device rename, where 0 is success.
        int result;
        QString toast;
        QString text;
        // The name that reached the library; empty means the name was refused before any call.
        QString sent;
    } cases[] = {
        { "64 characters", QString(64, 'a'), 1, "Group Name length mast less than 64", "Yard", "" },
        { "22 characters of 3 bytes", han21 + QChar(0x6C34), 1, "Group Name length mast less than 64", "Yard", "" },
        { "empty", "   ", 1, "Group Name length can not be empty", "Yard", "" },
        { "single quote", "Ya'rd", 1, "Group name can't contains American single quotes!", "Yard", "" },
        { "own name with spaces", "  Yard ", 1, "Group name is already exist", "Yard", "" },
        { "another group's name", "Default Group", 1, "Group name is already exist", "Yard", "" },
        { "library failure", "Back", 0, "Group name edit failed", "Yard", "Back" },
        { "library error code", "Back", -14, "Group name edit failed", "Yard", "Back" },
        { "63 characters", QString(63, 'b'), 1, "Group name edit success", QString(63, 'b'), QString(63, 'b') },
        { "21 characters of 3 bytes", han21, 1, "Group name edit success", han21, han21 },
    };
    for (const Case &c : cases) {
        // Must be set before the rename, because the library is called while the edit is being
        // committed.
        CExportRecorder::SetResult("Tesra_Client_EditGroup", c.result);
        CExportRecorder::ClearCalls();
        // Puts the old name back after a case that succeeded. It is set on the item itself and so
        // does not pass through the name checks of an edit.
        yard->setText("Yard");
        rename(tree, yard->index(), 13, c.typed);
        EXPECT_EQ(takeToast(), c.toast) << c.what;
        EXPECT_EQ(yard->text(), c.text) << c.what;
        const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_EditGroup");
        EXPECT_EQ(calls.empty() ? QString() : QString::fromStdString(calls.front().text), c.sent) << c.what;
    }
    // The tool tip follows the name. This relies on the last case of the table being a success.
    EXPECT_EQ(yard->toolTip(), han21);
}

// Differs from the group rename in two ways: committing the unchanged name does nothing and says
// nothing, and the library's negative codes lead to different messages.
TEST_F(DeviceTreeFrameTest, DeviceRenameChecksTheNameAndTheLibrarysResult)
{
    loadWorld();
    connectDevice(kDvr);
    CDeviceTree *tree = treeOf(makePane(0));
    QStandardItem *gate = dev(0, kDvr);
    const QString forbidden = "Device name can't contains ?\\/*\"<>|'";
    struct Case
    {
        QString typed;
        // 0 is success; -1 and -12 both mean that the name exists, and another code is shown with
        // its general error text.
        int result;
        // Bytes count here too: 32 characters of 3 bytes are 96 and refused, while 63 single-byte
        // ones pass.
        QString toast;
        QString text;
        QString sent;
    } cases[] = {
        { "  ", 0, "Device name is Empty!", "Gate", "" },
        { QString(64, 'x'), 0, "Device name Maximum character limit is 64", "Gate", "" },
        { QString(32, QChar(0x6C34)), 0, "Device name Maximum character limit is 64", "Gate", "" },
        { " Gate  ", 0, "", "Gate", "" },
        { "Gate-1", -1, "Device Name Is Exist !", "Gate", "Gate-1" },
        { "Gate-1", -12, "Device Name Is Exist !", "Gate", "Gate-1" },
        { "Gate-1", -3, CGlobalLogic::errorText(-3), "Gate", "Gate-1" },
        { QString(63, 'x'), 0, "Device Name Edit Success !", QString(63, 'x'), QString(63, 'x') },
    };
    // One case is built for each forbidden character, such as "Ga?te", so that a single one
    // missing from the check is noticed.
    std::vector<Case> all;
    for (const char c : QByteArray("?\\/*\"<>|'"))
        all.push_back({ QString("Ga%1te").arg(QLatin1Char(c)), 0, forbidden, "Gate", "" });
    // The table goes behind the generated cases so that its success stays last; the record check
    // after the loop reads the call of that case.
    all.insert(all.end(), std::begin(cases), std::end(cases));
    for (const Case &c : all) {
        CExportRecorder::SetResult("Tesra_Client_EditDevice", c.result);
        CExportRecorder::ClearCalls();
        gate->setText("Gate");
        // Opens the editor only. The commit follows separately, after the item's state has been
        // changed under it.
        menuOf(tree->view(), gate->index(), 14);
        // A change of the item's state while the editor is open does not end
        // the rename.
        gate->setData(1, CModelManager::RolePlaying);
        gate->setData(0, CModelManager::RolePlaying);
        commit(tree, c.typed);
        EXPECT_EQ(takeToast(), c.toast) << c.typed.toStdString();
        EXPECT_EQ(gate->text(), c.text) << c.typed.toStdString();
        const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_EditDevice");
        EXPECT_EQ(calls.empty() ? QString() : QString::fromStdString(calls.front().text), c.sent)
            << c.typed.toStdString();
    }
    // The stored record goes back with only its name changed.
    const ExportCall last = CExportRecorder::CallsOf("Tesra_Client_EditDevice").front();
    Tesra_DeviceInfo sent;
    // The size is asserted first, because the copy below reads exactly that many bytes from the
    // recorded call.
    ASSERT_EQ(last.bytes.size(), sizeof sent);
    std::memcpy(&sent, last.bytes.data(), sizeof sent);
    // Fields the rename has no business with must arrive as they were loaded.
    EXPECT_STREQ(sent.Address, "10.1.1.5");
    EXPECT_EQ(sent.AnalogChan, 8);
}

TEST_F(DeviceTreeFrameTest, DeleteDeviceAsksFirst)
{
    loadWorld();
    CDeviceTree *tree = treeOf(makePane(0));
    struct Case
    {
        int answer;
        size_t removals;
    } cases[] = { { 1, 0 }, { -1, 0 }, { 0, 1 } };
    for (const Case &c : cases) {
        CExportRecorder::ClearCalls();
        QString question;
        // The answer is prepared before the menu command, since the box opens and closes within
        // that call.
        answerBox(c.answer, &question);
        menuOf(tree->view(), indexOf(dev(0, kNvr)), 10);
        EXPECT_EQ(question, "Are you sure to remove device:Hall ?");
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RemoveDevice"), c.removals) << c.answer;
    }
    // The facade's deviceRemoved took the device out of the models.
    EXPECT_EQ(dev(0, kNvr), nullptr);
    // Device id 0 must not reach the library: the count stays at the 1 left by the confirmed
    // removal.
    tree->removeDevice(0);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RemoveDevice"), 1u);
}

// The filter matches any part of the name. For usage 3 and 8 the vendor rule comes on top: "h"
// leaves only Hall, although Shed contains it too.
TEST_F(DeviceTreeFrameTest, FilterIgnoresCaseAndAlarmAndConfigurationTreesHideOtherVendors)
{
    loadWorld();
    const auto shown = [&](CDeviceTree *tree) {
        QStringList names;
        QStandardItemModel *model = tree->treeModel();
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            for (int r = 0; r < model->rowCount(group); ++r) {
                // Rows are hidden in the view while the model keeps them, because trees of several
                // usage kinds share one model.
                if (!tree->view()->isRowHidden(r, group))
                    names << model->index(r, 0, group).data().toString();
            }
        }
        return names.join(' ');
    };
    struct Case
    {
        int usage;
        QString typed;
        QString shown;
    } cases[] = {
        { 0, "", "Shed Hall Gate Door" },
        { 0, "hA", "Hall" },
        { 0, "E", "Shed Gate" },
        { 0, "GATE", "Gate" },
        { 1, "d", "Shed Door" },
        { 3, "", "Hall Gate Door" },
        { 8, "h", "Hall" },
        { 8, "", "Hall Gate Door" },
    };
    for (const Case &c : cases) {
        CDeviceTree *tree = treeOf(makePane(c.usage));
        tree->filter()->editor()->setFocus();
        QTest::keyClicks(tree->filter()->editor(), c.typed);
        EXPECT_EQ(shown(tree), c.shown) << c.usage << " " << c.typed.toStdString();
    }
    // A device that arrives later follows the filter of the tree.
    CDeviceTree *alarms = treeOf(panes.at(5).get());
    // The pane at index 5 belongs to the sixth case, usage 3 with nothing typed. Pole has vendor 2
    // and stays hidden; Hut has vendor 0 and appears behind Hall, at the end of the default group.
    load(device(20, "Pole", 0, 1, 1, 0, 2));
    load(device(21, "Hut", 0, 1, 1, 0, 0));
    EXPECT_EQ(shown(alarms), "Hall Hut Gate Door");
}

TEST_F(DeviceTreeFrameTest, SortOrdersAGroupsDevicesAndKeepsChannelOrder)
{
    loadWorld();
    // A third device in the group, added out of alphabetical order so that sorting has something
    // to move.
    load(device(15, "Attic", 1, 1, 4, 0));
    connectDevice(kDvr);
    // Named channels: a sort of their texts would put them out of order.
    for (int j = 0; j < 12; ++j)
        manager->findChannelItem(0, kDvr, j, 2)->setText(QString("Cam%1").arg(j + 1));
    CDeviceTree *tree = treeOf(makePane(0));
    QStandardItem *yard = manager->findGroupItem(0, 1);
    const auto order = [&] {
        QStringList names;
        for (int r = 0; r < yard->rowCount(); ++r)
            names << yard->child(r)->text();
        return names.join(' ');
    };
    EXPECT_EQ(order(), "Gate Door Attic");
    // The ascending sort has to come first: the descending order equals the load order, so on its
    // own it would pass without any sorting.
    menuOf(tree->view(), yard->index(), 24);
    EXPECT_EQ(order(), "Attic Door Gate");
    menuOf(tree->view(), yard->index(), 25);
    EXPECT_EQ(order(), "Gate Door Attic");
    QStandardItem *gate = dev(0, kDvr);
    // Asserted because child(j) is dereferenced below for each of the 12 rows.
    ASSERT_EQ(gate->rowCount(), 12);
    // Sorted as text, Cam10 would come right after Cam1; the ids must still run from 0 to 11 by
    // row.
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(gate->child(j)->data(CModelManager::RoleId).toInt(), j);
    // Sorting moves the recorder's row, and its channels must still be unfolded afterwards.
    EXPECT_TRUE(tree->view()->isExpanded(gate->index()));
}

} // namespace
