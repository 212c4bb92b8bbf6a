// The alarm information page over the model manager's alarm list, and the
// global alarm switches with their keys in config.ini.
#include "alarms/pages/CAlarmConfigWidget.h"
#include "alarms/pages/CAlarmGlobalConfigWidget.h"
#include "alarms/pages/CAlarmInfoWidget.h"
#include "app/CFuncWidgetManager.h"
#include "core/AlarmSoundFolder.h"
#include "core/CMainIni.h"
#include "core/FacadeTestSupport.h"
#include "platform/CIniFile.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Checks the alarm list, the global alarm switches and the choice of sound folder. Alarms enter
// through the model manager, or through the facade when sound matters, and land in model 8, which
// the information page displays and counts. The switches page is worked through its widgets and
// checked against config.ini, with a fake sound board recording what would be played. Sound path
// and sound factory have to be in place before a sound is played.
Tesra_LogInfo Alarm(int type, int status)
{
    Tesra_LogInfo log;
    std::memset(&log, 0, sizeof log);
    log.LogType = 1;
    log.SubType = type;
    log.Year = 2026;
    log.Month = 5;
    log.Day = 6;
    log.DeviceID = 1;
    log.State = -1;
    log.Extra = status;
    return log;
}

class AlarmInfoPageTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        models = CModelManager::Instance();
    }
    void TearDown() override
    {
        // The factory keeps a pointer to the page it made, so it is dropped after the test has
        // deleted that page and before the models go.
        CFuncWidgetManager::UnInstance();
        TearDownWithModels();
    }

    // The view's double-click on a cell (synthetic mouse double-clicks are
    // merged or split by timing under the offscreen platform).
    void doubleClick(CAlarmInfoWidget *page, int row, int column)
    {
        QTableView *table = page->table();
        // The signal is emitted straight from the view, so the page reacts as it would to a real
        // double-click.
        Q_EMIT table->doubleClicked(table->model()->index(row, column));
    }

    // The flag sits under role 33 in column 1, the same column whose double-click toggles it. It
    // is read from the model itself, not from the page.
    bool processed(int row) const { return models->model(8)->index(row, 1).data(33).toBool(); }

    CModelManager *models = nullptr;
};

} // namespace

TEST_F(AlarmInfoPageTest, TheCounterFollowsTheListAndItsProcessing)
{
    // These alarms come in before the page exists, so its counter has to start from the rows
    // already in the model.
    for (int i = 0; i < 5; ++i)
        models->onAlarmInfo(Alarm(2, 0));
    // The factory makes the page for id 12 and keeps it.
    QWidget *made = CFuncWidgetManager::Instance()->getPage(12);
    auto *page = qobject_cast<CAlarmInfoWidget *>(made);
    ASSERT_NE(page, nullptr);
    // The test deletes the page, although the factory goes on returning the same pointer while it
    // lives.
    std::unique_ptr<QWidget> owner(made);
    EXPECT_EQ(CFuncWidgetManager::Instance()->getPage(12), made);
    EXPECT_EQ(page->objectName(), "MainWidget_CAlarmInfoWidget");
    page->resize(900, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // Unprocessed alarms come first, then all alarms.
    EXPECT_EQ(page->counterButton()->text(), "5/5");
    EXPECT_EQ(page->table()->model()->rowCount(), 5);

    models->onAlarmInfo(Alarm(0, 1));
    // The page is open by now, so this checks that the counter follows a new row without being
    // reopened.
    EXPECT_EQ(page->counterButton()->text(), "6/6");

    // Only the processing status column toggles.
    for (int column : { 0, 2, 3, 4, 5 })
        doubleClick(page, 1, column);
    EXPECT_FALSE(processed(1));
    EXPECT_EQ(page->counterButton()->text(), "6/6");
    doubleClick(page, 1, 1);
    EXPECT_TRUE(processed(1));
    // Processing one alarm lowers only the first number, and a second double-click takes it back
    // to 6/6.
    EXPECT_EQ(page->counterButton()->text(), "5/6");
    doubleClick(page, 1, 1);
    EXPECT_FALSE(processed(1));
    EXPECT_EQ(page->counterButton()->text(), "6/6");

    // Pressing the counter marks every alarm as processed; the rows stay in the list.
    page->counterButton()->click();
    EXPECT_EQ(page->counterButton()->text(), "0/6");
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(processed(row)) << row;

    page->setMaxAlarmInfoNum(3);
    // Lowering the limit on the page doesn't cut the six rows already there.
    EXPECT_EQ(page->table()->model()->rowCount(), 6);

    page->clearButton()->click();
    EXPECT_EQ(page->counterButton()->text(), "0/0");
    // Clearing removes the rows from the model as well as resetting the counter.
    EXPECT_EQ(page->table()->model()->rowCount(), 0);
}

namespace {

class AlarmSwitchesTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // Set before the page is made, since its file fields are expected to show names in this
        // folder.
        CGlobalData::Instance()->setSoundPath(home.FilePath(QStringLiteral("sound/English/")));
        page = std::make_unique<CAlarmConfigWidget>();
        switches = page->globalConfig();
        // Play presses end up in the fake board, which keeps path, plays and stops of each sound
        // for the tests.
        switches->setSoundFactory(board.factory());
        page->resize(1000, 700);
    }
    void TearDown() override
    {
        page.reset();
        FacadeTest::TearDown();
    }

    std::unique_ptr<CAlarmConfigWidget> page;
    CAlarmGlobalConfigWidget *switches = nullptr;
    CFakeSoundBoard board;
};

