// The alarm preview over the real library without devices online: which
// alarms it places, where, for how long, and what its table says.
#include "alarms/CAlarmPreviewFrame.h"
#include "app/CFuncWidgetManager.h"
#include "core/FacadeTestSupport.h"
#include "ui/CDialogTitle.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CVideoWnd.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTimerEvent>

#include <cstring>

namespace {

// Hands made-up alarm records straight to the frame's slot and reads back its entries, layout and
// table. The device is there for its id, its name and its stored settings; no alarm has to come
// from it.
class AlarmPreviewTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        device = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), 9, QString(), QStringLiteral("admin"),
            QStringLiteral("x"), QStringLiteral("Gate"), 0, 16, 1, 0);
        ASSERT_GT(device, 0);
        frame = std::make_unique<CAlarmPreviewFrame>(nullptr, 1);
    }
    void TearDown() override
    {
        // The frame is destroyed while the facade and the models still exist. The page manager is
        // dropped too, since one test leaves a page in it.
        frame.reset();
        FancyMessageBox::destroyInstance();
        CFuncWidgetManager::UnInstance();
        TearDownWithModels();
    }

    void link(int channel, int type, int showVideo, int showTime, int ptzType = 0, int ptzParam = 0)
    {
        // Settings are read, changed for one alarm type and written back, so calls for the same
        // channel add up: the first test links types 2 and 1 of channel 0 and needs both.
        Tesra_AlarmSettingsInfo s;
        std::memset(&s, 0, sizeof s);
        ASSERT_GT(facade->getDeviceAlarmSettingConfig(device, channel, &s), 0);
        s.Setting[type].ShowVideo = uint8_t(showVideo);
        s.Setting[type].ShowTime = showTime;
        s.Setting[type].PTZType = ptzType;
        s.Setting[type].PTZParam = ptzParam;
        ASSERT_NE(facade->setDeviceAlarmSettingConfig(device, channel, &s), 0);
    }
    Tesra_LogInfo alarm(int channel, int type, int status)
    {
        Tesra_LogInfo log;
        std::memset(&log, 0, sizeof log);
        log.LogType = 1;
        log.SubType = type;
        // This fixed time is the "2026-03-04 05:06:07" expected in column 5.
        log.Year = 2026;
        log.Month = 3;
        log.Day = 4;
        log.Hour = 5;
        log.Minute = 6;
        log.Second = 7;
        log.DeviceID = device;
        log.Channel = channel;
        log.State = -1;
        // The start or end status travels in Extra; State stays at -1 throughout.
        log.Extra = status;
        return log;
    }
    QString cell(int row, int column) { return frame->alarmModel()->index(row, column).data().toString(); }
    void tick(int position)
    {
        const sAlarmWndInfo *e = frame->entry(position);
        ASSERT_NE(e, nullptr);
        ASSERT_GE(e->timerId, 0);
        // An event with the entry's own timer id counts as one step of the countdown, so no test
        // waits for real time. sendEvent returns after the frame has handled it.
        QTimerEvent event(e->timerId);
        QCoreApplication::sendEvent(frame.get(), &event);
    }
    bool inUse(int position)
    {
        const sAlarmWndInfo *e = frame->entry(position);
        // A position that was never filled has no entry; it counts as free, like one that was
        // released.
        return e && e->inUse;
    }

    int device = 0;
    std::unique_ptr<CAlarmPreviewFrame> frame;
};

} // namespace

TEST_F(AlarmPreviewTest, OnlyAnAlarmStartWithShowVideoOpensAWindow)
{
    link(0, 2, 1, 20);
    link(0, 1, 1, 20);
    // (type, status): a start by the shared rule opens, an end does nothing.
    const struct
    {
        int type;
        int status;
        // The status alone does not decide: type 2 starts with 0 and type 1 with 1.
        bool opens;
    } cases[] = { { 2, 1, false }, { 1, 0, false }, { 2, 0, true }, { 1, 1, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.status);
        frame->onDeviceAlarm(alarm(0, c.type, c.status));
        EXPECT_EQ(frame->isVisible(), c.opens);
        EXPECT_EQ(inUse(0), c.opens);
        // Closing frees position 0, so each case starts hidden and lands in the same row.
        frame->on_closed_slots();
    }
    // No ShowVideo: nothing on screen.
    link(1, 2, 0, 20, 1, 3);
    frame->onDeviceAlarm(alarm(1, 2, 0));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->entry(1), nullptr);
    // The one row is left over from the cases above; channel 1 has a PTZ link but adds nothing.
    EXPECT_EQ(frame->alarmModel()->rowCount(), 1);
}

