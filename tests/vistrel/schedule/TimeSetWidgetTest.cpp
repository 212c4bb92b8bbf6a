// The "Time Set" tab on the real library, logged in as the built-in
// administrator, with schedule channels in the library's schedule store.
#include "../core/FacadeTestSupport.h"
#include "../kit/KitTestSupport.h"
#include "../ui/WhenShown.h"
#include "TestPaths.h"
#include "schedule/CSkedraPeriodWidget.h"
#include "schedule/CSkedraTimeSetWidget.h"
#include "ui/CCheckCombox.h"
#include "ui/CMessageBox.h"
#include "ui/CSkinManager.h"
#include "ui/CTimePeriodWeekDayWidget.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>

namespace {

// Has to be called before the step that opens the box: that step does not return until the box is
// answered, so a click written after it would come too late. Button 0 is "Yes" and 1 is "No".
void Answer(int button)
{
    WhenShown<CMessageBox>([button](CMessageBox *box) { box->buttons().at(button)->click(); });
}

void Escape()
{
    WhenShown<CMessageBox>([](CMessageBox *box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
}

// Zeroing the whole struct clears the unused periods and any padding bytes too, which the byte
// comparison in Same() relies on.
SkedraWeekTime Week(int device, int channel)
{
    SkedraWeekTime week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = device;
    week.Channel = channel;
    return week;
}

// Compares every byte, including the device, the channel and each day's PeriodNum. Two weeks that
// record the same times but differ in PeriodNum are therefore not the same here, although the
// page's weekChanged() treats them as equal.
bool Same(const SkedraWeekTime &a, const SkedraWeekTime &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Runs the page against the real library: channels go in through AddChannel, weeks through the
// facade, and edits through mouse drags on the day bars. A day has 48 cells of 1800 seconds, and
// the rows 0, 1 and 2 of a bar stand for the RecordType bits 4, 2 and 1. Cell n starts at n *
// 1800; a period ends where its last cell ends, except that the day's last cell ends at 86399.
class TimeSetWidgetTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // The config file and the skin link have to be in place before the base set-up runs and
        // the skin is loaded.
        QFile file(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Local]\nautoConnectDevice=false\n" + home.Silent().ConfigText().toUtf8());
        file.close();
        QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), home.FilePath("skin"));
        FacadeTest::SetUp();
        loadSkin();
        logInAdmin();
    }
    void TearDown() override
    {
        // The page is destroyed while the skin and the facade it works with still exist.
        page.reset();
        resetSkin();
        FacadeTest::TearDown();
    }

    // Schedule slot id records channel `channel` of device `device`.
    static void AddChannel(int id, int device, int channel, const char *name)
    {
        Tesra_SkedraDeviceInfo slot;
        std::memset(&slot, 0, sizeof(slot));
        slot.ID = id;
        slot.DeviceID = device;
        slot.RecordChannel = channel;
        std::strcpy(slot.Name, name);
        // Channels count from 0 but their names from 1, so channel 0 is listed as "Gate:CH1".
        std::snprintf(slot.ChannelName, sizeof(slot.ChannelName), "CH%d", channel + 1);
        ASSERT_TRUE(Tesra_Client_AddSkedraDevice(slot));
    }

