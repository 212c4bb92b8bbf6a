// The log page's device tab against the real library and the simulator: the
// frame's device list, paging through a device's log, the CSV export, two
// devices of one name, clearing the log and the log storage dialog.
#include "CDevsimFixture.h"
#include "core/CMainIni.h"
#include "core/DevsimDevices.h"
#include "core/FacadeTestSupport.h"
#include "logs/CLogInfoClient.h"
#include "logs/CLogInfoDevice.h"
#include "logs/CLogInfoWidget.h"
#include "logs/CLogStorage.h"
#include "logs/CSqlLogManager.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The simulated devices and the log-ins to them share this value, so a log-in fails only where a
// test passes another password.
const char kPassword[] = "log-pw";
// Time of the first seeded entry; entry i follows i minutes later. Three days on there are no
// seeded entries, which the empty-span cases use.
const QDateTime kFirst(QDate(2025, 6, 1), QTime(0, 0, 0));
// Makes three pages, 128 + 128 + 44, so there is a middle page with both paging buttons enabled.
// At one entry a minute the last is at 04:59, still within the first day.
constexpr int kEntries = 300;

// One entry type of each group (the last: a kind the client files under 8).
const char *const kTypes[]
    = { "SetTime", "SaveConfig", "DiskChanged", "EventStart", "Record", "LogIn", "FileSearch", "Curious" };

// Deals the eight types out in turn. 300 is 37 x 8 + 4, so the first four types occur 38 times and
// the others 37 times; the filter tests count on 38 for "SaveConfig".
QJsonArray SeededLog()
{
    QJsonArray log;
    for (int i = 0; i < kEntries; ++i) {
        log.append(QJsonObject { { "type", kTypes[i % 8] }, { "text", QStringLiteral("admin,Item%1").arg(i) },
            { "time", kFirst.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) } });
    }
    return log;
}

