// The "More" page: what the maintenance record and the device show (upgrade
// rows, the automatic maintenance fields, the channel log group), a save that
// changes only the four fields the page owns, both upgrade kinds, the
// configuration import and export in both modes, and the channel log export.
#include "ConfigFrameTestSupport.h"

#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "tesralink/TesraMaintenanceRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>

namespace {

std::vector<unsigned char> bytesOf(const void *data, size_t size)
{
    // The bytes are copied, so the served answer does not depend on the caller's record staying
    // alive.
    const auto *begin = static_cast<const unsigned char *>(data);
    return std::vector<unsigned char>(begin, begin + size);
}

// A recorder record: reboot on Monday at 03:00, delete after 7 days,
// automatic upgrade offered and on, firmware of 2024-05-01, no online offer;
// every byte the page does not own is a pattern that must travel back.
AUTOMAINTAIN_UPGRADE_RECORD baseRecord()
{
    AUTOMAINTAIN_UPGRADE_RECORD r;
    // The pattern takes the values 0x30 to 0x6C and is never zero. Neighbouring bytes differ, and
    // so do bytes 4 apart, so a field that was cleared or moved by mistake shows up in the
    // comparison of a save.
    auto *raw = reinterpret_cast<unsigned char *>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        raw[i] = static_cast<unsigned char>(0x30 + i % 61);
    r.Maintain.UpgradeOptionA = 1;
    r.Maintain.UpgradeOptionB = 1;
    r.Maintain.RebootDay = 3;
    r.Maintain.RebootHour = 3;
    r.Maintain.DeleteDays = 7;
    r.Maintain.AutoUpgrade = 1;
    // strncpy fills the rest of the field with NULs, so none of the pattern is left behind the
    // board's name.
    std::strncpy(r.Upgrade.BoardId, "GENERIC-BOARD", sizeof r.Upgrade.BoardId);
    r.Upgrade.FirmwareYear = 2024;
    r.Upgrade.FirmwareMonth = 5;
    r.Upgrade.FirmwareDay = 1;
    r.Upgrade.OnlineUpgrade = 0;
    return r;
}

// An online offer of a newer version dated `date`.
void offerOnline(AUTOMAINTAIN_UPGRADE_RECORD &r, int check, int newer, const char *date)
{
    r.Upgrade.OnlineUpgrade = 1;
    r.Upgrade.OnlineCheck = check;
    r.Upgrade.NewerVersion = newer;
    // The field holds two strings, the version at its start and the date at a fixed offset.
    // Clearing it first removes the pattern from the gaps between and behind them.
    std::memset(r.Upgrade.OnlineVersion, 0, sizeof r.Upgrade.OnlineVersion);
    std::strcpy(r.Upgrade.OnlineVersion, "General_NVR_V4.03.R11.A6");
    std::strcpy(r.Upgrade.OnlineVersion + TESRA_ONLINE_VERSION_DATE, date);
}

// A test calls open() once and reload() for further records. Served answers come through the
// recorder, while answers to exports and imports are emitted by the test itself, so it decides
// their order and result.
class MaintenancePageTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        showWindow();
        // The lambdas look at the members at the time of the click; an empty pickedFile therefore
        // plays a cancelled dialog.
        COtherToolFunctionConfig::setFileDialogs(
            [this](QWidget *, const QString &, const QString &) { return pickedFile; },
            [this](QWidget *, const QString &) { return pickedFolder; });
    }
    void TearDown() override
    {
        // The static hooks hold a pointer to this fixture and must not outlive it.
        COtherToolFunctionConfig::setFileDialogs({}, {});
        ConfigFrameTest::TearDown();
    }

    // Binds a recorder of 4 analog and 2 digital channels (logged in with
    // `loginType`), with these ability bytes, and opens the page on `r`,
    // served as the library serves it.
    void open(const AUTOMAINTAIN_UPGRADE_RECORD &r, std::initializer_list<int> abilities = {}, int loginType = 0)
    {
        Tesra_DeviceInfo info = device(int(kLogin), 0, 0, 4, 2);
        info.LoginType = loginType;
        CExportRecorder::AddDevice(info);
        pick(kLogin, -1);
        // Abilities are a row of flag bytes indexed by number: { 220 } sets byte 220 to 1 and
        // leaves the rest at 0.
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        for (int a : abilities)
            ability[a] = 1;
        ASSERT_TRUE(answerLast(0, ability));
        // The record is put in place before the page is selected, because the page reads it as it
        // opens.
        CExportRecorder::Serve(
            "Tesra_Client_GetDeviceConfig", COtherToolFunctionConfig::kConfigId, bytesOf(&r, sizeof r));
        window->onFunctionSelected(38);
        page = qobject_cast<COtherToolFunctionConfig *>(window->pageOf(38));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // The answer is first raised by the recorder; the wait below then runs the event loop,
        // which delivers it and ends the page's waiting state.
        CExportRecorder::WaitServed();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isWaiting(), 10000);
    }
    // A page shown again with another record.
    void reload(const AUTOMAINTAIN_UPGRADE_RECORD &r)
    {
        CExportRecorder::Serve(
            "Tesra_Client_GetDeviceConfig", COtherToolFunctionConfig::kConfigId, bytesOf(&r, sizeof r));
        // Hiding and showing makes the page read its record again without being rebuilt, so
        // whatever it remembers from earlier records stays in force.
        page->hide();
        page->show();
        CExportRecorder::WaitServed();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isWaiting(), 10000);
    }
    std::vector<ExportCall> readsOf(int cmd) const
    {
        // In a recorded read the arguments are login, channel, command, buffer and length. The
        // calls stay in order and add up over the test, so back() is the newest one.
        std::vector<ExportCall> found;
        for (const ExportCall &c : reads()) {
            if (c.args.at(2) == cmd)
                found.push_back(c);
        }
        return found;
    }
    std::vector<ExportCall> savesOf(int cmd) const
    {
        std::vector<ExportCall> found;
        for (const ExportCall &c : saves()) {
            if (c.args.at(2) == cmd)
                found.push_back(c);
        }
        return found;
    }
    static DEVICEIMPORTANDEXPORT_CONFIG *block(const ExportCall &read)
    {
        // The recorder keeps the buffer's address as a number. It points into the page's own
        // memory, not into the recorded call, so a test fills it before it answers and must not
        // touch it after that.
        return reinterpret_cast<DEVICEIMPORTANDEXPORT_CONFIG *>(intptr_t(read.args.at(3)));
    }
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // Answers a direct request as the library does, then lets the page
    // hand its buffer back.
    void answerRead(const ExportCall &read, int result, int channel)
    {
        // The request's own login, command, buffer and length go back to the page, which can
        // recognise its buffer by the address. The channel is passed separately.
        Q_EMIT facade->deviceConfigUpdated(read.args.at(0), channel, int(read.args.at(2)),
            reinterpret_cast<char *>(intptr_t(read.args.at(3))), int(read.args.at(4)), result);
        QCoreApplication::processEvents();
    }
    // isHidden() tells whether the widget itself was hidden, not whether it can be seen: a row
    // inside a hidden group still reports false here. The checks thus see the page's decision for
    // each widget.
    bool hidden(QWidget *w) const { return w->isHidden(); }

    static constexpr long kLogin = 9;
    QTemporaryDir dir;
    QString pickedFile;
    QString pickedFolder;
    COtherToolFunctionConfig *page = nullptr;
};

