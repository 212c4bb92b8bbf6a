// The facade's users, device list and LAN search operations against the
// real library, in a fresh application folder, logged in as the built-in
// administrator.
#include "CSignalRecorder.h"
#include "FacadeTestSupport.h"
#include "core/RecordText.h"
#include "ui/CLoadingWidget.h"
#include "ui/FancyMessageBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <tinyxml.h>

#include <cstring>
#include <thread>

namespace {

// Keeps a real library and a logged-in administrator under the facade, so results, error codes and
// stored records are those of the library itself. The recorder shows what the facade announces;
// tests call its take() to drop what earlier steps emitted before they count again.
class GlobalLogicLibraryTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // No log-in attempts for the devices the tests add, and LAN searches
        // and the cloud at silent addresses of the test's own: a simulator
        // another program runs at the default addresses is not asked.
        ASSERT_TRUE(home.Silent().Valid());
        // The settings must be on disk before the base SetUp below starts the facade and the
        // library. Written later, they could not keep the start from using the defaults.
        QFile file(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("[Local]\nautoConnectDevice=false\n") + home.Silent().ConfigText()).toUtf8());
        // Closing flushes the text, so the file is complete when the base SetUp runs.
        file.close();
        FacadeTest::SetUp();
        // Logging in comes before the recorder exists, so the signals of the log-in are not
        // counted in a test.
        logInAdmin();
        recorder = std::make_unique<CSignalRecorder>(facade);
    }
    void TearDown() override
    {
        recorder.reset();
        FacadeTest::TearDown();
    }

    // Adds a device with login type 0 and fixed credentials. Returns the new device's id, which is
    // above zero, or the library's negative code.
    int addDevice(int group, const QString &address, const QString &name, int port = 34567)
    {
        return facade->addDevice(
            group, 0, address, port, QString(), QStringLiteral("admin"), QStringLiteral("secret"), name, 0, 0, 2, 1);
    }

    // Reads the recorded emissions of one signal without removing them, so the same emissions can
    // be looked at again until take() is called.
    QStringList texts(const QString &name) const
    {
        QStringList found;
        for (const RecordedSignal &emission : recorder->named(name))
            found.append(emission.text());
        return found;
    }

    std::unique_ptr<CSignalRecorder> recorder;
};

// The form in which a device record appears as a signal argument: id, group, name, address.
// Renaming, regrouping or readdressing a device therefore changes the expected text.
QString devText(int id, int group, const char *name, const char *address)
{
    return QStringLiteral("dev{%1,%2,%3,%4}").arg(id).arg(group).arg(QLatin1String(name), QLatin1String(address));
}

} // namespace

