// The LED screen preview, the LED text page (function code 3) and the LED
// show page (function code 8) against the recording stand-in: scrolling on
// injected ticks, the record's packing and order per direction, what each
// direction offers, and the number display read and written back.
#include "devconfig/plate/CLPRLedShowConfigWidget.h"
#include "devconfig/plate/CLPRLedShowWidget.h"
#include "devconfig/plate/CLprLedScreenLabel.h"
#include "operations/OperationsTestSupport.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimerEvent>

#include <cstring>

namespace {

// Hands the label a timer event directly, so it moves one step at once and no test has to wait for
// a real timer. The id 0 belongs to no running timer; the label takes the step all the same.
void tick(QWidget *label)
{
    QTimerEvent event(0);
    QCoreApplication::sendEvent(label, &event);
}

TEST(LedScreenLabelTest, AWideLineRunsLeftAndStartsOverAndANarrowOneStays)
{
    // A widget can't be created without an application object, and this test has no fixture that
    // would set one up.
    EnsureTestApplication();
    CLprLedScreenLabel label;
    label.setFixedSize(150, 80);
    // 400 pixels in a 150-pixel label: 0, -2, ..., -262, then 0 again.
    QRect rect(0, 0, 150, 40);
    // Collects each left edge of one full pass. The limit of 200 steps only ends the loop should
    // the line never start over; the pass itself is shorter.
    std::vector<int> lefts { rect.left() };
    for (int i = 0; i < 200; ++i) {
        rect = label.nextScrollRect(rect, 400);
        if (rect.left() == 0)
            break;
        lefts.push_back(rect.left());
    }
    EXPECT_EQ(rect.left(), 0);
    // The rectangle handed in was as wide as the label; the one returned has the width of the
    // text, so the whole line can be drawn and clipped.
    EXPECT_EQ(rect.width(), 400);
    // From 0 down to -262 in steps of 2 gives 262 / 2 + 1 = 132 positions. At -260 the right end
    // is at 140 and the line moves once more; at -262 it is at 138, below 140, and the next step
    // starts over.
    ASSERT_EQ(lefts.size(), 132u);
    EXPECT_EQ(lefts[1], -2);
    EXPECT_EQ(lefts.back(), -262);
    // A line exactly as wide as the label never moves.
    EXPECT_EQ(label.nextScrollRect(QRect(0, 40, 150, 40), 150), QRect(0, 40, 150, 40));

    // On ticks: the wide first line moves by 2, the short second one stays put.
    label.setScreenText(QString(80, QLatin1Char('W')), QStringLiteral("ok"));
    const int wide = label.firstWidth();
    // The width depends on the font of the machine, so it is asked for and only required to exceed
    // the label. Otherwise nothing would scroll and the loop below would prove nothing.
    ASSERT_GT(wide, 150);
    // Each line gets half of the label's height of 80.
    EXPECT_EQ(label.firstRect(), QRect(0, 0, 150, 40));
    EXPECT_EQ(label.secondRect(), QRect(0, 40, 150, 40));
    int expected = 0;
    // A pass takes about (wide - 140) / 2 steps, so this many ticks cover at least three passes
    // and the start of each new one.
    for (int i = 0; i < 3 * (wide / 2); ++i) {
        tick(&label);
        // The same rule as in nextScrollRect(), worked out separately: back to 0 once the right
        // end lies left of 140, otherwise 2 further left.
        expected = expected + wide < 140 ? 0 : expected - 2;
        ASSERT_EQ(label.firstRect().left(), expected) << i;
    }
    EXPECT_EQ(label.secondRect(), QRect(0, 40, 150, 40));
    label.setScreenText(QStringLiteral("a"), QString());
    // A new text starts at the left edge again and does not take over the position of the old one.
    EXPECT_EQ(label.firstRect().left(), 0);

    label.stopScroll(); // none runs
    EXPECT_FALSE(label.isScrolling());
    // Starting twice must not leave a second timer behind: the single stop below has to end the
    // scrolling.
    label.startScroll();
    label.startScroll();
    EXPECT_TRUE(label.isScrolling());
    label.stopScroll();
    EXPECT_FALSE(label.isScrolling());

    // Empty texts: a black screen.
    CLprLedScreenLabel empty;
    empty.setFixedSize(150, 80);
    // grab() draws the label without showing it. The two points lie in the middle of the upper and
    // the lower line, where any text would be centred in height.
    const QImage shot = empty.grab().toImage();
    EXPECT_EQ(shot.pixelColor(75, 20), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(75, 60), QColor(0, 0, 0));
}

class LedPagesTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        FancyMessageBox::destroyInstance();
    }
    void TearDown() override
    {
        // Pending answers are served before the objects that receive or show them are taken down.
        CExportRecorder::WaitServed();
        FancyMessageBox::destroyInstance();
        OperationsTest::TearDown();
    }

    // Copies the record's memory as it is, reserved bytes included, to serve it as a device's
    // answer. This suits only plain records without pointers or constructors of their own.
    template <typename Record> static std::vector<unsigned char> bytesOf(const Record &record)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(&record);
        return std::vector<unsigned char>(b, b + sizeof record);
    }
    static void settle()
    {
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
    }
    static QString toast() { return FancyMessageBox::instance()->text(); }
};