    void ShowPage()
    {
        page = std::make_unique<CSkedraTimeSetWidget>();
        page->resize(928, 544);
        page->show();
        // Draw() computes its points from the bars' real widths, so the window has to be on screen
        // and laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Waits for the page to be enabled again after a save.
    bool WaitSaved()
    {
        // A save disables the page before the click returns and enables it again when it is done.
        // Call this only after a save has begun, since an enabled page makes it return true at
        // once.
        return QTest::qWaitFor([this] { return page->isEnabled(); }, 10000);
    }

    // Reads through the facade and not from the page, so it shows what was really stored. For a
    // channel without a week the DeviceID comes back as 0.
    SkedraWeekTime Stored(int device, int channel)
    {
        SkedraWeekTime week;
        facade->getSkedraTimeByIDandChannel(&week, device, channel);
        return week;
    }

    // Draws cells [from, to] of one row of a day bar with the mouse.
    void Draw(int day, int row, int from, int to)
    {
        CTimePeriodWeekDayWidget *bar = page->dayWidget(day);
        const int w = bar->width() - 2 * bar->leftMargin();
        auto at = [&](int cell) {
            // Aims at the middle of a cell: the width is split into 96 half cells and the odd ones
            // are the centres. With w = 960, cell 4 spans 80 to 100 and the point is 9 * 960 / 96
            // = 90. Rows are 14 pixels high, so 7 is the middle. Multiplying before dividing keeps
            // the rounding error under a pixel.
            return QPoint(bar->leftMargin() + (2 * cell + 1) * w / 96, bar->rowsTop() + row * 14 + 7);
        };
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at(from));
        QTest::mouseMove(bar, at(to));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // Index 0 is "All" and the channels follow without the shown one. This toggles, so a second
    // call for the same index takes the tick away again.
    void CheckTarget(int index) { page->copyChannels()->toggleItem(index); }

    std::unique_ptr<CSkedraTimeSetWidget> page;
};

} // namespace

TEST_F(TimeSetWidgetTest, ShowsTheFirstChannelAndNeverOffersItAsACopyTarget)
{
    ShowPage();
    EXPECT_EQ(page->recordChannelList()->count(), 0);
    EXPECT_EQ(page->currentIndex(), -1);
    EXPECT_EQ(page->copyChannels()->count(), 0) << "no \"All\" without channels";
    EXPECT_FALSE(page->saveButton()->isEnabled()) << "nothing to save with no channel shown";
    EXPECT_FALSE(page->defaultButton()->isEnabled());
    page->hide();

    // Both channels are called "Gate", so the page can only tell them apart by device and channel.
    // They are added while the page is hidden, and the next show has to pick them up.
    AddChannel(1, 21, 0, "Gate");
    AddChannel(2, 22, 1, "Gate");
    SkedraWeekTime stored = Week(21, 0);
    stored.Day[3].Period[0] = { 4, 3600, 7200 };
    stored.Day[3].PeriodNum = 1;
    ASSERT_EQ(facade->addSkedraTime(&stored), 1);

    page->show();
    EXPECT_EQ(page->recordChannelList()->count(), 2);
    EXPECT_EQ(page->recordChannelList()->itemText(0), "Gate:CH1");
    EXPECT_EQ(page->currentIndex(), 0);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(Same(page->savedWeek(), stored));
    // 3600 / 1800 = 2 is the first cell and 7200 / 1800 = 4 is the first one after the period, so
    // just cells 2 and 3 are set.
    EXPECT_TRUE(page->dayWidget(3)->cell(0, 2) && page->dayWidget(3)->cell(0, 3) && !page->dayWidget(3)->cell(0, 4));
    ASSERT_EQ(page->copyChannels()->count(), 2);
    // The data is device:channel:0, and "All" uses -100 for both numbers.
    EXPECT_EQ(page->copyChannels()->itemData(0).toString(), "-100:-100:0");
    EXPECT_EQ(page->copyChannels()->itemData(1).toString(), "22:1:0")
        << "the shown channel is left out, the other of the same name stays";

    // Unsaved edits are dropped when the page shows again.
    Draw(0, 0, 0, 3);
    EXPECT_TRUE(page->weekChanged());
    page->hide();
    page->show();
    EXPECT_FALSE(page->weekChanged());
    EXPECT_FALSE(page->dayWidget(0)->cell(0, 0));
}