TEST_F(GlobalLogicLibraryTest, GroupsAndDevicesAreAddedEditedAndRemoved)
{
    const int lobby = facade->addGroup(QStringLiteral("Lobby"));
    ASSERT_GT(lobby, 0);
    EXPECT_EQ(texts("groupAdded"), QStringList { QStringLiteral("groupAdded(group{%1,Lobby})").arg(lobby) });
    // The same name again is refused with a value not above zero, and the count below is still 1
    // because a refusal announces nothing.
    EXPECT_LE(facade->addGroup(QStringLiteral("Lobby")), 0);
    EXPECT_EQ(recorder->named("groupAdded").size(), 1);

    const int gate = addDevice(lobby, QStringLiteral("127.0.0.2"), QStringLiteral("Gate"));
    ASSERT_GT(gate, 0);
    EXPECT_EQ(texts("deviceAdded"),
        QStringList { QStringLiteral("deviceAdded(%1)").arg(devText(gate, lobby, "Gate", "127.0.0.2")) });
    // An address with a port goes through the add-by-address export too.
    const int yard = facade->addDevice(
        0, 5, QStringLiteral("127.0.0.3:8000"), 0, QString(), QString(), QString(), QStringLiteral("Yard"), 0, 0, 2, 1);
    ASSERT_GT(yard, 0);
    Tesra_DeviceInfo info;
    // Prepares the record before the library fills it. The same variable is used again for the
    // edit further down.
    Tesra_InitDeviceInfo(&info);
    ASSERT_EQ(facade->getDeviceInfo(yard, &info), 1);
    EXPECT_EQ(info.LoginType, 5);
    // Refusals come back unchanged and announce nothing.
    recorder->take();
    // The address is new but the name Gate is taken, and the library's code -12 has to come
    // through the facade unchanged.
    EXPECT_EQ(addDevice(lobby, QStringLiteral("127.0.0.9"), QStringLiteral("Gate")), -12);
    EXPECT_TRUE(recorder->named("deviceAdded").isEmpty());
    EXPECT_EQ(facade->getDeviceInfo(gate, nullptr), -1);

    // The upgrade toasts of the configuration pages name the device by address.
    CLoadingWidget page;
    // The fifth argument decides between success with 1 and failure with 0. The text names the
    // device by the address looked up from its id, so the unknown id 999 leaves that place empty.
    page.setUpgradeProgress(gate, 0, 0, 100, 1, 0);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Device:127.0.0.2 Upgrade Success"));
    page.setUpgradeProgress(999, 0, 0, 100, 0, 0);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Device: Upgrade Failed"));

    // An edit comes back as event (1, 1) on this thread, inside the call.
    ASSERT_EQ(facade->getDeviceInfo(gate, &info), 1);
    // The record was just read from the library, so the edit changes the name and hands back the
    // other fields as they were. The new name is short enough for the fixed field.
    std::strcpy(info.Name, "Front gate");
    EXPECT_GE(facade->editDevice(gate, &info), 0);
    EXPECT_EQ(texts("updateDeviceInfo"),
        QStringList { QStringLiteral("updateDeviceInfo(%1)").arg(devText(gate, lobby, "Front gate", "127.0.0.2")) });
    // Drops the announcement of the edit. The rename below expects exactly the same text, and a
    // leftover would make two of it.
    recorder->take();
    // Renaming a group announces each of its devices again.
    EXPECT_EQ(facade->editGroup(lobby, QStringLiteral("Hall")), 1);
    EXPECT_EQ(texts("updateDeviceInfo"),
        QStringList { QStringLiteral("updateDeviceInfo(%1)").arg(devText(gate, lobby, "Front gate", "127.0.0.2")) });
    EXPECT_EQ(facade->editGroup(lobby, QString()), -1);

    recorder->take();
    // An unknown id returns the library's error, and the next check makes sure that no removal is
    // announced for it.
    EXPECT_EQ(facade->removeDevice(999), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_TRUE(recorder->recorded().isEmpty());
    // Removing a group removes its devices first.
    EXPECT_EQ(facade->removeGroup(lobby), 1);
    // Taken as an ordered list, since the order counts here: a receiver must hear of the device's
    // removal while the group is still known to it.
    const QList<RecordedSignal> removal = recorder->take();
    ASSERT_EQ(removal.size(), 2);
    EXPECT_EQ(
        removal.at(0).text(), QStringLiteral("deviceRemoved(%1)").arg(devText(gate, lobby, "Front gate", "127.0.0.2")));
    EXPECT_EQ(removal.at(1).text(), QStringLiteral("groupRemoved(%1)").arg(lobby));
    EXPECT_EQ(facade->getDeviceInfo(gate, &info), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    // The yard device was added to group 0, so removing the lobby must not touch it.
    EXPECT_EQ(facade->getDeviceInfo(yard, &info), 1);
    // A group without devices: only the group goes.
    const int empty = facade->addGroup(QStringLiteral("Empty"));
    // Drops the announcement of the new group, so the single emission counted next is the removal.
    recorder->take();
    EXPECT_EQ(facade->removeGroup(empty), 1);
    EXPECT_EQ(recorder->take().size(), 1);
    // The group is already gone: the second removal returns 0, where one that happened returns 1.
    EXPECT_EQ(facade->removeGroup(empty), 0);
}

TEST_F(GlobalLogicLibraryTest, TheWholeDeviceListLoadsEachGroupBeforeItsDevices)
{
    // More groups and more devices in one group than fixed buffers of 128
    // groups and 512 devices would hold.
    QList<int> groups;
    // With the default group, these 130 make the 131 groups counted at the end.
    for (int g = 0; g < 130; ++g) {
        const int id = facade->addGroup(QStringLiteral("Group %1").arg(g));
        ASSERT_GT(id, 0);
        groups.append(id);
    }
    const int big = groups.at(3);
    for (int d = 0; d < 520; ++d) {
        const QByteArray address = QStringLiteral("127.0.%1.%2").arg(d / 200).arg(2 + d % 200).toLatin1();
        // Adds directly through the library and not through the facade. The list load below then
        // has to bring these devices in from the library.
        ASSERT_GT(Tesra_Client_AddDeviceByIP(
                      address.constData(), 34567, "admin", "secret", 0, address.constData(), big, 0, 2, 0),
            0)
            << d;
    }
    ASSERT_GT(addDevice(groups.at(7), QStringLiteral("127.0.9.9"), QStringLiteral("Lone")), 0);
    ASSERT_GT(addDevice(0, QStringLiteral("127.0.9.10"), QStringLiteral("Default")), 0);
    // Forgets the announcements made while adding, so that the list holds the load alone.
    recorder->take();

    EXPECT_EQ(facade->loadLocalDeviceList(), 0);
    const QList<RecordedSignal> list = recorder->take();
    ASSERT_FALSE(list.isEmpty());
    // Receivers have to empty their list before the first group arrives, or a second load would
    // show entries twice.
    EXPECT_EQ(list.at(0).name, QStringLiteral("clearAddedDevice"));
    int currentGroup = -1;
    int groupCount = 0;
    QMap<int, int> devicesPerGroup;
    // Walks the signals in order and remembers the last group announced. A device must belong to
    // that group, and a signal other than these two kinds ends the test.
    for (int i = 1; i < list.size(); ++i) {
        const RecordedSignal &emission = list.at(i);
        if (emission.name == QLatin1String("groupAdded")) {
            // The argument looks like group{3,Group 1}. Skipping the six characters of "group{"
            // leaves the id as the first part before a comma.
            currentGroup = emission.args.at(0).mid(6).section(QLatin1Char(','), 0, 0).toInt();
            ++groupCount;
            continue;
        }
        ASSERT_EQ(emission.name, QStringLiteral("deviceAdded"));
        // The argument looks like dev{id,group,name,address}. After the four characters of "dev{"
        // the group is the second part; it stands before the name, so a comma in a name could not
        // shift it.
        const int deviceGroup = emission.args.at(0).mid(4).section(QLatin1Char(','), 1, 1).toInt();
        ASSERT_EQ(deviceGroup, currentGroup) << emission.text().toStdString();
        ++devicesPerGroup[deviceGroup];
    }
    EXPECT_EQ(groupCount, 131); // with the default group
    EXPECT_EQ(devicesPerGroup.value(big), 520);
    EXPECT_EQ(devicesPerGroup.value(groups.at(7)), 1);
    EXPECT_EQ(devicesPerGroup.value(0), 1);
    // The direct reads must not be cut short either and have to agree with what the load
    // announced.
    EXPECT_EQ(int(facade->readGroupDevices(big).size()), 520);
    EXPECT_EQ(int(facade->readGroups().size()), 131);
}

TEST_F(GlobalLogicLibraryTest, Users)
{
    // The administrator has id 1, so the first user added gets 2. The power 3 comes back as the
    // last part of the user's text.
    EXPECT_EQ(facade->addUser(QStringLiteral("clerk"), QStringLiteral("pw"), 3), 2);
    EXPECT_EQ(texts("userAdded"), QStringList { QStringLiteral("userAdded(user{2,clerk,0,1,3})") });
    // Without this, loadUsers would seem to announce the clerk twice.
    recorder->take();
    EXPECT_EQ(facade->loadUsers(), 1);
    EXPECT_EQ(texts("userAdded"),
        (QStringList {
            QStringLiteral("userAdded(user{1,admin,0,0,65535})"), QStringLiteral("userAdded(user{2,clerk,0,1,3})") }));
    EXPECT_EQ(facade->getUserPower(4), 1);

    // Only a removal that happened counts.
    EXPECT_FALSE(facade->removeUser(QStringLiteral("nobody")));
    EXPECT_FALSE(facade->removeUser(QStringLiteral("admin"))); // logged in
    EXPECT_TRUE(facade->removeUser(QStringLiteral("clerk")));
    EXPECT_FALSE(facade->checkUserExist(QStringLiteral("clerk")));

    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    ASSERT_EQ(facade->getLoginedUser(&user), 1);
    EXPECT_EQ(RecordText::text(user.Name, sizeof user.Name), QStringLiteral("admin"));
    // The refusals keep the library's codes: -7 for a known name with a wrong password, -8 for an
    // unknown name.
    EXPECT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("wrong"), 0, nullptr), -7);
    EXPECT_EQ(facade->userLogin(QStringLiteral("nobody"), QStringLiteral("x"), 0, nullptr), -8);
}

