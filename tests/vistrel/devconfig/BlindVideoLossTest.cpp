// The camera masking and video loss pages: a save without edits sends the
// record back byte for byte, the page's own fields land at their offsets,
// and answers for another record, device or channel change nothing.
#include "AlarmPageTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <type_traits>

namespace {

// The typed tests run once for the camera masking page and once for the video loss page. A test
// fills the fixture's record, load() gives it to the page, save() has the page send its buffer,
// and the two are compared as bytes. The base class depends on Page, so its members can be reached
// only through this->, here and in the tests.
template <typename Page> class BlindVideoLossTest : public AlarmPageTest<Page>
{
protected:
    // A record with every field in use and the device's own bytes set to a
    // pattern, consistent as a device sends it (on flags match their lists,
    // PTZ on, one sound choice).
    void busyRecord()
    {
        this->fullRecord(16);
        auto *bytes = reinterpret_cast<uint8_t *>(this->rec.get());
        // The value comes from the byte's offset in the record, not in the field: a field at
        // offset 0x10 starts with 0x5A + 0x10 = 0x6A. Reserved bytes that come back shifted or
        // cleared therefore show up in the comparison.
        auto pattern = [&](const void *field, size_t size) {
            const size_t at = size_t(static_cast<const uint8_t *>(field) - bytes);
            for (size_t i = 0; i < size; ++i)
                bytes[at + i] = uint8_t(0x5A + at + i);
        };
        auto &r = *this->rec;
        Tesra_AlarmLinkage &b = r.Linkage;
        pattern(r.Reserved15, sizeof r.Reserved15);
        pattern(b.Reserved204, sizeof b.Reserved204);
        pattern(b.WeekPlan, sizeof b.WeekPlan);
        pattern(b.Reserved933, sizeof b.Reserved933);
        pattern(b.Reserved9FC, sizeof b.Reserved9FC);
        pattern(&b.Reserved92F, 1);
        pattern(&b.Reserved931, 1);
        pattern(&b.AlarmLights, 1);
        b.Interval = 12345;
        // Two outputs make index 1 the last one offered, so the end of the list is in use.
        r.AlarmOutCount = 2;
        b.AlarmOutputs[1] = 1;
        b.AlarmOutOn = 1;
        b.RecordChannels[0] = b.RecordChannels[15] = 1;
        b.RecordOn = 1;
        b.TourChannels[3] = 1;
        b.TourOn = 1;
        b.SnapChannels[7] = 1;
        b.SnapOn = 1;
        b.RecordDelay = 120;
        b.AlarmOutDelay = 2500; // above the validator's 300, accepted by the check
        b.Ptz[0] = { 1, 12 };
        b.Ptz[5] = { 3, 255 };
        // The entries cover the first, a middle and the last of the 16 channels. 1000 does not fit
        // in one byte, so a page that narrowed the number would fail the comparison.
        b.Ptz[15] = { 2, 1000 };
        b.ShowMessage = b.SendEmail = b.PhoneReport = b.FtpUpload = b.WriteLog = 1;
        b.Voice = 1;
        b.VoiceId = -2;
        r.Voices.Entries[50].Id = 9; // beyond the count: never read
        r.Voices.Entries[2].Name[151] = 'x';
    }
};

using Pages = ::testing::Types<CVDBlindDetect, CVDVideoLoss>;
TYPED_TEST_SUITE(BlindVideoLossTest, Pages);

TYPED_TEST(BlindVideoLossTest, SaveWithoutEditsIsByteForByte)
{
    for (int deviceType : { 0, 2 }) {
        SCOPED_TRACE(deviceType);
        g_configDeviceType = deviceType;
        this->busyRecord();
        // The video loss record has no Sensitivity member. With if constexpr the assignment is
        // dropped for that page, where a plain if would not compile.
        if constexpr (std::is_same_v<TypeParam, CVDBlindDetect>)
            this->rec->Sensitivity = 4;
        this->load();
        ASSERT_TRUE(this->save()) << this->toast().toStdString();
        EXPECT_EQ(changedOffsets(this->recordBytes(), this->sentBytes()), std::vector<int> {});
        this->page->onNotifySavedResult(TypeParam::kConfigId, 1); // the page waits for the result
    }
}

TYPED_TEST(BlindVideoLossTest, AnswersForAnotherRecordDeviceOrChannelAreIgnored)
{
    this->fullRecord();
    this->load();
    auto *enable = this->template w<QCheckBox>("checkBoxEnable");
    ASSERT_TRUE(enable->isChecked());
    this->rec->Enable = 0;
    std::memcpy(this->page->configBuffer(), this->rec.get(), sizeof *this->rec);
    // The buffer already holds the record with Enable 0, and each of these three calls is wrong in
    // one argument: the record id, the login, then the channel. The box staying checked shows that
    // the page judges the arguments before it fills.
    this->page->onUpdateConfig(TypeParam::kConfigId + 1, this->kLogin, 0, this->page->configBuffer(), 1);
    this->page->onUpdateConfig(TypeParam::kConfigId, this->kLogin + 1, 0, this->page->configBuffer(), 1);
    this->page->onUpdateConfig(TypeParam::kConfigId, this->kLogin, 1, this->page->configBuffer(), 1);
    EXPECT_TRUE(enable->isChecked());
    // The same buffer with matching arguments is taken, so the earlier calls were refused for
    // their arguments and not for their content.
    this->page->onUpdateConfig(TypeParam::kConfigId, this->kLogin, 0, this->page->configBuffer(), 1);
    EXPECT_FALSE(enable->isChecked());
}

TYPED_TEST(BlindVideoLossTest, NoSaveTouchesTheRecordWhileAReadIsOut)
{
    this->fullRecord();
    this->load();
    this->page->show(); // asks for the record anew
    ASSERT_TRUE(this->page->isWaiting());
    const QByteArray before = this->sentBytes();
    // The edit gives a save something to write. Without it the buffer would stay equal even if the
    // page wrote into it while waiting.
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(false);
    EXPECT_FALSE(this->save());
    EXPECT_EQ(changedOffsets(before, this->sentBytes()), std::vector<int> {});
}

TYPED_TEST(BlindVideoLossTest, EnableAndFlagsLandAtTheirOffsets)
{
    this->fullRecord();
    this->rec->Enable = 0;
    this->load();
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(true);
    this->template w<QComboBox>("comboBoxShowMessage")->setCurrentIndex(1);
    this->template w<QComboBox>("comboBoxFTP")->setCurrentIndex(1);
    this->template w<CCheckGroupWidget>("snapFrame")->button(2)->setChecked(true);
    ASSERT_TRUE(this->save());
    const auto *bytes = reinterpret_cast<const uint8_t *>(this->page->configBuffer());
    // The masking record has its four sensitivity bytes at 0x18, which pushes the linkage block to
    // 0x1C. The flag at 0x929 is thus byte 0x945 of the masking record and 0x941 of the video loss
    // record.
    const int block = std::is_same_v<TypeParam, CVDBlindDetect> ? 0x1C : 0x18;
    EXPECT_EQ(bytes[0x14], 1);
    EXPECT_EQ(bytes[block + 0x929], 1);
    EXPECT_EQ(bytes[block + 0x92E], 1);
    // The snapshot list has one byte per channel, so button 2 lands two bytes into it: 0x122 for
    // masking, 0x11E for video loss.
    EXPECT_EQ(bytes[block + 0x104 + 2], 1);
    EXPECT_EQ(bytes[block + 0x926], 1);
    EXPECT_EQ(bytes[block + 0x928], 1);
}

class BlindDetectTest : public AlarmPageTest<CVDBlindDetect>
{
};

TEST_F(BlindDetectTest, SensitivityIsTheIndexPlusOne)
{
    fullRecord();
    rec->Sensitivity = 2;
    load();
    auto *sensitivity = w<QComboBox>("comboBoxSensitivity");
    EXPECT_EQ(comboTexts(sensitivity), (QStringList { "Lowest", "Lower", "Middle", "Higher", "Very High", "Highest" }));
    EXPECT_EQ(sensitivity->currentIndex(), 1);
    sensitivity->setCurrentIndex(5);
    ASSERT_TRUE(save());
    EXPECT_EQ(sent().Sensitivity, 6);
    const auto *bytes = reinterpret_cast<const uint8_t *>(page->configBuffer());
    // The struct member above proves the value; the raw byte proves that it lies at 0x18.
    EXPECT_EQ(bytes[0x18], 6);

    // A level the list cannot show goes back as read unless one is picked.
    page->onNotifySavedResult(CVDBlindDetect::kConfigId, 1);
    // Level 9 would need index 8 in a list of six. Nothing is selected, and writing index plus one
    // would send 0 in place of the 9.
    rec->Sensitivity = 9;
    load();
    EXPECT_EQ(sensitivity->currentIndex(), -1);
    ASSERT_TRUE(save());
    EXPECT_EQ(sent().Sensitivity, 9);
}

TEST_F(BlindDetectTest, FormNamesAndBounds)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("DeviceConfigWidget_CVDBlindDetect"));
    // The two forms differ in their label names: this one has labelSecondsRecord where the video
    // loss form has labelSecondRecord.
    for (const char *name : { "label_3", "label", "labelSecondsRecord", "labelSecondAlarmOut", "label_2" })
        EXPECT_NE(page->findChild<QLabel *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(page->linkage()->periodButton()->objectName(), QStringLiteral("CommonToolButton"));
    EXPECT_EQ(page->linkage()->setSoundButton()->objectName(), QStringLiteral("CommonToolButton"));

    // Counts beyond the lists: 128 channels, 100 voices at most.
    fullRecord(64);
    rec->ChannelCount2 = 1000;
    rec->AlarmOutCount = 500;
    rec->Voices.Count = 5000;
    load();
    // The channel count of 1000 is cut to 128, and the ALL entry makes 129.
    EXPECT_EQ(w<QComboBox>("comboBoxCho")->count(), 129);
    EXPECT_EQ(w<CCheckGroupWidget>("alarmOutFrame")->buttonCount(), 128);
    EXPECT_EQ(w<QComboBox>("comboBoxSoundPlayType")->count(), 100);
}

class VideoLossTest : public AlarmPageTest<CVDVideoLoss>
{
};

TEST_F(VideoLossTest, FormNames)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("DeviceConfigWidget_CVDVideoLoss"));
    for (const char *name : { "label_2", "label", "labelSecondRecord", "labelSecondAlarmOut" })
        EXPECT_NE(page->findChild<QLabel *>(QString::fromLatin1(name)), nullptr) << name;
    // The cast gives null for a widget of another class, so this checks the button's type and not
    // just that it exists.
    EXPECT_NE(qobject_cast<QPushButton *>(page->linkage()->setSoundButton()), nullptr);
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("comboBoxSensitivity")), nullptr);
}

} // namespace