TEST_F(MaintenancePageTest, UpgradeRowsFollowTheLoginTheBoardAndTheOnlineState)
{
    const QString failed = COtherToolFunctionConfig::tr("Online Failed");
    const QString latest = COtherToolFunctionConfig::tr("Online Version New");
    struct Case
    {
        const char *what;
        int loginType;
        const char *board;
        int online, check, newer;
        const char *date;
        bool group, local, onlineRow, button;
        QString label;
    };
    // From the third row on, one condition after another is met: the check fails, it succeeds with
    // nothing newer, the offer has the date of the installed firmware (2024-05-01), and at last it
    // is one day later. The last row alone gets the button, and its label drops "General_NVR_"
    // from the version.
    const Case cases[] = {
        { "cloud log-in", 2, "GENERIC", 1, 1, 1, "2025-01-01", false, false, false, false, {} },
        { "no online offer", 0, "GENERIC", 0, 1, 1, "2025-01-01", true, true, false, false, {} },
        { "check failed", 0, "GENERIC", 1, 0, 1, "2025-01-01", true, true, true, false, failed },
        { "nothing newer", 0, "GENERIC", 1, 1, 0, "2025-01-01", true, true, true, false, latest },
        { "same date", 0, "GENERIC", 1, 1, 1, "2024-05-01", true, true, true, false, latest },
        { "newer", 0, "GENERIC", 1, 1, 1, "2024-05-02", true, true, true, true, QStringLiteral("V4.03.R11.A6") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AUTOMAINTAIN_UPGRADE_RECORD r = baseRecord();
        std::strcpy(r.Upgrade.BoardId, c.board);
        // Without an offer the record keeps OnlineUpgrade at 0, so the check, newer and date
        // columns of that row have no effect.
        if (c.online)
            offerOnline(r, c.check, c.newer, c.date);
        // The first case opens the page and the later ones reuse it. As the first one hides the
        // whole group, the second also proves that the group comes back.
        if (!page)
            open(r, {}, c.loginType);
        else {
            // The login type belongs to the device and not to the record, so the device is stored
            // again with the new type before the page reads anew.
            Tesra_DeviceInfo info;
            ASSERT_TRUE(CExportRecorder::FindDevice(int(kLogin), &info));
            info.LoginType = c.loginType;
            CExportRecorder::AddDevice(info);
            reload(r);
        }
        EXPECT_EQ(!hidden(page->upgradeGroup()), c.group);
        // The rows within a hidden group keep flags of their own that mean nothing to the user, so
        // they are not compared.
        if (!c.group)
            continue;
        EXPECT_EQ(!hidden(page->localUpgradeButton()), c.local);
        EXPECT_EQ(!hidden(page->onlineVersionLabel()), c.onlineRow);
        EXPECT_EQ(!hidden(page->onlineUpgradeButton()), c.button);
        if (c.onlineRow)
            EXPECT_EQ(page->onlineVersionLabel()->text(), c.label);
    }
}

TEST_F(MaintenancePageTest, TheBarredBoardLosesTheLocalRowForGoodButKeepsTheOnlineRow)
{
    AUTOMAINTAIN_UPGRADE_RECORD r = baseRecord();
    std::strcpy(r.Upgrade.BoardId, "X-TSL-NVR-0926-Y");
    r.Upgrade.FirmwareYear = 2014;
    r.Upgrade.FirmwareMonth = 9;
    r.Upgrade.FirmwareDay = 26;
    // The offer is dated after the firmware of 2014-09-26, so the online button has to show
    // although the local row is barred.
    offerOnline(r, 1, 1, "2015-01-01");
    open(r);
    EXPECT_FALSE(hidden(page->upgradeGroup()));
    EXPECT_TRUE(hidden(page->localUpgradeButton()));
    EXPECT_TRUE(hidden(page->filePathEdit()));
    EXPECT_FALSE(hidden(page->onlineUpgradeButton()));

    // Without the online row nothing is left to show; a later record of
    // another board does not bring the local row back.
    r.Upgrade.OnlineUpgrade = 0;
    // With both rows gone the group would be an empty frame, so it has to be hidden itself.
    reload(r);
    EXPECT_TRUE(hidden(page->upgradeGroup()));
    // This record shows the local row on a fresh page, as the "no online offer" case above proves.
    // Here the row stays away because the page has met the barred board before.
    AUTOMAINTAIN_UPGRADE_RECORD other = baseRecord();
    reload(other);
    EXPECT_TRUE(hidden(page->upgradeGroup()));
    EXPECT_TRUE(hidden(page->localUpgradeButton()));
}

TEST_F(MaintenancePageTest, MaintenanceFieldsAndTheDaysRule)
{
    AUTOMAINTAIN_UPGRADE_RECORD r = baseRecord();
    r.Maintain.RebootDay = 0;
    r.Maintain.DeleteDays = 0;
    r.Maintain.UpgradeOptionB = 0;
    open(r);
    EXPECT_EQ(page->rebootDayBox()->currentIndex(), 0);
    EXPECT_TRUE(hidden(page->atLabel()));
    EXPECT_TRUE(hidden(page->rebootHourBox()));
    EXPECT_EQ(page->autoDeleteBox()->currentIndex(), 0);
    EXPECT_TRUE(hidden(page->daysAgoEdit()));
    // The stored 0 means that nothing is deleted, yet the hidden field is given 1, the lowest
    // number it accepts, ready for when deletion is switched on.
    EXPECT_EQ(page->daysAgoEdit()->text(), "1");
    // One of the two option flags at 0 is enough to take the automatic upgrade box away;
    // UpgradeOptionA is still 1 here.
    EXPECT_TRUE(hidden(page->autoUpgradeBox()));

    page->rebootDayBox()->setCurrentIndex(8);
    EXPECT_FALSE(hidden(page->rebootHourBox()));
    page->autoDeleteBox()->setCurrentIndex(1);
    EXPECT_FALSE(hidden(page->daysAgoEdit()));
    // The range is 1 to 255: 256 and 300 are brought down to 255, an empty text and 0 are raised
    // to 1, and values within the range stay.
    const std::pair<QString, QString> texts[]
        = { { "300", "255" }, { "256", "255" }, { "", "1" }, { "0", "1" }, { "255", "255" }, { "12", "12" } };
    for (const auto &t : texts) {
        // The rule is driven both ways, by calling the slot and by setting the text; the field is
        // compared after the second.
        page->onDaysAgoChanged(t.first);
        page->daysAgoEdit()->setText(t.first);
        EXPECT_EQ(page->daysAgoEdit()->text(), t.second) << t.first.toStdString();
    }

    // "DeleteNever" saves 0 whatever the field holds.
    page->autoDeleteBox()->setCurrentIndex(0);
    page->okButton()->click();
    ASSERT_EQ(savesOf(68).size(), 1u);
    // savesOf() returns a temporary, so the bytes are copied into a local; otherwise the record
    // pointer below would dangle.
    const std::vector<unsigned char> bytes = savesOf(68).back().bytes;
    const auto *sent = reinterpret_cast<const AUTOMAINTAIN_UPGRADE_RECORD *>(bytes.data());
    EXPECT_EQ(sent->Maintain.DeleteDays, 0);
    EXPECT_EQ(sent->Maintain.RebootDay, 8);
}

TEST_F(MaintenancePageTest, ASaveChangesOnlyTheFourFieldsOfThePage)
{
    const AUTOMAINTAIN_UPGRADE_RECORD r = baseRecord();
    open(r);
    EXPECT_TRUE(page->autoUpgradeBox()->isChecked());
    page->rebootDayBox()->setCurrentIndex(1);
    page->rebootHourBox()->setCurrentIndex(22);
    page->daysAgoEdit()->setText(QStringLiteral("30"));
    page->autoUpgradeBox()->setChecked(false);
    QSignalSpy back(page, &COtherToolFunctionConfig::returnToMainPanel);
    page->okButton()->click();
    // The page returns as soon as the save is sent: no answer has been delivered at this point.
    EXPECT_EQ(back.count(), 1);
    ASSERT_EQ(savesOf(68).size(), 1u);
    const std::vector<unsigned char> sent = savesOf(68).back().bytes;
    ASSERT_EQ(sent.size(), size_t(COtherToolFunctionConfig::kLength));
    const auto *before = reinterpret_cast<const unsigned char *>(&r);
    std::vector<int> changed;
    // The saved bytes are compared with the served record one by one, and the offsets that differ
    // are collected in rising order. A byte of the pattern that did not travel back would appear
    // as an extra offset.
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] != before[i])
            changed.push_back(int(i));
    }
    // Reboot day 3 -> 1, hour 3 -> 22, days 7 -> 30: one byte each; the
    // automatic upgrade byte 1 -> 0.
    EXPECT_EQ(changed, (std::vector<int> { 4, 8, 12, 84 }));
}

