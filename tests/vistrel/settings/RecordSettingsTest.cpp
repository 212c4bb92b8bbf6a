// The record settings page against the real library, on injected disks.
#include "CSmallDisk.h"
#include "SettingsTestSupport.h"
#include "settings/CRecordSettings.h"

#include "platform/CAppFolder.h"
#include "platform/PathBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <memory>

#include <sys/stat.h>

namespace {

constexpr qint64 kGiB = qint64(1) << 30;

class RecordSettingsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        diskA = home.FilePath(QStringLiteral("diskA/"));
        diskB = home.FilePath(QStringLiteral("diskB/"));
        QDir().mkpath(diskA);
        QDir().mkpath(diskB);
        // A volume where no folder can be made is not offered.
        CVolumeList::setOverride({ { diskA, 100 * kGiB, 50 * kGiB }, { diskB, 100 * kGiB, 4 * kGiB },
            { home.FilePath(QStringLiteral("missing/")), 100 * kGiB, 50 * kGiB } });
    }
    void TearDown() override
    {
        page.reset();
        SettingsTest::TearDown();
    }

    void ShowPage()
    {
        if (!page)
            page = std::make_unique<CRecordSettings>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    bool WaitDone()
    {
        return QTest::qWaitFor([this] { return page->isEnabled(); }, 10000);
    }
    void Select(int window) { page->windowList()->setCurrentIndex(window + 1); }

    static Tesra_WndRecordSchedule Plan(int window, bool enable, int begin, int end)
    {
        Tesra_WndRecordSchedule plan = CGlobalLogic::defaultRecordSchedule();
        plan.Wnd = window;
        plan.Enable = enable ? 1 : 0;
        plan.Begin = begin;
        plan.End = end;
        return plan;
    }
    static Tesra_WndRecordSchedule Stored(int window, int *result = nullptr)
    {
        Tesra_WndRecordSchedule plan = Plan(-9, false, -9, -9);
        const int r = Tesra_Client_GetSkedra(window, &plan);
        if (result)
            *result = r;
        return plan;
    }

    QString diskA;
    QString diskB;
    std::unique_ptr<CRecordSettings> page;
};

} // namespace

TEST_F(RecordSettingsTest, ShowsBoundsDisksAndWindowOneUnderAll)
{
    const Tesra_WndRecordSchedule first = Plan(0, true, 3600, 7200);
    Tesra_Client_SetSkedra(&first);
    // A folder of the operator's that bears a common probe name neither hides
    // the disk nor goes.
    ASSERT_TRUE(QDir(diskA).mkdir("snvrtest"));
    ShowPage();
    EXPECT_EQ(page->reserveSpaceLabel()->text(), "5000-5000000(MB)");
    EXPECT_EQ(page->packetTimeLabel()->text(), "5-120(minute)");
    EXPECT_EQ(page->packageTime()->minimum(), 5);
    EXPECT_EQ(page->packageTime()->maximum(), 120);
    // The two volumes where a folder can be made, and the default folder.
    ASSERT_EQ(page->diskBoxes().size(), 3u);
    EXPECT_EQ(page->diskBoxes().count(diskA), 1u);
    EXPECT_EQ(page->diskBoxes().count(diskB), 1u);
    EXPECT_EQ(page->diskBoxes().count(CRecordSettings::defaultDisk()), 1u);
    EXPECT_EQ(QDir(diskA).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { "snvrtest" })
        << "the operator's folder stays and the probe folder is removed again";

    EXPECT_EQ(page->windowList()->count(), 257);
    EXPECT_EQ(page->windowList()->currentText(), "All");
    EXPECT_EQ(page->startEdit()->time(), QTime(1, 0, 0)) << "\"All\" shows window 1";
    EXPECT_EQ(page->endEdit()->time(), QTime(2, 0, 0));
    EXPECT_FALSE(page->enableBox()->isChecked()) << "only after the page set every window";
    Select(0);
    EXPECT_TRUE(page->enableBox()->isChecked());
    Select(7);
    EXPECT_EQ(page->endEdit()->time(), QTime(23, 59, 59)) << "a window without a plan shows the new plan";
}

TEST_F(RecordSettingsTest, StartNotBeforeEndIsRefusedWithABox)
{
    ShowPage();
    Select(4);
    page->startEdit()->setTime(QTime(10, 0, 0));
    page->endEdit()->setTime(QTime(10, 0, 0));
    QString text;
    AnswerBox(0, &text);
    page->onApply();
    EXPECT_EQ(text, "the start time is larger than or equal to the end time,please select the right time!");
    EXPECT_TRUE(page->isEnabled());
    int result = 0;
    Stored(4, &result);
    EXPECT_LT(result, 0) << "nothing written";
}

