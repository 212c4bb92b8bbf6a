// The camera parameters page in the configuration window: the exposure list
// sorted and shown as reciprocals, the exposure limits and their refusal,
// slow shutter, the day/night items by the device's abilities and feature
// bytes with the row rule, the fisheye views by mounting, answers of others,
// a save that changes only the bound channel's slices, the debug row of type
// 2 devices, and the bounds the page keeps against the device's counts.
#include "ConfigFrameTestSupport.h"

#include "devconfig/analysis/CCameraParamConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "setvane_records.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>
#include <QValidator>

#include <initializer_list>
#include <vector>

using namespace camera_layout;

// The page's offsets are the record's.
static_assert(kSize == sizeof(CAMERA_PARAM_INFO), "record size");
static_assert(kExtended == offsetof(CAMERA_PARAM_INFO, Extended), "extended settings");
static_assert(kBasic == offsetof(CAMERA_PARAM_INFO, Basic), "basic settings");
static_assert(kExposureCount == offsetof(CAMERA_PARAM_INFO, ExposureCount), "exposure count");
static_assert(kExposureTimes == offsetof(CAMERA_PARAM_INFO, ExposureTimes), "exposure times");
// The exposure count is checked against this capacity, so a larger value here would let the page
// read past the array.
static_assert(kMaxExposureTimes == SETVANE_CAMERA_EXPOSURE_TIMES, "exposure capacity");
static_assert(kNoRedFaceSupported == offsetof(CAMERA_PARAM_INFO, NoRedFaceSupported), "no-red-face flag");
static_assert(kLdcSupported == offsetof(CAMERA_PARAM_INFO, LdcSupported), "LDC flag");
static_assert(kLdcMin == offsetof(CAMERA_PARAM_INFO, LdcMin), "LDC bounds");
static_assert(kDefog == offsetof(CAMERA_PARAM_INFO, Defog), "defog");
// This offset counts from the start of one channel's defog entry. The record offset is kDefog +
// kDefogSize * channel + kDefogLevel.
static_assert(kDefogLevel == offsetof(CAMERA_PARAM_DEFOG, Level), "defog level");
static_assert(kFisheyeMount == offsetof(CAMERA_PARAM_INFO, FisheyeMount), "mounting");
static_assert(kFisheyeView == offsetof(CAMERA_PARAM_INFO, FisheyeView), "view");
static_assert(kEntry == offsetof(CAMERA_PARAM_INFO, Entries), "entries");
// The offsets from here on count from the start of a channel's extended or basic block. They
// become record offsets through extended(channel, offset) or basic(channel, offset), so using one
// directly would hit the record's head.
static_assert(kCorridorMode == offsetof(CAMERA_PARAM_EXTENDED, CorridorMode), "corridor");
static_assert(kNoRedFace == offsetof(CAMERA_PARAM_EXTENDED, NoRedFace), "no-red-face");
static_assert(kDayNightLevel == offsetof(CAMERA_PARAM_EXTENDED, DayNightLevel), "day/night level");
static_assert(kLdcLevel == offsetof(CAMERA_PARAM_EXTENDED, LdcLevel), "LDC level");
static_assert(kSlowShutter == offsetof(CAMERA_PARAM_BASIC, SlowShutter), "slow shutter");
static_assert(kDncThreshold == offsetof(CAMERA_PARAM_BASIC, DncThreshold), "DNC");
static_assert(kIrSwap == offsetof(CAMERA_PARAM_BASIC, IrSwap), "IR swap");