TEST_F(MaintenancePageTest, LocalAndOnlineUpgradeRequests)
{
    AUTOMAINTAIN_UPGRADE_RECORD r = baseRecord();
    offerOnline(r, 1, 1, "2025-01-01");
    open(r);
    QStringList paths;
    std::vector<int> kinds;
    QByteArray block;
    // The data is copied inside the slot because the pointer is the page's and need not stay valid
    // after the signal. Kind 0 carries a path as text and kind 1 the online version block, which
    // holds NULs and must be taken by its length.
    QObject::connect(page, &COtherToolFunctionConfig::startUpgrade, page, [&](char *data, int length, int kind) {
        kinds.push_back(kind);
        if (kind == 0)
            paths << QString::fromLocal8Bit(data).left(length);
        else
            block = QByteArray(data, length);
    });
    QSignalSpy back(page, &COtherToolFunctionConfig::returnToMainPanel);

    // With no file chosen the click gives a notice and emits nothing. The page must not close
    // either, which the final count of returns confirms.
    page->localUpgradeButton()->click();
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Please select a upgrade file!"));
    EXPECT_TRUE(kinds.empty());

    // One slash and 255 letters make 256 characters, the longest path accepted. With one more it
    // is refused and the field stays empty, rather than holding a path cut short.
    const QString longest = QStringLiteral("/") + QString(255, QLatin1Char('a'));
    pickedFile = longest + QLatin1Char('b'); // 257 characters
    page->browseButton()->click();
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("The upgrade filepath is too long!"));
    EXPECT_TRUE(page->filePathEdit()->text().isEmpty());
    pickedFile = longest; // 256
    page->browseButton()->click();
    EXPECT_EQ(page->filePathEdit()->text(), longest);
    pickedFile.clear(); // cancelled: nothing changes
    page->browseButton()->click();
    EXPECT_EQ(page->filePathEdit()->text(), longest);

    page->localUpgradeButton()->click();
    page->onlineUpgradeButton()->click();
    ASSERT_EQ(kinds, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(paths, QStringList { longest });
    // The block goes out whole and unchanged, so the date at its fixed offset reaches the receiver
    // along with the version.
    EXPECT_EQ(block, QByteArray(r.Upgrade.OnlineVersion, TESRA_ONLINE_VERSION_SIZE));
    // Two requests, two returns: the refused click at the start is covered by the same spy and
    // added none.
    EXPECT_EQ(back.count(), 2);
}