TEST_F(RecordSettingsTest, TooLittleFreeSpaceOnAChosenDiskWritesNothing)
{
    ShowPage();
    page->reserveSpace()->setValue(5000);
    page->diskBoxes().at(diskA)->setChecked(true);
    page->diskBoxes().at(diskB)->setChecked(true); // 4 GiB free: 4 - 4 < 1
    Select(2);
    page->enableBox()->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText().contains("was not enough free space"); }));
    EXPECT_TRUE(ToastText().contains(diskB));
    int result = 0;
    Stored(2, &result);
    EXPECT_LT(result, 0);
    EXPECT_FALSE(userIni().Contains(QStringLiteral("Record/LeaveSpace")));

    // The page shows what is in force again: no disk.
    EXPECT_FALSE(page->diskBoxes().at(diskA)->isChecked());
    EXPECT_FALSE(page->diskBoxes().at(diskB)->isChecked());

    // A chosen disk that has gone away fails too.
    CVolumeList::setOverride({});
    page->diskBoxes().at(diskA)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([this] { return ToastText().contains(diskA); }));

    // With 5 GiB, 120 MB beyond the reserve, the library would start no
    // recording there: it wants more than 1 GiB beyond it on a disk this size.
    CVolumeList::setOverride({ { diskA, 100 * kGiB, 5 * kGiB } });
    page->diskBoxes().at(diskA)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return ToastText()
            == QStringLiteral("disk %1 has only 120 MB free beyond the reserve of 5000 MB: recordings start only with "
                              "more than 1024 MB beyond it")
                   .arg(diskA);
    })) << ToastText().toStdString();
    EXPECT_FALSE(userIni().Contains(QStringLiteral("Record/LeaveSpace")));

    // With 6 GiB it passes.
    CVolumeList::setOverride({ { diskA, 100 * kGiB, 6 * kGiB } });
    page->diskBoxes().at(diskA)->setChecked(true);
    Select(2);
    page->enableBox()->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText() == "Success!"; }));
    const CIniFile user = userIni();
    EXPECT_EQ(user.StringList(QStringLiteral("Record/Disks")), QStringList({ diskA }));
    EXPECT_EQ(Stored(2).Enable, 1);
}

// A disk of 6 GiB with 5,237 MiB free and the reserve at 5,000 MB: it has
// room beyond the reserve, but not the tenth of the disk a new recording
// needs there. Apply refuses it, never with "Success!", and the page then
// shows the choice in force, not the refused one.
TEST_F(RecordSettingsTest, ADiskShortOfTheMarginIsRefusedAndThePageShowsWhatIsSaved)
{
    const qint64 kMiB = qint64(1) << 20;
    CVolumeList::setOverride({ { diskA, 100 * kGiB, 50 * kGiB }, { diskB, 6 * kGiB, 5237 * kMiB } });
    ShowPage();
    page->reserveSpace()->setValue(5000);
    page->stopRecording()->setChecked(true);
    page->diskBoxes().at(diskA)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    ASSERT_TRUE(QTest::qWaitFor([] { return ToastText() == "Success!"; }));

    const int packageTime = page->packageTime()->value();
    page->diskBoxes().at(diskA)->setChecked(false);
    page->diskBoxes().at(diskB)->setChecked(true);
    page->packageTime()->setValue(packageTime + 5);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    const QString refused = QStringLiteral("disk %1 has only 237 MB free beyond the reserve of 5000 MB: recordings "
                                           "start only with more than 614 MB beyond it")
                                .arg(diskB);
    ASSERT_TRUE(QTest::qWaitFor([&refused] { return ToastText() == refused; })) << ToastText().toStdString();
    EXPECT_EQ(userIni().StringList(QStringLiteral("Record/Disks")), QStringList({ diskA }));
    EXPECT_TRUE(page->diskBoxes().at(diskA)->isChecked());
    EXPECT_FALSE(page->diskBoxes().at(diskB)->isChecked());
    EXPECT_EQ(page->packageTime()->value(), packageTime);

    // The same with overwriting: the disk was never recorded to.
    if (FancyMessageBox *toast = FancyMessageBox::instance())
        toast->setText(QString());
    page->diskBoxes().at(diskB)->setChecked(true);
    page->overwrite()->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([&refused] { return ToastText() == refused; })) << ToastText().toStdString();
    EXPECT_FALSE(page->diskBoxes().at(diskB)->isChecked());
    EXPECT_TRUE(page->stopRecording()->isChecked());
}