namespace {

// A negative number cannot be a channel index, so it can stand for filling the whole set of
// channels.
constexpr int kEveryChannel = -1;

// Every byte carries a pattern so that a byte written by mistake shows in a
// record diff; then the device's flags cleared and channel c's fields set to
// values every list has.
RecordBuilder cameraRecord(int c = kEveryChannel, std::initializer_list<uint32_t> times = { 40000, 20000 })
{
    RecordBuilder b(kSize);
    // Neighbouring bytes differ by 7, and the pattern repeats only after 256 bytes. A slice
    // written to the wrong place shows unless it moved by a multiple of 256.
    for (int i = 0; i < kSize; ++i)
        b.byte(i, uint8_t(i * 7 + 3));
    // The pattern left 3 to 52 in these eight bytes, which could read as features switched on.
    // Each test then sets just the feature bytes it needs.
    for (int i = 0; i < 8; ++i)
        b.byte(i, 0);
    b.byte(kNoRedFaceSupported, 0).byte(kLdcSupported, 0);
    // The count matches the times given. The places after them keep the pattern, so reading past
    // the count would list nonsense times.
    b.i32(kExposureCount, int(times.size()));
    int i = 0;
    for (uint32_t t : times)
        b.i32(kExposureTimes + 4 * i++, int32_t(t));
    for (int channel = 0; channel < kChannels; ++channel) {
        // With one channel given, the others keep the raw pattern, which mostly lies outside what
        // the lists offer.
        if (c != kEveryChannel && channel != c)
            continue;
        // These values survive a save without edits. Slow shutter 4 is level 2 and is stored as 4
        // again, whereas 3 would come back as 2. The exposure limits are in microseconds, so 100
        // and 40000 are 0.1 ms and 40 ms.
        const int values[][2] = { { kScene, 1 }, { kDayNightMode, 1 }, { kAeReference, 50 }, { kAutoIris, 0 },
            { kBacklight, 1 }, { kExposureMode, 0 }, { kExposureMin, 100 }, { kExposureMax, 40000 }, { kAgcUpper, 60 },
            { kAgc, 1 }, { kFlip, 0 }, { kMirror, 1 }, { kAntiFlicker, 0 }, { kSlowShutter, 4 }, { kIrCut, 1 },
            { kDncThreshold, 20 }, { kAeSensitivity, 5 }, { kDayNoiseLevel, 2 }, { kNightNoiseLevel, 3 },
            { kIrSwap, 0 } };
        for (const auto &v : values)
            b.i32(basic(channel, v[0]), v[1]);
        const int ext[][2] = { { kWideDynamicUpper, 40 }, { kWideDynamic, 1 }, { kVideoStyle, 2 }, { kCorridorMode, 1 },
            { kNoRedFace, 0 }, { kDayNightLevel, 3 }, { kLdcLevel, 4 } };
        for (const auto &v : ext)
            b.i32(extended(channel, v[0]), v[1]);
        // A channel's defog entry starts with a one-byte switch and has its 32-bit level at
        // kDefogLevel.
        b.byte(kDefog + kDefogSize * channel, 1).i32(kDefog + kDefogSize * channel + kDefogLevel, 30);
    }
    return b;
}

// open() brings up a new device with its page filled from a record, a test works the widgets, and
// applied() clicks Apply and hands back the bytes that were sent. Tests then compare those bytes
// with the record they built.
class CameraParamTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        // The base sets up the window and must run first. The window is really shown because
        // isVisible(), used for the debug buttons, is false for a child of a hidden window.
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // A new device of that type with those ability bytes set, channel
    // `channel` bound, the page opened and its read answered.
    void open(const QByteArray &record, int type = 0, std::initializer_list<int> abilities = {}, int channel = 0)
    {
        // A fresh login for each call lets a test open several devices in a loop without an
        // earlier device's answers matching the new one.
        ++login;
        device(int(login), type, 0, 4);
        pick(login, channel);
        // The ability record has one byte per ability number, so ability 216 is simply byte 216
        // set to 1.
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        for (int a : abilities)
            ability[a] = 1;
        // The abilities are answered before the page opens, because the day/night list depends on
        // them as well as on the record's feature bytes.
        ASSERT_TRUE(answerLast(0, ability));
        window->onFunctionSelected(20);
        page = qobject_cast<CCameraParamConfig *>(window->pageOf(20));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // The record is answered last, after the page has been shown and has asked for it. ASSERT
        // leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(answerLast(CCameraParamConfig::kConfigId, record));
    }
    // The same device's page shown again and answered with another record.
    void reload(const QByteArray &record)
    {
        // Going back to the panel and selecting the page again makes it ask for its record anew.
        // The page object stays the same, so widget pointers taken before a reload remain valid.
        window->onReturnMainPanel();
        window->onFunctionSelected(20);
        ASSERT_TRUE(answerLast(CCameraParamConfig::kConfigId, record));
    }

    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QLatin1String(name));
        // EXPECT does not stop the test: a wrong name is reported here, and the null pointer still
        // goes to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents.
    bool shown(const char *name) const { return !w<QWidget>(name)->isHidden(); }
    QToolButton *button(const QString &text) const
    {
        // The buttons share one object name, so the text tells them apart. The first match is
        // returned.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    std::vector<int> dayNightValues() const
    {
        std::vector<int> values;
        auto *box = w<QComboBox>("comboBoxDayNightMode");
        // The values come from the item data, in list order. Texts and positions would not do, as
        // an item's position changes with the device's abilities.
        for (int i = 0; i < box->count(); ++i)
            values.push_back(box->itemData(i).toInt());
        return values;
    }

    // Apply; the record that went out (its result delivered), empty when none.
    QByteArray applied()
    {
        const size_t before = saves().size();
        QTest::mouseClick(button(QStringLiteral("Apply")), Qt::LeftButton);
        // A refused save sends nothing, so the count stays and the empty array tells the test. Two
        // sends for one click would give an empty array too.
        if (saves().size() != before + 1)
            return {};
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), CCameraParamConfig::kConfigId);
        // The result repeats the login and channel of the call, so the page takes it as its own
        // answer and stops waiting. Without it a later Apply in the same test would find the page
        // still busy.
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), CCameraParamConfig::kConfigId, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }

    long login = 300;
    CCameraParamConfig *page = nullptr;
};

