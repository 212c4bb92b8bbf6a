// The desktop alarm tip: its look by the unprocessed count, and double clicks.
#include "../ui/SkinTestHome.h"
#include "ui/CDesktopInfoTipWidget.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray zoom(int level)
{
    return QByteArray("[GUI]\nCustomZoom=true\nZoomMultiple=") + QByteArray::number(level) + "\n";
}

TEST(DesktopTip, SizeFollowsTheCountInStepsOfEightPixels)
{
    for (int level : { 0, 4 }) {
        CSkinTestHome home(true, zoom(level));
        const float scale = CMainIni::getScale();
        CDesktopInfoTipWidget tip;
        const int h = tip.movieSize().height();
        ASSERT_GT(h, 0) << "the alarm picture did not load";
        EXPECT_EQ(tip.size(), QSize(h + 10, h + 10));
        EXPECT_EQ(tip.toolTip(), QStringLiteral("Double click to see the messages"));

        for (int count : { 7, 12345, 1 }) {
            tip.onUpdateUnprocessedInfoNum(99, count);
            const QString text = QString::number(count);
            const int textWidth = QFontMetrics(tip.countLabel()->font()).horizontalAdvance(text) / 8 * 8 + 8;
            EXPECT_EQ(textWidth % 8, 0);
            EXPECT_EQ(tip.width(), int(25.0f * scale + float(h) + float(textWidth) + 10.0f)) << count;
            EXPECT_EQ(tip.height(), h + 10);
            EXPECT_EQ(tip.countLabel()->text(), text);
            EXPECT_FALSE(tip.countLabel()->isHidden());
            EXPECT_EQ(tip.groupBox()->objectName(), QStringLiteral("ColorGroup"));
            EXPECT_TRUE(tip.groupBox()->styleSheet().contains(QStringLiteral("border-radius:%1px").arg(h / 2)));
            EXPECT_EQ(tip.movie()->state(), QMovie::Running);
        }
        for (int count : { 0, -3 }) {
            tip.onUpdateUnprocessedInfoNum(5, count);
            EXPECT_EQ(tip.size(), QSize(h + 10, h + 10)) << count;
            EXPECT_TRUE(tip.countLabel()->isHidden());
            EXPECT_EQ(tip.groupBox()->objectName(), QStringLiteral("NoColorGroup"));
            EXPECT_NE(tip.movie()->state(), QMovie::Running);
        }
    }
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
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().first().toInt(), 12);
}

} // namespace