// The index of an area in the record. The two In areas come first and lie next to each other,
// which a comparison below relies on.
enum { kInIdle = 0, kInBusy = 1, kOutIdle = 2, kOutBusy = 3 };

Tesra_LPRLedItem entry(int line, int item, const char *text = "")
{
    // Everything is zero before the fields are set. As strncpy copies at most one byte less than
    // the field holds, the last byte stays 0 and the text is terminated even when it is cut.
    Tesra_LPRLedItem e {};
    e.InUse = 1;
    e.Line = uint8_t(line);
    e.Item = int8_t(item);
    std::strncpy(e.Text, text, sizeof e.Text - 1);
    return e;
}

Tesra_LPRLedSetRecord deviceTexts()
{
    Tesra_LPRLedSetRecord r {};
    r.AudioEnable = 1;
    // A mark in a reserved byte, to show later that a write keeps what the page has no control
    // for.
    r.Reserved1[1] = 0x5A;
    r.Areas[kInIdle][0] = entry(1, 0);
    r.Areas[kInIdle][1] = entry(2, 7, "Hello");
    r.Areas[kInIdle][2] = entry(1, 9); // no such item
    r.Areas[kInIdle][3] = entry(1, 1);
    r.Areas[kInIdle][3].InUse = 0; // not in use
    r.Areas[kInBusy][0] = entry(1, 2);
    r.Areas[kInBusy][1] = entry(1, 3);
    r.Areas[kInBusy][2] = entry(5, 1); // line 5: second line; item 1 is not offered here
    r.Areas[kOutIdle][0] = entry(1, 7, "Bye");
    r.Areas[kOutIdle][1] = entry(0, 0); // line 0: the first-line box, the second-line preview
    r.Areas[kOutBusy][0] = entry(1, 2);
    r.Areas[kOutBusy][1] = entry(2, 4);
    r.Areas[kOutBusy][2] = entry(1, 5);
    return r;
}