TEST_F(AlarmPreviewTest, FirstAlarmFillsRowZero)
{
    EXPECT_EQ(frame->windowCount(), 9);
    EXPECT_EQ(frame->windowNumber(0), 385);
    // Nine windows numbered in sequence: 385 + 8 = 393.
    EXPECT_EQ(frame->windowNumber(8), 393);
    link(5, 2, 1, 20, 1, 3);
    frame->onDeviceAlarm(alarm(5, 2, 0));
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->layoutCount(), 1);
    // Column 0 is the position plus one, while the channel is printed as it is: 5 stays "5".
    const QStringList row { "1", "Gate", "20 S", "5", "Motion Detect", "2026-03-04 05:06:07", "NONE", "Preset - 3" };
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(cell(0, c), row[c]) << c;
    EXPECT_EQ(frame->alarmModel()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

TEST_F(AlarmPreviewTest, ChannelsFillTheLayoutsAndATenthTakesPositionZero)
{
    for (int ch = 0; ch < 10; ++ch)
        link(ch, 2, 1, 20);
    // The layout is the smallest of 1, 4, 6, 8 and 9 that holds the windows in use: the second
    // alarm needs 4, the fifth 6, the seventh 8 and the ninth 9.
    const int layouts[] = { 1, 4, 4, 4, 6, 6, 8, 8, 9 };
    for (int ch = 0; ch < 9; ++ch) {
        frame->onDeviceAlarm(alarm(ch, 2, 0));
        ASSERT_TRUE(inUse(ch));
        EXPECT_EQ(frame->entry(ch)->channel, ch);
        EXPECT_EQ(frame->layoutCount(), layouts[ch]) << ch;
    }
    // The timer ids are noted while all nine windows are busy; finding them unchanged afterwards
    // shows that the tenth alarm restarted none of the other eight.
    std::vector<int> timers;
    for (int p = 0; p < 9; ++p)
        timers.push_back(frame->entry(p)->timerId);

    // With no position free, channel 9 replaces channel 0 at position 0.
    frame->onDeviceAlarm(alarm(9, 2, 0));
    EXPECT_EQ(frame->entry(0)->channel, 9);
    EXPECT_EQ(cell(0, 3), "9");
    EXPECT_EQ(frame->layoutCount(), 9);
    for (int p = 1; p < 9; ++p) {
        EXPECT_EQ(frame->entry(p)->channel, p);
        EXPECT_EQ(frame->entry(p)->timerId, timers[size_t(p)]);
    }

    // The same channel again: no second window, the countdown restarts.
    tick(3);
    tick(3);
    EXPECT_EQ(frame->entry(3)->elapsed, 2);
    frame->onDeviceAlarm(alarm(3, 2, 0));
    EXPECT_EQ(frame->entry(3)->elapsed, 0);
    // The repeated alarm went to the window already showing channel 3 and did not displace
    // position 0.
    EXPECT_EQ(frame->entry(0)->channel, 9);
}

TEST_F(AlarmPreviewTest, ShowTimeTwoClosesOnTheThirdTick)
{
    link(0, 2, 1, 2);
    frame->onDeviceAlarm(alarm(0, 2, 0));
    // With ShowTime 2 the window survives elapsed 1 and 2 and is released by the third tick. Its
    // row stays, with only the position number kept.
    tick(0);
    tick(0);
    EXPECT_TRUE(inUse(0));
    tick(0);
    EXPECT_FALSE(inUse(0));
    EXPECT_EQ(frame->entry(0)->timerId, -1);
    EXPECT_EQ(cell(0, 0), "1");
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(cell(0, c), "NONE") << c;
    // The dialog stays until it is closed.
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(AlarmPreviewTest, AWindowClosedByItsButtonKeepsNoTimerAndIsReusedFirst)
{
    link(0, 2, 1, 20);
    link(1, 2, 1, 20);
    link(2, 2, 1, 20);
    frame->onDeviceAlarm(alarm(0, 2, 0));
    frame->onDeviceAlarm(alarm(1, 2, 0));
    // Reports a button press on the first window, named by its handle, in place of a mouse click.
    frame->onVideoOpration(frame->videoPanel()->getWndHandle(0), Btn_Type_EX(0));
    EXPECT_FALSE(inUse(0));
    EXPECT_EQ(frame->entry(0)->timerId, -1);
    frame->onDeviceAlarm(alarm(2, 2, 0));
    // Position 0 is free again and is taken before position 2, which was never used; a new timer
    // starts with it.
    EXPECT_EQ(frame->entry(0)->channel, 2);
    EXPECT_GE(frame->entry(0)->timerId, 0);
}

TEST_F(AlarmPreviewTest, TheTitleCloseStopsEveryWindowAndKeepsTheLayout)
{
    for (int ch = 0; ch < 5; ++ch) {
        link(ch, 2, 1, 20);
        frame->onDeviceAlarm(alarm(ch, 2, 0));
    }
    // Five windows need the layout of six, which must outlast the close.
    ASSERT_EQ(frame->layoutCount(), 6);
    Q_EMIT frame->titleBar()->closed();
    EXPECT_FALSE(frame->isVisible());
    for (int p = 0; p < 5; ++p) {
        EXPECT_FALSE(inUse(p));
        EXPECT_EQ(cell(p, 1), "NONE");
    }
    EXPECT_EQ(frame->layoutCount(), 6);
    // A close report of another page's window with nothing in use: back to
    // four windows, hidden.
    frame->show();
    frame->onCloseVideo(3);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->layoutCount(), 4);
}

TEST_F(AlarmPreviewTest, ThePageFactoryMakesOneFrameWithWindowBaseOne)
{
    // The fixture's own frame goes first, leaving the factory's page as the only preview.
    frame.reset();
    QWidget *page = CFuncWidgetManager::Instance()->getPage(54);
    auto *preview = qobject_cast<CAlarmPreviewFrame *>(page);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowNumber(0), 385);
    EXPECT_FALSE(preview->isVisible());
    // A second request returns the same object, not another frame.
    EXPECT_EQ(CFuncWidgetManager::Instance()->getPage(54), page);
    EXPECT_EQ(preview->objectName(), "BoxDialog_CTourProjectConfig");
}