TEST_F(MaintenancePageTest, ImportSendsTheFileOrItsPathAndRefusesWhatWouldBeCut)
{
    open(baseRecord());
    pickedFile = writeFile("small.cfg", QByteArray("config-bytes"));
    page->importButton()->click();
    ASSERT_EQ(savesOf(69).size(), 1u);
    auto sent
        = [](const ExportCall &c) { return reinterpret_cast<const DEVICEIMPORTANDEXPORT_CONFIG *>(c.bytes.data()); };
    // The block is sent at its full size however short the file is; Length tells the receiver how
    // much of it counts, 12 bytes here.
    EXPECT_EQ(savesOf(69).back().args.at(3), COtherToolFunctionConfig::kExchangeLength);
    EXPECT_EQ(sent(savesOf(69).back())->Length, 12);
    // Data is read up to the first NUL, so this also checks that the block is zero right behind
    // the file's bytes.
    EXPECT_EQ(QByteArray(sent(savesOf(69).back())->Data), QByteArray("config-bytes"));

    // Exactly the block's size still goes; one byte more would reach the
    // device cut short and is refused.
    pickedFile = writeFile("full.cfg", QByteArray(65536, 'x'));
    page->importButton()->click();
    ASSERT_EQ(savesOf(69).size(), 2u);
    EXPECT_EQ(sent(savesOf(69).back())->Length, 65536);
    pickedFile = writeFile("big.cfg", QByteArray(70000, 'x'));
    page->importButton()->click();
    // The count stays at two, so the 70,000 byte file was refused before a request was made.
    EXPECT_EQ(savesOf(69).size(), 2u);
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("The config file is too large!"));

    pickedFile = dir.filePath("missing.cfg");
    page->importButton()->click();
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Open File Failed"));
    // Counted over every command, so neither the large file nor the missing one led to a request
    // of another kind.
    EXPECT_EQ(saves().size(), 2u);

    // With ability 220 the device reads the file itself: the size and the path.
    g_deviceAbility->Flags[220] = 1;
    pickedFile = writeFile("big.cfg", QByteArray(70000, 'x'));
    page->importButton()->click();
    ASSERT_EQ(savesOf(360).size(), 1u);
    // The same 70,000 bytes are accepted now, as the block carries the path and not the content.
    // Length still reports the file's size, not that of the path.
    EXPECT_EQ(sent(savesOf(360).back())->Length, 70000);
    EXPECT_EQ(QString::fromLocal8Bit(sent(savesOf(360).back())->Data), pickedFile);
    EXPECT_EQ(page->importPath(), pickedFile);
}