TEST_F(LedPagesTest, AReadChecksTheItemsOfTheDirectionAndComposesThePreviews)
{
    const Tesra_LPRLedSetRecord device = deviceTexts();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LED_SET, bytesOf(device));
    CLPRLedShowConfigWidget page;
    page.setDeviceChannel(4, 1);
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Led Set Config Success"));
    EXPECT_TRUE(page.audioBox()->isChecked());
    // The first index is the row: 0 and 1 are the two lines of the Idle area, 2 and 3 those of the
    // Busy area. The second is the item number, where 7 is the custom text.
    EXPECT_TRUE(page.itemBox(0, 0)->isChecked());
    EXPECT_TRUE(page.itemBox(1, 7)->isChecked());
    EXPECT_EQ(page.customEdit(1)->text(), QStringLiteral("Hello"));
    EXPECT_FALSE(page.itemBox(0, 1)->isChecked()); // in use 0
    EXPECT_TRUE(page.itemBox(2, 2)->isChecked());
    EXPECT_TRUE(page.itemBox(2, 3)->isChecked());
    // The entry is not lost though its box is hidden: the check mark stays and its text still
    // appears in the preview of row 3 below.
    EXPECT_TRUE(page.itemBox(3, 1)->isChecked()); // line 5, a hidden box
    EXPECT_TRUE(page.itemBox(3, 1)->isHidden());
    EXPECT_EQ(page.previewText(1), QStringLiteral("Hello"));
    // Both items of the line are joined by a space, in item order.
    EXPECT_EQ(page.previewText(2), QStringLiteral("Show Plate Code Welcome to Morvane"));
    EXPECT_EQ(page.previewText(3), QStringLiteral("Free parking :999"));
    EXPECT_EQ(page.busyPreview()->firstText(), QStringLiteral("Show Plate Code Welcome to Morvane"));
    EXPECT_TRUE(page.busyPreview()->isScrolling());
    // Item 0 is the current time, so only a fixed word of it can be compared.
    EXPECT_TRUE(page.previewText(0).contains(QLatin1String("Year")));
    // The previews scroll only while the page is shown; hiding it has to stop their timers.
    page.hide();
    EXPECT_FALSE(page.idlePreview()->isScrolling());
}

TEST_F(LedPagesTest, EachDirectionOffersItsOwnItems)
{
    CLPRLedShowConfigWidget page;
    struct Offer
    {
        int row;
        std::vector<int> items;
        bool custom;
    };
    // The page is never shown here, so isVisible() would be false for every box. isHidden() tells
    // which ones the page itself has hidden.
    auto check = [&](const std::vector<Offer> &offers) {
        for (const Offer &o : offers) {
            for (int i = 0; i < 8; ++i) {
                const bool offered = std::find(o.items.begin(), o.items.end(), i) != o.items.end();
                EXPECT_EQ(!page.itemBox(o.row, i)->isHidden(), offered) << o.row << "/" << i;
            }
            EXPECT_EQ(!page.customEdit(o.row)->isHidden(), o.custom) << o.row;
        }
    };
    // A new page starts with the In direction, where both lines of an area offer the same items.
    check({ { 0, { 0, 1, 7 }, true }, { 1, { 0, 1, 7 }, true }, { 2, { 2, 3 }, false }, { 3, { 2, 3 }, false } });
    page.onBtnRadioOut();
    EXPECT_TRUE(page.outButton()->isChecked());
    // For Out, the Idle lines lose item 1 and the Busy lines offer 2, 4, 5 and 6. One row of each
    // area is looked at.
    check({ { 0, { 0, 7 }, true }, { 3, { 2, 4, 5, 6 }, false } });
}

TEST_F(LedPagesTest, AnItemStaysOnOneLineExceptTheCustomTextAndEntriesArePackedInItemOrder)
{
    CLPRLedShowConfigWidget page;
    // Checking an item on the second line unchecks it on the first. Item 7 is exempt, because each
    // line has a custom text of its own.
    page.itemBox(0, 0)->click();
    page.itemBox(1, 0)->click();
    EXPECT_FALSE(page.itemBox(0, 0)->isChecked());
    EXPECT_TRUE(page.itemBox(1, 0)->isChecked());
    page.itemBox(0, 7)->click();
    page.itemBox(1, 7)->click();
    EXPECT_TRUE(page.itemBox(0, 7)->isChecked());
    page.customEdit(0)->setText(QStringLiteral("First"));
    // 50 three-byte characters: cut to 39 of them, 117 bytes.
    page.customEdit(1)->setText(QString(50, QChar(0x6C49)));
    page.itemBox(0, 1)->click();
    page.itemBox(3, 3)->click();

    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SET, {}, 1);
    page.onBtnApply();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Set Led Set Config Success"));
    // The record is filled when the page is applied, so it is looked at after onBtnApply() and not
    // after the clicks.
    const Tesra_LPRLedSetRecord &r = page.record();
    EXPECT_EQ(r.AudioEnable, 0);
    const Tesra_LPRLedItem(&idle)[8] = r.Areas[kInIdle];
    EXPECT_EQ(idle[0].Item, 0);
    EXPECT_EQ(idle[0].Line, 2);
    EXPECT_EQ(idle[1].Item, 1);
    EXPECT_EQ(idle[1].Line, 1);
    EXPECT_EQ(idle[2].Item, 7);
    EXPECT_EQ(idle[2].Line, 1);
    EXPECT_STREQ(idle[2].Text, "First");
    EXPECT_EQ(idle[3].Item, 7);
    EXPECT_EQ(idle[3].Line, 2);
    // The text is cut between characters: 39 of three bytes each make 117, and a fortieth would
    // need 120. Reading it back as UTF-8 gives 39 whole characters with no broken one at the end.
    EXPECT_EQ(std::strlen(idle[3].Text), 117u);
    EXPECT_EQ(QString::fromUtf8(idle[3].Text), QString(39, QChar(0x6C49)));
    // The four checked items fill the first four entries without gaps, and the next one is marked
    // as not in use.
    EXPECT_EQ(idle[4].InUse, 0);
    EXPECT_EQ(r.Areas[kInBusy][0].Item, 3);
    EXPECT_EQ(r.Areas[kInBusy][0].Line, 2);
    EXPECT_EQ(r.Areas[kInBusy][0].InUse, 1);
    EXPECT_EQ(page.previewText(0), QStringLiteral("Free parking :999 First"));
}