TEST_F(TimeSetWidgetTest, AChangedWeekIsSavedOrDroppedBeforeAnotherChannelShows)
{
    AddChannel(1, 21, 0, "Gate");
    AddChannel(2, 22, 0, "Hall");
    SkedraWeekTime gateStored = Week(21, 0);
    // PeriodNum is left at 0 on purpose although a period is filled in, so that the edit below can
    // differ from the stored week in the count alone.
    gateStored.Day[2].Period[0] = { 4, 0, 3600 };
    ASSERT_EQ(facade->addSkedraTime(&gateStored), 1);
    SkedraWeekTime hall = Week(22, 0);
    hall.Day[1].Period[0] = { 2, 0, 86399 };
    hall.Day[1].PeriodNum = 1;
    ASSERT_EQ(facade->addSkedraTime(&hall), 1);
    ShowPage();

    // Only PeriodNum differs (drawn and erased again on a day stored with
    // PeriodNum 0): no question.
    Draw(2, 0, 0, 1);
    Draw(2, 0, 0, 1);
    EXPECT_EQ(page->editWeek().Day[2].PeriodNum, 1);
    EXPECT_FALSE(page->weekChanged());
    bool asked = false;
    // No box should come up. If one does, it is answered with "No", so the test fails on the flag
    // instead of hanging in the box.
    QTimer *watch = WhenShown<CMessageBox>([&asked](CMessageBox *box) {
        asked = true;
        box->buttons().at(1)->click();
    });
    page->recordChannelList()->setCurrentIndex(1);
    // Disarms the watcher, which would otherwise answer the box that the next part expects.
    delete watch;
    EXPECT_FALSE(asked);
    EXPECT_EQ(page->currentIndex(), 1);
    EXPECT_TRUE(Same(page->savedWeek(), hall));
    page->recordChannelList()->setCurrentIndex(0);

    // "No" and Escape drop the edit and show the chosen channel.
    for (bool escape : { false, true }) {
        // Cells 4 and 5 of row 0 are 7200 to 10800, a second period beside the stored one from 0
        // to 3600.
        Draw(2, 0, 4, 5);
        ASSERT_TRUE(page->weekChanged());
        if (escape)
            Escape();
        else
            Answer(1);
        page->recordChannelList()->setCurrentIndex(1);
        EXPECT_EQ(page->currentIndex(), 1) << (escape ? "Escape" : "No");
        EXPECT_TRUE(Same(page->editWeek(), hall));
        // The second period is still empty in the store, so the edit was dropped and not saved on
        // the way.
        EXPECT_EQ(Stored(21, 0).Day[2].Period[1].RecordType, 0);
        page->recordChannelList()->setCurrentIndex(0);
    }

    // "Yes" saves the shown channel's week, then shows the chosen one.
    Draw(2, 0, 4, 5);
    Answer(0);
    page->recordChannelList()->setCurrentIndex(1);
    EXPECT_FALSE(page->isEnabled()) << "disabled while saving";
    ASSERT_TRUE(WaitSaved());
    // The switch to the chosen channel follows the save, so it gets a wait of its own after the
    // page is enabled.
    EXPECT_TRUE(QTest::qWaitFor([this] { return page->currentIndex() == 1; }));
    EXPECT_TRUE(Same(page->editWeek(), hall)) << "the chosen channel's week, not the old one under its name";
    const SkedraWeekTime gate = Stored(21, 0);
    // The save also brings the count up to date: the stored 0 becomes 2, for the old period and
    // the drawn one.
    EXPECT_EQ(gate.Day[2].PeriodNum, 2);
    EXPECT_EQ(gate.Day[2].Period[0].EndTime, 3600);
    EXPECT_EQ(gate.Day[2].Period[1].RecordType, 4);
    EXPECT_EQ(gate.Day[2].Period[1].StartTime, 7200);
    EXPECT_EQ(gate.Day[2].Period[1].EndTime, 10800);
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Save Success");
}