TEST_F(MaintenancePageTest, ImportResultsAndTheRestartQuestion)
{
    open(baseRecord());
    pickedFile = writeFile("a.cfg", QByteArray("x"));
    struct Case
    {
        int result;
        QString text;
        // The number is also the index of the button to press: 0 accepts the restart and 1
        // declines it. The result -100 counts as a success that needs a restart, so the two last
        // cases differ just in the answer.
        int answer; // -1: no question
        bool reboots;
    };
    const Case cases[] = {
        { 1, COtherToolFunctionConfig::tr("Import Config Success!"), -1, false },
        { -12, COtherToolFunctionConfig::tr("Import Config Failed!"), -1, false },
        { -100, COtherToolFunctionConfig::tr("Import Config Success!"), 1, false },
        { -100, COtherToolFunctionConfig::tr("Import Config Success!"), 0, true },
    };
    for (const Case &c : cases) {
        // Each case needs a request of its own, since the answer emitted below settles it and
        // brings the count back to 0.
        page->importButton()->click();
        ASSERT_EQ(page->requestsOut(), 1);
        QString asked;
        if (c.answer >= 0) {
            // Armed before the answer is emitted, as the question appears while that answer is
            // handled. The callback refers to locals of this round, so the box has to come and go
            // within it.
            WhenShown<CMessageBox>([&](CMessageBox *box) {
                asked = box->text();
                box->buttons().at(c.answer)->click();
            });
        }
        // The recorder counts over the whole test, so the number before the answer is kept and the
        // difference compared.
        const size_t reboots = CExportRecorder::CountOf("Tesra_Client_RebootDevice");
        QSignalSpy back(page, &COtherToolFunctionConfig::returnToMainPanel);
        Q_EMIT facade->deviceConfigSaved(kLogin, -1, 69, c.result);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast(), c.text) << c.result;
        EXPECT_EQ(asked.isEmpty(), c.answer < 0) << c.result;
        if (c.answer >= 0)
            EXPECT_EQ(asked, "Save ConfigSuccess,Take effect affter reboot device,Whether to restart immediately?");
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RebootDevice") - reboots, c.reboots ? 1u : 0u);
        // Only an accepted restart leaves the page; after a plain success, a failure or a refusal
        // the operator stays on it.
        EXPECT_EQ(back.count(), c.reboots ? 1 : 0);
        EXPECT_EQ(page->requestsOut(), 0);
    }
}

