// The overlay page in the configuration window: which rows show for the
// device's channel kinds, the overlays placed from the stored ratios and
// saved from where they were dragged, the date and time text, resolutions,
// masks, the channel name check (a stored name it refuses stays this
// channel's own), the dialogs' write-back, and a save that changes only the
// bound channel's fields and the device-wide switches.
#include "ConfigFrameTestSupport.h"

#include "devconfig/analysis/COsdInfoWidget.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/COverplayOSDWidget.h"
#include "devconfig/analysis/CRegionalCoverageWidget.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/analysis/OverlayLayout.h"
#include "setvane_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <climits>

using namespace overlay_layout;

// These checks compare the page's offsets with the SETVANE_ constants at compile time. The tests
// below build and read records with the page's own constants, so a wrong offset there would
// otherwise agree with itself and go unnoticed.
static_assert(kSize == SETVANE_DISPLAY_COMPOSITE_SIZE, "record 42");
static_assert(kGeneral == SETVANE_DISPLAY_CONFIG_SIZE, "the general record follows the display record");
static_assert(kSize == kGeneral + SETVANE_GENERAL_CONFIG_SIZE + 4, "4 zero bytes close the record");
static_assert(kClockYear == kGeneral + SETVANE_GENERAL_CLOCK_OFFSET, "clock");
static_assert(kDateOrder == kGeneral + SETVANE_GENERAL_DATE_ORDER_OFFSET, "date order");
static_assert(kDateSeparator == kGeneral + SETVANE_GENERAL_DATE_SEPARATOR_OFFSET, "date separator");
static_assert(kTimeFormat == kGeneral + SETVANE_GENERAL_TIME_FORMAT_OFFSET, "time format");
// Even a full table of names must end before the second resolution number, or a long list would
// run into it.
static_assert(kResolutions + kMaxResolutions * kResolutionSize <= kResolutionSecond, "resolution names");
static_assert(kNamesRegion2 + kNamesRegion2Size <= kGeneral, "the names regions lie in the display record");

namespace {

// Four analog channels with names, titles, OSD lines and clock; channel c's
// title and time entries enabled at given ratios.
RecordBuilder overlayRecord(int analog = 4, int digital = 0, bool patterned = false)
{
    // The order of writing matters: the pattern goes in first, then the rectangles, then the
    // fields the page reads, each overwriting what lies beneath.
    RecordBuilder b(kSize);
    if (patterned) {
        // Each byte differs from its neighbours (3, 10, 17 and so on, wrapping at 256), so a stray
        // write or a block copied to the wrong offset shows up in a byte comparison. The general
        // record behind kGeneral gets no pattern.
        for (int i = 0; i < kGeneral; ++i)
            b.byte(i, uint8_t(i * 7 + 3));
        // Pattern bytes read as ratios would lie far off the picture, and the page pulls such
        // overlays back inside and stores the new place. Plain values below 8192 keep the
        // positions sensible in every channel.
        for (int c = 0; c < kChannels; ++c) {
            for (int e = 0; e < 8; ++e) {
                const int entry = maskEntry(c, e);
                b.i32(entry + kEntryLeft, 1000).i32(entry + kEntryTop, 1000);
                b.i32(entry + kEntryRight, 3000).i32(entry + kEntryBottom, 2000);
            }
            b.i32(channelBlock(c) + kTitleEntry + kEntryLeft, 100).i32(channelBlock(c) + kTitleEntry + kEntryTop, 100);
            b.i32(channelBlock(c) + kTimeEntry + kEntryLeft, 200).i32(channelBlock(c) + kTimeEntry + kEntryTop, 5000);
            b.i32(osdBlock(c) + kOsdLeft, 300).i32(osdBlock(c) + kOsdTop, 300);
        }
    }
    b.byte(kOsdOffered, 1).byte(kFullControls, 0).i32(kAnalogCount, analog).i32(kDigitalCount, digital);
    b.i32(kTransparency, 200).i32(kResolutionCount, 0);
    // Every slot of the record is filled, not just those of the analog channels, so a test can
    // check that slots beyond the device's channels keep their text.
    for (int c = 0; c < kChannels; ++c) {
        b.text(nameSlot(c), QStringLiteral("cam%1").arg(c + 1).toUtf8().constData(), kNameSize);
        b.text(
            channelBlock(c) + kTitleText, QStringLiteral("Title %1").arg(c + 1).toUtf8().constData(), kTitleTextSize);
        for (int j = 0; j < kOsdLineCount; ++j)
            b.text(osdBlock(c) + osdLine(j), j == 1 ? "line two" : "", kOsdLineSize);
    }
    // The single digits are deliberate: they show that the date and time text has no leading
    // zeros, as in "2024-3-5 7:8:9".
    b.i32(kClockYear, 2024).i32(kClockMonth, 3).i32(kClockDay, 5);
    b.i32(kClockHour, 7).i32(kClockMinute, 8).i32(kClockSecond, 9);
    b.i32(kDateOrder, 0).i32(kDateSeparator, 1).i32(kTimeFormat, 0);
    return b;
}

// The tests open the page as a user would and then look at its widgets and at the bytes handed to
// the library. The window and its page object live through the whole test, so a second open()
// shows what the page carries over from the device before.
class OverlayConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // The steps follow the window's own order: register the device, pick it, answer its ability
    // read, show the page, answer the page's read. The channel counts of the device and of the
    // record are set separately, so a test passes both. An ASSERT leaves only this function, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open(const QByteArray &record, int channel = 0, int analog = 4, int digital = 0)
    {
        // A fresh login on each call makes every open() a new device, so nothing bound or answered
        // for an earlier one can satisfy this one.
        ++login;
        device(int(login), 0, 0, analog, digital);
        pick(login, channel);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(44);
        page = qobject_cast<COutputModeConfig *>(window->pageOf(44));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(COutputModeConfig::kConfigId, record));
        QApplication::processEvents();
    }

    // findChild also matches by base class, so W may be QWidget when only visibility matters,
    // whatever the real kind of the widget. A miss is recorded with the object name.
    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isHidden() reports the widget's own flag. isVisible() would also turn false whenever a
    // parent is not showing, and would say nothing about the row itself.
    bool shown(const char *name) const { return !w<QWidget>(name)->isHidden(); }
    // Buttons with a formName property belong to the form's rows and are left to formButton();
    // this one finds the page's own buttons, such as Apply, OK and Cancel, by their text.
    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text && !b->property("formName").isValid())
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // The rows' buttons are told apart by their formName property, not by their object name.
    QToolButton *formButton(const char *name) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>()) {
            if (b->property("formName").toString() == QLatin1String(name))
                return b;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }

    // Clicks Apply and returns the bytes the library was given. The result is empty unless the
    // click led to exactly one save, so callers check the size before reading fields.
    QByteArray applied()
    {
        const size_t before = saves().size();
        QTest::mouseClick(button(QStringLiteral("Apply")), Qt::LeftButton);
        if (saves().size() != before + 1)
            return {};
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), COutputModeConfig::kConfigId);
        // The save is answered with success for the same login and channel it was sent for, so a
        // test can apply several times in a row.
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), COutputModeConfig::kConfigId, 1);
        // This constructor copies the bytes, so the result outlives the local call record.
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }

    // open() raises this before use, so the first device of each test is 701. GoogleTest builds a
    // new fixture for each test, so the count starts over.
    long login = 700;
    COutputModeConfig *page = nullptr;
};