TEST_F(CameraParamTest, ExposureListSortedLongestFirstAndSentSo)
{
    const QByteArray record
        = cameraRecord(kEveryChannel, { 10000, 40000, 20000 }).i32(basic(0, kExposureMode), 2).bytes();
    ASSERT_NO_FATAL_FAILURE(open(record));
    auto *mode = w<QComboBox>("comboBoxExposureMode");
    ASSERT_EQ(mode->count(), 4);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("Auto"));
    // The reciprocals come from the times in microseconds: 1000000 / 40000 = 25, 1000000 / 20000 =
    // 50 and 1000000 / 10000 = 100.
    const char *ends[] = { "1/25", "1/50", "1/100" };
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(mode->itemText(i).startsWith(QStringLiteral("HandOper"))) << i;
        EXPECT_TRUE(mode->itemText(i).endsWith(QLatin1String(ends[i - 1]))) << mode->itemText(i).toStdString();
    }
    // Index 0 is Auto and the manual modes count from 1 in the sorted list. The stored mode 2
    // therefore means 20000 us (1/50), not the 40000 us that stood second in the record.
    EXPECT_EQ(mode->currentIndex(), 2);
    // In a manual mode the limits are hidden and neither checked nor stored.
    EXPECT_FALSE(shown("lineEditExposureMin"));
    // setText() bypasses the edit's validator, and 99 ms is above the 80 ms limit. In Auto mode
    // this would be refused; here the save goes out, and the stored 100 us must remain.
    w<QLineEdit>("lineEditExposureMin")->setText(QStringLiteral("99"));

    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    // The list goes back in the sorted order. A mode number is a position in this list, so the
    // order on the device has to match the one the user chose from.
    EXPECT_EQ(recordI32(sent.constData(), kExposureTimes), 40000);
    EXPECT_EQ(recordI32(sent.constData(), kExposureTimes + 4), 20000);
    EXPECT_EQ(recordI32(sent.constData(), kExposureTimes + 8), 10000);
    EXPECT_EQ(recordI32(sent.constData(), basic(0, kExposureMode)), 2);
    EXPECT_EQ(recordI32(sent.constData(), basic(0, kExposureMin)), 100);
}

TEST_F(CameraParamTest, ExposureCountAndZeroTimeStayInBounds)
{
    // A count beyond the list's room: the 35 entries and nothing after them.
    RecordBuilder b = cameraRecord();
    b.i32(kExposureCount, 1000);
    // The times run from 1000 to 35000 us in rising order, except that entry 7 is 0 in place of
    // 8000. The sort therefore has to turn the whole list round.
    for (int i = 0; i < kMaxExposureTimes; ++i)
        b.i32(kExposureTimes + 4 * i, i == 7 ? 0 : 1000 * (i + 1));
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *mode = w<QComboBox>("comboBoxExposureMode");
    ASSERT_EQ(mode->count(), 1 + kMaxExposureTimes);
    // 1000000 / 35000 is 28.57, and the fraction is cut off, not rounded.
    EXPECT_TRUE(mode->itemText(1).endsWith(QStringLiteral("1/28"))) << "35000 us first";
    // The zero time sorts last and is listed without a reciprocal.
    EXPECT_EQ(mode->itemText(kMaxExposureTimes), QStringLiteral("HandOper"));

    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    // The sort moves bytes within the list, which ends before kNoRedFaceSupported. A sort over
    // 1000 entries would reach the flags there and the channels' settings behind them.
    for (int offset : changedOffsets(b.bytes(), sent))
        EXPECT_TRUE(offset < kNoRedFaceSupported) << offset;
    EXPECT_EQ(sent.mid(kNoRedFaceSupported, 2), b.bytes().mid(kNoRedFaceSupported, 2));
}

TEST_F(CameraParamTest, ExposureLimitsShownInMilliseconds)
{
    struct Case
    {
        int low, high;
        const char *lowText, *highText;
    };
    // Microseconds are shown as milliseconds with three decimals, so 1500 becomes 1.500. Zero is
    // special: a lower limit of 0 shows as a bare 0, and an upper limit of 0 shows as the largest
    // time, 80.0.
    for (const Case &c : { Case { 0, 0, "0", "80.0" }, Case { 100, 40000, "0.100", "40.000" },
             Case { 1500, 80000, "1.500", "80.000" } }) {
        SCOPED_TRACE(c.lowText);
        ASSERT_NO_FATAL_FAILURE(
            open(cameraRecord().i32(basic(0, kExposureMin), c.low).i32(basic(0, kExposureMax), c.high).bytes()));
        EXPECT_EQ(w<QLineEdit>("lineEditExposureMin")->text(), QLatin1String(c.lowText));
        EXPECT_EQ(w<QLineEdit>("lineEditExposureMax")->text(), QLatin1String(c.highText));
        // The record's exposure mode is 0, Auto, the mode in which the limits apply and are shown.
        EXPECT_TRUE(shown("lineEditExposureMin"));
    }
}