// A volume mounted while the page is hidden is offered when it is shown.
TEST_F(RecordSettingsTest, AVolumeMountedWhileThePageIsHiddenIsOfferedWhenShown)
{
    ShowPage();
    const QString diskC = home.FilePath(QStringLiteral("diskC/"));
    ASSERT_TRUE(QDir().mkpath(diskC));
    EXPECT_EQ(page->diskBoxes().count(diskC), 0u);
    page->hide();
    CVolumeList::setOverride(
        { { diskA, 100 * kGiB, 50 * kGiB }, { diskB, 100 * kGiB, 4 * kGiB }, { diskC, 100 * kGiB, 50 * kGiB } });
    ShowPage();
    ASSERT_EQ(page->diskBoxes().count(diskC), 1u);
    QCheckBox *box = page->diskBoxes().at(diskC);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    // It takes a place of its own beside the others.
    for (const auto &entry : page->diskBoxes()) {
        if (entry.second != box)
            EXPECT_FALSE(entry.second->geometry().intersects(box->geometry())) << entry.first.toStdString();
    }
    page->diskBoxes().at(diskC)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText() == "Success!"; }));
    EXPECT_EQ(userIni().StringList(QStringLiteral("Record/Disks")), QStringList({ diskC }));
}

TEST_F(RecordSettingsTest, ApplyOnAllWritesEveryWindowAndOnOneWindowOnlyThatOne)
{
    ShowPage();
    page->startEdit()->setTime(QTime(8, 0, 0));
    page->endEdit()->setTime(QTime(18, 0, 0));
    page->enableBox()->setChecked(true);
    page->onApply();
    EXPECT_FALSE(page->isEnabled());
    ASSERT_TRUE(WaitDone());
    for (int window = 0; window < CRecordSettings::kWindowCount; ++window) {
        const Tesra_WndRecordSchedule stored = Stored(window);
        ASSERT_EQ(stored.Wnd, window);
        ASSERT_EQ(stored.Enable, 1) << window;
        ASSERT_EQ(stored.Begin, 8 * 3600);
        ASSERT_EQ(stored.End, 18 * 3600);
        ASSERT_EQ(stored.bDaysWeek, 1);
    }
    Select(3);
    Select(-1);
    EXPECT_TRUE(page->enableBox()->isChecked()) << "every window is on now";

    // Window 6 shown, then switched off elsewhere (the live view); an Apply
    // on window 9 leaves it as it is now.
    Select(6);
    const Tesra_WndRecordSchedule off = Plan(6, false, 8 * 3600, 18 * 3600);
    Tesra_Client_SetSkedra(&off);
    Select(9);
    page->enableBox()->setChecked(false);
    page->startEdit()->setTime(QTime(1, 0, 0));
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(Stored(9).Enable, 0);
    EXPECT_EQ(Stored(9).Begin, 3600);
    EXPECT_EQ(Stored(6).Enable, 0) << "not undone by a stale copy";
    EXPECT_EQ(Stored(5).Enable, 1);
}

TEST_F(RecordSettingsTest, RestoreDefaultTurnsOffEveryWindowAndResetsTheStorage)
{
    for (int window : { 0, 100, 255 }) {
        const Tesra_WndRecordSchedule on = Plan(window, true, 0, 86399);
        Tesra_Client_SetSkedra(&on);
    }
    ShowPage();
    Select(7);
    page->diskBoxes().at(diskA)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());

    AnswerBox(1);
    page->onDefault();
    EXPECT_TRUE(page->isEnabled()) << "\"No\" does nothing";
    EXPECT_EQ(Stored(100).Enable, 1);

    AnswerBox(0);
    page->onDefault();
    ASSERT_TRUE(WaitDone());
    for (int window = 0; window < CRecordSettings::kWindowCount; ++window)
        ASSERT_EQ(Stored(window).Enable, 0) << window;
    const CIniFile user = userIni();
    EXPECT_EQ(user.Int(QStringLiteral("Record/LeaveSpace")), 5000);
    EXPECT_EQ(user.Int(QStringLiteral("Record/PackageTime")), 60);
    EXPECT_TRUE(user.Bool(QStringLiteral("Record/IsCover")));
    EXPECT_TRUE(user.StringList(QStringLiteral("Record/Disks")).isEmpty());
    EXPECT_FALSE(page->diskBoxes().at(diskA)->isChecked());
    EXPECT_TRUE(page->overwrite()->isChecked());
    EXPECT_EQ(page->endEdit()->time(), QTime(23, 59, 59));
    EXPECT_EQ(ToastText(), "Success!");
}

TEST_F(RecordSettingsTest, DestroyingThePageWaitsForItsWorker)
{
    ShowPage();
    page->enableBox()->setChecked(true);
    page->onApply();
    page.reset();
    for (int window = 0; window < CRecordSettings::kWindowCount; ++window)
        ASSERT_EQ(Stored(window).Enable, 1) << window;
}