TEST_F(OverlayConfigTest, RowsByChannelKind)
{
    // These three rows show and hide together, so one column of the table covers them.
    const char *statusRows[] = { "checkBoxRecordStatus", "checkBoxAlarmStatus", "checkBoxAntiShake" };
    const struct
    {
        const char *what;
        bool full;
        bool osd;
        int channel;
        bool name;
        bool overlays; // title, time, masks
        bool osdRow;
        bool status;
        // Channels count from 0 with the analog ones first: with 4 analog and 2 digital, channels
        // 0 to 3 are analog, 5 is the last digital one and -1 means the whole device. Channel 5
        // appears twice because full controls give a digital channel every overlay row, while
        // without them it keeps only its name.
        bool names; // the all-channel names row
    } cases[] = {
        { "full controls", true, true, 5, true, true, true, true, false },
        { "full controls, no OSD", true, false, 0, true, true, false, true, false },
        { "whole device", false, true, -1, false, false, false, true, true },
        { "analog", false, true, 2, true, true, true, false, false },
        { "analog, no OSD", false, false, 2, true, true, false, false, false },
        { "digital", false, true, 5, true, false, false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordBuilder record = overlayRecord(4, 2);
        record.byte(kFullControls, c.full ? 1 : 0).byte(kOsdOffered, c.osd ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(open(record.bytes(), c.channel, 4, 2));
        EXPECT_EQ(shown("lineEditChannelName"), c.name);
        EXPECT_EQ(shown("checkBoxChannelDisplay"), c.overlays);
        EXPECT_EQ(shown("checkBoxTimeDisplay"), c.overlays);
        EXPECT_EQ(shown("checkBoxRegionMask"), c.overlays);
        EXPECT_EQ(!formButton("toolButtonAddMask")->isHidden(), c.overlays);
        EXPECT_EQ(shown("checkBoxOsdEnable"), c.osdRow);
        EXPECT_EQ(!formButton("toolButtonOsd")->isHidden(), c.osdRow);
        for (const char *row : statusRows)
            EXPECT_EQ(shown(row), c.status) << row;
        EXPECT_EQ(shown("labelChannelNames"), c.names);
        EXPECT_EQ(!formButton("toolButtonNames")->isHidden(), c.names);
        // The slider stays hidden in every case, though the transparency value is still shown and
        // saved.
        EXPECT_TRUE(w<QWidget>("sliderTransparency")->isHidden());
    }

    // A channel beyond the device's channels leaves the rows as they were.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(4, 2).bytes(), 2, 4, 2));
    // Channel 9 does not exist on a device with two channels. The rows still stand as the analog
    // channel opened just before left them, and the page stays usable.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(2, 0).bytes(), 9, 2, 0));
    EXPECT_TRUE(shown("checkBoxChannelDisplay"));
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(OverlayConfigTest, ChannelSelector)
{
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(4).bytes(), 2, 4));
    auto *selector = w<QComboBox>("comboBoxChannel");
    // Four channels and the ALL entry. Entries show the channel number from 1, so channel 2 reads
    // "3", while ALL carries -1 as its data.
    ASSERT_EQ(selector->count(), 5);
    EXPECT_EQ(selector->itemText(4), QStringLiteral("ALL"));
    EXPECT_EQ(selector->itemData(4).toInt(), -1);
    EXPECT_EQ(selector->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w<QLineEdit>("lineEditChannelName")->text(), QStringLiteral("cam3"));

    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(1).bytes(), 0, 1));
    // With a single channel there is no ALL entry.
    EXPECT_EQ(selector->count(), 1);

    // Counts past the record's 64 channels list 64.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(60, 30).bytes(), 0, 60, 30));
    // 60 and 30 make 90 channels, cut to 64, and ALL makes 65.
    EXPECT_EQ(selector->count(), 65);

    // Choosing a channel asks the window to rebind; while hidden, nothing.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord(4).bytes(), 0, 4));
    QSignalSpy asked(page, &COutputModeConfig::updateConfigByChannelChanged);
    selector->setCurrentIndex(1);
    ASSERT_EQ(asked.count(), 1);
    // The second argument of the signal is the channel to bind, counted from 0.
    EXPECT_EQ(asked.at(0).at(1).toInt(), 1);
    // The read that follows the rebind is answered first, so the page is settled before it is
    // hidden.
    ASSERT_TRUE(answerLast(COutputModeConfig::kConfigId, overlayRecord(4).bytes()));
    page->hide();
    selector->setCurrentIndex(2);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(OverlayConfigTest, OverlaysPlacedFromTheStoredRatios)
{
    RecordBuilder record = overlayRecord();
    const int block = channelBlock(1);
    // Ratios are in 8192ths of the picture: 4096 is half, so on a picture of 550 by 500 the title
    // lands at 275, 250.
    record.byte(block + kTitleEntry + kEntryEnable, 1).i32(block + kTitleEntry + kEntryLeft, 4096);
    record.i32(block + kTitleEntry + kEntryTop, 4096);
    record.byte(block + kTimeEntry + kEntryEnable, 1).i32(block + kTimeEntry + kEntryLeft, 8192);
    // A negative top must end up at the upper edge, and a left of 8192 puts the overlay wholly
    // beyond the right edge until it is pushed back.
    record.i32(block + kTimeEntry + kEntryTop, -50);
    record.byte(osdBlock(1) + kOsdEnable, 1).i32(osdBlock(1) + kOsdLeft, 0).i32(osdBlock(1) + kOsdTop, 8192);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 1));
    const QRect r = page->pictureRect();
    EXPECT_EQ(r.size(), QSize(550, 500));

    COverplayOSDWidget *title = page->titleOverlay();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Title 2"));
    EXPECT_EQ(title->pos(), r.topLeft() + QPoint(275, 250));
    EXPECT_EQ(title->height(), 24);
    // The width is a multiple of 8 because the title is also saved as a bit matrix whose rows are
    // whole bytes.
    EXPECT_EQ(title->width() % 8, 0);

    COverplayOSDWidget *time = page->timeOverlay();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), QStringLiteral("2024-3-5 7:8:9"));
    // QRect::right() is the last pixel inside, so the edge itself is one further.
    EXPECT_EQ(time->x() + time->width(), r.right() + 1) << "pushed back to the right edge";
    EXPECT_EQ(time->y(), r.y());

    COsdInfoWidget *osd = page->osdOverlay();
    ASSERT_NE(osd, nullptr);
    EXPECT_EQ(osd->height(), 96);
    // The stored ratio asks for y = 500; with a height of 96 the overlay is moved up so that its
    // lower edge meets the picture's.
    EXPECT_EQ(osd->y(), r.y() + 500 - 96);
    EXPECT_EQ(osd->label()->text(), QStringLiteral("line two"));

    // A dragged title saves where it was left, as ratios of the picture.
    const QPoint start = title->mapToGlobal(QPoint(2, 2));
    // The pointer is given in global coordinates and the local position is worked out anew for
    // each event, because the title moves beneath the pointer during the drag. As Qt has it, a
    // move carries no button of its own but the held ones, and a release no longer lists the
    // released one.
    const auto send = [title](QEvent::Type type, QPoint global) {
        const QPointF local = title->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, local, QPointF(global),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
        QCoreApplication::sendEvent(title, &event);
    };
    send(QEvent::MouseButtonPress, start);
    send(QEvent::MouseMove, start + QPoint(-275, -125));
    send(QEvent::MouseButtonRelease, start + QPoint(-275, -125));
    const QByteArray saved = applied();
    ASSERT_EQ(saved.size(), kSize);
    EXPECT_EQ(recordI32(saved.constData(), block + kTitleEntry + kEntryLeft), 0);
    // The drag takes the title from y = 250 to 125, which is stored as 125 * 8192 / 500 = 2048.
    EXPECT_EQ(recordI32(saved.constData(), block + kTitleEntry + kEntryTop), 125 * 8192 / 500);
    // The time overlay was never dragged, yet its stored -50 becomes 0: a save writes the places
    // the widgets have, not the values that were read.
    EXPECT_EQ(recordI32(saved.constData(), block + kTimeEntry + kEntryTop), 0) << "the clamped place is stored";
    EXPECT_EQ(saved[block + kTitleEntry + kEntryEnable], 1);
}