TEST_F(LedPagesTest, AnOutWriteLeavesTheInAreasAsReadAndDropsWhatIsNotOffered)
{
    const Tesra_LPRLedSetRecord device = deviceTexts();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LED_SET, bytesOf(device));
    CLPRLedShowConfigWidget page;
    page.setDeviceChannel(4, 1);
    page.show();
    settle();
    page.onBtnRadioOut();
    // Changing the direction fills the boxes again from the record already read, now from its two
    // Out areas; no further read is needed.
    EXPECT_TRUE(page.itemBox(2, 2)->isChecked());
    EXPECT_TRUE(page.itemBox(3, 4)->isChecked());
    EXPECT_TRUE(page.itemBox(2, 5)->isChecked());
    EXPECT_EQ(page.customEdit(0)->text(), QStringLiteral("Bye"));
    EXPECT_TRUE(page.itemBox(0, 0)->isChecked());
    EXPECT_EQ(page.previewText(0), QStringLiteral("Bye"));
    // The time is that of the test run, so its form is checked and not its value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}Year\\d{1,2}Month\\d{1,2}Day\\d{1,2}Hour\\d{1,2}Minute$"))
                    .match(page.previewText(1))
                    .hasMatch())
        << page.previewText(1).toStdString();
    page.itemBox(2, 2)->click(); // unchecks the plate code

    // The record is built before the answer comes, so its contents can be checked although this
    // write fails.
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SET, {}, 0);
    page.onBtnApply();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Set Led Set Config Failed"));
    const Tesra_LPRLedSetRecord &r = page.record();
    EXPECT_EQ(r.Reserved1[1], 0x5A);
    // Twice the size of one area covers In Idle and In Busy together. Even the entries the page
    // can't show, such as item 9, have to be as read, because only the chosen direction is
    // rewritten.
    EXPECT_EQ(std::memcmp(r.Areas[kInIdle], device.Areas[kInIdle], 2 * sizeof device.Areas[0]), 0);
    const Tesra_LPRLedItem(&busy)[8] = r.Areas[kOutBusy];
    // Before, the area held the items 2, 4 and 5. With 2 unchecked the other two move up to the
    // places 0 and 1.
    EXPECT_EQ(busy[0].Item, 4);
    EXPECT_EQ(busy[0].Line, 2);
    EXPECT_EQ(busy[1].Item, 5);
    EXPECT_EQ(busy[1].Line, 1);
    // Item 5 used to stand in the third place. Unless the rest is cleared, the device would get it
    // twice.
    const Tesra_LPRLedItem zero {};
    for (int j = 2; j < 8; ++j)
        EXPECT_EQ(std::memcmp(&busy[j], &zero, sizeof zero), 0) << j;
    // Item order: the time (now on line 1) before the custom text.
    EXPECT_EQ(r.Areas[kOutIdle][0].Item, 0);
    // The line is taken from the box that is checked and not from the old entry, so the 0 that was
    // read becomes 1.
    EXPECT_EQ(r.Areas[kOutIdle][0].Line, 1);
    EXPECT_STREQ(r.Areas[kOutIdle][1].Text, "Bye");

    // Back to In and applied: the hidden entry for item 1 on the Busy line goes.
    page.onBtnRadioIn();
    // The In area still holds this entry, as the Out write did not touch it. Applying with In
    // selected is what removes it.
    EXPECT_TRUE(page.itemBox(3, 1)->isChecked());
    page.onBtnApply();
    settle();
    EXPECT_EQ(page.record().Areas[kInBusy][0].Item, 2);
    EXPECT_EQ(page.record().Areas[kInBusy][1].Item, 3);
    EXPECT_EQ(page.record().Areas[kInBusy][2].InUse, 0);
}