// At first start no disk is chosen yet: the default, a folder the user can
// write below the application folder, is offered and chosen, so recordings
// never land at the root of the file system. A stored choice stays, even an
// empty one.
TEST_F(RecordSettingsTest, FirstStartChoosesAWritableFolderNeverTheRoot)
{
    CVolumeList::setOverride(
        { { QStringLiteral("/"), 100 * kGiB, 50 * kGiB, true }, { diskA, 100 * kGiB, 50 * kGiB } });
    const QString disk = CRecordSettings::defaultDisk();
    EXPECT_EQ(disk, CAppFolder::Path() + QLatin1Char('/'));
    ASSERT_FALSE(userIni().Contains(QStringLiteral("Record/Disks")));

    CRecordSettings::offerDefaultDisk();
    Tesra_RecordSettingsInfo info;
    CGlobalLogic::Instance()->getRecordSettings(&info);
    EXPECT_EQ(info.Disks, std::list<std::string> { disk.toStdString() });
    EXPECT_EQ(userIni().StringList(QStringLiteral("Record/Disks")), QStringList { disk });

    ShowPage();
    ASSERT_EQ(page->diskBoxes().count(disk), 1u);
    for (const auto &[path, box] : page->diskBoxes())
        EXPECT_EQ(box->isChecked(), path == disk) << path.toStdString();

    // The operator chooses no disk: the next start leaves it so.
    CVolumeList::setOverride({ { disk, 100 * kGiB, 50 * kGiB } });
    page->diskBoxes().at(disk)->setChecked(false);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    CRecordSettings::offerDefaultDisk();
    CGlobalLogic::Instance()->getRecordSettings(&info);
    EXPECT_TRUE(info.Disks.empty());
}

// An application folder the user cannot write in gives way to the user's
// videos folder; neither is ever the root.
TEST_F(RecordSettingsTest, DefaultDiskOutsideAnUnwritableApplicationFolder)
{
    const QByteArray previousHome = qgetenv("HOME");
    const QString userHome = home.FilePath(QStringLiteral("person"));
    QDir().mkpath(userHome);
    qputenv("HOME", userHome.toUtf8());
    const QString disk = CRecordSettings::defaultDisk(home.FilePath(QStringLiteral("gone/app")));
    qputenv("HOME", previousHome);
    EXPECT_TRUE(disk.startsWith(userHome + QLatin1Char('/'))) << disk.toStdString();
    EXPECT_TRUE(disk.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(disk).isDir());
    EXPECT_NE(disk, QStringLiteral("/"));
}

// A disk named with a byte that is no UTF-8 is offered, chosen and handed to
// the library as its very bytes, and shown chosen again.
TEST_F(RecordSettingsTest, ADiskNamedWithBytesThatAreNoUtf8KeepsThem)
{
    const QByteArray bytes = QFile::encodeName(home.FilePath(QStringLiteral("disk"))) + "\xff/";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    // The home's own removal skips a name that is no UTF-8.
    const std::shared_ptr<void> removed(nullptr, [&bytes](void *) { ::rmdir(bytes.constData()); });
    const QString odd = pathFromBytes(bytes);
    CVolumeList::setOverride({ { odd, 100 * kGiB, 50 * kGiB } });
    ShowPage();
    ASSERT_EQ(page->diskBoxes().count(odd), 1u) << "a folder can be made on it";
    page->diskBoxes().at(odd)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText() == "Success!"; }));
    Tesra_RecordSettingsInfo info;
    CGlobalLogic::Instance()->getRecordSettings(&info);
    EXPECT_EQ(info.Disks, std::list<std::string> { bytes.toStdString() });
    EXPECT_EQ(userIni().StringList(QStringLiteral("Record/Disks")), QStringList { odd });

    page.reset();
    ShowPage();
    ASSERT_EQ(page->diskBoxes().count(odd), 1u);
    EXPECT_TRUE(page->diskBoxes().at(odd)->isChecked());
}

// The application folder's disk full: Apply and Restore Default say that the
// record settings were not saved, never "Success!".
TEST_F(RecordSettingsTest, SettingsAFullDiskRefusesAreToldAsNotSaved)
{
    ShowPage();
    CSmallDisk disk(home.Path(), "1m");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_TRUE(disk.Fill());
    page->diskBoxes().at(diskA)->setChecked(true);
    page->onApply();
    ASSERT_TRUE(WaitDone());
    const QString told = "The record settings were not saved: The settings file cannot be written (is its disk "
                         "full?): see the error log";
    EXPECT_TRUE(QTest::qWaitFor([&told] { return ToastText() == told; })) << ToastText().toStdString();
    AnswerBox(0);
    page->onDefault();
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(QTest::qWaitFor([&told] { return ToastText() == told; })) << ToastText().toStdString();
}