TEST_F(OverlayConfigTest, DateAndTimeText)
{
    // Order 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. Separators 0, 1
    // and 2 are a dot, a dash and a slash. An unknown order leaves the date empty, an unknown
    // separator joins the numbers as "202435", and an unknown format leaves the time empty; the
    // space between date and time stays in each case.
    const struct
    {
        int order, separator, format, hour;
        const char *text;
    } cases[] = {
        { 0, 1, 0, 7, "2024-3-5 7:8:9" },
        { 1, 2, 0, 23, "3/5/2024 23:8:9" },
        { 2, 0, 0, 0, "5.3.2024 0:8:9" },
        { 0, 1, 1, 12, "2024-3-5 12:8:9 AM" },
        { 0, 1, 1, 13, "2024-3-5 1:8:9 PM" },
        { 0, 1, 1, 0, "2024-3-5 0:8:9 AM" },
        { 3, 1, 0, 7, " 7:8:9" },
        { 0, 5, 0, 7, "202435 7:8:9" },
        { 0, 1, 2, 7, "2024-3-5 " },
    };
    for (const auto &c : cases) {
        RecordBuilder b = overlayRecord();
        b.i32(kDateOrder, c.order).i32(kDateSeparator, c.separator).i32(kTimeFormat, c.format).i32(kClockHour, c.hour);
        // timeText needs only the record, so these cases run without opening the page.
        EXPECT_EQ(COutputModeConfig::timeText(b.bytes().constData()), QString::fromLatin1(c.text));
    }
    RecordBuilder record = overlayRecord();
    record.i32(kTimeFormat, 1).i32(kClockHour, 12).i32(kClockMinute, 5);
    record.byte(channelBlock(0) + kTimeEntry + kEntryEnable, 1);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 0));
    EXPECT_EQ(page->timeOverlay()->text(), QStringLiteral("2024-3-5 12:5:9 AM"));
}