// Runs the log page against three simulated devices: a recorder with the seeded log, a second one
// of the same name, and one of another vendor. Each test makes its own frame, mostly through
// openDeviceTab(), and waits by pumping events, because answers arrive later than the clicks that
// ask for them.
class LogInfoDeviceDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        // Only this device has the log storage ability. Its record "0001" means memory 0 and flash
        // 1, the state where the flash box is disabled but ticked.
        const QJsonObject first { { "users", users }, { "analogChannels", 1 }, { "log", SeededLog() },
            { "abilities", QJsonObject { { "OtherFunction", QJsonObject { { "SupportLogStorageCtrl", true } } } } },
            { "configs", QJsonArray { QJsonObject { { "command", 340 }, { "channel", -1 }, { "hex", "0001" } } } } };
        // A single entry and no ability, so a page or an export taken from the wrong device of the
        // pair would be noticed.
        const QJsonObject second { { "users", users }, { "analogChannels", 1 },
            { "log",
                QJsonArray { QJsonObject { { "type", "Reboot" }, { "text", "admin,Network" },
                    { "time", kFirst.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) } } } } };
        const QJsonObject hik { { "users", users }, { "analogChannels", 1 }, { "vendor", "hikvision" } };
        std::string error;
        // The simulator has to run first: adding the devices below needs the addresses and ports
        // it hands out.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { first, second, hik } } }, &error)) << error;
        FacadeTest::SetUp();
        logInAdmin();
        recorder = add(0, "Recorder", 0);
        twin = add(1, "Recorder", 0);
        hikDevice = add(2, "Hik", 2);
        // A device whose log-in is refused never shows in the list.
        const CDevsimFixture::Device &d = sim.Devices().at(1);
        // Uses the address of the second device with a wrong password. Adding it succeeds and
        // gives an id, so it is known to the client but not logged in.
        offline = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QStringLiteral("wrong"), QStringLiteral("Offline"), 0, 0, 2, 0);
        ASSERT_GT(offline, 0);
        // The device list holds only logged-in devices, so a frame shown before these waits end
        // could miss some of them.
        for (int device : { recorder, twin, hikDevice })
            ASSERT_TRUE(PumpEvents([&] { return loggedIn(device); }, 15s)) << "device " << device;
        // The message box is shared and keeps its text, so a message from the log-ins is removed
        // before the test starts.
        FancyMessageBox::instance()->setText(QString());
    }
    void TearDown() override
    {
        // The frame goes first, because its tabs use the log database and the facade that are
        // taken down next. The simulator stops last, when no client is left to talk to it.
        frame.reset();
        // The client tab started the log database's writer.
        CSqlLogManager::UnInstance();
        FacadeTest::TearDown();
        sim.Stop();
    }

    int add(int index, const char *name, int vendor)
    {
        return AddDevsimDevice(facade, sim, index, name, vendor, kPassword);
    }
    bool loggedIn(int device) { return DeviceLoggedIn(facade, device); }

    // The frame, shown, on its device tab with the seeded day as the span.
    CLogInfoDevice *openDeviceTab()
    {
        // A new frame replaces any earlier one, and the tab returned belongs to it: the pointer is
        // valid only as long as this frame.
        frame = std::make_unique<CLogInfoWidget>();
        frame->resize(1200, 700);
        frame->show();
        frame->tabs()->setCurrentIndex(1);
        CLogInfoDevice *tab = frame->deviceTab();
        tab->beginEdit()->setDateTime(kFirst);
        tab->endEdit()->setDateTime(kFirst.addSecs(86399));
        return tab;
    }

    static void select(CLogInfoDevice *tab, int device)
    {
        // For a device that isn't listed findData gives -1, which leaves the box without a
        // selection.
        tab->deviceCombo()->setCurrentIndex(tab->deviceCombo()->findData(device));
    }

    // Leaves the text in place, for conditions that are tested again and again while waiting.
    // takeToast() is for single checks.
    static QString toastNow() { return FancyMessageBox::instance()->text(); }
    QStringList facadeToasts()
    {
        // Returns a copy made under the lock, so the caller can look at it while further messages
        // are added.
        QMutexLocker locker(&toastLock);
        return toasts;
    }
    // Whether an answer to an ability read of the device came.
    static bool abilityAnswered(const QSignalSpy &answers, int device)
    {
        // The first argument of the signal is the device and the third must be 0. Answers for
        // other devices, or of another kind, don't count.
        for (const QList<QVariant> &answer : answers) {
            if (answer.at(0).toInt() == device && answer.at(2).toInt() == 0)
                return true;
        }
        return false;
    }

    static QString takeToast()
    {
        // Empties the box after reading, so the next check can't be met by this same message.
        const QString text = FancyMessageBox::instance()->text();
        FancyMessageBox::instance()->setText(QString());
        return text;
    }

    // Waits for a page of rows and the paging report that follows it.
    static bool waitForPage(CLogInfoDevice *tab, int rows, bool previous, bool next)
    {
        return PumpEvents(
            [&] {
                // Rows and buttons are tested together. Rows alone wouldn't do, since two full
                // pages both have 128 of them and the count can be right before the buttons are.
                return tab->model()->rowCount() == rows && tab->previousButton()->isEnabled() == previous
                    && tab->nextButton()->isEnabled() == next;
            },
            20s);
    }

    // Has to be called before the click that opens the box. Index 0 confirms, 1 presses the second
    // button, and a negative value sends Escape, which closes the box without a button.
    static void answerBox(int index)
    {
        // The index is captured by value because the handler runs after this function has
        // returned.
        WhenShown<CMessageBox>([index](CMessageBox *box) {
            if (index >= 0) {
                box->buttons().at(index)->click();
                return;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
    }

    static QList<QByteArray> csvLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splitting at '\n' leaves the '\r' on each line, which the tests check, and an empty
        // piece after the last line end, which is dropped. The header counts as a line: 300
        // entries give 301.
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    int simLogSize(int index)
    {
        // Asks the simulator itself, not the client, so a log cleared or changed behind the
        // client's back is seen too.
        return sim.Control(QJsonObject { { "cmd", "log" }, { "device", index } }).value("entries").toArray().size();
    }

    // Declared before the frame, so it is destroyed after it even when a test ends early.
    CDevsimFixture sim;
    std::unique_ptr<CLogInfoWidget> frame;
    // Ids given by the facade in SetUp, unlike the simulator's device indexes 0 to 2 that
    // sim.Received() and sim.Control() take.
    int recorder = 0;
    int twin = 0;
    int hikDevice = 0;
    int offline = 0;
};

} // namespace

TEST_F(LogInfoDeviceDevsimTest, TheFrameListsLoggedInDevicesInIdOrderAndKeepsTheSelection)
{
    frame = std::make_unique<CLogInfoWidget>();
    EXPECT_EQ(frame->objectName(), "MainWidget_CLogInfoWidget");
    ASSERT_EQ(frame->tabs()->count(), 2);
    EXPECT_EQ(frame->tabs()->tabText(0), "Client");
    EXPECT_EQ(frame->tabs()->tabText(1), "Device");
    EXPECT_EQ(frame->tabs()->widget(0), frame->clientTab());
    // Connected before show(), which must send the signal once with 0 and once with 1.
    QSignalSpy refills(frame.get(), &CLogInfoWidget::updateDevicesInfo);

    frame->show();
    CLogInfoDevice *tab = frame->deviceTab();
    QComboBox *devices = tab->deviceCombo();
    ASSERT_EQ(refills.size(), 2);
    EXPECT_EQ(refills.at(0).at(0).toInt(), 0);
    EXPECT_EQ(refills.at(1).at(0).toInt(), 1);
    ASSERT_EQ(devices->count(), 3);
    // The expected order below rests on the first recorder having the lower id. The names can't
    // show it, as both read "Recorder"; only the item data tells them apart.
    ASSERT_LT(recorder, twin);
    EXPECT_EQ(devices->itemData(0).toInt(), recorder);
    EXPECT_EQ(devices->itemData(1).toInt(), twin);
    EXPECT_EQ(devices->itemData(2).toInt(), hikDevice);
    EXPECT_EQ(devices->itemText(0), "Recorder");
    EXPECT_EQ(devices->itemText(1), "Recorder");
    EXPECT_EQ(devices->itemText(2), "Hik");
    EXPECT_EQ(devices->findData(offline), -1);

    // A tab change refreshes and keeps a device that is still listed.
    select(tab, hikDevice);
    // A marker row: it survives a refresh that keeps the selection and disappears when the
    // selected device changes.
    tab->model()->appendRow(new QStandardItem(QStringLiteral("row")));
    refills.clear();
    // The frame starts on tab 0, so this is a real change; setting the current index again would
    // send nothing.
    frame->tabs()->setCurrentIndex(1);
    EXPECT_EQ(refills.size(), 2);
    EXPECT_EQ(devices->currentData().toInt(), hikDevice);
    EXPECT_EQ(tab->deviceId(), hikDevice);
    EXPECT_EQ(tab->model()->rowCount(), 1);

    // Once it logged out, the next refresh (back to the client tab) selects
    // the first device and empties the table.
    ASSERT_TRUE(facade->deviceLogout(hikDevice));
    // The logout takes effect later, so the refresh below must wait until the facade reports it.
    ASSERT_TRUE(PumpEvents([&] { return !loggedIn(hikDevice); }, 10s));
    EXPECT_EQ(devices->count(), 3) << "no refresh without a show or a tab change";
    frame->tabs()->setCurrentIndex(0);
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(tab->deviceId(), recorder);
    // The marker row belonged to the device that is gone and must not stand under the newly
    // selected one.
    EXPECT_EQ(tab->model()->rowCount(), 0);

    // Shown again with nothing logged in: an empty selector, both signals.
    frame->hide();
    for (int device : { recorder, twin })
        facade->deviceLogout(device);
    ASSERT_TRUE(PumpEvents([&] { return !loggedIn(recorder) && !loggedIn(twin); }, 10s));
    // Emptied so that the two signals counted below can only come from this show().
    refills.clear();
    frame->show();
    EXPECT_EQ(devices->count(), 0);
    ASSERT_EQ(refills.size(), 2);
    EXPECT_EQ(refills.at(0).at(0).toInt(), 0);
    EXPECT_EQ(refills.at(1).at(0).toInt(), 1);
}

TEST_F(LogInfoDeviceDevsimTest, SearchPagesThroughTheLog)
{
    CLogInfoDevice *tab = openDeviceTab();
    select(tab, recorder);
    tab->searchButton()->click();
    // A full first page: nothing before it, and 172 entries still to come.
    ASSERT_TRUE(waitForPage(tab, 128, false, true));
    QStandardItemModel *rows = tab->model();
    EXPECT_EQ(rows->index(0, 0).data().toString(), "1");
    EXPECT_EQ(rows->index(0, 1).data().toString(), "2025-06-01 00:00:00");
    // Entry 0 is "SetTime" and entry 1 "SaveConfig", the first two seeded types, so the rows
    // follow the order of the log.
    EXPECT_EQ(rows->index(0, 3).data().toString(), "SystemManager");
    EXPECT_EQ(rows->index(1, 3).data().toString(), "ConfigOperation");
    EXPECT_EQ(rows->index(127, 0).data().toString(), "128");

    tab->nextButton()->click();
    ASSERT_TRUE(waitForPage(tab, 128, true, true));
    EXPECT_EQ(rows->index(0, 0).data().toString(), "1") << "numbering starts again on every page";
    // The first row of the second page is entry 128, 128 minutes after midnight. A page that
    // skipped or repeated an entry would show another minute.
    EXPECT_EQ(rows->index(0, 1).data().toString(), "2025-06-01 02:08:00");
    tab->nextButton()->click();
    // 300 - 2 x 128 leaves 44 rows, the last of them entry 299 at 04:59.
    ASSERT_TRUE(waitForPage(tab, 44, true, false));
    EXPECT_EQ(rows->index(43, 1).data().toString(), "2025-06-01 04:59:00");
    tab->previousButton()->click();
    ASSERT_TRUE(waitForPage(tab, 128, true, true));
    EXPECT_EQ(rows->index(0, 1).data().toString(), "2025-06-01 02:08:00");

    // A changed filter disables both buttons; changing it back restores them.
    tab->typeCombo()->setCurrentIndex(2);
    // The pages belong to the filter they were searched with. Under another filter a step forward
    // or back would mix two searches, so both buttons are locked until the filter matches again.
    EXPECT_FALSE(tab->previousButton()->isEnabled());
    EXPECT_FALSE(tab->nextButton()->isEnabled());
    tab->typeCombo()->setCurrentIndex(0);
    EXPECT_TRUE(tab->previousButton()->isEnabled());
    EXPECT_TRUE(tab->nextButton()->isEnabled());
    // The end time counts as part of the filter, just like the type.
    tab->endEdit()->setDateTime(kFirst.addSecs(3600));
    EXPECT_FALSE(tab->nextButton()->isEnabled());
    tab->endEdit()->setDateTime(kFirst.addSecs(86399));
    EXPECT_TRUE(tab->nextButton()->isEnabled());

    // One group: fewer than a page, no paging report.
    tab->typeCombo()->setCurrentIndex(2);
    tab->searchButton()->click();
    // The table held 128 rows before, so a count of 38 can only come from the new search.
    ASSERT_TRUE(PumpEvents([&] { return rows->rowCount() == 38; }, 20s));
    for (int row = 0; row < 38; ++row)
        ASSERT_EQ(rows->index(row, 3).data().toString(), "ConfigOperation");

    // A span without entries.
    takeToast();
    tab->typeCombo()->setCurrentIndex(0);
    tab->beginEdit()->setDateTime(kFirst.addDays(3));
    tab->endEdit()->setDateTime(kFirst.addDays(4));
    tab->searchButton()->click();
    // Waits for the message and not for an empty table, which could also be seen before the answer
    // has come.
    ASSERT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == "No logs"; }, 20s));
    EXPECT_EQ(rows->rowCount(), 0);

    // Refusals: begin after end, and no device.
    rows->appendRow(new QStandardItem(QStringLiteral("kept")));
    tab->beginEdit()->setDateTime(kFirst.addDays(5));
    tab->searchButton()->click();
    EXPECT_EQ(takeToast(), "Begin time more than end time");
    // A refused search leaves the old rows alone, in contrast to the search without matches above.
    EXPECT_EQ(rows->rowCount(), 1);
    tab->beginEdit()->setDateTime(kFirst);
    tab->deviceCombo()->clear();
    // Forgets the queries of the searches above, so that any "logQuery" found later was sent
    // without a device.
    sim.ClearReceived(0);
    tab->searchButton()->click();
    EXPECT_EQ(takeToast(), "There is no device!");
    // Paging has its own check for a missing device and doesn't rely on the buttons being
    // disabled.
    tab->onSearchNextLogInfo();
    EXPECT_EQ(takeToast(), "There is no device!");
    // The condition is never true, so events simply run for 300 ms, time enough for a wrongly sent
    // query to show up.
    PumpEvents([] { return false; }, 300ms);
    EXPECT_TRUE(sim.Received(0, "logQuery").isEmpty());
}