TEST_F(CameraParamTest, ExposureLimitsCheckedOnSave)
{
    struct Case
    {
        const char *low, *high;
        bool accepted;
        int lowUs, highUs;
    };
    // Both ends belong to the range: 0.1 ms is stored as 100 us and 80 ms as 80000 us. One
    // microsecond beyond either end, 0.099 or 80.001, is refused. The last pair is the text shown
    // for a record whose limits are both zero.
    const Case cases[] = {
        { "0.1", "80", true, 100, 80000 },
        { "0.1", "80.0", true, 100, 80000 },
        { "0.099", "40", false, 0, 0 },
        { "1", "80.001", false, 0, 0 },
        { "0", "80.0", false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes()));
        FancyMessageBox::instance()->clear();
        // The upper limit is set first, while the lower is still the record's 0.1 ms. The rule
        // that pushes the upper time up to a larger lower one then cannot replace the case's
        // value.
        w<QLineEdit>("lineEditExposureMax")->setText(QLatin1String(c.high));
        w<QLineEdit>("lineEditExposureMin")->setText(QLatin1String(c.low));
        const QByteArray sent = applied();
        if (c.accepted) {
            ASSERT_EQ(sent.size(), kSize);
            EXPECT_EQ(recordI32(sent.constData(), basic(0, kExposureMin)), c.lowUs);
            EXPECT_EQ(recordI32(sent.constData(), basic(0, kExposureMax)), c.highUs);
        } else {
            EXPECT_TRUE(sent.isEmpty()) << "nothing is sent";
            EXPECT_EQ(toast(), QStringLiteral("The exposure time must be more than 0.1 ms and less than 80 ms"));
            // A refused save waits for no result, so the page has to stay usable for the
            // correction.
            EXPECT_TRUE(page->isEnabled());
            // OK stays on the page too.
            QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
            EXPECT_EQ(window->stack()->currentWidget(), page);
        }
    }
}

TEST_F(CameraParamTest, UpperTimeFollowsALargerLowerTime)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes()));
    auto *low = w<QLineEdit>("lineEditExposureMin");
    auto *high = w<QLineEdit>("lineEditExposureMax");
    high->setText(QStringLiteral("20.0"));
    low->setText(QStringLiteral("30.5"));
    EXPECT_EQ(high->text(), QStringLiteral("30.5"));
    // The rule holds from both sides. Raising the lower time to 30.5 pulled the upper up from
    // 20.0, and an upper time of 3 is set back to 30.5 because it is below the lower.
    high->setText(QStringLiteral("3"));
    EXPECT_EQ(high->text(), QStringLiteral("30.5"));
}

TEST_F(CameraParamTest, NumberEditsTakeZeroToHundredOnly)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes()));
    struct Case
    {
        const char *text;
        QValidator::State state;
    };
    // Invalid makes the edit drop the key at once. With Intermediate for 101, the third digit
    // would stay in the field until the user finished typing.
    const Case cases[]
        = { { "50", QValidator::Acceptable }, { "100", QValidator::Acceptable }, { "7", QValidator::Acceptable },
              { "50d", QValidator::Invalid }, { "101", QValidator::Invalid }, { "d", QValidator::Invalid } };
    for (const char *name :
        { "lineEditAeReference", "lineEditAgcUpper", "lineEditWideDynamicUpper", "lineEditClearFogLevel" }) {
        const QValidator *validator = w<QLineEdit>(name)->validator();
        ASSERT_NE(validator, nullptr) << name;
        for (const Case &c : cases) {
            // validate() takes the text and the position by reference and may change them, so both
            // are made anew for each case.
            QString text = QLatin1String(c.text);
            int pos = 0;
            EXPECT_EQ(validator->validate(text, pos), c.state) << name << " " << c.text;
        }
    }
    // Typing the letter leaves the number as it was.
    auto *ae = w<QLineEdit>("lineEditAeReference");
    ae->clear();
    // The keys go through the validator one at a time, unlike setText(), so 5 and 0 are taken and
    // d is dropped.
    QTest::keyClicks(ae, QStringLiteral("50d"));
    EXPECT_EQ(ae->text(), QStringLiteral("50"));
}

TEST_F(CameraParamTest, SlowShutterStoredAsTwiceItsLevel)
{
    // The level is the stored number halved, so 3 gives level 1, Low, and goes back as 2. An odd
    // number is not preserved, even without an edit.
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().i32(basic(0, kSlowShutter), 3).bytes()));
    EXPECT_EQ(w<QComboBox>("comboBoxSlowShutter")->currentText(), QStringLiteral("Low"));
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), basic(0, kSlowShutter)), 2);
}