TEST_F(GlobalLogicLibraryTest, LogRetentionFromTheUsersSettings)
{
    // The settings file of the logged-in user. The folder is created here because the test writes
    // the file itself.
    const QString folder = home.FilePath(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The value 90 is taken as it stands, while 7 and a missing entry both end at 30 days.
    const struct
    {
        const char *content;
        int days;
    } cases[] = {
        { "[System]\nLogSavingdays=7\n", 30 },
        { "[System]\nLogSavingdays=90\n", 90 },
        { "[System]\n", 30 },
    };
    for (const auto &c : cases) {
        QFile file(folder + QStringLiteral("/config.ini"));
        // Truncating removes the previous case, so the last one really has no LogSavingdays entry.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        facade->applyLogSavingDays();
        EXPECT_EQ(store->savingDays(), c.days) << c.content;
    }
    const QList<Tesra_LogInfo> rows = store->take();
    // Each of the three calls writes one log row, also when the days stay at 30. The rows belong
    // to no device, hence the -1.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).SubType, 1);
    EXPECT_EQ(rows.at(0).DeviceID, -1);
}

TEST_F(GlobalLogicLibraryTest, AddressChangeRow)
{
    const int gate = addDevice(0, QStringLiteral("127.0.0.2"), QStringLiteral("Gate"));
    ASSERT_GT(gate, 0);
    EXPECT_EQ(facade->writeDeviceLog(gate), 1);
    // An unknown device returns the error and writes nothing, which is why a single row is
    // expected below.
    EXPECT_EQ(facade->writeDeviceLog(gate + 100), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    const QList<Tesra_LogInfo> rows = store->take();
    // The row carries device -1, although the call named the gate.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).SubType, 26);
    EXPECT_EQ(rows.at(0).DeviceID, -1);
}

TEST_F(GlobalLogicLibraryTest, ALanSearchReportsFromItsThread)
{
    // Searching on another thread is what makes the thread check at the end meaningful: the
    // signals have to cross over to the GUI thread.
    std::thread search([this]() { facade->searchDevice(200, false, 0); });
    search.join();
    ASSERT_TRUE(recorder->waitForCount(2));
    // Gives a possible third signal the chance to arrive before the count. Exactly two are
    // allowed, since no device answers at the silent addresses.
    QCoreApplication::processEvents();
    const QList<RecordedSignal> signalsGot = recorder->take();
    ASSERT_EQ(signalsGot.size(), 2);
    EXPECT_EQ(signalsGot.at(0).name, QStringLiteral("searchDeviceStarted"));
    EXPECT_EQ(signalsGot.at(1).name, QStringLiteral("searchDeviceEnded"));
    for (const RecordedSignal &emission : signalsGot)
        EXPECT_EQ(emission.thread, QCoreApplication::instance()->thread());
}

TEST_F(GlobalLogicLibraryTest, ThePlayedWindowsAreSavedAsTheLayout)
{
    // The device is offline (nothing answers at its address): the library
    // refuses, the binding stays.
    const int gate = addDevice(
        0, QString::fromLatin1(home.Silent().DeviceAddress()), QStringLiteral("Gate"), home.Silent().DevicePort());
    ASSERT_GT(gate, 0);
    CGlobalData *data = CGlobalData::Instance();
    // The arguments are device, channel, window and stream. The binding of window to channel is
    // kept even though the library cannot open the stream, and the saved layout is built from
    // these bindings.
    facade->startPreview(gate, 0, 3, 0);
    facade->startPreview(gate, 1, 70, 1);
    facade->startPreview(gate, 2, 3, 1); // replaces window 3
    facade->startPreview(gate, 3, 200, 0); // on a closed page
    // Four calls leave three bindings, for windows 3, 70 and 200, because the third call reused
    // window 3.
    EXPECT_EQ(data->getPlayWindows().size(), 3);
    // Only pages 0 and 1 are opened, with 4 and 9 windows. Window 3 lies on page 0 and window 70
    // on page 1.
    data->setPageOpen(0, true);
    data->setPageWndCount(0, 4);
    data->setPageOpen(1, true);
    data->setPageWndCount(1, 9);

    const QString folder = home.FilePath(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(data->savePreview(folder));

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(QFile::encodeName(folder + QStringLiteral("/preview.xml")).constData()));
    const TiXmlElement *root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "preview");
    QStringList pages;
    // Turns each page into one line: page number, window count, two flags, then its windows with
    // device, channel, stream, record and audio. The whole layout can then be compared at once.
    for (const TiXmlElement *page = root->FirstChildElement("page"); page; page = page->NextSiblingElement("page")) {
        QString text = QStringLiteral("%1/%2/%3/%4:")
                           .arg(QLatin1String(page->Attribute("PageNo")), QLatin1String(page->Attribute("WndCount")),
                               QLatin1String(page->Attribute("Detach")), QLatin1String(page->Attribute("Actived")));
        for (const TiXmlElement *monitor = page->FirstChildElement("Monitor"); monitor;
             monitor = monitor->NextSiblingElement("Monitor")) {
            text += QStringLiteral(" %1,%2,%3,%4,%5,%6")
                        .arg(QLatin1String(monitor->Attribute("WndNo")), QLatin1String(monitor->Attribute("DeviceID")),
                            QLatin1String(monitor->Attribute("Channel")), QLatin1String(monitor->Attribute("Stream")),
                            QLatin1String(monitor->Attribute("Record")), QLatin1String(monitor->Attribute("Audio")));
        }
        pages.append(text);
    }
    const QString id = QString::number(gate);
    // Window 3 shows channel 2 on stream 1, the values of the call that replaced the first.
    // Windows keep their overall number, so page 1 lists 70 and not a position within the page.
    // Window 200 is missing because its page is not open.
    EXPECT_EQ(pages,
        (QStringList {
            QStringLiteral("0/4/0/0: 3,%1,2,1,0,0").arg(id), QStringLiteral("1/9/0/0: 70,%1,1,1,0,0").arg(id) }));

    // Stopping a window drops its binding before the library is asked.
    facade->stopPreviewByWnd(70, 0);
    // Window 70 was dropped by number, and this drops window 3 through its device and channel. The
    // one binding left is window 200 with channel 3.
    facade->stopPreview(gate, 2);
    EXPECT_EQ(data->getPlayWindows().size(), 1);
    facade->stopPreviewAllChannels(gate);
    EXPECT_EQ(data->getPlayWindows().size(), 1); // the record has no channels
}

TEST_F(GlobalLogicLibraryTest, DeviceEventsOfAKnownDeviceCarryItsRecord)
{
    const int gate = addDevice(0, QStringLiteral("127.0.0.2"), QStringLiteral("Gate"));
    ASSERT_GT(gate, 0);
    recorder->take();
    // Raised on a library thread: the record is read there and queued.
    std::thread raiser([this, gate]() {
        // Three events make six signals. (1,1) gives one record update; (1,3) gives another,
        // followed by the status, the connection and the disconnect status; (3,29) gives the
        // failed live view. The device is known here, so (1,3) brings the record update that an
        // unknown device does not get.
        raise(1, 1, gate);
        raise(1, 3, gate, 0, 1);
        raise(3, 29, gate, 2, TESRA_CLIENT_ERROR_DEVICE_OFFLINE);
    });
    raiser.join();
    // The emissions are queued for the GUI thread, so after the join they still have to be
    // delivered before the recorder can hold all six.
    ASSERT_TRUE(recorder->waitForCount(6));
    const QString record = devText(gate, 0, "Gate", "127.0.0.2");
    EXPECT_EQ(texts("updateDeviceInfo"),
        (QStringList {
            QStringLiteral("updateDeviceInfo(%1)").arg(record), QStringLiteral("updateDeviceInfo(%1)").arg(record) }));
    EXPECT_EQ(texts("updateDeviceStatus"), QStringList { QStringLiteral("updateDeviceStatus(%1,1)").arg(gate) });
    EXPECT_EQ(texts("deviceConnected"), QStringList { QStringLiteral("deviceConnected(%1)").arg(gate) });
    for (const RecordedSignal &emission : recorder->recorded())
        EXPECT_EQ(emission.thread, QCoreApplication::instance()->thread());
    // A failed live view names the device, the channel as received and the reason.
    EXPECT_EQ(takeToasts(), QStringList { QStringLiteral("Gate Channel 2 Open Video Failed Offline") });
}
