/*
 * Checks the geometry and dragging of a window held inside a larger dialog. The window is kept
 * centred over the dialog and cut to rounded corners through its mask, which has to be rebuilt on
 * each resize. Dragging moves the window when the press lands on an empty part of it, and does
 * nothing when it lands on child content.
 */
#include "KitTestSupport.h"
#include "ui/CFancyDialog.h"
#include "ui/CWindow.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QLabel>
#include <QVBoxLayout>

namespace {

TEST(FancyDialog, WindowStaysCentredAndRounded)
{
    CSkinTestHome home(true);
    CFancyDialog dialog;
    CWindow *window = dialog.window();
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(window->contentsMargins(), QMargins(6, 38, 6, 6));

    dialog.setGeometry(100, 80, 800, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The expected position includes the dialog's own origin, so it is in screen coordinates: 100
    // + (800 - 400) / 2 = 300 and 80 + (600 - 300) / 2 = 230.
    EXPECT_EQ(window->pos(), QPoint(100 + 200, 80 + 150));

    window->resize(500, 320);
    const QRegion mask = window->mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 500, 320));
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "rounded corners";
    EXPECT_FALSE(mask.contains(QPoint(499, 319)));
    // By x = 15 on the top row the corner curve has ended, which limits how large the radius may
    // be.
    EXPECT_TRUE(mask.contains(QPoint(15, 0)));
    EXPECT_TRUE(mask.contains(QPoint(250, 160)));

    dialog.resize(900, 700);
    // Resizing the dialog alone must centre the window again: x = 100 + 200 = 300 and y = 80 + 190
    // = 270.
    EXPECT_EQ(window->pos(), QPoint(100 + (900 - 500) / 2, 80 + (700 - 320) / 2));
}

TEST(FancyDialog, DragsFromEmptyAreasOnly)
{
    CSkinTestHome home(true);
    CFancyDialog dialog;
    CWindow *window = dialog.window();
    auto *label = new QLabel("content", window);
    label->setGeometry(50, 100, 200, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QPoint start = window->pos();
    // The press is sent to the window itself although the point lies on the label, so the window
    // has to find out what is under the pointer.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120)); // on the label
    QTest::mouseMove(window, QPoint(160, 150));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(160, 150));
    EXPECT_EQ(window->pos(), start);

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20)); // the title band
    QTest::mouseMove(window, QPoint(230, 60));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(230, 60));
    // The shift is the move alone: 230 - 200 = 30 and 60 - 20 = 40. The release uses the same
    // local point in the moved window and must not add a second shift.
    EXPECT_EQ(window->pos(), start + QPoint(30, 40));
}

} // namespace