TEST_F(CameraParamTest, DayNightItemsByAbilitiesAndFeatures)
{
    struct Case
    {
        std::initializer_list<int> abilities;
        bool motion, warmLight;
        std::vector<int> values;
    };
    // The list is put together from independent parts. Values 0, 1 and 2 are there unless ability
    // 216 is set, the motion byte adds 3, the warm light byte adds 4 and 5, and ability 178 adds
    // 6. Abilities 216 and 178 with motion thus leave 3 and 6.
    const Case cases[] = {
        { {}, false, false, { 0, 1, 2 } },
        { { 216 }, false, false, {} },
        { { 178 }, false, false, { 0, 1, 2, 6 } },
        { { 216, 178 }, true, false, { 3, 6 } },
        { {}, true, true, { 0, 1, 2, 3, 4, 5 } },
        { { 216 }, false, true, { 4, 5 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.values.size() << " values, motion " << c.motion << ", warm " << c.warmLight);
        RecordBuilder b = cameraRecord();
        b.byte(kFeatureMotionDayNight, c.motion ? 1 : 0).byte(kFeatureWarmLight, c.warmLight ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(open(b.bytes(), 0, c.abilities));
        EXPECT_EQ(dayNightValues(), c.values);
        // Names by value, whatever the order they come in.
        auto *box = w<QComboBox>("comboBoxDayNightMode");
        // The names are indexed by the item's value, not by its row: a list of 3 and 6 must read
        // IntellMotionDetect and LicensePlateMode.
        const char *names[] = { "Star IR", "Full Color", "BlackAndWhiteMode", "IntellMotionDetect", "WarmLight",
            "IntelligentInfrared", "LicensePlateMode" };
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(box->itemText(i), QLatin1String(names[c.values[size_t(i)]]));
    }
}

TEST_F(CameraParamTest, DayNightRowFollowsTheStoredValue)
{
    struct Case
    {
        int stored;
        bool warmLight;
        bool dncRow;
        int selected; // value of the selected item; -1 none
        int saved;
    };
    const Case cases[] = {
        { 1, false, true, 1, 1 },
        { 4, true, false, 4, 4 },
        { 3, false, false, 0, 0 }, // not offered: the first item stays, the adjustment row shows
        { 2, true, true, 2, 2 },
        { 9, true, false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", warm " << c.warmLight);
        RecordBuilder b = cameraRecord();
        b.byte(kFeatureWarmLight, c.warmLight ? 1 : 0).i32(basic(0, kDayNightMode), c.stored);
        b.i32(extended(0, kDayNightLevel), 4);
        ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
        // On loading, the stored number decides the row, not the item that ends up selected.
        // Stored 9 selects the item with value 0, yet the adjustment slider shows, as it does for
        // 4; stored 1 and 2 show the threshold slider.
        EXPECT_EQ(shown("horizontalSliderDncThreshold"), c.dncRow);
        EXPECT_EQ(shown("labelDncThreshold"), c.dncRow);
        EXPECT_EQ(shown("horizontalSliderDayNightAdjustment"), !c.dncRow);
        EXPECT_EQ(w<QComboBox>("comboBoxDayNightMode")->currentData().toInt(), c.selected);
        if (c.warmLight)
            EXPECT_EQ(w<QSlider>("horizontalSliderDayNightAdjustment")->value(), 4);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        // The save writes the selected item's value, so a stored 3 or 9 that the list does not
        // offer becomes 0, even if the user touched nothing.
        EXPECT_EQ(recordI32(sent.constData(), basic(0, kDayNightMode)), c.saved);
    }
    // Choosing a mode switches the rows.
    RecordBuilder b = cameraRecord();
    b.byte(kFeatureWarmLight, 1);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *box = w<QComboBox>("comboBoxDayNightMode");
    // findData() is needed because rows are not values: with warm light alone the list holds 0, 1,
    // 2, 4 and 5, so value 5 is in row 4.
    box->setCurrentIndex(box->findData(5));
    EXPECT_FALSE(shown("horizontalSliderDncThreshold"));
    EXPECT_TRUE(shown("horizontalSliderDayNightAdjustment"));
    box->setCurrentIndex(box->findData(0));
    EXPECT_TRUE(shown("horizontalSliderDncThreshold"));
    EXPECT_FALSE(shown("horizontalSliderDayNightAdjustment"));
}

TEST_F(CameraParamTest, EmptyDayNightListSavesZero)
{
    // Ability 216 without a feature byte leaves no day/night item. The stored 2 is then replaced
    // by 0, unlike other lists without a selection, which keep the record's number.
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().i32(basic(0, kDayNightMode), 2).bytes(), 0, { 216 }));
    EXPECT_EQ(w<QComboBox>("comboBoxDayNightMode")->count(), 0);
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), basic(0, kDayNightMode)), 0);
}

TEST_F(CameraParamTest, FisheyeViewsByMounting)
{
    struct Case
    {
        int mount;
        std::vector<int> views;
        int stored;
        int saved;
    };
    // Mounting 0 offers four views and mounting 2 just one. Mounting 1 and the unknown 7 offer
    // none, and with an empty list the view is saved as 0 whatever was stored.
    const Case cases[] = {
        { 0, { 0, 1, 6, 10 }, 6, 6 },
        { 2, { 3 }, 3, 3 },
        { 1, {}, 6, 0 },
        { 7, {}, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mounting " << c.mount);
        RecordBuilder b = cameraRecord();
        b.byte(kFeatureFisheye, 1).i32(kFisheyeMount, c.mount).i32(kFisheyeView, c.stored);
        ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
        EXPECT_TRUE(shown("comboBoxFisheyeView"));
        auto *views = w<QComboBox>("comboBoxFisheyeView");
        std::vector<int> values;
        for (int i = 0; i < views->count(); ++i)
            values.push_back(views->itemData(i).toInt());
        EXPECT_EQ(values, c.views);
        auto *mount = w<QComboBox>("comboBoxFisheyeMount");
        EXPECT_FALSE(mount->isEnabled()) << "the mounting only shows";
        // Mounting 7 has no item, so nothing is selected, and the 7 must still go back to the
        // device.
        EXPECT_EQ(mount->currentIndex(), c.mount <= 2 ? c.mount : -1);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);
        EXPECT_EQ(recordI32(sent.constData(), kFisheyeView), c.saved);
        EXPECT_EQ(recordI32(sent.constData(), kFisheyeMount), c.mount) << "never written";
    }
    // Without the feature byte the controls hide and the view is not written.
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().i32(kFisheyeView, 77).bytes()));
    // The stored 77 is no known view. It survives because a hidden view control is not written,
    // whereas a shown list without items would save 0.
    EXPECT_FALSE(shown("comboBoxFisheyeView"));
    EXPECT_FALSE(shown("comboBoxFisheyeMount"));
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), kFisheyeView), 77);
}