TEST_F(OverlayConfigTest, ResolutionAndDeviceSwitches)
{
    RecordBuilder record = overlayRecord();
    record.i32(kResolutionCount, 2).text(kResolutions, "704*576", kResolutionSize);
    record.text(kResolutions + kResolutionSize, "1280*720", kResolutionSize);
    // The current resolution is stored as two numbers, and the page finds its entry by matching
    // them to the name "1280*720".
    record.i32(kResolutionFirst, 1280).i32(kResolutionSecond, 720);
    record.i32(kTransparency, 300).byte(kRecordStatus, 1).byte(kAlarmStatus, 0).byte(kAntiShake, 1);
    // The whole device is bound because the resolution row shows only then.
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), -1));
    auto *resolution = w<QComboBox>("comboBoxResolution");
    EXPECT_TRUE(shown("comboBoxResolution"));
    EXPECT_EQ(resolution->currentText(), QStringLiteral("1280*720"));
    EXPECT_EQ(w<QLabel>("labelTransparencyValue")->text(), QStringLiteral("300"));
    QByteArray saved = applied();
    ASSERT_EQ(saved.size(), kSize);
    EXPECT_EQ(recordI32(saved.constData(), kResolutionFirst), 1280);
    EXPECT_EQ(recordI32(saved.constData(), kResolutionSecond), 720);
    // The label shows the stored 300 as it is, but the save cuts it to 255.
    EXPECT_EQ(recordI32(saved.constData(), kTransparency), 255);
    EXPECT_EQ(saved[kRecordStatus], 1);
    EXPECT_EQ(saved[kAlarmStatus], 0);
    EXPECT_EQ(saved[kAntiShake], 1);
    EXPECT_EQ(recordI32(saved.constData(), kOsdMode), recordI32(record.bytes().constData(), kOsdMode))
        << "no OSD row shown";

    resolution->setCurrentIndex(0);
    saved = applied();
    // The chosen name is split at the asterisk: "704*576" is stored as 704 and 576.
    EXPECT_EQ(recordI32(saved.constData(), kResolutionFirst), 704);
    EXPECT_EQ(recordI32(saved.constData(), kResolutionSecond), 576);

    // A count past the record's 32 names lists 32; a single channel hides the row.
    record.i32(kResolutionCount, 1000).i32(kTransparency, 0);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), -1));
    EXPECT_EQ(resolution->count(), kMaxResolutions);
    // At the lower end a stored 0 is raised to 128.
    EXPECT_EQ(recordI32(applied().constData(), kTransparency), 128);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 0));
    EXPECT_FALSE(shown("comboBoxResolution"));
}