TEST_F(LogInfoDeviceDevsimTest, ExportWritesEveryEntryNumberedAcrossBatches)
{
    CLogInfoDevice *tab = openDeviceTab();
    select(tab, recorder);
    QSignalSpy results(tab, &CLogInfoDevice::exportLogResult);
    tab->exportButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return results.size() == 1; }, 30s));
    // -200 is the code that ends a complete export.
    EXPECT_EQ(results.at(0).at(0).toInt(), -200);
    EXPECT_EQ(takeToast(), "Device log info export success");
    const QString path = tab->exportFilePath();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Device_Log_"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(CMainIni::getLogExportPath()).absolutePath());
    const QList<QByteArray> lines = csvLines(path);
    // One line for each seeded entry and one for the header. The log-ins the device has added lie
    // outside the chosen day.
    ASSERT_EQ(lines.size(), kEntries + 1);
    EXPECT_EQ(lines[0], "\"No.\",\"Time\",\"UserName\",\"Type\",\"Remark\"\r");
    for (int i = 1; i <= kEntries; ++i) {
        // Unlike the table, which starts at 1 on each page, the file has one count for the whole
        // export.
        ASSERT_TRUE(lines[i].startsWith("\"" + QByteArray::number(i) + "\",")) << lines[i].constData();
        ASSERT_TRUE(lines[i].endsWith('\r'));
    }
    // The first entry past 128, where a count or a time restarted with a new batch would show.
    EXPECT_TRUE(lines[129].startsWith("\"129\",\"2025-06-01 02:08:00\",")) << lines[129].constData();
    EXPECT_EQ(tab->model()->rowCount(), 0) << "the table is not touched";

    // A span without entries: "No logs", then success; the header alone.
    results.clear();
    tab->beginEdit()->setDateTime(kFirst.addDays(3));
    tab->endEdit()->setDateTime(kFirst.addDays(4));
    tab->exportButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return results.size() == 2; }, 20s));
    // Two results arrive for one export: -100 says that nothing matched, and -200 still ends it.
    EXPECT_EQ(results.at(0).at(0).toInt(), -100);
    EXPECT_EQ(results.at(1).at(0).toInt(), -200);
    EXPECT_EQ(csvLines(tab->exportFilePath()).size(), 1);

    // A device of another maker: the library refuses, nothing is left behind.
    results.clear();
    tab->beginEdit()->setDateTime(kFirst);
    tab->endEdit()->setDateTime(kFirst.addSecs(86399));
    select(tab, hikDevice);
    takeToast();
    tab->exportButton()->click();
    // Waits the full second, as the point is that no result and no message arrive.
    PumpEvents([] { return false; }, 1s);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(QFile::exists(tab->exportFilePath()));
    EXPECT_EQ(takeToast(), QString());

    // Two exports at once keep their files apart.
    select(tab, recorder);
    tab->exportButton()->click();
    // Kept before the second click, because exportFilePath() then gives the path of the newer
    // export.
    const QString all = tab->exportFilePath();
    // The filter is changed while the first export is running; that one must still write all 300
    // entries.
    tab->typeCombo()->setCurrentIndex(2);
    tab->exportButton()->click();
    const QString configOnly = tab->exportFilePath();
    ASSERT_NE(all, configOnly);
    ASSERT_TRUE(PumpEvents([&] { return results.size() == 2; }, 40s));
    EXPECT_EQ(csvLines(all).size(), kEntries + 1);
    const QList<QByteArray> config = csvLines(configOnly);
    ASSERT_EQ(config.size(), 38 + 1);
    for (int i = 1; i < config.size(); ++i) {
        // Each export counts for itself: this file runs from 1 to 38 although the other one is
        // written at the same time.
        EXPECT_TRUE(config[i].startsWith("\"" + QByteArray::number(i) + "\",")) << config[i].constData();
        EXPECT_TRUE(config[i].contains("\"ConfigOperation\"")) << config[i].constData();
    }
}

