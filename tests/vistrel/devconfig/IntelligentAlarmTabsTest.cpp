// The smart-alert tab page in the configuration window (function 29): tabs
// by the device's abilities, pages built once, the picture relay, and the
// container's buttons driving the current tab only.
#include "ConfigFrameTestSupport.h"

#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CIntelligentAlarmConfig.h"
#include "devconfig/smart/CLPRDetectConfig.h"

#include <QSignalSpy>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>

#include <initializer_list>

namespace {

// Drives the tab page as it sits in the real window: SetUp borrows the container from the window,
// open() binds a device and enters the page, and reopen() leaves and enters it again. The
// container pointer is borrowed, so the fixture does not delete it.
class IntelligentAlarmTabsTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        container = qobject_cast<CIntelligentAlarmConfig *>(window->pageOf(29));
        ASSERT_NE(container, nullptr);
    }

    // Binds a new device with these ability bytes set and opens function 29.
    void open(std::initializer_list<int> abilities)
    {
        // A fresh login for each call, 41 on the first, makes the window see a new device and not
        // one whose abilities it has already read.
        ++login;
        device(int(login), 0, 0, 4, 0, 0, 2);
        pick(login, 0);
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        for (int byte : abilities)
            ability[byte] = 1;
        // The abilities have to be in before the page is opened, because its tabs are chosen from
        // them.
        ASSERT_TRUE(answerLast(0, ability));
        reopen();
    }
    void reopen()
    {
        // Leaving first makes the next line a real entry into the page, even when it is already
        // the one on show.
        window->onReturnMainPanel();
        window->onFunctionSelected(29);
        QApplication::processEvents();
        ASSERT_EQ(window->stack()->currentWidget(), container);
    }
    QStringList tabs() const
    {
        QStringList all;
        for (int i = 0; i < container->tabs()->count(); ++i)
            all << container->tabs()->tabText(i);
        return all;
    }
    // A plate record: one channel, `outputs` outputs with that delay.
    static QByteArray plateRecord(int outputs = 0, int outDelay = 10)
    {
        return RecordBuilder(CLPRDetectConfig::kLength)
            .i32(8, 1)
            .i32(16, outputs)
            .i32(180 + 0x288, outDelay)
            .i32(24 + 144, 160)
            .i32(24 + 148, 100)
            .bytes();
    }
    // Argument 2 of a recorded save call is its command, which tells which page's record was sent.
    int savesOf(int cmd) const
    {
        int n = 0;
        for (const ExportCall &call : saves())
            n += call.args.at(2) == cmd ? 1 : 0;
        return n;
    }

    long login = 40;
    CIntelligentAlarmConfig *container = nullptr;
};