TEST_F(OverlayConfigTest, Masks)
{
    RecordBuilder record = overlayRecord();
    const int entry1 = maskEntry(2, 1);
    record.byte(entry1 + kEntryEnable, 1).i32(entry1 + kEntryLeft, 2048).i32(entry1 + kEntryTop, 4096);
    record.i32(entry1 + kEntryRight, 4096).i32(entry1 + kEntryBottom, 8192);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 2));
    const QRect r = page->pictureRect();
    EXPECT_TRUE(w<QCheckBox>("checkBoxRegionMask")->isChecked());
    ASSERT_NE(page->mask(1), nullptr);
    // The right and bottom entries are edges, not sizes. Left 2048 gives 2048 * 550 / 8192 = 137
    // after cutting, right 4096 gives 275, so the width is 138; top and bottom give 250 and 500.
    EXPECT_EQ(page->mask(1)->geometry(), QRect(r.x() + 137, r.y() + 250, 138, 250));
    // The widget of a disabled entry exists but stays hidden; the "+" button shows it later.
    EXPECT_TRUE(page->mask(0)->isHidden());

    // "+" five times: the hidden three show, then nothing more.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(formButton("toolButtonAddMask"), Qt::LeftButton);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(page->mask(i)->isHidden()) << i;
    // Entry 0 held no rectangle, so its mask comes up at the picture's corner with the default
    // size of 100 by 100.
    EXPECT_EQ(page->mask(0)->geometry(), QRect(r.topLeft(), QSize(100, 100)));
    QByteArray saved = applied();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(saved[maskEntry(2, i) + kEntryEnable], 1) << i;
    // 100 pixels of a width of 550 are stored as 100 * 8192 / 550 = 1489, the fraction dropped.
    EXPECT_EQ(recordI32(saved.constData(), maskEntry(2, 0) + kEntryRight), 100 * 8192 / 550);
    // 8192 maps to the full height of 500 and back without loss, so the mask that was never
    // touched keeps its lower edge exactly.
    EXPECT_EQ(recordI32(saved.constData(), entry1 + kEntryBottom), 8192);

    // An unchecked box clears entries 0-3, whatever the widgets show.
    w<QCheckBox>("checkBoxRegionMask")->setChecked(false);
    EXPECT_FALSE(formButton("toolButtonAddMask")->isEnabled());
    EXPECT_TRUE(page->mask(1)->isHidden());
    saved = applied();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(saved[maskEntry(2, i) + kEntryEnable], 0) << i;
    // The page handles four masks; the record's entries from 4 on must come back as they were
    // read.
    EXPECT_EQ(saved[maskEntry(2, 4) + kEntryEnable], record.bytes()[maskEntry(2, 4) + kEntryEnable]);
}