TEST_F(LogInfoDeviceDevsimTest, OfTwoDevicesOfOneNameOnlyTheFirstIsServed)
{
    CLogInfoDevice *tab = openDeviceTab();
    const int logSize = simLogSize(0); // the seeded entries and the log-ins
    select(tab, twin);
    QSignalSpy results(tab, &CLogInfoDevice::exportLogResult);
    const QString refusal = "Another device has the same name; rename one of them first";
    // Each of the three actions must refuse by itself; takeToast() empties the box between them,
    // so one message can't pass for three.
    tab->searchButton()->click();
    EXPECT_EQ(takeToast(), refusal);
    tab->exportButton()->click();
    EXPECT_EQ(takeToast(), refusal);
    // Were the question asked after all, it would be confirmed at once. A clear that slips through
    // would then reach a device and fail the checks below.
    answerBox(0);
    tab->clearButton()->click();
    EXPECT_EQ(takeToast(), refusal);
    PumpEvents([] { return false; }, 500ms);
    // Both devices are checked, since a request meant for the second could end up at the first one
    // of that name.
    for (int index : { 0, 1 }) {
        EXPECT_TRUE(sim.Received(index, "logQuery").isEmpty()) << index;
        EXPECT_TRUE(sim.Received(index, "control").isEmpty()) << index;
    }
    EXPECT_EQ(simLogSize(0), logSize);
    EXPECT_TRUE(results.isEmpty());

    // The refusal concerns only the second of the pair; the one with the lower id still answers a
    // search as usual.
    select(tab, recorder);
    tab->searchButton()->click();
    ASSERT_TRUE(waitForPage(tab, 128, false, true));
}

