// The plate detection page on its own: the channel lists at the record's
// linkage offset, rows the device hides kept as read, the delay checks, the
// channel bound, and the plate dialog's block reaching only bytes 24-179.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/smart/CLPRConfig.h"
#include "devconfig/smart/CLPRDetectConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Start of the linkage block in the record. The offsets below are relative to it, so the output
// delay is at 180 + 0x288 = 828.
constexpr int kBlock = 180;
// Offsets inside the linkage block.
enum : int {
    // A list holds one byte per entry: 128 for the record channels, up to the delay at 0x080, and
    // 256 for the outputs, 0x184 up to 0x284. The on bytes sit apart, far behind the lists they
    // belong to.
    kRecordChannels = 0x000,
    kRecordDelay = 0x080,
    kTourChannels = 0x084,
    kSnapChannels = 0x104,
    kOutputs = 0x184,
    kInterval = 0x284,
    kOutDelay = 0x288,
    kLinkPtz = 0x28C,
    kRecordOn = 0x924,
    kOutOn = 0x927,
    kLinkPtzOn = 0x928,
};

QStringList detectTexts(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

// Runs the page without the window. load() plays the device's answer, save() plays the operator's
// save and the device's reply, and sent() shows the record that results. The page takes its device
// from globals, which SetUp points at this fixture.
class LPRDetectConfigTest : public ConfigFrameTest
{
protected:
    static constexpr long kLogin = 5;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        // Kept so that TearDown can put it back; the global would otherwise point into a fixture
        // that is gone.
        savedAbility = g_deviceAbility;
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 1;
        g_configDeviceType = 0;
        page = std::make_unique<CLPRDetectConfig>();
        // Notes the dialog instead of running it, so a picture does not block the test.
        page->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
    }
    void TearDown() override
    {
        // The page goes first, while the ability pointer it may use is still the fixture's own.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        ConfigFrameTest::TearDown();
    }

    // Every row offered, `channels` channels, 2 outputs, valid delays, on.
    static RecordBuilder record(int channels = 4)
    {
        // The builder is returned open, so a test can overwrite single fields and keep the rest
        // valid: a later write to the same offset wins.
        RecordBuilder r(CLPRDetectConfig::kLength);
        for (int i = 0; i < 6; ++i)
            r.byte(i, 1);
        r.i32(8, channels).i32(16, 2).byte(20, 1);
        r.i32(kBlock + kRecordDelay, 30).i32(kBlock + kOutDelay, 20).i32(kBlock + kInterval, 5);
        r.byte(kBlock + kLinkPtzOn, 1);
        r.i32(24 + 144, 160).i32(24 + 148, 100);
        return r;
    }
    void load(const QByteArray &bytes, int valid = 1)
    {
        // Fills the page's own buffer and then reports it as read, in the order a finished read
        // would. The bytes must fit the buffer, as the copy takes their full size.
        std::memcpy(page->configBuffer(), bytes.constData(), size_t(bytes.size()));
        page->onUpdateConfig(CLPRDetectConfig::kConfigId, kLogin, g_configChannel, page->configBuffer(), valid);
    }
    // Returns whether the page asked for exactly one save. A refused save emits no signal, so it
    // gets no result either; a sent one is reported as done, so that the page can go on to the
    // next.
    bool save()
    {
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        const bool out = saved.count() == 1;
        if (out)
            page->onNotifySavedResult(CLPRDetectConfig::kConfigId, 1);
        return out;
    }
    // The save is built in the buffer that load() filled. This takes a copy, so it stays valid
    // after the next load.
    QByteArray sent() const { return QByteArray(page->configBuffer(), CLPRDetectConfig::kLength); }
    QComboBox *list(CAlarmLinkagePanel::List which) const { return page->linkage()->listCombo(which); }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<CLPRDetectConfig> page;
    QList<QWidget *> dialogsRun;
};