TEST_F(CameraParamTest, FeatureBytesShowTheirControls)
{
    struct Case
    {
        int featureByte;
        int flagOffset; // a flag outside the header, or -1
        std::vector<const char *> controls;
    };
    // Each case names one switch, either a feature byte in the record's head or a flag further in,
    // and leaves the other at -1.
    const Case cases[] = {
        { kFeatureWideDynamic, -1,
            { "labelWideDynamic", "comboBoxWideDynamic", "labelWideDynamicUpper", "lineEditWideDynamicUpper" } },
        { kFeatureDefog, -1, { "labelClearFog", "comboBoxClearFog", "labelClearFogLevel", "lineEditClearFogLevel" } },
        { kFeatureCorridor, -1, { "labelCorridorMode", "comboBoxCorridorMode" } },
        { -1, kNoRedFaceSupported, { "labelNoRedFaceExposure", "comboBoxNoRedFaceExposure" } },
        { -1, kLdcSupported, { "labelLdc", "horizontalSliderLdc", "labelLdcValue" } },
    };
    for (const Case &c : cases) {
        for (bool on : { true, false }) {
            SCOPED_TRACE(testing::Message() << c.controls.front() << (on ? " on" : " off"));
            // A new record has the switches cleared, so the one set below is the sole reason for
            // the controls to appear.
            RecordBuilder b = cameraRecord();
            b.byte(c.featureByte >= 0 ? c.featureByte : c.flagOffset, on ? 1 : 0);
            // Two signed 16-bit bounds share these four bytes, the minimum in the low half and the
            // maximum in the high half. -5 is 0xFFFB and 20 is 0x0014, which gives 0x0014FFFB.
            // Without the cast to uint16_t the sign bits of -5 would fill the high half and spoil
            // the maximum.
            b.i32(kLdcMin, int32_t(uint16_t(-5)) | (20 << 16));
            ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
            for (const char *name : c.controls)
                EXPECT_EQ(shown(name), on) << name;
        }
    }
    // The LDC slider takes its range from the record.
    RecordBuilder b = cameraRecord();
    b.byte(kLdcSupported, 1).i32(kLdcMin, int32_t(uint16_t(-5)) | (20 << 16)).i32(extended(0, kLdcLevel), 12);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *ldc = w<QSlider>("horizontalSliderLdc");
    EXPECT_EQ(ldc->minimum(), -5);
    EXPECT_EQ(ldc->maximum(), 20);
    EXPECT_EQ(ldc->value(), 12);
    EXPECT_EQ(w<QLabel>("labelLdcValue")->text(), QStringLiteral("12"));
}

TEST_F(CameraParamTest, SaveChangesOnlyTheBoundChannelsSlices)
{
    // Channel 2 shows a mistake that channel 0 would hide: an offset computed without the channel
    // would change channel 0's slice.
    const int c = 2;
    RecordBuilder b = cameraRecord();
    // A control whose feature is off may be left out of the save, so the features are on to let
    // the page write as much as it can. Value 3 in the day/night list also needs the motion byte.
    b.byte(kFeatureWideDynamic, 1).byte(kFeatureDefog, 1).byte(kFeatureCorridor, 1).byte(kFeatureMotionDayNight, 1);
    for (bool corridorAbility : { false, true }) {
        SCOPED_TRACE(corridorAbility ? "ability 174" : "no ability 174");
        std::initializer_list<int> abilities
            = corridorAbility ? std::initializer_list<int> { 174 } : std::initializer_list<int> {};
        ASSERT_NO_FATAL_FAILURE(open(b.bytes(), 0, abilities, c));
        auto *dayNight = w<QComboBox>("comboBoxDayNightMode");
        dayNight->setCurrentIndex(dayNight->findData(3));
        w<QComboBox>("comboBoxCorridorMode")->setCurrentIndex(3);
        w<QComboBox>("comboBoxScene")->setCurrentIndex(2);
        w<QSlider>("horizontalSliderDncThreshold")->setValue(33);
        w<QLineEdit>("lineEditClearFogLevel")->setText(QStringLiteral("77"));
        w<QComboBox>("comboBoxClearFog")->setCurrentIndex(0);
        const QByteArray sent = applied();
        ASSERT_EQ(sent.size(), kSize);

        const char *s = sent.constData();
        EXPECT_EQ(recordI32(s, basic(c, kScene)), 2);
        EXPECT_EQ(recordI32(s, basic(c, kDayNightMode)), 3);
        EXPECT_EQ(recordI32(s, basic(c, kDncThreshold)), 33);
        // The level is stored even with defog switched off: the switch byte is 0, while the level
        // takes the new 77.
        EXPECT_EQ(uint8_t(s[kDefog + kDefogSize * c]), 0);
        EXPECT_EQ(recordI32(s, kDefog + kDefogSize * c + kDefogLevel), 77);
        EXPECT_EQ(uint8_t(s[kEntry + kEntrySize * c]), 1) << "day/night 3 marks the channel's entry";
        // Without ability 174 the choice of 3 in the corridor list is not written, and the
        // record's 1 stays.
        EXPECT_EQ(recordI32(s, extended(c, kCorridorMode)), corridorAbility ? 3 : 1);
        // The record's times, 40000 and 20000, are already in sorted order, so writing the list
        // back adds no change outside the channel.
        for (int offset : changedOffsets(b.bytes(), sent)) {
            // basic(c, kBasicSize) is the first byte after the channel's block. A changed byte
            // there belongs to something else and fails the test.
            const bool inBasic = offset >= basic(c, 0) && offset < basic(c, kBasicSize);
            const bool inExtended = offset >= extended(c, 0) && offset < extended(c, kExtendedSize);
            const bool inDefog = offset >= kDefog + kDefogSize * c && offset < kDefog + kDefogSize * (c + 1);
            const bool entryByte = offset == kEntry + kEntrySize * c;
            EXPECT_TRUE(inBasic || inExtended || inDefog || entryByte) << offset;
        }
    }
}