TEST_F(MaintenancePageTest, ExportWritesTheDevicesBytesUnderASafeNameAndReportsAFailedWrite)
{
    open(baseRecord());
    pickedFolder = dir.path();
    page->exportButton()->click();
    ASSERT_EQ(readsOf(69).size(), 1u);
    DEVICEIMPORTANDEXPORT_CONFIG *answer = block(readsOf(69).back());
    // A device's name is foreign input: taken as it is, this one would lead out of the chosen
    // folder. Slashes and the colon must become underscores, giving ".._Hall_2_A", which is a
    // plain file name.
    std::strcpy(answer->Name, "../Hall/2:A");
    // Length decides how many bytes are written; the five letters are copied without a closing
    // NUL.
    answer->Length = 5;
    std::memcpy(answer->Data, "hello", 5);
    answerRead(readsOf(69).back(), 1, -1);
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export Config Success!"));
    const QStringList written = QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.at(0).startsWith(QStringLiteral("Cfg_.._Hall_2_A_"))) << written.at(0).toStdString();
    QFile file(dir.filePath(written.at(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("hello"));
    EXPECT_EQ(page->requestsOut(), 0);

    // A failed answer shows nothing; a folder that cannot be written says so.
    FancyMessageBox::destroyInstance();
    page->exportButton()->click();
    answerRead(readsOf(69).back(), -11, -1);
    EXPECT_TRUE(toast().isEmpty());
    pickedFolder = dir.filePath("no/such/folder");
    page->exportButton()->click();
    // One byte of content keeps the rule for empty exports out of play, so the failure can come
    // only from the folder that does not exist.
    block(readsOf(69).back())->Length = 1;
    answerRead(readsOf(69).back(), 1, -1);
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export Config Failed!"));
    EXPECT_EQ(page->requestsOut(), 0);
}

TEST_F(MaintenancePageTest, PathExportNamesTheFileInTheChosenFolder)
{
    Tesra_DeviceStatusInfo status {};
    // By path the name must be fixed before the device has answered, so it is built from the
    // version in the status record. Its slash becomes an underscore as well: "V4.0_2".
    std::strcpy(status.Version, "V4.0/2");
    CExportRecorder::SetStatusInfo(int(kLogin), status);
    open(baseRecord(), { 220 });
    pickedFolder = dir.path();
    page->exportButton()->click();
    ASSERT_EQ(readsOf(359).size(), 1u);
    const QString path = QString::fromLocal8Bit(block(readsOf(359).back())->Data);
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/Cfg_V4.0_2_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".cfg")));
    // The device writes the file, then its transfer answers without the
    // buffer, on another channel.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("TSLCFG1");
    written.close();
    Q_EMIT facade->deviceConfigUpdated(kLogin, 0, 359, nullptr, 0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(toast(), QString()); // channel 0 is not the bound target
    Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 359, nullptr, 0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export Config Success!"));
    // The request is closed although the answer brought neither buffer nor length, so the page
    // cannot depend on getting its buffer's address back.
    EXPECT_EQ(page->requestsOut(), 0);
}

