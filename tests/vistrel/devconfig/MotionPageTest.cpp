// The motion detection page fed records as the configuration window feeds
// them, and the video-detect container: one fill per record shown, the
// region and rule dialogs the region button leads to, which grid a save
// takes the region from (and when it keeps the record's own), the IPC link
// alarm row, the per-channel entries, and the container's tabs and Apply.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CAreaSelect.h"
#include "devconfig/alarm/CPeaInHumanPed.h"
#include "devconfig/alarm/CPeaInHumanPedLabel.h"
#include "devconfig/alarm/CVDBlindDetect.h"
#include "devconfig/alarm/CVDMotionDetect.h"
#include "devconfig/alarm/CVDVideoLoss.h"
#include "devconfig/alarm/CVideoDetectConfig.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// Tests drive a page in memory, with no device behind it: they edit a record, copy it into the
// page's own buffer, call the update slot as an answer would, and after a save read that same
// buffer back to compare it with the record. The page takes login, channel, device type and
// abilities from globals, so setup points these at known values before the page exists. A test
// normally shows the page, loads, then edits or saves. Hiding and showing the page makes the next
// load fill the widgets again, even from an equal record. A second fixture reuses the record and
// the abilities for the tabbed container, which brings its own motion page.
class MotionPageTest : public ConfigFrameTest
{
protected:
    // Matches g_configLogin and the login passed with each answer. The container tests switch the
    // global to 6 or 7 to act as another device.
    static constexpr long kLogin = 5;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        savedAbility = g_deviceAbility;
        // All flags start off, so a test turns on just the abilities it needs before it shows a
        // container.
        std::memset(&ability, 0, sizeof ability);
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configDeviceType = 0;
        page = std::make_unique<CVDMotionDetect>();
        page->linkage()->setDialogRunner([](QWidget *) {});
        // The runner only notes the pointer. No dialog blocks the test, and none becomes visible
        // unless a test shows it itself.
        page->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
        rec = std::make_unique<MOTION_ALARM_CONFIG_INFO>();
        fullRecord();
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("shot.bmp"));
        // A real image on disk, so the dialogs get a path they can load from.
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture));
    }
    void TearDown() override
    {
        // The page goes while g_deviceAbility still points at this fixture's block; only then does
        // the saved pointer return.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        g_configDeviceType = 0;
        ConfigFrameTest::TearDown();
    }

    // Four channels, every linkage, an 18 x 22 grid with a region, humanoid
    // detection with rules, and an IPC voice list.
    void fullRecord(int channels = 4)
    {
        // Clearing the whole record first makes later byte comparisons meaningful and drops
        // whatever an earlier pass edited, so a test can call this again to start over.
        std::memset(rec.get(), 0, sizeof *rec);
        MOTION_ALARM_CONFIG_INFO &r = *rec;
        r.PhoneReportSupported = r.RecordSupported = r.SnapSupported = r.FtpSupported = 1;
        r.PtzSupported = r.LogSupported = r.VoiceSupportedType2 = r.VoiceSupported = 1;
        r.HumanoidSupported = r.HumanoidRulesSupported = 1;
        r.IpcLinkSupported = 1;
        r.ChannelCount = channels;
        r.AlarmOutCount = 2;
        r.GridRows = 18;
        r.GridColumns = 22;
        r.Settings.Enable = 1;
        r.Settings.Sensitivity = 3;
        r.Settings.RegionGridFlag = 1;
        // Each of the 32 rows gets its own value, so a save that moves or drops rows shows up. Row
        // 0 is 0x00F0F0 and row 20, past the 18 grid rows, is 0x00F104.
        for (int i = 0; i < 32; ++i)
            r.Settings.Region[i] = 0x00F0F0u + uint32_t(i);
        r.Settings.Linkage.RecordDelay = 30;
        r.Settings.Linkage.AlarmOutDelay = 20;
        r.Settings.Linkage.PtzOn = 1;
        r.Settings.Linkage.Interval = 7;
        // Only the IPC block names voice 550; the first block keeps 0 from the clearing above, so
        // the two can be told apart after a save.
        r.IpcSettings.Linkage.VoiceId = 550;
        r.IpcSettings.Linkage.Voice = 1;
        // Entry 1 carries id 550, the one the IPC block refers to. Copying at most one byte less
        // than the name field keeps the final zero.
        for (Tesra_AlarmVoiceList *list : { &r.VoicesType2, &r.Voices, &r.VoicesIpc }) {
            list->Count = 2;
            list->Entries[0].Id = 1;
            std::strncpy(list->Entries[0].Name, "Alarm", TESRA_ALARM_VOICE_NAME - 1);
            list->Entries[1].Id = 550;
            std::strncpy(list->Entries[1].Name, "Custom", TESRA_ALARM_VOICE_NAME - 1);
        }
        for (int c = 0; c < TESRA_ALARM_CHANNELS; ++c) {
            Tesra_HumanRuleCapability &caps = r.RuleCapabilities[c];
            caps.AreaSupported = caps.LineSupported = 1;
            caps.PolygonShapes = 0xFC;
            caps.LineDirections = caps.AreaDirections = 7;
            r.HumanRules[c].LineDirection = 2;
            const int16_t line[4] = { 1000, 1000, 5000, 1000 };
            std::memcpy(r.HumanRules[c].LinePoints, line, sizeof line);
            // Marks each entry with its channel number plus one, so channel 0 holds 1. A save that
            // rebuilds an entry instead of keeping its bytes would lose the mark.
            r.HumanRules[c].Reserved208[0] = uint8_t(c + 1);
        }
    }
    // The global channel is set before the answer arrives, because the two must agree. Channel -1
    // stands for ALL.
    void load(int channel = 0, int valid = 1)
    {
        g_configChannel = channel;
        std::memcpy(page->configBuffer(), rec.get(), sizeof *rec);
        page->onUpdateConfig(CVDMotionDetect::kConfigId, kLogin, channel, page->configBuffer(), valid);
    }
    // True only when exactly one save signal went out. The count is taken before the result is
    // reported, so nothing that report triggers can alter it.
    bool save()
    {
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        const bool sent = saved.count() == 1;
        // The save result, as the window reports it.
        page->onNotifySavedResult(CVDMotionDetect::kConfigId, 1);
        return sent;
    }
    // A view into the page's buffer, not a copy: the next load overwrites it, so check it before
    // loading again.
    const MOTION_ALARM_CONFIG_INFO &sent() const
    {
        return *reinterpret_cast<const MOTION_ALARM_CONFIG_INFO *>(page->configBuffer());
    }
    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QToolButton *regionButton() const { return page->regionButton(); }
    // Confirms a region dialog with every cell selected.
    static void selectAll(CRegionSelectDialog *dialog)
    {
        dialog->show();
        dialog->selectAllButton()->click();
        dialog->okButton()->click();
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<CVDMotionDetect> page;
    // The reference a save is compared with. Tests edit it before a load and leave it alone until
    // the checks are done.
    std::unique_ptr<MOTION_ALARM_CONFIG_INFO> rec;
    // Dialogs in the order the page asked for them, including repeats.
    QList<QWidget *> dialogsRun;
    QTemporaryDir dir;
    QString picture;
};