// Row i of the page is entry i in all three tables, so they must keep the same order and have
// kRows entries. Row 2, for instance, is VideoLoss, SoundVL and lost.wav. The row is not the alarm
// type: motion is row 0 but type 2.
const char *const kEnableKeys[] = { "MotionDetect", "BlindDetect", "VideoLoss", "IOAlarm", "VAalarm", "HumanDetect",
    "FaceDetect", "DiskFull", "DiskError" };
const char *const kSoundKeys[] = { "SoundMD", "SoundBD", "SoundVL", "SoundIOAlarm", "SoundVA", "SoundHumanDetect",
    "SoundFD", "SoundDF", "SoundDE" };
const char *const kSoundFiles[] = { "motion.wav", "cover.wav", "lost.wav", "outAlarm.wav", "analyze.wav",
    "humanDetect.wav", "facedetect.wav", "diskfull.wav", "diskerror.wav" };

} // namespace

TEST_F(AlarmSwitchesTest, AnEmptyConfigShowsEverySwitchOff)
{
    EXPECT_EQ(page->objectName(), "MainWidget_AlarmConfigWidget");
    ASSERT_EQ(page->tabs()->count(), 1);
    EXPECT_EQ(page->tabs()->tabText(0), "Global Config");
    EXPECT_EQ(switches->objectName(), "AlarmGlobal");
    // isVisible() is true only for widgets on a shown window, so the button checks below need the
    // page shown first.
    page->show();
    for (int row = 0; row < CAlarmGlobalConfigWidget::kRows; ++row) {
        EXPECT_FALSE(switches->enableBox(row)->isChecked()) << row;
        EXPECT_FALSE(switches->soundBox(row)->isChecked()) << row;
        EXPECT_EQ(
            switches->soundFileEdit(row)->text(), home.FilePath(QStringLiteral("sound/English/")) + kSoundFiles[row]);
        EXPECT_TRUE(switches->soundFileEdit(row)->isReadOnly());
        EXPECT_FALSE(switches->browseButton(row)->isVisible()) << row;
        EXPECT_TRUE(switches->playButton(row)->isVisible()) << row;
    }
    EXPECT_EQ(switches->enableBox(0)->text(), "Motion Detect");
    EXPECT_EQ(switches->enableBox(8)->text(), "Disk Error");
}

TEST_F(AlarmSwitchesTest, ApplyWritesEveryKeyAndUnappliedChangesRevert)
{
    page->show();
    // Each row's two boxes are set apart here: rows 0 and 8 are enabled without sound, and row 2
    // has sound without being enabled. A mix-up of the two keys would show.
    switches->enableBox(0)->setChecked(true);
    switches->soundBox(2)->setChecked(true);
    switches->enableBox(8)->setChecked(true);
    switches->applyButton()->click();
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Success!");

    // Reads the file anew, so the test sees what was written and not the values held in the
    // widgets.
    const CIniFile ini(home.FilePath(QStringLiteral("config.ini")));
    for (int row = 0; row < CAlarmGlobalConfigWidget::kRows; ++row) {
        const QString enable = QStringLiteral("AlarmGlobal/") + kEnableKeys[row];
        const QString sound = QStringLiteral("AlarmGlobal/") + kSoundKeys[row];
        // Contains() is asked separately so that a switch left off has to be written too, not
        // merely be absent.
        EXPECT_TRUE(ini.Contains(enable)) << enable.toStdString();
        EXPECT_TRUE(ini.Contains(sound)) << sound.toStdString();
        EXPECT_EQ(ini.Bool(enable), row == 0 || row == 8) << enable.toStdString();
        EXPECT_EQ(ini.Bool(sound), row == 2) << sound.toStdString();
    }
    EXPECT_TRUE(ini.Contains(QStringLiteral("AlarmGlobal/AlarmRecord")));
    EXPECT_TRUE(ini.Contains(QStringLiteral("AlarmGlobal/PreRecordTime")));
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(ini.Int(QStringLiteral("AlarmGlobal/PreRecordTime"), -1), 0);
    EXPECT_TRUE(CMainIni::getMotionDetect());
    EXPECT_TRUE(CMainIni::getSoundVL());

    // Changed and hidden without "Apply": the next show has the stored values.
    switches->enableBox(0)->setChecked(false);
    switches->soundBox(4)->setChecked(true);
    // Showing the page again reloads the stored values, which discards both the cleared and the
    // newly set box.
    page->hide();
    page->show();
    EXPECT_TRUE(switches->enableBox(0)->isChecked());
    EXPECT_FALSE(switches->soundBox(4)->isChecked());
}