TEST_F(CameraParamTest, DayNightThreeMarkStaysWhenAnotherModeIsSaved)
{
    RecordBuilder b = cameraRecord();
    // The entry's first byte starts at 0, since the pattern could already have left a value there
    // and hidden the mark.
    b.byte(kFeatureMotionDayNight, 1).byte(kEntry, 0);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    auto *dayNight = w<QComboBox>("comboBoxDayNightMode");
    dayNight->setCurrentIndex(dayNight->findData(3));
    QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(uint8_t(sent[kEntry]), 1);
    // The record that was sent comes back as the device's answer, so the second save starts with
    // the mark set.
    ASSERT_NO_FATAL_FAILURE(reload(sent));
    dayNight->setCurrentIndex(dayNight->findData(1));
    sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    EXPECT_EQ(recordI32(sent.constData(), basic(0, kDayNightMode)), 1);
    // Saving mode 3 sets the mark, but saving mode 1 does not clear it.
    EXPECT_EQ(uint8_t(sent[kEntry]), 1);
}

TEST_F(CameraParamTest, ListsWithoutSelectionWriteTheRecordBack)
{
    // Values no list has an item for.
    RecordBuilder b = cameraRecord();
    b.i32(basic(0, kScene), 9).i32(basic(0, kIrCut), -4).i32(basic(0, kSlowShutter), 40);
    // The record lists two exposure times, so the modes go from 0 to 2 and 5 has no item. Saving
    // the index of an empty selection would write -1 over these fields.
    b.i32(basic(0, kDayNoiseLevel), 6).i32(extended(0, kVideoStyle), 12).i32(basic(0, kExposureMode), 5);
    ASSERT_NO_FATAL_FAILURE(open(b.bytes()));
    EXPECT_EQ(w<QComboBox>("comboBoxScene")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("comboBoxExposureMode")->currentIndex(), -1);
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), kSize);
    // With nothing selected, these lists leave their field as read. The day/night list differs:
    // there a value that is not offered is replaced on saving.
    for (int offset : { basic(0, kScene), basic(0, kIrCut), basic(0, kSlowShutter), basic(0, kDayNoiseLevel),
             extended(0, kVideoStyle), basic(0, kExposureMode) })
        EXPECT_EQ(recordI32(sent.constData(), offset), recordI32(b.bytes().constData(), offset)) << offset;
}

TEST_F(CameraParamTest, AnswersOfOthersChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().i32(basic(0, kSlowShutter), 6).bytes()));
    // This record would change both controls checked below: the slow shutter would leave Strong,
    // and an exposure count of 0 would leave Auto alone in the mode list.
    const QByteArray other = cameraRecord().i32(basic(0, kSlowShutter), 0).i32(kExposureCount, 0).bytes();
    std::memcpy(page->configBuffer(), other.constData(), size_t(other.size()));
    // The three calls are wrong in one argument each: the record id, the login and the channel.
    // The buffer holds the other record during the calls, so only the arguments can hold the page
    // back.
    page->onUpdateConfig(44, login, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CCameraParamConfig::kConfigId, login + 1, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CCameraParamConfig::kConfigId, login, 1, page->configBuffer(), 1);
    EXPECT_EQ(w<QComboBox>("comboBoxSlowShutter")->currentText(), QStringLiteral("Strong"));
    // Auto and the first record's two times make three items.
    EXPECT_EQ(w<QComboBox>("comboBoxExposureMode")->count(), 3);
}