TEST_F(MotionPageTest, SaveWithoutEditsSendsTheRecordBack)
{
    page->show();
    load();
    // The list counts from 0 and the record from 1, so sensitivity 3 is index 2.
    EXPECT_EQ(w<QComboBox>("comboBoxSensitivity")->currentIndex(), 2);
    EXPECT_EQ(w<QLineEdit>("lineEditInterval")->text(), "7");
    ASSERT_TRUE(save());
    // The IPC block follows the first one; everything else goes back as read.
    MOTION_ALARM_CONFIG_INFO expected = *rec;
    // The save copies the first block over the IPC one, so the IPC interval turns from 0 into 7.
    // Voice and VoiceId are then put back, since the IPC row keeps its own and the first block has
    // 0 for the id.
    std::memcpy(&expected.IpcSettings, &expected.Settings, sizeof expected.IpcSettings);
    expected.IpcSettings.Linkage.Voice = 1;
    expected.IpcSettings.Linkage.VoiceId = 550;
    const QByteArray want(reinterpret_cast<const char *>(&expected), sizeof expected);
    EXPECT_EQ(changedOffsets(want, QByteArray(page->configBuffer(), CVDMotionDetect::kLength)), std::vector<int>());
}

TEST_F(MotionPageTest, ARecordShownAlreadyFillsOnceAndHideRefills)
{
    // A first answer equal to the empty copy still ends the wait.
    const auto full = std::make_unique<MOTION_ALARM_CONFIG_INFO>(*rec);
    std::memset(rec.get(), 0, sizeof *rec);
    page->show();
    ASSERT_TRUE(page->isWaiting());
    load();
    EXPECT_FALSE(page->isWaiting());
    EXPECT_TRUE(page->isEnabled());
    *rec = *full;
    page->hide();
    page->show();
    load();
    auto *interval = w<QLineEdit>("lineEditInterval");
    // 99 is a marker the record does not hold: a refill would put 7 back.
    interval->setText(QStringLiteral("99"));
    load();
    EXPECT_EQ(interval->text(), "99") << "the same record again changes nothing";
    page->hide();
    page->show();
    load();
    EXPECT_EQ(interval->text(), "7");
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(MotionPageTest, RuleButtonOpensTheRuleDialogOnAFreshPicture)
{
    page->show();
    load();
    auto *humanoid = w<QCheckBox>("checkBoxHumanoidDetect");
    auto *label = w<QLabel>("labelRegion");
    EXPECT_FALSE(humanoid->isHidden());
    EXPECT_EQ(label->text(), "Region");
    humanoid->setChecked(true);
    EXPECT_EQ(label->text(), "Rule");

    QSignalSpy asked(page.get(), &CVDMotionDetect::catchPicture);
    ASSERT_NE(regionButton(), nullptr);
    regionButton()->click();
    EXPECT_EQ(asked.count(), 1) << "the button asks for a picture first";
    // Nothing answers the request here, so the test hands over the picture as the window would.
    page->onUpdateCapturePic(picture);
    ASSERT_EQ(dialogsRun.size(), 1);
    EXPECT_EQ(dialogsRun[0], page->ruleDialog());
    EXPECT_EQ(page->ruleDialog()->label()->picturePath(), picture);

    // Without rule support the second grid opens; unchecked, the plain one.
    rec->HumanoidRulesSupported = 0;
    // The changed record fills again without a hide. Its entry has HumanoidOn 0, so the box must
    // be checked once more.
    load();
    humanoid->setChecked(true);
    page->onUpdateCapturePic(picture);
    humanoid->setChecked(false);
    page->onUpdateCapturePic(picture);
    ASSERT_EQ(dialogsRun.size(), 3);
    EXPECT_EQ(dialogsRun[1], page->braskDialog());
    EXPECT_EQ(dialogsRun[2], page->areaDialog());

    // Hidden, or while a dialog is open, a picture opens nothing.
    page->areaDialog()->show();
    // The runner does not show dialogs, so the explicit show is what makes one count as open.
    page->onUpdateCapturePic(picture);
    // Closed before the page hides, so that the hidden page is the only reason left for the second
    // picture to open nothing.
    page->areaDialog()->close();
    page->hide();
    page->onUpdateCapturePic(picture);
    EXPECT_EQ(dialogsRun.size(), 3);
}

TEST_F(MotionPageTest, HumanoidSavesTheSecondGridAndPlainTheFirst)
{
    page->show();
    load();
    selectAll(page->braskDialog());
    auto *humanoid = w<QCheckBox>("checkBoxHumanoidDetect");
    humanoid->setChecked(true);
    ASSERT_TRUE(save());
    // One bit per column: 22 selected columns give the low 22 bits, 0x3FFFFF.
    EXPECT_EQ(sent().Settings.Region[0], 0x3FFFFFu) << "the second grid's region";
    EXPECT_EQ(sent().Settings.Region[20], rec->Settings.Region[20]) << "rows past the grid as read";
    EXPECT_EQ(sent().HumanRules[0].HumanoidOn, 1);
    uint32_t plain[32];
    page->areaDialog()->getRegion(plain);
    EXPECT_EQ(plain[0], 0x3FFFFFu) << "the other dialog follows";

    // A null region selects no cell. Row 0 must then save as 0, which neither the record's
    // 0x00F0F0 nor the earlier full selection could give.
    page->areaDialog()->setRegion(18, 22, nullptr);
    humanoid->setChecked(false);
    ASSERT_TRUE(save());
    EXPECT_EQ(sent().Settings.Region[0], 0u) << "the plain grid's region";
    EXPECT_EQ(sent().HumanRules[0].HumanoidOn, 0);
}

// A region the dialogs did not load stays as the record has it, whatever
// the dialogs hold from an earlier record.
TEST_F(MotionPageTest, UnloadedRegionIsKeptOnSave)
{
    page->show();
    load();
    // Fills the dialog with cells no case below should save; if they leaked, row 0 would read
    // 0x3FFFFF.
    selectAll(page->areaDialog());
    // Region has 32 rows, so 33 cannot fit, and 0 rows leaves no grid at all. Flag 0 blocks the
    // load although the size is valid.
    const struct
    {
        const char *what;
        uint8_t flag;
        int rows;
    } cases[] = { { "grid flag 0", 0, 18 }, { "33 rows", 1, 33 }, { "0 rows", 1, 0 } };
    for (const auto &c : cases) {
        page->hide();
        page->show();
        rec->Settings.RegionGridFlag = c.flag;
        rec->GridRows = c.rows;
        // The high bits lie past column 21, so even a save that only trimmed rows to the grid's
        // width would be caught.
        for (int i = 0; i < 32; ++i)
            rec->Settings.Region[i] = 0xBEEF0000u + uint32_t(i);
        load();
        ASSERT_TRUE(save()) << c.what;
        EXPECT_EQ(std::memcmp(sent().Settings.Region, rec->Settings.Region, sizeof rec->Settings.Region), 0) << c.what;
        // The button stays enabled for flag 0 and for 33 rows, although neither loads a region;
        // only 0 rows disables it.
        EXPECT_EQ(regionButton()->isEnabled(), c.rows > 0) << c.what << ": the button follows rows and columns";
    }
}

TEST_F(MotionPageTest, IpcRowHiddenOnType2OrAnEmptyListAndTheBlockKept)
{
    for (int pass = 0; pass < 2; ++pass) {
        page->hide();
        page->show();
        fullRecord();
        // Differs from the first block's 7, so copying that block over this one would fail the
        // comparison.
        rec->IpcSettings.Linkage.Interval = 4242;
        if (pass == 0)
            g_configDeviceType = 2;
        else
            rec->VoicesIpc.Count = 0;
        load();
        EXPECT_TRUE(w<QCheckBox>("checkBoxIPCAlarm")->isHidden()) << pass;
        EXPECT_TRUE(w<QComboBox>("comboBoxIPCSoundPlayType")->isHidden()) << pass;
        ASSERT_TRUE(save());
        EXPECT_EQ(std::memcmp(&sent().IpcSettings, &rec->IpcSettings, sizeof rec->IpcSettings), 0)
            << "pass " << pass << ": the IPC block goes back as read";
    }
    g_configDeviceType = 0;
    page->hide();
    page->show();
    // Restores the voice list too, so the row comes back with both conditions lifted.
    fullRecord();
    load();
    EXPECT_FALSE(w<QCheckBox>("checkBoxIPCAlarm")->isHidden());
    EXPECT_TRUE(w<QCheckBox>("checkBoxIPCAlarm")->isChecked());
    EXPECT_EQ(w<QComboBox>("comboBoxIPCSoundPlayType")->currentData().toInt(), 550);
}

TEST_F(MotionPageTest, ChannelsPastTheEntriesLeaveThemAndAllUsesChannelZero)
{
    fullRecord(70);
    // Set on channel 0 so that a page falling back to entry 0 for channel 64 would show the box
    // checked.
    rec->HumanRules[0].HumanoidOn = 1;
    page->show();
    load(64);
    EXPECT_FALSE(w<QCheckBox>("checkBoxHumanoidDetect")->isChecked());
    ASSERT_TRUE(save());
    EXPECT_EQ(std::memcmp(sent().HumanRules, rec->HumanRules, sizeof rec->HumanRules), 0);

    page->hide();
    page->show();
    // Replaces the 2 from the full record, to see that a direction of 0 is sent back as 0 and not
    // as some default.
    rec->HumanRules[0].LineDirection = 0;
    load(-1);
    EXPECT_TRUE(w<QCheckBox>("checkBoxHumanoidDetect")->isChecked()) << "ALL shows channel 0's entry";
    ASSERT_TRUE(save());
    EXPECT_EQ(sent().HumanRules[0].LineDirection, 0);
    EXPECT_EQ(sent().HumanRules[0].Reserved208[0], 1) << "the entry's own bytes go back";
}

// Adds a container on top of the base fixture. Its motion page is a separate object from the
// inherited one, so load() and save() do not reach it.
class VideoDetectContainerTest : public MotionPageTest
{
protected:
    void SetUp() override
    {
        MotionPageTest::SetUp();
        container = std::make_unique<CVideoDetectConfig>();
    }
    void TearDown() override
    {
        // The container and its pages go before the base restores the ability pointer they were
        // built with.
        container.reset();
        MotionPageTest::TearDown();
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < container->tabs()->count(); ++i)
            texts << container->tabs()->tabText(i);
        return texts;
    }
    std::unique_ptr<CVideoDetectConfig> container;
};