TEST_F(OverlayConfigTest, RatiosFarOffThePictureStayNumbers)
{
    RecordBuilder record = overlayRecord();
    const int entry = maskEntry(0, 2);
    // Multiplied by the picture's 550 or 500 pixels these values no longer fit in 32 bits, so the
    // conversion has to be done in a wider type, or the overlays would land in arbitrary places.
    record.byte(entry + kEntryEnable, 1).i32(entry + kEntryLeft, INT32_MIN).i32(entry + kEntryTop, INT32_MIN);
    record.i32(entry + kEntryRight, INT32_MAX).i32(entry + kEntryBottom, INT32_MAX);
    record.byte(channelBlock(0) + kTitleEntry + kEntryEnable, 1)
        .i32(channelBlock(0) + kTitleEntry + kEntryLeft, INT32_MAX);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 0));
    const QRect r = page->pictureRect();
    EXPECT_EQ(page->titleOverlay()->x() + page->titleOverlay()->width(), r.right() + 1);
    ASSERT_FALSE(page->mask(2)->isHidden());
    const QByteArray saved = applied();
    ASSERT_EQ(saved.size(), kSize);
    // The mask stays inside the picture and is stored as such.
    EXPECT_EQ(recordI32(saved.constData(), entry + kEntryLeft), 0);
    // The mask asked for far more than the picture on every side and is cut to it, so its left and
    // right are stored as 0 and 8192, not as the extreme values that were read.
    EXPECT_EQ(recordI32(saved.constData(), entry + kEntryRight), 8192);
}

TEST_F(OverlayConfigTest, SaveChangesOnlyTheChannelsFields)
{
    const int c = 2;
    // The patterned record is used here because a field overwritten with zeros would go unseen in
    // a record that is mostly zeros.
    RecordBuilder record = overlayRecord(4, 0, true);
    record.byte(kOsdOffered, 1).byte(kFullControls, 0);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), c));
    // With both boxes checked the save also writes the title and OSD matrices, so the comparison
    // covers the largest set of fields a channel's save touches.
    w<QCheckBox>("checkBoxChannelDisplay")->setChecked(true);
    w<QCheckBox>("checkBoxOsdEnable")->setChecked(true);
    const QByteArray saved = applied();
    ASSERT_EQ(saved.size(), kSize);
    const struct
    {
        // Each row is a start offset and a length. A new field written by the page's save needs a
        // row here, and only if it belongs to the bound channel or the whole device.
        int from, size;
    } allowed[] = {
        { kOsdMode, 4 },
        { channelBlock(c), kChannelBlockSize },
        { nameSlot(c), kNameSize },
        { kTransparency, 4 },
        { kAlarmStatus, 2 },
        { kAntiShake, 1 },
        { osdBlock(c), kOsdBlockSize },
        { kOsdMatrix, kMatrixBits + kMatrixRoom },
        { kTitleMatrix, kMatrixBits + kMatrixRoom },
    };
    // Offsets are checked one by one, so a failure names each byte changed outside the ranges, not
    // just the first.
    for (int at : changedOffsets(record.bytes(), saved)) {
        bool inside = false;
        for (const auto &a : allowed)
            inside = inside || (at >= a.from && at < a.from + a.size);
        EXPECT_TRUE(inside) << "offset " << at;
    }
    // The matrices: the title 24 rows, the OSD text 96, widths whole bytes.
    EXPECT_EQ(recordI32(saved.constData(), kTitleMatrix + 4), 24);
    // A matrix begins with its width, and its height follows 4 bytes later. The heights equal
    // those of the overlay widgets, 24 and 96.
    EXPECT_EQ(recordI32(saved.constData(), kOsdMatrix + 4), 96);
    EXPECT_GT(recordI32(saved.constData(), kTitleMatrix), 0);
    EXPECT_EQ(recordI32(saved.constData(), kTitleMatrix) % 8, 0);
    // With the OSD row shown and its box checked the mode is written as 4; a whole-device save,
    // which shows no such row, leaves this field alone.
    EXPECT_EQ(recordI32(saved.constData(), kOsdMode), 4);
    EXPECT_EQ(saved[osdBlock(c) + kOsdSwitch], 1);
    // Building from a bare pointer stops at the first zero byte, so this compares the name alone
    // and not the rest of its slot.
    EXPECT_EQ(QByteArray(saved.constData() + nameSlot(c)), QByteArray("cam3"));
}