TEST_F(IntelligentAlarmTabsTest, TabsFollowTheAbilities)
{
    EXPECT_EQ(container->objectName(), "DeviceConfigWidget_CIntelligentAlarmConfig");
    const struct
    {
        std::initializer_list<int> abilities;
        QStringList tabs;
    } cases[] = {
        { {}, {} },
        { { 31, 181 }, { "Blur Detect", "Face Detect" } },
        { { 178 }, { "Plate Detect" } },
        { { 31, 178, 181 }, { "Blur Detect", "Plate Detect", "Face Detect" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tabs.join(',').toStdString());
        ASSERT_NO_FATAL_FAILURE(open(c.abilities));
        EXPECT_EQ(tabs(), c.tabs);
        // An empty QTabWidget reports -1 as its current index.
        EXPECT_EQ(container->tabs()->currentIndex(), c.tabs.isEmpty() ? -1 : 0);
        // This holds because of the case order: no case up to here has offered plate detection, so
        // that page has not been built. Pages are kept once built, so the check would fail after
        // the third case.
        if (c.tabs == QStringList({ "Blur Detect", "Face Detect" }))
            EXPECT_EQ(container->platePage(), nullptr);
    }
}

TEST_F(IntelligentAlarmTabsTest, PagesAreBuiltOnceAndAPictureReachesTheCurrentTabOnce)
{
    ASSERT_NO_FATAL_FAILURE(open({ 178, 181 }));
    CLPRDetectConfig *plate = container->platePage();
    CFaceDetectConfig *face = container->facePage();
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(face, nullptr);
    // Moves off the first tab so that the index 0 expected after reopening shows a reset and not a
    // leftover.
    container->tabs()->setCurrentIndex(1);
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(container->platePage(), plate);
    EXPECT_EQ(container->facePage(), face);
    EXPECT_EQ(tabs(), QStringList({ "Plate Detect", "Face Detect" }));
    EXPECT_EQ(container->tabs()->currentIndex(), 0);

    // The button works once the record is in and the alarm is on.
    ASSERT_TRUE(answerLast(CLPRDetectConfig::kConfigId, RecordBuilder(plateRecord()).byte(20, 1).bytes()));
    int plateRuns = 0;
    int faceRuns = 0;
    // The runners stand in for running the dialog, so the test does not block and can count which
    // page reacted.
    plate->setDialogRunner([&](QWidget *) { ++plateRuns; });
    face->setDialogRunner([&](QWidget *) { ++faceRuns; });
    QSignalSpy catches(container, &CIntelligentAlarmConfig::catchPicture);
    plate->lprInfoButton()->click();
    EXPECT_EQ(catches.count(), 1);
    // The file need not exist, since the page hands over its dialog before the picture matters
    // here. A count of 2 would mean that reopening had connected the relay twice.
    Q_EMIT window->updateCapturePic(QStringLiteral("/nonexistent/capture.jpg"));
    EXPECT_EQ(plateRuns, 1);
    EXPECT_EQ(faceRuns, 0);
}

TEST_F(IntelligentAlarmTabsTest, ApplySavesTheCurrentTabAndCancelNothing)
{
    ASSERT_NO_FATAL_FAILURE(open({ 31, 178 }));
    ASSERT_TRUE(answerLast(CBlurCheckAlarmConfig::kConfigId, QByteArray(CBlurCheckAlarmConfig::kLength, '\0')));
    // Blur detection is the first tab and asks for its record on opening; the plate record is
    // requested after this switch, so the answers must come in this order.
    container->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(answerLast(CLPRDetectConfig::kConfigId, plateRecord()));
    const size_t before = saves().size();
    container->applyButton()->click();
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(savesOf(CLPRDetectConfig::kConfigId), 1);
    EXPECT_EQ(savesOf(CBlurCheckAlarmConfig::kConfigId), 0);
    container->platePage()->onNotifySavedResult(CLPRDetectConfig::kConfigId, 1);

    container->cancelButton()->click();
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_NE(window->stack()->currentWidget(), container);
}

TEST_F(IntelligentAlarmTabsTest, OkReturnsEvenWhenThePageRefuses)
{
    ASSERT_NO_FATAL_FAILURE(open({ 178 }));
    // Two outputs put the delay row on show, and its delay of 5 is under the limit of 10. With no
    // outputs the row would be hidden and the delay left unchecked.
    ASSERT_TRUE(answerLast(CLPRDetectConfig::kConfigId, plateRecord(2, 5)));
    FancyMessageBox::instance()->clear();
    container->okButton()->click();
    EXPECT_EQ(toast(), "The time of alarmout delay must be more than the 10!");
    EXPECT_EQ(savesOf(CLPRDetectConfig::kConfigId), 0);
    EXPECT_NE(window->stack()->currentWidget(), container);
}

// With no current page both buttons must cope with a tab index of -1: Apply stays on the page, OK
// leaves it, and neither sends a save.
TEST_F(IntelligentAlarmTabsTest, WithNoTabApplyDoesNothingAndOkOnlyReturns)
{
    ASSERT_NO_FATAL_FAILURE(open({}));
    const size_t before = saves().size();
    container->applyButton()->click();
    EXPECT_EQ(window->stack()->currentWidget(), container);
    container->okButton()->click();
    EXPECT_EQ(saves().size(), before);
    EXPECT_NE(window->stack()->currentWidget(), container);
}

} // namespace