TEST_F(LogInfoDeviceDevsimTest, ClearAsksAndOnlyYesClearsTheDevicesLog)
{
    CLogInfoDevice *tab = openDeviceTab();
    select(tab, recorder);
    const int logSize = simLogSize(0);
    // Larger than the seeded log because the device records log-ins too.
    ASSERT_GT(logSize, kEntries);
    // The second button and Escape both have to count as no.
    for (int answer : { 1, -1 }) {
        answerBox(answer);
        tab->clearButton()->click();
    }
    PumpEvents([] { return false; }, 500ms);
    EXPECT_TRUE(sim.Received(0, "control").isEmpty());
    EXPECT_EQ(simLogSize(0), logSize);

    tab->model()->appendRow(new QStandardItem(QStringLiteral("row")));
    // Drops earlier messages, so the wait below ends only with one sent after the clear.
    takeToasts();
    answerBox(0);
    tab->clearButton()->click();
    // Checked straight after the click: the table is emptied without waiting for the device's
    // answer.
    EXPECT_EQ(tab->model()->rowCount(), 0);
    ASSERT_TRUE(PumpEvents([&] { return !facadeToasts().isEmpty(); }, 10s));
    EXPECT_EQ(takeToasts(), QStringList { "Clear device log success" });
    // The device logs the clear itself, and nothing of before.
    const QJsonArray left = sim.Control(QJsonObject { { "cmd", "log" }, { "device", 0 } }).value("entries").toArray();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].toObject().value("type").toString(), "ClearLog");
}