TEST_F(OverlayConfigTest, ChannelNameCheck)
{
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    auto *edit = w<QLineEdit>("lineEditChannelName");
    // The title overlay follows the name field as it is edited, so showing it lets the next lines
    // check the typed text in both places.
    page->findChild<QCheckBox *>(QStringLiteral("checkBoxChannelDisplay"))->setChecked(true);
    edit->setText(QStringLiteral("Front door"));
    EXPECT_EQ(page->titleOverlay()->text(), QStringLiteral("Front door"));
    edit->setText(QStringLiteral("Front \"door\""));
    EXPECT_EQ(toast(), QStringLiteral("Unsupported character"));
    // A refused edit puts back the last accepted text, not an empty field.
    EXPECT_EQ(edit->text(), QStringLiteral("Front door"));
    // The previous toast is removed first, so an empty toast below proves that the overlong name
    // was refused silently.
    FancyMessageBox::destroyInstance();
    // The limit is counted in UTF-8 bytes, not in characters: 15 characters of 3 bytes are 45,
    // above 42.
    edit->setText(QString::fromUtf8("\xe4\xb8\xad").repeated(15)); // 45 bytes
    EXPECT_EQ(edit->text(), QStringLiteral("Front door"));
    EXPECT_TRUE(toast().isEmpty());

    // A stored name the check refuses stays this channel's own (never the
    // previous channel's), cut to 42 bytes, and a save keeps it in its slot.
    const struct
    {
        // A refused character brings a toast, a name that is only too long does not. In the last
        // case 20 characters of 3 bytes make 60 and are cut to 14, exactly 42 bytes, so no
        // character is split.
        QByteArray stored;
        QByteArray kept;
        bool toast;
    } cases[] = {
        { "back\\yard", "back\\yard", true },
        { "say \"hi\"", "say \"hi\"", true },
        { QByteArray(50, 'x'), QByteArray(42, 'x'), false },
        { QString::fromUtf8("\xe4\xb8\xad").repeated(20).toUtf8(),
            QString::fromUtf8("\xe4\xb8\xad").repeated(14).toUtf8(), false },
    };
    for (const auto &c : cases) {
        FancyMessageBox::destroyInstance();
        // Channel 0 is opened first so that the field holds "cam1". If a refused name were handled
        // like a refused edit, that text would stay in the field and be saved as the name of
        // channel 1.
        ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
        RecordBuilder record = overlayRecord();
        record.text(nameSlot(1), c.stored.constData(), kNameSize);
        ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 1));
        EXPECT_EQ(edit->text().toUtf8(), c.kept) << c.stored.constData();
        EXPECT_EQ(!toast().isEmpty(), c.toast) << c.stored.constData();
        const QByteArray saved = applied();
        EXPECT_EQ(QByteArray(saved.constData() + nameSlot(1)), c.kept);
    }
}

// Runs the next modal dialog's act once it is up.
template <typename Act> void whenModal(Act act)
{
    // The dialog blocks the click that opens it in an event loop of its own, so the act has to be
    // queued before that click; the zero timer then fires inside that loop. The act must close the
    // dialog, or the click never returns.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// The dialogs are told apart from the page by the widget passed in. Unlike the fixture's lookups
// this one reports nothing on a miss and just returns null.
QToolButton *dialogButton(QWidget *dialog, const QString &text)
{
    for (QToolButton *b : dialog->findChildren<QToolButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST_F(OverlayConfigTest, DialogsWriteBackOnlyWhenAccepted)
{
    RecordBuilder record = overlayRecord(4, 4);
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), -1, 4, 4));
    // This points into the page's live record, so the write-back can be seen at once, without a
    // save.
    char *names = page->record() + kNames;
    whenModal([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("BoxDialog_CChannelNameSet"));
        EXPECT_EQ(d->width(), 550);
        EXPECT_GE(d->height(), 100 + 4 * 35);
        // The name fields are numbered from 1, so lineEditName1 belongs to slot 0.
        d->findChild<QLineEdit *>(QStringLiteral("lineEditName1"))->setText(QStringLiteral("changed"));
        dialogButton(d, QStringLiteral("Cancel"))->click();
    });
    formButton("toolButtonNames")->click();
    EXPECT_STREQ(names, "cam1");
    whenModal([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("lineEditName8"))->setText(QStringLiteral("yard"));
        dialogButton(d, QStringLiteral("OK"))->click();
    });
    formButton("toolButtonNames")->click();
    // Field 8 is slot 7, the last of the device's 4 + 4 channels. The next slot must still hold
    // "cam9", which shows that the dialog writes no further than the channels it lists.
    EXPECT_STREQ(names + 7 * kNameSize, "yard");
    EXPECT_STREQ(names + 8 * kNameSize, "cam9");

    // The OSD button shows for a channel but not for the whole device, so the page is opened again
    // on channel 1.
    ASSERT_NO_FATAL_FAILURE(open(record.bytes(), 1, 4, 4));
    char *lines = page->record() + osdBlock(1);
    whenModal([](QDialog *d) {
        // The OSD fields are numbered from 0, unlike the name fields, and match the line index in
        // the record.
        d->findChild<QLineEdit *>(QStringLiteral("lineEditOsd0"))->setText(QStringLiteral("gone"));
        dialogButton(d, QStringLiteral("Cancel"))->click();
    });
    formButton("toolButtonOsd")->click();
    // The record held an empty first line, so a cancelled dialog must leave it empty.
    EXPECT_STREQ(lines + osdLine(0), "");
    whenModal([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("lineEditOsd2"))->setText(QStringLiteral("the longest line"));
        dialogButton(d, QStringLiteral("OK"))->click();
    });
    formButton("toolButtonOsd")->click();
    EXPECT_STREQ(lines + osdLine(2), "the longest line");
    // Accepting also refreshes the overlay, whose label showed "line two" until now, without a new
    // read.
    EXPECT_EQ(page->osdOverlay()->label()->text(), QStringLiteral("the longest line"));
}