TEST_F(LPRDetectConfigTest, RecordChannelsAreListedAndSavedAtTheBlock)
{
    // Flags channels 1 and 3 and leaves the on byte at 0.
    const QByteArray loaded = record(3).byte(kBlock + kRecordChannels, 1).byte(kBlock + kRecordChannels + 2, 1).bytes();
    load(loaded);
    QComboBox *records = list(CAlarmLinkagePanel::Record);
    EXPECT_EQ(detectTexts(records), QStringList({ "Channel1 Enable", "Channel2", "Channel3 Enable" }));
    EXPECT_TRUE(page->linkage()->listCheck(CAlarmLinkagePanel::Record)->isChecked());
    // Turn channel 2 on, then back off: the list is as read.
    records->setCurrentIndex(1);
    // The check box belongs to the entry chosen in the list, so the row has to be selected before
    // it is toggled.
    page->linkage()->listCheck(CAlarmLinkagePanel::Record)->setChecked(true);
    EXPECT_EQ(records->itemText(1), "Channel2 Enable");
    page->linkage()->listCheck(CAlarmLinkagePanel::Record)->setChecked(false);
    ASSERT_TRUE(save());
    const QByteArray out = sent();
    // The length is given because the bytes contain a zero, which would end a plain C string. With
    // the 125 bytes checked next this covers the 128 of the list.
    EXPECT_EQ(out.mid(kBlock, 3), QByteArray("\x01\x00\x01", 3));
    EXPECT_EQ(out.mid(kBlock + 3, 125), QByteArray(125, '\0'));
    EXPECT_EQ(out[kBlock + kRecordOn], 1);
    // The record on byte was 0 in the loaded record; nothing else moved.
    EXPECT_EQ(changedOffsets(loaded, out), std::vector<int>({ kBlock + kRecordOn }));
}

TEST_F(LPRDetectConfigTest, HiddenRowsGoBackAsRead)
{
    // No outputs, no record linkage: flags, on bytes and delays as read,
    // and a record delay of 0 does not stop the save.
    RecordBuilder r = record(4);
    // Byte 1 turns the record row off and an output count of 0 hides the outputs. Both delays, 0
    // and 7, would be refused if their rows were on show.
    r.byte(1, 0).i32(16, 0).i32(kBlock + kRecordDelay, 0).i32(kBlock + kOutDelay, 7);
    // An output flag set while its on byte is 0 is a pair that a save working the byte out anew
    // would change.
    r.byte(kBlock + kOutputs + 5, 1).byte(kBlock + kOutOn, 0);
    r.byte(kBlock + kRecordChannels + 1, 1).byte(kBlock + kRecordOn, 1);
    load(r.bytes());
    EXPECT_TRUE(list(CAlarmLinkagePanel::AlarmOut)->isHidden());
    EXPECT_TRUE(list(CAlarmLinkagePanel::Record)->isHidden());
    FancyMessageBox::instance()->clear();
    ASSERT_TRUE(save()) << toast().toStdString();
    EXPECT_EQ(changedOffsets(r.bytes(), sent()), std::vector<int>());
}

// The values are the first ones outside: 9 below both lower limits, 3001 above the output limit
// and 301 above the record limit. The other fields stay valid, so the message can come from this
// delay alone.
TEST_F(LPRDetectConfigTest, ShownDelaysOutsideTheirRangeStopTheSave)
{
    const struct
    {
        int offset, value;
        const char *text;
    } cases[] = {
        { kOutDelay, 9, "The time of alarmout delay must be more than the 10!" },
        { kOutDelay, 3001, "The time of alarmout delay must be less than the 3000!" },
        { kRecordDelay, 9, "The time of record delay must be more than the 10!" },
        { kRecordDelay, 301, "The time of record delay must be less than the 300!" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        load(record().i32(kBlock + c.offset, c.value).bytes());
        FancyMessageBox::instance()->clear();
        EXPECT_FALSE(save());
        EXPECT_EQ(toast(), c.text);
    }
}

TEST_F(LPRDetectConfigTest, RowsFollowTheRecordAndTheEnableBox)
{
    // Four of the row flags are cleared while bytes 1 and 4 stay set, so the test sees both hidden
    // and shown rows. Byte 20 is the alarm's enable flag.
    load(record(1).byte(0, 0).byte(3, 0).byte(5, 0).byte(2, 0).byte(20, 0).bytes());
    // The page is not shown in this test, so isVisible() would be false throughout; isHidden()
    // asks for the widget's own state. A name that is not found counts as not shown.
    auto shown = [this](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        return w && !w->isHidden();
    };
    EXPECT_FALSE(shown("comboBoxPhoneReport"));
    EXPECT_FALSE(shown("comboBoxFTP"));
    EXPECT_FALSE(shown("comboBoxWriteLog"));
    EXPECT_FALSE(list(CAlarmLinkagePanel::Snapshot)->isVisibleTo(page.get()));
    // One channel: no tour row, yet its one-item list is saved.
    EXPECT_FALSE(list(CAlarmLinkagePanel::Tour)->isVisibleTo(page.get()));
    EXPECT_EQ(list(CAlarmLinkagePanel::Tour)->count(), 1);
    EXPECT_TRUE(shown("comboBoxSendEmail"));
    EXPECT_TRUE(shown("comboBoxBuzzer"));
    // Alarm off: every control but the box is disabled; a save still writes.
    EXPECT_FALSE(page->lprInfoButton()->isEnabled());
    EXPECT_TRUE(page->findChild<QCheckBox *>(QStringLiteral("checkBoxEnable"))->isEnabled());
    ASSERT_TRUE(save());
    EXPECT_EQ(sent()[20], 0);
}

TEST_F(LPRDetectConfigTest, ChannelCountsBeyondTheRecordAreBounded)
{
    // Neither 40 nor 60 reaches the bound by itself: the two counts add up to 100 channels, which
    // are cut to 64. The 200 outputs are cut to 128.
    load(record(40).i32(12, 60).i32(16, 200).bytes());
    EXPECT_EQ(list(CAlarmLinkagePanel::Record)->count(), 64);
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("comboBoxPTZActivitionChannel"))->count(), 64);
    EXPECT_EQ(list(CAlarmLinkagePanel::AlarmOut)->count(), 128);
    ASSERT_TRUE(save());
}