TEST_F(TimeSetWidgetTest, SaveWritesTheShownWeekAndItsCopiesThatSurviveARestart)
{
    AddChannel(1, 21, 0, "Gate");
    AddChannel(2, 22, 0, "Hall");
    AddChannel(3, 23, 2, "Yard");
    ShowPage();
    Draw(1, 0, 0, 3);
    // The same cells as on row 0, so both rows merge into a single period with the type 4 | 1
    // instead of giving two periods.
    Draw(1, 2, 0, 3);
    Draw(6, 1, 46, 47);
    ASSERT_EQ(page->copyChannels()->count(), 3);
    CheckTarget(1);
    CheckTarget(2);
    page->saveButton()->click();
    EXPECT_FALSE(page->isEnabled());
    ASSERT_TRUE(WaitSaved());
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Save Success");
    EXPECT_FALSE(page->weekChanged());
    EXPECT_EQ(page->savedWeek().DeviceID, 21) << "the page still shows its own channel";
    const SkedraWeekTime shown = page->savedWeek();
    page.reset();

    // Dropping the instance stands for the restart. The old facade pointer is invalid afterwards,
    // so it is fetched again, and the log store and the login have to be set up anew.
    CGlobalLogic::UnInstance();
    facade = CGlobalLogic::Instance();
    facade->setLogStore(store);
    logInAdmin();
    for (const auto &[device, channel] : { std::pair { 21, 0 }, std::pair { 22, 0 }, std::pair { 23, 2 } }) {
        // A copy differs from the shown week in its device and channel only; all the days must
        // match byte for byte.
        SkedraWeekTime expected = shown;
        expected.DeviceID = device;
        expected.Channel = channel;
        EXPECT_TRUE(Same(Stored(device, channel), expected)) << device;
    }
    // The rows themselves, through the export.
    Tesra_SkedraTimeInfo key;
    std::memset(&key, 0, sizeof(key));
    key.DeviceID = 23;
    key.Channel = 2;
    Tesra_SkedraTimeInfo rows[7];
    std::memset(rows, 0, sizeof(rows));
    // Goes in as the room in rows and comes back as the number of rows filled, one for each
    // weekday.
    int count = 7;
    ASSERT_EQ(Tesra_Client_GetSkedraTimeByIDandChannel(&key, rows, &count), 1);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(rows[1].WeekDay, 1);
    EXPECT_EQ(rows[1].PeriodNum, 1);
    EXPECT_EQ(rows[1].Period[0].RecordType, 4 | 1);
    EXPECT_EQ(rows[1].Period[0].EndTime, 7200);
    EXPECT_EQ(rows[6].Period[0].RecordType, 2);
    EXPECT_EQ(rows[6].Period[0].StartTime, 46 * 1800);
    // Cell 47 would end at 48 * 1800 = 86400, but the day's last second is stored instead.
    EXPECT_EQ(rows[6].Period[0].EndTime, 86399);
}

TEST_F(TimeSetWidgetTest, DefaultWritesANormalWholeDayEveryDayToTheTargetsToo)
{
    AddChannel(1, 21, 0, "Gate");
    AddChannel(2, 22, 0, "Hall");
    ShowPage();
    // An unsaved edit on another row, which the default week has to wipe out.
    Draw(2, 2, 10, 12);
    CheckTarget(0); // "All"
    page->defaultButton()->click();
    EXPECT_FALSE(page->isEnabled());
    ASSERT_TRUE(WaitSaved());
    EXPECT_TRUE(QTest::qWaitFor([] { return FancyMessageBox::instance()->text() == "Default Success"; }));
    for (int d = 0; d < 7; ++d) {
        for (int j = 0; j < 48; ++j)
            ASSERT_TRUE(page->dayWidget(d)->cell(0, j)) << d;
        EXPECT_FALSE(page->dayWidget(d)->cell(1, 0) || page->dayWidget(d)->cell(2, 0));
    }
    // Hall was never ticked by itself; it gets the default week through "All".
    for (int device : { 21, 22 }) {
        const SkedraWeekTime stored = Stored(device, 0);
        EXPECT_EQ(stored.DeviceID, device);
        for (const SkedraDayTime &day : stored.Day) {
            EXPECT_EQ(day.Period[0].RecordType, 4);
            EXPECT_EQ(day.Period[0].EndTime, 86399);
            EXPECT_EQ(day.Period[5].RecordType, 0);
        }
    }
    EXPECT_EQ(Stored(-100, -100).DeviceID, 0) << "\"All\" itself is never written";
}