TEST_F(CameraParamTest, WaitsDisabledForItsOwnAnswerAndFailedReadLeavesCancel)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes()));
    window->onReturnMainPanel();
    window->onFunctionSelected(20);
    // Showing the page again starts a new read, and until its answer comes the controls hold the
    // previous record's values. An answer with another record's id must not unlock them.
    EXPECT_FALSE(page->isEnabled());
    page->onUpdateConfig(44, login, 0, page->configBuffer(), 1);
    EXPECT_FALSE(page->isEnabled());
    // The negative result stands for a failed read. Afterwards Cancel is the way out, while Apply
    // and the inputs stay disabled so that old values are not sent as if they had just been read.
    ASSERT_TRUE(answerLast(CCameraParamConfig::kConfigId, QByteArray(), -5));
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Camera Get Config"))) << toast().toStdString();
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Apply"))->isEnabled());
    EXPECT_FALSE(w<QLineEdit>("lineEditAgcUpper")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("comboBoxScene")->isEnabled());
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(CameraParamTest, ChannelOutsideTheRecordFillsAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().i32(basic(0, kSlowShutter), 6).bytes()));
    // The whole device bound: no channel's slice to show.
    g_configChannel = -1;
    window->onReturnMainPanel();
    window->onFunctionSelected(20);
    const QByteArray other = cameraRecord().i32(basic(0, kSlowShutter), 2).bytes();
    std::memcpy(page->configBuffer(), other.constData(), size_t(other.size()));
    // The login and the channel -1 both match what is bound, so the answer is not refused as
    // someone else's. It is ignored because a negative channel has no slice in the record.
    page->onUpdateConfig(CCameraParamConfig::kConfigId, login, -1, page->configBuffer(), 1);
    // The new record's slow shutter of 2 would show as Low, so Strong proves that the controls
    // were not filled.
    EXPECT_EQ(w<QComboBox>("comboBoxSlowShutter")->currentText(), QStringLiteral("Strong"));
    EXPECT_FALSE(button(QStringLiteral("Apply"))->isEnabled());
    const size_t before = saves().size();
    // The slots are called directly because a disabled button ignores clicks. They have to refuse
    // by themselves, and OK must not leave the page either.
    page->onApply();
    page->onOK();
    EXPECT_EQ(saves().size(), before);
    EXPECT_EQ(window->stack()->currentWidget(), page);
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
    // The channel is a global, so it is put back for the tests that run after this one.
    g_configChannel = 0;
}

TEST_F(CameraParamTest, OkSavesThenReturns)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes()));
    const size_t before = saves().size();
    QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
    // No result is delivered between the click and these checks: OK sends the record and goes back
    // to the panel without waiting for the answer.
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(CameraParamTest, DebugRowOnlyForTypeTwo)
{
    for (int type : { 0, 1, 3 }) {
        ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes(), type));
        for (const char *name : { "labelBugInformation", "lineEditBugInformation" })
            EXPECT_FALSE(shown(name)) << "type " << type;
    }
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes(), 2));
    for (const char *name : { "labelBugInformation", "lineEditBugInformation" })
        EXPECT_TRUE(shown(name)) << name;
    // isVisible() needs the window to be shown as well, so it is a stricter check than shown(),
    // which looks at the widget alone.
    EXPECT_TRUE(button(QStringLiteral("Send"))->isVisible());
    EXPECT_TRUE(button(QStringLiteral("Save"))->isVisible());
}

TEST_F(CameraParamTest, DebugSendAndSaveReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(open(cameraRecord().bytes(), 2));
    // The constructor copies the bytes, so later changes to the page's buffer do not reach this
    // copy.
    const QByteArray record = QByteArray(page->configBuffer(), kSize);
    auto *text = w<QLineEdit>("lineEditBugInformation");
    const size_t before = saves().size();

    // Empty: nothing goes out.
    text->clear();
    QTest::mouseClick(button(QStringLiteral("Send")), Qt::LeftButton);
    EXPECT_EQ(saves().size(), before);

    text->setText(QStringLiteral("iris=3 µ"));
    QTest::mouseClick(button(QStringLiteral("Send")), Qt::LeftButton);
    ASSERT_EQ(saves().size(), before + 1);
    ExportCall send = saves().back();
    EXPECT_EQ(send.args.at(0), login);
    // Channel -1 addresses the device as a whole; the debug commands belong to no channel.
    EXPECT_EQ(send.args.at(1), -1);
    EXPECT_EQ(send.args.at(2), CCameraParamConfig::kDebugSendCommand);
    // The length counts UTF-8 bytes, not characters: the text has 8 characters but 9 bytes,
    // because µ takes two. No terminating zero is sent.
    const QByteArray typed = QStringLiteral("iris=3 µ").toUtf8();
    EXPECT_EQ(send.args.at(3), typed.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(send.bytes.data()), int(send.bytes.size())), typed);

    // Send has had no result yet, and Save still goes out: a debug command does not make the page
    // wait as Apply does.
    QTest::mouseClick(button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_EQ(saves().size(), before + 2);
    ExportCall save = saves().back();
    EXPECT_EQ(save.args.at(1), -1);
    EXPECT_EQ(save.args.at(2), CCameraParamConfig::kDebugSaveCommand);
    // The nine letters of debugsave go out with their terminating zero, which makes 10 bytes,
    // unlike the typed text above.
    EXPECT_EQ(save.args.at(3), 10);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size())),
        QByteArray("debugsave", 10));

    // Neither touches the record nor disables the page; the window reports.
    EXPECT_EQ(QByteArray(page->configBuffer(), kSize), record);
    EXPECT_TRUE(page->isEnabled());
    Q_EMIT facade->deviceConfigSaved(login, -1, CCameraParamConfig::kDebugSendCommand, 1);
    EXPECT_EQ(toast(), QStringLiteral("Send Success"));
    Q_EMIT facade->deviceConfigSaved(login, -1, CCameraParamConfig::kDebugSaveCommand, 1);
    EXPECT_EQ(toast(), QStringLiteral("Save Success"));
}

} // namespace