TEST_F(OverlayConfigTest, FirstReadFailingLeavesTheNewOverlaysDisabled)
{
    // The steps of open() are repeated here because it answers the page's read with success, and
    // this case needs the very first answer to fail.
    ++login;
    device(int(login), 0, 0, 4);
    pick(login, 0);
    ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
    window->onFunctionSelected(44);
    page = qobject_cast<COutputModeConfig *>(window->pageOf(44));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(answerLast(COutputModeConfig::kConfigId, QByteArray(), 0));
    // The overlays are created even though no record arrived. They have to be disabled along with
    // the rest, or they could be dragged with nothing loaded behind them.
    ASSERT_NE(page->titleOverlay(), nullptr);
    EXPECT_FALSE(page->titleOverlay()->isEnabled());
    ASSERT_NE(page->mask(0), nullptr);
    EXPECT_FALSE(page->mask(0)->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
}

TEST_F(OverlayConfigTest, DeviceChangeShowsMasksByAnalogChannels)
{
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    // This device has 4 digital and no analog channels. It is only announced through the window's
    // signal and never picked, so the mask row changes on the signal alone.
    const long digitalOnly = login + 100;
    device(int(digitalOnly), 0, 0, 0, 4);
    Q_EMIT window->deviceChanged(digitalOnly, 1);
    EXPECT_FALSE(shown("checkBoxRegionMask"));
    EXPECT_TRUE(formButton("toolButtonAddMask")->isHidden());
    Q_EMIT window->deviceChanged(login, 0);
    EXPECT_TRUE(shown("checkBoxRegionMask"));
    // A device the library does not know changes nothing.
    Q_EMIT window->deviceChanged(login + 999, 0);
    // The row was showing before this signal, so a lookup that fails must leave it alone and not
    // treat the device as one without analog channels.
    EXPECT_TRUE(shown("checkBoxRegionMask"));
}

TEST_F(OverlayConfigTest, PictureFromTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.png"));
    // The image is 704 by 576 and the label 550 by 500, so the proportions differ. Scaling that
    // kept them would give 550 by 450, and the size check would fail.
    QImage image(704, 576, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    ASSERT_TRUE(image.save(path));
    auto *video = w<QLabel>("labelVideo");
    Q_EMIT window->updateCapturePic(path);
    EXPECT_EQ(video->pixmap().size(), QSize(550, 500)) << "stretched to the label";
    Q_EMIT window->updateCapturePic(folder.filePath(QStringLiteral("missing.jpg")));
    // A file that cannot be loaded clears the label, so an earlier picture is not left standing
    // for a capture that failed.
    EXPECT_TRUE(video->pixmap().isNull());
    // The picture is set again so that the last check sees it removed by hiding and not by the
    // missing file before.
    Q_EMIT window->updateCapturePic(path);
    page->hide();
    EXPECT_TRUE(video->pixmap().isNull()) << "hiding clears the picture";
}

TEST_F(OverlayConfigTest, ButtonsAndAnswersOfOthers)
{
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    QSignalSpy back(page, &COutputModeConfig::returnToMainPanel);
    // The counts below are compared with this one, so saves made earlier do not matter.
    const size_t before = saves().size();
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(saves().size(), before);

    // Cancel led back to the panel, so the page is opened again before OK is tried.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    QSignalSpy back2(page, &COutputModeConfig::returnToMainPanel);
    QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(back2.count(), 1);
    // OK is Apply and Cancel in one: exactly one save, then the return to the panel.
    EXPECT_EQ(saves().size(), before + 1);

    // A failed read disables everything but Cancel; another device's answer
    // is ignored.
    ASSERT_NO_FATAL_FAILURE(open(overlayRecord().bytes(), 0));
    const QString name = w<QLineEdit>("lineEditChannelName")->text();
    RecordBuilder other = overlayRecord();
    other.text(nameSlot(0), "other", kNameSize);
    // The answer claims success but carries another login and no buffer, so the page has to turn
    // it down by its login before it reads any data.
    page->onUpdateConfig(COutputModeConfig::kConfigId, login + 50, 0, nullptr, 1);
    EXPECT_EQ(w<QLineEdit>("lineEditChannelName")->text(), name);
    // Showing the page again makes it read anew, which gives answerLast a pending read to fail.
    page->hide();
    page->show();
    ASSERT_TRUE(answerLast(COutputModeConfig::kConfigId, QByteArray(), 0));
    EXPECT_FALSE(w<QWidget>("CEncodeOverlayConfig")->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Apply"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
}

} // namespace