TEST_F(TimeSetWidgetTest, TimesAreStoredInWholeHalfHoursAndSuchAWeekRoundTrips)
{
    AddChannel(1, 21, 0, "Gate");
    SkedraWeekTime halfHours = Week(21, 0);
    for (int d = 0; d < 7; ++d) {
        halfHours.Day[d].PeriodNum = 2;
        // The start moves by one half hour a day, from 00:00 on day 0 to 03:00 on day 6, always
        // ending at 05:00. The second period runs from 20:30 to the day's last second, so the
        // special end 86399 has to survive loading and saving too.
        halfHours.Day[d].Period[0] = { 4 | 2, d * 1800, 5 * 3600 };
        halfHours.Day[d].Period[1] = { 1, 20 * 3600 + 1800, 86399 };
    }
    ASSERT_EQ(facade->addSkedraTime(&halfHours), 1);
    ShowPage();
    page->saveButton()->click();
    ASSERT_TRUE(WaitSaved());
    EXPECT_TRUE(Same(Stored(21, 0), halfHours)) << "loaded and saved unedited, the week is unchanged";

    // Typed in the period editor: 01:10-02:20 becomes 01:00-02:00 and
    // 01:05-01:20, shorter than its half hour, is gone.
    WhenShown<CSkedraPeriodWidget>([](CSkedraPeriodWidget *dialog) {
        // Both ends are rounded down to half hours: 4200 s falls in cell 2 and 8400 s in cell 4,
        // giving 3600 to 7200. In the second period 3900 s and 4800 s both fall in cell 2, so
        // nothing is left of it.
        dialog->startEdits().at(0)->setTime(QTime(1, 10, 0));
        dialog->endEdits().at(0)->setTime(QTime(2, 20, 0));
        dialog->normalBoxes().at(0)->setChecked(true);
        // The loaded period has the type 4 | 2, so the motion tick has to go for the stored type
        // to be 4.
        dialog->motionBoxes().at(0)->setChecked(false);
        dialog->startEdits().at(1)->setTime(QTime(1, 5, 0));
        dialog->endEdits().at(1)->setTime(QTime(1, 20, 0));
        dialog->alarmBoxes().at(1)->setChecked(true);
        dialog->okButton()->click();
    });
    page->periodButton(4)->click();
    // Rounding happens on saving, not when the editor closes: 01:10 is still 4200 seconds here.
    EXPECT_EQ(page->editWeek().Day[4].Period[0].StartTime, 3600 + 600) << "the editor's week as typed";
    page->saveButton()->click();
    ASSERT_TRUE(WaitSaved());
    const SkedraDayTime thursday = Stored(21, 0).Day[4];
    EXPECT_EQ(thursday.PeriodNum, 1);
    EXPECT_EQ(thursday.Period[0].RecordType, 4);
    EXPECT_EQ(thursday.Period[0].StartTime, 3600);
    EXPECT_EQ(thursday.Period[0].EndTime, 7200);
    EXPECT_EQ(thursday.Period[1].RecordType, 0);

    // Cancel in the editor leaves the page's week.
    const SkedraWeekTime before = page->editWeek();
    WhenShown<CSkedraPeriodWidget>([](CSkedraPeriodWidget *dialog) {
        dialog->startEdits().at(0)->setTime(QTime(0, 0, 0));
        dialog->cancelButton()->click();
    });
    page->periodButton(4)->click();
    EXPECT_TRUE(Same(page->editWeek(), before));
}