// A device that answers an export with no bytes, or writes an empty file or
// none, has exported nothing: the operator reads a failure and finds no
// empty file in his folder.
TEST_F(MaintenancePageTest, AnEmptyExportIsAFailureAndLeavesNoFile)
{
    open(baseRecord());
    pickedFolder = dir.path();
    const auto files = [this] { return QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files); };
    page->exportButton()->click();
    ASSERT_EQ(readsOf(69).size(), 1u);
    DEVICEIMPORTANDEXPORT_CONFIG *answer = block(readsOf(69).back());
    std::strcpy(answer->Name, "Hall");
    // The result is a success and the name is valid; the length of 0 by itself has to turn the
    // export into a failure.
    answer->Length = 0;
    answerRead(readsOf(69).back(), 1, -1);
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export Config Failed!"));
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    EXPECT_EQ(page->requestsOut(), 0);

    // By path: an empty file is taken away, a missing one is no success.
    ASSERT_NE(g_deviceAbility, nullptr);
    g_deviceAbility->Flags[220] = 1;
    for (const bool emptyFile : { true, false }) {
        SCOPED_TRACE(emptyFile);
        FancyMessageBox::destroyInstance();
        page->exportButton()->click();
        // The reads of both rounds add up, so the newest is taken below and not the first.
        ASSERT_FALSE(readsOf(359).empty());
        const QString path = QString::fromLocal8Bit(block(readsOf(359).back())->Data);
        if (emptyFile) {
            // Opened and never written, the file is left with 0 bytes when the local closes at the
            // end of this block, before the answer is emitted.
            QFile empty(path);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 359, nullptr, 0, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export Config Failed!"));
        // Holds in both rounds: the empty file was removed by the page, and the missing one was
        // not created by its check.
        EXPECT_FALSE(QFile::exists(path));
    }
    // A failed transfer shows nothing, but leaves no empty file either.
    FancyMessageBox::destroyInstance();
    page->exportButton()->click();
    const QString path = QString::fromLocal8Bit(block(readsOf(359).back())->Data);
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The result 0 stands for a transfer that failed. The page must still clear away the empty
    // file, though it gives no notice.
    Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 359, nullptr, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(page->requestsOut(), 0);
}