// Follows a plate edit from the page's button through the dialog and back into the record. The
// runner plays the operator: it draws an area, changes a width and presses OK.
TEST_F(LPRDetectConfigTest, PlateDialogChangesOnlyThePlateBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("capture.png"));
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    ASSERT_TRUE(image.save(picture));

    RecordBuilder r = record();
    r.i32(24 + 4, 2).i32(24 + 0, 16); // 上海市, S
    // Nonzero filler on both sides of the area, which takes bytes 32 to 47 of the block.
    r.raw(24 + 8, QByteArray(24, '\x11')).raw(24 + 48, QByteArray(96, '\x22'));
    const QByteArray loaded = r.bytes();
    load(loaded);
    CLPRConfig *dlg = page->plateDialog();
    EXPECT_EQ(dlg->prefixLabel()->text(), QString::fromUtf8("沪S"));

    // Hidden page: the picture is ignored.
    QSignalSpy catches(page.get(), &CLPRDetectConfig::catchPicture);
    // The request for a picture goes out even though the page is hidden; it is the picture coming
    // back that is dropped.
    page->lprInfoButton()->click();
    EXPECT_EQ(catches.count(), 1);
    page->onUpdateCapturePic(picture);
    EXPECT_TRUE(dialogsRun.isEmpty());

    page->resize(900, 700);
    page->show();
    load(loaded);
    // Shows the dialog without a modal loop, so the steps run in line. A failed ASSERT in here
    // leaves just the lambda, and the checks after it still run.
    page->setDialogRunner([&](QWidget *dialog) {
        dialogsRun << dialog;
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        // While it is open a second picture is ignored.
        page->onUpdateCapturePic(picture);
        // Had the second picture been accepted, this runner would have been entered again and the
        // dialog noted twice.
        QLabel *label = dlg->pictureLabel();
        ASSERT_FALSE(label->pixmap().isNull());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(54, 30), QPointF(54, 30),
            label->mapToGlobal(QPointF(54, 30)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(270, 150), QPointF(270, 150), label->mapToGlobal(QPointF(270, 150)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(270, 150), QPointF(270, 150),
            label->mapToGlobal(QPointF(270, 150)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
        dlg->maxWidthEdit()->setText("180");
        dlg->okButton()->click();
    });
    // The runner is called from inside this call, so the dialog is finished and its block taken
    // over when it returns.
    page->onUpdateCapturePic(picture);
    ASSERT_EQ(dialogsRun.size(), 1);
    EXPECT_EQ(dialogsRun.first(), dlg);
    ASSERT_TRUE(save());
    const std::vector<int> changed = changedOffsets(loaded, sent());
    ASSERT_FALSE(changed.empty());
    // The range is the plate block, 24 up to but not including 180 where the linkage block starts.
    for (int offset : changed) {
        EXPECT_GE(offset, 24);
        EXPECT_LT(offset, 180);
    }
    int32_t v[4];
    std::memcpy(v, sent().constData() + 24 + 32, 16);
    // Left edge and width in units of 8192 per 540 pixels, cut by integer division: 54 gives 819
    // and 216 gives 3276.
    EXPECT_EQ(v[0], 54 * 8192 / 540);
    EXPECT_EQ(v[2], (270 - 54) * 8192 / 540);
    int32_t max = 0;
    std::memcpy(&max, sent().constData() + 24 + 144, 4);
    EXPECT_EQ(max, 180);
    // The next read hands the record's block in again.
    load(loaded);
    // The 180 typed earlier is gone: the dialog follows the latest record and not its last edit.
    EXPECT_EQ(dlg->maxWidthEdit()->text(), "160");
}

} // namespace