TEST_F(AlarmSwitchesTest, EveryPlayPressPlaysItsOwnSound)
{
    page->show();
    switches->playButton(0)->click();
    switches->playButton(0)->click();
    // Each press makes a sound of its own instead of restarting the first: two sounds, one play
    // each.
    ASSERT_EQ(board.sounds().size(), 2);
    EXPECT_EQ(board.totalPlays(), 2);
    EXPECT_TRUE(board.sounds()[0]->path.endsWith(QStringLiteral("/motion.wav")));
    EXPECT_EQ(switches->playingSounds(), 2) << "the first sound plays on";
    EXPECT_EQ(board.sounds()[0]->stops, 0);

    board.finishAll();
    switches->playButton(7)->click();
    EXPECT_TRUE(board.sounds().last()->path.endsWith(QStringLiteral("/diskfull.wav")));
    // The two finished motion sounds are no longer counted, leaving only the disk sound.
    EXPECT_EQ(switches->playingSounds(), 1);
}

TEST_F(AlarmInfoPageTest, TheListStartsAgainWhenItHoldsTheKeptNumberOfAlarms)
{
    // The number the system settings page keeps ("Kept alarm entries") is
    // what the list holds at most: the alarm that finds it full clears it.
    CMainIni::setMaxAlarmInfoNum(3);
    ASSERT_EQ(CMainIni::getMaxAlarmInfoNum(), 3);
    for (int i = 0; i < 3; ++i)
        models->onAlarmInfo(Alarm(2, 0));
    EXPECT_EQ(models->model(8)->rowCount(), 3);
    models->onAlarmInfo(Alarm(4, 1));
    // The fourth alarm finds three rows, clears them and becomes the only row, and the numbering
    // in column 0 begins at "1" again.
    ASSERT_EQ(models->model(8)->rowCount(), 1);
    EXPECT_EQ(models->model(8)->index(0, 0).data().toString(), "1");
    // Not positive reads as the default of 30000.
    CMainIni::setMaxAlarmInfoNum(0);
    for (int i = 0; i < 5; ++i)
        models->onAlarmInfo(Alarm(2, 0));
    // One row was left, and five more make six. With the old limit of 3 the list would have been
    // cleared on the way.
    EXPECT_EQ(models->model(8)->rowCount(), 6);
}

namespace {

// The sound folders as the build installs them: the English sounds, and the
// other languages linking to them.
class AlarmSoundFolderTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(home.FilePath(QStringLiteral("sound/English"))));
        // The link target is relative and resolves inside the sound folder, so "French" leads to
        // the English files.
        ASSERT_TRUE(QFile::link(QStringLiteral("English"), home.FilePath(QStringLiteral("sound/French"))));
    }
};

} // namespace

TEST_F(AlarmSoundFolderTest, ALanguageWithoutSoundsTakesTheEnglishOnes)
{
    // The last two names lead to folders that exist, so testing for existence alone would accept
    // them. A name that walks out of the sound folder has to fall back to English, even when it
    // comes back to the French one.
    const struct
    {
        const char *language;
        const char *folder;
    } cases[] = {
        { "French", "sound/French/" },
        { "English", "sound/English/" },
        { "C", "sound/English/" }, // the C locale names no language
        { "", "sound/English/" },
        { "en_US", "sound/English/" },
        { "..", "sound/English/" },
        { "../sound/French", "sound/English/" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(alarmSoundFolder(QString::fromUtf8(c.language)), home.FilePath(QString::fromUtf8(c.folder)))
            << c.language;
}

TEST_F(AlarmSoundFolderTest, AnAlarmUnderTheCLocalePlaysTheEnglishSound)
{
    // Both switches are turned on: one for the alarm type, one for its sound.
    CMainIni::setMotionDetect(true);
    CMainIni::setSoundMD(true);
    CGlobalData::Instance()->setSoundPath(alarmSoundFolder(QStringLiteral("C")));
    // Sent through the facade and not the model manager, as the sound is what counts here. It has
    // to look up motion.wav in the folder chosen for "C".
    facade->onAlarmInfo(Alarm(2, 0));
    ASSERT_EQ(sounds.sounds().size(), 1);
    EXPECT_EQ(sounds.sounds().at(0)->path, home.FilePath(QStringLiteral("sound/English/motion.wav")));
    EXPECT_EQ(sounds.sounds().at(0)->plays, 1);
}
