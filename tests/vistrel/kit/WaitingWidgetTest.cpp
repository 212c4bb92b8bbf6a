/*
 * Drives the waiting dialog's countdown by hand: a helper sends it timer events carrying its own
 * timer id, so whole seconds pass without waiting. The tests follow the label, the timeout signal,
 * the visibility and the timer id through running out, restarting and cancelling. The last test
 * lets the real timer run instead.
 */
#include "KitTestSupport.h"
#include "ui/CWaitingWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QToolButton>

namespace {

void Tick(CWaitingWidget &dialog)
{
    // The id is read at each call because it is 0 once a countdown has ended and is set again by
    // startCountdown().
    QTimerEvent tick(dialog.countdownTimerId());
    QApplication::sendEvent(&dialog, &tick);
}

TEST(WaitingWidget, CountsDownThenTimesOut)
{
    CSkinTestHome home(true);
    CWaitingWidget dialog(3, "Please wait");
    EXPECT_EQ(dialog.size(), QSize(500, 80));
    EXPECT_EQ(dialog.cancelButton()->size(), QSize(75, 25));
    EXPECT_EQ(dialog.cancelButton()->objectName(), "CommonToolButton");
    EXPECT_EQ(dialog.timerLabel()->text(), "3(Seconds)");
    const QRect screen = dialog.screen()->geometry();
    // The dialog is centred on its screen: 1920 by 1080 at the origin gives (710, 500).
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + (screen.width() - 500) / 2, screen.y() + (screen.height() - 80) / 2));

    QSignalSpy timeout(&dialog, &CWaitingWidget::sig_timeout);
    dialog.startCountdown();
    dialog.show();
    EXPECT_NE(dialog.countdownTimerId(), 0);
    for (const char *text : { "2(Seconds)", "1(Seconds)" }) {
        Tick(dialog);
        EXPECT_EQ(dialog.timerLabel()->text(), text);
        EXPECT_EQ(timeout.count(), 0);
        EXPECT_TRUE(dialog.isVisible());
    }
    Tick(dialog);
    EXPECT_EQ(dialog.timerLabel()->text(), "0(Seconds)");
    EXPECT_EQ(timeout.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.countdownTimerId(), 0);

    // It can run again.
    dialog.startCountdown();
    EXPECT_EQ(dialog.timerLabel()->text(), "3(Seconds)");
    for (int i = 0; i < 3; ++i)
        Tick(dialog);
    EXPECT_EQ(timeout.count(), 2);
}

TEST(WaitingWidget, LongMessagesGetTheirLines)
{
    CSkinTestHome home(true);
    const QString message = QString("Please wait for the program to automatically add nearby devices. ").repeated(3);
    CWaitingWidget dialog(3, message);
    EXPECT_EQ(dialog.width(), 500);
    EXPECT_GT(dialog.height(), 80);
    EXPECT_GE(dialog.contentLabel()->height(), 3 * dialog.contentLabel()->fontMetrics().lineSpacing());
}

TEST(WaitingWidget, ZeroSecondsEndsAtTheFirstTick)
{
    CSkinTestHome home(true);
    CWaitingWidget dialog(0, "wait");
    QSignalSpy timeout(&dialog, &CWaitingWidget::sig_timeout);
    dialog.startCountdown();
    Tick(dialog);
    // The tick counts down before the end is tested, so 0 becomes -1; the end condition has to
    // take in values below zero.
    EXPECT_EQ(dialog.timerLabel()->text(), "-1(Seconds)");
    EXPECT_EQ(timeout.count(), 1);
}

TEST(WaitingWidget, CancelIsSilent)
{
    CSkinTestHome home(true);
    CWaitingWidget dialog(3, "wait");
    QSignalSpy timeout(&dialog, &CWaitingWidget::sig_timeout);
    dialog.startCountdown();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // One tick leaves 2 seconds, so the 0 expected from secondsLeft() below comes from the cancel,
    // not from running out.
    Tick(dialog);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.countdownTimerId(), 0);
    EXPECT_EQ(dialog.secondsLeft(), 0);
    EXPECT_EQ(timeout.count(), 0);
}

TEST(WaitingWidget, RealTimerRunsOutAndEndsTheModalLoop)
{
    CSkinTestHome home(true);
    CWaitingWidget dialog(1, "wait");
    QSignalSpy timeout(&dialog, &CWaitingWidget::sig_timeout);
    dialog.startCountdown();
    // exec() returns only when the dialog closes, so a timeout that did not close it would hang
    // here.
    dialog.exec();
    EXPECT_EQ(timeout.count(), 1);
}

} // namespace