TEST_F(MaintenancePageTest, ChannelLogsShowWithAbility218AndReportOnceAtTheEnd)
{
    open(baseRecord());
    EXPECT_TRUE(hidden(page->ipcLogGroup()));
    // The flag is read when the page is shown, so a reload is needed before the group appears.
    g_deviceAbility->Flags[218] = 1;
    reload(baseRecord());
    ASSERT_FALSE(hidden(page->ipcLogGroup()));
    CCheckGroupWidget *channels = page->channelFrame();
    // 4 analog and 2 digital channels share one row of buttons, the analog ones first, so index 4
    // is the first digital channel.
    ASSERT_EQ(channels->buttonCount(), 6);
    // Analog channels are available; digital ones without a source are not.
    EXPECT_TRUE(channels->button(0)->isEnabled());
    EXPECT_FALSE(channels->button(4)->isEnabled());

    channels->button(0)->click();
    channels->button(2)->click();
    pickedFolder = dir.path();
    page->exportLogButton()->click();
    const std::vector<ExportCall> asked = readsOf(355);
    // One request goes out for each ticked channel, in the order of the channels and with the
    // channel's number as the second argument.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.at(0).args.at(1), 0);
    EXPECT_EQ(asked.at(1).args.at(1), 2);
    EXPECT_EQ(page->pendingLogs(), 2);

    DEVICEIMPORTANDEXPORT_CONFIG *first = block(asked.at(0));
    first->Length = 3;
    std::memcpy(first->Data, "zip", 3);
    FancyMessageBox::destroyInstance();
    answerRead(asked.at(0), 1, 0);
    // The first log is written, but another is still on its way, so no notice may come yet.
    EXPECT_TRUE(toast().isEmpty());
    answerRead(asked.at(1), -25, 2);
    // One failed log among two makes the whole export a failure in the notice, while the log that
    // did arrive stays in the folder.
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export IPC Log Failed!"));
    const QStringList logs = QDir(dir.path()).entryList({ QStringLiteral("Log_*") }, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // Channel 0 is named 01 in the file: numbers for the operator start at 1 and have two digits.
    EXPECT_TRUE(logs.at(0).startsWith(QStringLiteral("Log_01_")));
    EXPECT_TRUE(logs.at(0).endsWith(QStringLiteral("_.zip")));
    EXPECT_EQ(page->requestsOut(), 0);

    // A log that cannot be written counts as failed.
    pickedFolder = dir.filePath("no/such/folder");
    page->exportLogButton()->click();
    const std::vector<ExportCall> again = readsOf(355);
    ASSERT_EQ(again.size(), 4u);
    // Entries 0 and 1 belong to the first export and their buffers are already handed back, so the
    // answers start at entry 2. The ticks on the channels were kept, hence two new requests.
    for (size_t k = 2; k < again.size(); ++k)
        answerRead(again.at(k), 1, int(again.at(k).args.at(1)));
    // The count starts afresh with each export: carrying over the one failure from before would
    // give 3.
    EXPECT_EQ(page->failedLogs(), 2);
    EXPECT_EQ(toast(), COtherToolFunctionConfig::tr("Export IPC Log Failed!"));
}

TEST_F(MaintenancePageTest, AFailedReadLeavesOnlyCancelEnabled)
{
    open(baseRecord());
    // Replaces the good answer for the next read with an error and no bytes. The page was usable
    // after open(), so the failed read has to disable it again; otherwise OK could save values
    // that the device did not confirm.
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", COtherToolFunctionConfig::kConfigId, {}, -11);
    page->hide();
    page->show();
    CExportRecorder::WaitServed();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isWaiting(), 10000);
    EXPECT_FALSE(page->maintenanceGroup()->isEnabled());
    EXPECT_FALSE(page->okButton()->isEnabled());
    EXPECT_TRUE(page->cancelButton()->isEnabled());
}

} // namespace
