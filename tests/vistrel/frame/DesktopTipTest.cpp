// The desktop alarm tip: its look by the unprocessed count, and double clicks.
#include "../ui/SkinTestHome.h"
#include "ui/CDesktopInfoTipWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

namespace {

// Red or amber: the colours that say an alarm is waiting.
bool showsAlarmColour(const QImage &picture)
{
    // Red must exceed green by more than 50, which takes in amber such as 255, 160, 0 but no grey,
    // where both are equal. Mostly transparent pixels do not count. The search ends at the first
    // match.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() - c.green() > 50)
                return true;
        }
    }
    return false;
}

// Settings text for a zoom level; the test home gets it before the scale is read and the tip is
// built.
QByteArray zoom(int level)
{
    return QByteArray("[GUI]\nCustomZoom=true\nZoomMultiple=") + QByteArray::number(level) + "\n";
}

TEST(DesktopTip, SizeFollowsTheCountInStepsOfEightPixels)
{
    // Runs at two zoom levels, so a width that left out the scale would fail at one of them.
    for (int level : { 0, 4 }) {
        CSkinTestHome home(true, zoom(level));
        const float scale = CMainIni::getScale();
        CDesktopInfoTipWidget tip;
        const int h = tip.movieSize().height();
        ASSERT_GT(h, 0) << "the alarm picture did not load";
        EXPECT_EQ(tip.size(), QSize(h + 10, h + 10));
        EXPECT_EQ(tip.toolTip(), QStringLiteral("Double click to see the messages"));

        // Goes up and back down, so the width has to shrink again and not just grow.
        for (int count : { 7, 12345, 1 }) {
            tip.onUpdateUnprocessedInfoNum(99, count);
            const QString text = QString::number(count);
            // The next multiple of 8 above the text width: 30 gives 24 + 8 = 32, and an exact 32
            // gives 40, so some room is always left.
            const int textWidth = QFontMetrics(tip.countLabel()->font()).horizontalAdvance(text) / 8 * 8 + 8;
            EXPECT_EQ(textWidth % 8, 0);
            // Added up as floats and cut to whole pixels once at the end; rounding each part could
            // differ by a pixel when the scale is fractional.
            EXPECT_EQ(tip.width(), int(25.0f * scale + float(h) + float(textWidth) + 10.0f)) << count;
            EXPECT_EQ(tip.height(), h + 10);
            EXPECT_EQ(tip.countLabel()->text(), text);
            EXPECT_FALSE(tip.countLabel()->isHidden());
            EXPECT_EQ(tip.groupBox()->objectName(), QStringLiteral("ColorGroup"));
            EXPECT_TRUE(tip.groupBox()->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(h / 2)));
            EXPECT_EQ(tip.movie()->state(), QMovie::Running);
        }
        // A negative count is treated like 0. Coming from a count of 1, the tip has to undo its
        // size, label, group name and running movie.
        for (int count : { 0, -3 }) {
            tip.onUpdateUnprocessedInfoNum(5, count);
            EXPECT_EQ(tip.size(), QSize(h + 10, h + 10)) << count;
            EXPECT_TRUE(tip.countLabel()->isHidden());
            EXPECT_EQ(tip.groupBox()->objectName(), QStringLiteral("NoColorGroup"));
            EXPECT_NE(tip.movie()->state(), QMovie::Running);
        }
    }
}

// Under the skin's style sheet the whole picture shows, idle and counting,
// and the idle bell is quiet: it turns red only while alarms wait, and goes
// quiet again when the count drops back to 0.
TEST(DesktopTip, TheBellShowsWholeAndIsQuietWithoutAlarms)
{
    CSkinTestHome home(true);
    // The style sheet belongs to the whole application, so the old one is kept and put back after
    // the tip's block has ended.
    const QString appStyle = qApp->styleSheet();
    qApp->setStyleSheet(skinStyleSheet());
    {
        CDesktopInfoTipWidget tip;
        tip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
        const int h = tip.movieSize().height();
        ASSERT_GT(h, 0) << "the alarm picture did not load";
        // Lets pending layout work finish first, then checks that the label is at least as high as
        // the picture and lies wholly inside the tip.
        const auto pictureWhole = [&](const char *look) {
            QApplication::processEvents();
            const QLabel *label = tip.movieLabel();
            EXPECT_GE(label->height(), h) << look;
            const QRect inTip(label->mapTo(&tip, QPoint(0, 0)), label->size());
            EXPECT_TRUE(tip.rect().contains(inTip)) << look;
        };

        pictureWhole("idle");
        EXPECT_FALSE(showsAlarmColour(tip.movie()->currentImage()));

        tip.onUpdateUnprocessedInfoNum(3, 3);
        pictureWhole("counting");
        bool alarmColour = false;
        // Steps through at most one round of frames by hand instead of waiting for the movie's
        // timing, and stops at the first coloured one.
        for (int i = 0; i < tip.movie()->frameCount() && !alarmColour; ++i) {
            tip.movie()->jumpToNextFrame();
            alarmColour = showsAlarmColour(tip.movie()->currentImage());
        }
        EXPECT_TRUE(alarmColour) << "the running bell never rings";

        tip.onUpdateUnprocessedInfoNum(3, 0);
        pictureWhole("idle again");
        // The loop above stopped on a coloured frame, so merely halting the movie there would fail
        // this check.
        EXPECT_FALSE(showsAlarmColour(tip.movie()->currentImage()));
    }
    qApp->setStyleSheet(appStyle);
}

TEST(DesktopTip, OnlyALeftDoubleClickAsksForTheAlarmPage)
{
    CSkinTestHome home(true);
    CDesktopInfoTipWidget tip;
    QSignalSpy shown(&tip, &CDesktopInfoTipWidget::showFunction);
    QTest::mouseDClick(&tip, Qt::RightButton);
    EXPECT_EQ(shown.count(), 0);
    // On the band too: it lets mouse events through.
    QTest::mouseDClick(&tip, Qt::LeftButton, Qt::NoModifier, tip.groupBox()->geometry().center());
    // One request for the whole double click, although QTest also sends the single presses and
    // releases that belong to it.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().first().toInt(), 12);
}

} // namespace