TEST_F(LedPagesTest, TheShowPageReadsTheNumberDisplayAndWritesItBack)
{
    Tesra_LPRLedShowRecord device {};
    // The values differ from one another and from 0, so a field read from or written to the wrong
    // place shows. Reserved3 has no control on the page.
    device.ShowType = 1;
    device.LineNo = 2;
    device.Interval = 5;
    device.Reserved3 = 9;
    device.Data = 120;
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, bytesOf(device));
    CLPRLedShowWidget page;
    page.setDeviceChannel(4, 1);
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Led Show Config Success"));
    EXPECT_EQ(page.showTypeCombo()->currentText(), QStringLiteral("Amount"));
    EXPECT_EQ(page.lineNoCombo()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(page.dataLabel()->text(), QStringLiteral("Amount"));
    EXPECT_EQ(page.dataUnitLabel()->text(), QStringLiteral("yuan"));
    EXPECT_EQ(page.intervalEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(page.dataEdit()->text(), QStringLiteral("120"));

    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, {}, 1);
    page.onBtnApply();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Set Led Show Config Success"));
    // Applying without a change has to give back the same bytes, the 9 in Reserved3 included, so
    // the page changes the record it read and does not build a new one.
    EXPECT_EQ(std::memcmp(&page.record(), &device, sizeof device), 0);
    const ExportCall write = CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfigByFunction").back();
    EXPECT_EQ(write.args.at(2), TESRA_FUNC_LED_SHOW);

    // The labels follow the list at once, but the record takes the new type and number only when
    // the page is applied.
    page.showTypeCombo()->setCurrentIndex(0);
    EXPECT_EQ(page.dataLabel()->text(), QStringLiteral("Free parking"));
    EXPECT_EQ(page.dataUnitLabel()->text(), QStringLiteral("ge"));
    page.dataEdit()->setText(QStringLiteral("-35"));
    page.onBtnApply();
    settle();
    EXPECT_EQ(page.record().Data, -35);
    EXPECT_EQ(page.record().ShowType, 0);
}

TEST_F(LedPagesTest, TheShowPageBeforeAnyReadWritesNoSelectionAndKeepsItsFieldsOnAFailedRead)
{
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LED_SHOW, {}, 0);
    CLPRLedShowWidget page;
    // Showing the page is enough to start the read, even though no device or channel was set.
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Led Show Config Failed"));
    // A failed read selects nothing: the list stays without an item and the interval stays empty.
    EXPECT_EQ(page.showTypeCombo()->currentIndex(), -1);
    EXPECT_EQ(page.intervalEdit()->text(), QString());
    page.onBtnApply();
    // An index of -1 stored in one byte reads as 255 without its sign. A missing line choice is
    // written as 0, while real lines are numbered from 1.
    EXPECT_EQ(uint8_t(page.record().ShowType), 255);
    EXPECT_EQ(page.record().LineNo, 0);
    // The interval edit takes 0-255 only.
    int pos = 0;
    QString text = QStringLiteral("256");
    // Invalid, and not merely Intermediate, makes the edit refuse the last digit while it is being
    // typed.
    EXPECT_EQ(page.intervalEdit()->validator()->validate(text, pos), QValidator::Invalid);
}

} // namespace