TEST_F(LogInfoDeviceDevsimTest, LogStorageFollowsTheAbilityAndSavesTwoBytes)
{
    QSignalSpy answers(facade, &CGlobalLogic::deviceConfigUpdated);
    CLogInfoDevice *tab = openDeviceTab();
    ASSERT_EQ(tab->deviceCombo()->currentData().toInt(), recorder);
    // The button starts to show only when the answer about the ability is in, hence the wait.
    ASSERT_TRUE(PumpEvents([&] { return tab->setButton()->isVisible(); }, 10s)) << "the ability allows it";
    // Drops the recorder's answers, so the wait below sees only what follows the change of device.
    answers.clear();
    select(tab, twin);
    // Waits for the answer itself. A button that is still hidden because no answer has come would
    // prove nothing.
    ASSERT_TRUE(PumpEvents([&] { return abilityAnswered(answers, twin); }, 10s));
    EXPECT_FALSE(tab->setButton()->isVisible()) << "a device without the ability";
    select(tab, recorder);
    ASSERT_TRUE(PumpEvents([&] { return tab->setButton()->isVisible(); }, 10s));

    // Memory 0, flash 1: "Flash" disabled but ticked; tick memory and flash, save.
    bool checked = false;
    // Registered before the click, because the handler works the dialog once it is shown.
    WhenShown<CLogStorage>([&](CLogStorage *dialog) {
        checked = true;
        EXPECT_EQ(dialog->deviceId(), recorder);
        EXPECT_FALSE(dialog->memoryCheck()->isChecked());
        EXPECT_FALSE(dialog->flashCheck()->isEnabled());
        EXPECT_TRUE(dialog->flashCheck()->isChecked());
        // One click is enough for both: flash is already ticked by the record and only gets
        // enabled, so the dialog saves memory 1 and flash 1.
        dialog->memoryCheck()->click();
        EXPECT_TRUE(dialog->flashCheck()->isEnabled());
        dialog->saveButton()->click();
    });
    tab->setButton()->click();
    // Both conditions are needed: the message shows that the write was answered, the flag that the
    // checks in the handler really ran.
    ASSERT_TRUE(PumpEvents([&] { return checked && toastNow() == "Save Success !"; }, 10s));
    // Reads the stored bytes from the simulator. The first is memory and the second flash, so
    // "0001" has become "0101".
    EXPECT_EQ(
        sim.Control(QJsonObject { { "cmd", "binary" }, { "device", 0 }, { "command", 340 } }).value("hex").toString(),
        "0101");

    // A refused write: "Save Fail nRet=<code>".
    takeToast();
    // Makes the simulator refuse the next configuration write only; reading the record for the
    // dialog still works.
    ASSERT_TRUE(sim.SetNextError(0, -11401, "setConfig"));
    WhenShown<CLogStorage>([](CLogStorage *dialog) {
        EXPECT_TRUE(dialog->memoryCheck()->isChecked());
        dialog->memoryCheck()->click(); // memory off takes flash with it
        EXPECT_FALSE(dialog->flashCheck()->isChecked());
        dialog->saveButton()->click();
    });
    tab->setButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return toastNow().startsWith("Save Fail nRet="); }, 10s));
    // Takes the number behind "=". Text that isn't a number would convert to 0 and fail the check
    // as well.
    EXPECT_LT(takeToast().section('=', 1).toInt(), 0);
    // The refused write asked for both bytes off, so the old "0101" shows that the device kept its
    // record.
    EXPECT_EQ(
        sim.Control(QJsonObject { { "cmd", "binary" }, { "device", 0 }, { "command", 340 } }).value("hex").toString(),
        "0101");

    // Answers while the page is hidden change nothing.
    bool shownWhileHidden = false;
    // Watches for a dialog that must not open; reject() closes it if it does, so the test fails
    // instead of waiting on it.
    QPointer<QTimer> watch = WhenShown<CLogStorage>([&](CLogStorage *dialog) {
        shownWhileHidden = true;
        dialog->reject();
    });
    answers.clear();
    frame->hide();
    tab->onGetDevLogConfig(); // its answer would open the dialog
    tab->onGetDevLogFunction(); // hides "Set"; its answer would show it again
    // Both answers have to be in before their lack of effect means anything; the 300 ms after that
    // leave time for a late dialog.
    ASSERT_TRUE(PumpEvents([&] { return answers.size() >= 2; }, 10s));
    PumpEvents([] { return false; }, 300ms);
    EXPECT_FALSE(shownWhileHidden);
    // isVisible() would be false simply because the frame is hidden. isVisibleTo() tells whether
    // the button would show together with its tab.
    EXPECT_FALSE(tab->setButton()->isVisibleTo(tab));
    // The watch still waits for its dialog and refers to a local variable, so it has to go before
    // the test returns. The QPointer is null if the timer is already gone, and deleting null does
    // nothing.
    delete watch.data();
}