TEST_F(VideoDetectContainerTest, TabsFollowTheAbilitiesAndPagesLive)
{
    ability.Flags[13] = ability.Flags[14] = ability.Flags[15] = 1;
    container->show();
    EXPECT_EQ(tabTexts(), QStringList({ "Motion Detect", "Camera Masking", "Video Loss" }));
    CVDBlindDetect *blind = container->blindPage();
    // Moves off the first tab, because a rebuild would return to index 0 and so be noticed.
    container->tabs()->setCurrentIndex(2);
    container->hide();
    container->show();
    EXPECT_EQ(container->tabs()->currentIndex(), 2) << "the same device keeps the tabs";

    // The changed login makes the next show read the abilities again; with the same login the tabs
    // would stay as they are.
    g_configLogin = 6;
    ability.Flags[14] = 0;
    container->hide();
    container->show();
    EXPECT_EQ(tabTexts(), QStringList({ "Motion Detect", "Video Loss" }));
    EXPECT_EQ(container->tabs()->currentIndex(), 0);
    EXPECT_EQ(container->blindPage(), blind) << "the page stays for later";

    g_configLogin = kLogin;
    ability.Flags[14] = 1;
    container->hide();
    container->show();
    // Between motion and video loss again, with the pointer unchanged: removing a tab did not
    // delete its page.
    EXPECT_EQ(container->tabs()->widget(1), blind) << "the same page comes back";

    // Captures reach the motion page through the container.
    QSignalSpy asked(container.get(), &CVideoDetectConfig::catchPicture);
    Q_EMIT container->motionPage()->catchPicture();
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(VideoDetectContainerTest, ApplySavesTheCurrentTabNotWhileItWaits)
{
    // Without flag 14 there are two tabs, so index 1 below is video loss.
    ability.Flags[13] = ability.Flags[15] = 1;
    container->show();
    CVDMotionDetect *motion = container->motionPage();
    ASSERT_NE(motion, nullptr);
    QSignalSpy motionSaves(motion, &CConfigPageBase::saveConfig);
    container->onApply();
    EXPECT_EQ(motionSaves.count(), 0) << "its read is still out";

    // The same steps as load(), aimed at the container's page. The answer ends its wait, and a
    // save becomes possible.
    std::memcpy(motion->configBuffer(), rec.get(), sizeof *rec);
    motion->onUpdateConfig(CVDMotionDetect::kConfigId, kLogin, 0, motion->configBuffer(), 1);
    QSignalSpy back(container.get(), &CVideoDetectConfig::returnToMainPanel);
    container->onOk();
    EXPECT_EQ(motionSaves.count(), 1);
    EXPECT_EQ(back.count(), 1);

    QSignalSpy lossSaves(container->videoLossPage(), &CConfigPageBase::saveConfig);
    container->tabs()->setCurrentIndex(1);
    container->onApply();
    // Still 1, because Apply now goes to the video loss tab and leaves the motion page alone.
    EXPECT_EQ(motionSaves.count(), 1);
    EXPECT_EQ(lossSaves.count(), 0) << "the video loss page waits for its record";

    // A new login with no abilities leaves the container without tabs, so OK has no page to save.
    g_configLogin = 7;
    std::memset(&ability, 0, sizeof ability);
    container->hide();
    container->show();
    EXPECT_EQ(container->tabs()->count(), 0);
    container->onOk();
    EXPECT_EQ(back.count(), 2) << "OK with no tab only returns";
}

} // namespace
