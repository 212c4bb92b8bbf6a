/*
 * Tests the video surface by sending it mouse, wheel and key events and reading what it signals.
 * Most tests share a fixture with a 400 x 300 surface in an exposed window. The mouse mode decides
 * what a press and a move mean: steering the camera, drawing a zoom region, or dragging the
 * window. The window status decides whether title, picture and background show, and with them
 * where the player's frame lies. Points are sent in surface coordinates unless a test addresses
 * the frame, while regions and fisheye gestures are reported relative to the frame.
 */
#include "../kit/KitTestSupport.h"
#include "ui/video/CScaleSlider.h"
#include "ui/video/CVRToolWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/QSubWidget.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

using Commands = QList<QPair<int, int>>;

// Turns each recorded signal into a pair of direction and flag, so a whole run can be compared in
// order. In the expected lists 0 starts a direction and 1 stops it.
Commands CommandsOf(const QSignalSpy &spy)
{
    Commands commands;
    for (const QList<QVariant> &args : spy)
        commands.append({ args.at(0).toInt(), args.at(1).toInt() });
    return commands;
}

// Qt Test has no wheel: one notch of a wheel at a point of the widget.
void Wheel(QWidget *widget, const QPoint &at, int delta)
{
    // The pixel delta stays empty and the turn goes into the vertical angle delta. sendEvent()
    // delivers at once, so direct effects can be checked after the call.
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// A surface of 400 x 300 inside a shown window.
class SubWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(600, 500);
        surface = new QSubWidget(&host, 3);
        surface->setGeometry(0, 0, 400, 300);
        host.show();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // These go straight to the surface in its own coordinates, even where the frame covers it; a
    // point may also lie outside, such as x = 450.
    void Press(const QPoint &at) { QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, at); }
    void Move(const QPoint &to) { QTest::mouseMove(surface, to); }
    void Release(const QPoint &at) { QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, at); }
    CVideoFrame *Frame() const { return surface->mainFrame(); }

    // Declared before the host, so it is built first and destroyed last, after the widgets. The
    // surface is a child of the host, which deletes it.
    CSkinTestHome home { true };
    QWidget host;
    QSubWidget *surface = nullptr;
};

TEST_F(SubWidgetTest, MousePtzStartsAndStopsByDirection)
{
    surface->setMouseMode(1);
    QSignalSpy ptz(surface, &QSubWidget::sig_sendPtzCommand);
    Move(QPoint(205, 152)); // resting in the dead zone
    Press(QPoint(205, 152));
    Move(QPoint(300, 150)); // right
    Move(QPoint(300, 250)); // lower right
    Move(QPoint(450, 250)); // leaves the surface
    Release(QPoint(450, 250));
    // The press in the dead zone sends 0, and leaving the zone starts 4 without stopping 0 first.
    // A change between real directions stops the old one before starting the new: 4 off, 8 on.
    // Leaving the surface stops 8 and falls back to 0, so the release has only 0 left to stop.
    const Commands expected { { 0, 0 }, { 4, 0 }, { 4, 1 }, { 8, 0 }, { 8, 1 }, { 0, 1 } };
    EXPECT_EQ(CommandsOf(ptz), expected);
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor) << "outside the surface the cursor is the plain arrow";
}

TEST_F(SubWidgetTest, MousePtzWithoutAButtonOnlyTurnsTheCursor)
{
    surface->setMouseMode(1);
    QSignalSpy ptz(surface, &QSubWidget::sig_sendPtzCommand);
    // No button is held, so these moves may change the cursor but must not send a command.
    Move(QPoint(390, 150));
    Move(QPoint(10, 10));
    EXPECT_EQ(ptz.count(), 0);
    EXPECT_EQ(surface->cursor().shape(), Qt::BitmapCursor) << "a direction picture";
    EXPECT_FALSE(surface->cursor().pixmap().isNull()) << "the compiled-in PTZ cursor images load";
    surface->setMouseMode(0);
    EXPECT_EQ(surface->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(SubWidgetTest, DeadZoneIsAFifthOfTheHalfSize)
{
    // 400 x 300: centre (200, 150), dead zone 40 x 30.
    surface->setMouseMode(1);
    QSignalSpy ptz(surface, &QSubWidget::sig_sendPtzCommand);
    Press(QPoint(200, 150));
    // The offset is exactly 40 and 30, so the zone includes its edge and the count stays at the
    // press's one command. One pixel further right, at 241, direction 4 starts.
    Move(QPoint(240, 180)); // on the edge: still the centre
    EXPECT_EQ(ptz.count(), 1);
    Move(QPoint(241, 150));
    Release(QPoint(241, 150));
    const Commands expected { { 0, 0 }, { 4, 0 }, { 4, 1 } };
    EXPECT_EQ(CommandsOf(ptz), expected);
}

TEST(SubWidgetDirectionTest, EightDirectionsAndTheirEdges)
{
    // The limits between straight and diagonal lie at 22.5 and 67.5 degrees, half way between
    // neighbouring directions. They are computed here so the table can name the whole numbers on
    // both sides of each limit: 41 and 42, 241 and 242.
    const double k1 = std::tan(3.1415926 / 8); // about 0.414
    const double k2 = std::tan(3 * 3.1415926 / 8); // about 2.414
    // The codes run 1 up, 2 down, 3 left, 4 right, then 5 upper left, 6 lower left, 7 upper right,
    // 8 lower right. A positive dy points down, as in widget coordinates. The dead zone passed
    // below is 10 x 10, so (5, 5) gives 0.
    const struct
    {
        int dx;
        int dy;
        int direction;
    } cases[] = {
        { 0, 0, 0 },
        { 5, 5, 0 }, // inside the dead zone
        { 100, 0, 4 },
        { -100, 0, 3 },
        { 0, 100, 2 },
        { 0, -100, 1 },
        { 100, 100, 8 },
        { -100, 100, 6 },
        { -100, -100, 5 },
        { 100, -100, 7 },
        { 100, 41, 4 }, // just below tan(pi/8): horizontal
        { 100, int(std::ceil(100 * k1)), 8 }, // from tan(pi/8) on: diagonal
        { -100, -41, 3 },
        { -100, -42, 5 },
        { 100, int(std::floor(100 * k2)), 8 }, // up to tan(3pi/8): diagonal
        { 100, int(std::floor(100 * k2)) + 1, 2 }, // beyond: vertical
        { -100, 242, 2 },
        { 100, -242, 1 },
        { -100, -241, 5 },
        { 41, -100, 1 }, // steep: vertical
        { 42, -100, 7 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(QSubWidget::directionOf(c.dx, c.dy, 10, 10), c.direction) << c.dx << "," << c.dy;
}

TEST_F(SubWidgetTest, RubberBandSelectsARegionAndClearsItsRectangle)
{
    surface->setMouseMode(2);
    ASSERT_TRUE(surface->isDigitalZoom());
    QSignalSpy band(surface, &QSubWidget::sig_RectanglePoint);
    QSignalSpy region(surface, &QSubWidget::sig_selectRegion);
    // Both signals report points relative to the frame, so its offset within the surface is
    // subtracted from what was pressed.
    const QPoint frameAt = Frame()->pos();
    Press(QPoint(50, 60));
    Move(QPoint(210, 180));
    ASSERT_TRUE(QTest::qWaitFor([&] { return band.count() >= 1; }, 15000))
        << "the band is drawn every 10 ms while the button is held";
    EXPECT_EQ(band.last().at(0).value<void *>(), surface->frameHandle());
    EXPECT_EQ(band.last().at(1).toPoint(), QPoint(50, 60) - frameAt);
    EXPECT_EQ(band.last().at(2).toPoint(), QPoint(210, 180) - frameAt);
    // Emptied before the release, so that the single band signal counted below is the one that the
    // release itself sends.
    band.clear();
    Release(QPoint(210, 180));
    ASSERT_EQ(region.count(), 1);
    const QList<QVariant> args = region.at(0);
    EXPECT_EQ(args.at(0).value<void *>(), surface->frameHandle());
    EXPECT_EQ(args.at(1).toPoint(), QPoint(50, 60) - frameAt);
    EXPECT_EQ(args.at(2).toPoint(), QPoint(210, 180) - frameAt);
    // The frame's size travels with the points, because they only mean a part of the picture in
    // relation to it.
    EXPECT_EQ(args.at(3).toInt(), Frame()->width());
    EXPECT_EQ(args.at(4).toInt(), Frame()->height());
    ASSERT_EQ(band.count(), 1);
    // Both corners are the surface's origin seen from the frame. A rectangle without extent wipes
    // the last band off the picture.
    EXPECT_EQ(band.at(0).at(1).toPoint(), -frameAt);
    EXPECT_EQ(band.at(0).at(2).toPoint(), -frameAt);
    // A grace of a few of the timer's 10 ms periods.
    QTest::qWait(30);
    EXPECT_EQ(band.count(), 1) << "the timer stopped with the release";
}

// The player's frame covers the surface: its mouse events reach the surface.
TEST_F(SubWidgetTest, MouseEventsOnTheFrameReachTheSurface)
{
    surface->setMouseMode(2);
    QSignalSpy action(surface, &QSubWidget::action);
    QSignalSpy region(surface, &QSubWidget::sig_selectRegion);
    QTest::mousePress(Frame(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    QTest::mouseMove(Frame(), QPoint(150, 120));
    QTest::mouseRelease(Frame(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
    EXPECT_EQ(action.count(), 1);
    ASSERT_EQ(region.count(), 1);
    // The points come back unchanged: an event on the frame is reported in frame coordinates, with
    // no title offset added or lost.
    EXPECT_EQ(region.at(0).at(1).toPoint(), QPoint(50, 40));
    EXPECT_EQ(region.at(0).at(2).toPoint(), QPoint(150, 120));
}

TEST_F(SubWidgetTest, SmallOrOutsideSelectionsSelectNothing)
{
    surface->setMouseMode(2);
    QSignalSpy region(surface, &QSubWidget::sig_selectRegion);
    const struct
    {
        QPoint from;
        QPoint to;
    } cases[] = {
        { { 100, 100 }, { 104, 104 } }, // under 5 pixels both ways
        { { 100, 100 }, { 300, 10 } }, // ends in the title band, above the frame
        { { 100, 100 }, { 100, 100 } }, // a click
    };
    for (const auto &c : cases) {
        Press(c.from);
        Move(c.to);
        Release(c.to);
    }
    EXPECT_EQ(region.count(), 0);
    // A selection is dropped only if both sides are under 5. Here the width is 5 and the height 0,
    // which passes.
    Press(QPoint(100, 100));
    Move(QPoint(105, 100));
    Release(QPoint(105, 100));
    EXPECT_EQ(region.count(), 1) << "5 pixels one way are enough";
}

TEST_F(SubWidgetTest, PressActivatesAndDragsAPlayingWindow)
{
    QSignalSpy action(surface, &QSubWidget::action);
    QSignalSpy drag(surface, &QSubWidget::sig_startDrag);
    QSignalSpy right(surface, &QSubWidget::sig_rightBtnClick);
    Press(QPoint(100, 100));
    Move(QPoint(130, 100));
    Release(QPoint(130, 100));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(drag.count(), 0) << "an empty window does not drag";
    // With status 1 the same press and move can start a drag. One pixel is still taken as a shaky
    // click; 30 pixels count as a drag, and it is signalled once.
    surface->SetWndStatus(1);
    Press(QPoint(100, 100));
    Move(QPoint(101, 100));
    EXPECT_EQ(drag.count(), 0);
    Move(QPoint(130, 100));
    Release(QPoint(130, 100));
    EXPECT_EQ(drag.count(), 1);
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(10, 100));
    EXPECT_EQ(right.count(), 1);
}

TEST_F(SubWidgetTest, KeptProportionCentresTheFrame)
{
    surface->resize(400, 400);
    surface->setKeepProportion(true);
    surface->setProportion(4.0 / 3);
    surface->SetWndStatus(2); // title hidden
    // At full width the height is 400 * 3 / 4 = 300, and the 100 pixels left over are split
    // evenly, so y = 50.
    EXPECT_EQ(Frame()->geometry(), QRect(0, 50, 400, 300));

    // Title shown: the room below the title keeps the proportion either way.
    surface->SetWndStatus(1);
    // With a title of 22 the room is 378 high, so the frame starts at 22 + 78 / 2 = 61. In the 600
    // x 300 surface the room is 278 high and limits the frame: the width is cut to 370 and x is
    // 115.
    const int t = surface->titleBar()->height();
    ASSERT_EQ(t, 22);
    EXPECT_EQ(Frame()->geometry(), QRect(0, t + (400 - t - 300) / 2, 400, 300)) << "a wide room: full width";
    surface->resize(600, 300);
    const int a = static_cast<int>((300 - t) * 4.0 / 3);
    EXPECT_EQ(Frame()->geometry(), QRect((600 - a) / 2, t, a, 300 - t)) << "a narrow room: full height";

    surface->setProportion(0);
    EXPECT_EQ(Frame()->geometry(), QRect(0, t, 600, 300 - t)) << "proportion 0 fills";
    surface->setProportion(16.0 / 9);
    surface->setKeepProportion(false);
    EXPECT_EQ(Frame()->geometry(), QRect(0, t, 600, 300 - t));
}

TEST_F(SubWidgetTest, RealProportionIsFollowedOnlyWhenAsked)
{
    surface->setKeepProportion(true);
    // The real proportion is remembered but not applied until it is asked for. Switching it on
    // takes over the stored 2.0, and later changes then apply at once.
    surface->setRealProportion(2.0);
    EXPECT_EQ(surface->proportion(), 0.0);
    surface->setUseRealProportion(true);
    EXPECT_EQ(surface->proportion(), 2.0);
    surface->setRealProportion(1.0);
    EXPECT_EQ(surface->proportion(), 1.0);
}

TEST_F(SubWidgetTest, WindowStatusSwitchesTitleAndPicture)
{
    surface->SetWndStatus(1);
    EXPECT_TRUE(surface->hasVideo());
    EXPECT_TRUE(surface->titleBar()->isVisible());
    surface->SetWndStatus(3);
    EXPECT_TRUE(surface->isTitleHidden());
    EXPECT_FALSE(surface->titleBar()->isVisible());
    EXPECT_EQ(Frame()->paintingOn(), 1) << "status 3 shows the frame's picture";
    surface->SetWndStatus(0);
    EXPECT_FALSE(surface->hasVideo());
    EXPECT_FALSE(surface->titleBar()->isVisible());
    EXPECT_EQ(Frame()->paintingOn(), 0);

    surface->setBackPicture("picture.bmp");
    EXPECT_TRUE(Frame()->isHidden());
    surface->clearBackPicture();
    EXPECT_FALSE(Frame()->isHidden());

    // A window without video refuses the small picture; the same call succeeds once the status is
    // 1.
    EXPECT_FALSE(surface->showSubPicture("a.bmp", 0, "", "", true));
    EXPECT_TRUE(surface->smallFrame()->isHidden());
    surface->SetWndStatus(1);
    EXPECT_TRUE(surface->showSubPicture("a.bmp", 0, "", "", true));
    EXPECT_FALSE(surface->smallFrame()->isHidden());
    // A third of the surface, not of the frame, in whole numbers: 133 x 100.
    EXPECT_EQ(surface->smallFrame()->size(), QSize(400 / 3, 300 / 3));
}

TEST_F(SubWidgetTest, FisheyeControlsFollowTheLibrarysType)
{
    // The library connects its own signal to the frame's, by name.
    QSignalSpy shapes(Frame(), &CVideoFrame::sig_setVRMountAndShapeType);
    QSignalSpy gestures(Frame(), &CVideoFrame::sig_vrMouseEventType);

    surface->onSetVRFishType(0, 0, 0);
    EXPECT_EQ(surface->fishType(), 0);
    EXPECT_EQ(surface->vrToolButton(), nullptr);

    // Called by name on the frame, this takes the path from the frame's signal to the surface,
    // which then creates the button and the tool.
    QMetaObject::invokeMethod(Frame(), "sig_setVRFishType", Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(int, 5));
    ASSERT_NE(surface->vrToolButton(), nullptr);
    ASSERT_NE(surface->vrTool(), nullptr);
    EXPECT_EQ(surface->fishType(), 1);
    QToolButton *button = surface->vrToolButton();
    EXPECT_EQ(button->objectName(), "VRTool");
    EXPECT_EQ(button->toolTip(), "VR Tools");
    EXPECT_EQ(button->size(), QSize(20, 20)) << "a frame of 400 pixels takes the large controls";
    EXPECT_TRUE(surface->vrTool()->isHidden());
    const QRect f = Frame()->geometry();
    // bottom() is the last row inside the rectangle, so 1 is added to reach the edge before the
    // button's 20 pixels are taken off.
    EXPECT_EQ(button->pos(), QPoint(f.x(), f.bottom() + 1 - 20)) << "bottom-left corner of the frame";

    QTest::mouseClick(button, Qt::LeftButton);
    CVRToolWidget *tool = surface->vrTool();
    ASSERT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->height(), 40) << "two rows";
    // The tool opens to the right of the button with the bottom edges level, so its second row
    // rises 20 pixels above the button.
    EXPECT_EQ(tool->pos(), QPoint(button->x() + 20, button->y() + 20 - 40));
    // The ids used here fit the second type argument times 11 plus the third: 1 * 11 + 5 = 16, and
    // below 4 * 11 + 0 = 44. Button 3 accordingly reports 0 and 3.
    EXPECT_TRUE(tool->buttonGroup()->button(16)->isChecked()) << "the library's wall rectangle";
    tool->buttonGroup()->button(3)->click();
    ASSERT_EQ(shapes.count(), 1);
    EXPECT_EQ(shapes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(shapes.at(0).at(1).toInt(), 3);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(tool->isVisible());

    // Gestures inside the frame, in frame coordinates.
    const QPoint inside = f.topLeft() + QPoint(100, 80);
    Press(inside);
    Move(inside + QPoint(10, 5));
    Release(inside + QPoint(10, 5));
    Wheel(surface, inside, 120);
    QList<int> kinds;
    for (const QList<QVariant> &args : gestures)
        kinds.append(args.at(0).toInt());
    // The press comes first as kind 0 and the wheel last as kind 4. Kind 3 carries the distance
    // from the press instead of a position: x went from 100 to 110, so it reports 10.
    EXPECT_EQ(kinds, QList<int>({ 0, 2, 3, 1, 4 }));
    EXPECT_EQ(gestures.at(0).at(1).toInt(), 100);
    EXPECT_EQ(gestures.at(0).at(2).toInt(), 80);
    EXPECT_EQ(gestures.at(2).at(1).toInt(), 10) << "the drag's distance";
    EXPECT_EQ(gestures.at(4).at(3).toInt(), 120);

    // A narrow frame takes the small controls.
    surface->resize(200, 150);
    EXPECT_EQ(button->size(), QSize(10, 10));
    EXPECT_EQ(tool->height(), 20);

    // A camera of another type gets its own shapes; type 0 removes the controls.
    surface->onSetVRFishType(3, 4, 0);
    // The surface is asked for its tool again instead of using the earlier pointer, since another
    // type brings another layout.
    ASSERT_NE(surface->vrTool(), nullptr);
    EXPECT_EQ(surface->vrTool()->layoutKind(), 2);
    EXPECT_TRUE(surface->vrTool()->buttonGroup()->button(44)->isChecked());
    surface->onSetVRFishType(0, 0, 0);
    EXPECT_EQ(surface->vrToolButton(), nullptr);
    EXPECT_EQ(surface->vrTool(), nullptr);
    EXPECT_EQ(surface->fishType(), 0);
}

TEST_F(SubWidgetTest, ZoomSliderSitsLowInTheMiddleAndReportsTenths)
{
    surface->showScaleSlider(true);
    CScaleSlider *slider = surface->scaleSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->isVisible());
    // A width that is a multiple of 70 gives each of the slider's 70 steps the same whole number
    // of pixels, here 4.
    EXPECT_EQ(slider->size(), QSize(280, 60)) << "2/3 of 400 is 266, up to a multiple of 70";
    EXPECT_EQ(slider->pos(), QPoint((400 - 280) / 2, 300 - 80));

    surface->setScaleSliderValue(3.57f);
    // 3.57 * 10 is cut to 35, not rounded up to 36.
    EXPECT_EQ(slider->value(), 35);

    QSignalSpy times(surface, &QSubWidget::sig_SetScaleTwoLensTimes);
    // A press on the last pixel goes straight to the maximum instead of moving by a page step. The
    // signal carries a tenth of the value, 70 as 7.0, without the 1.0 that the slider's label
    // adds.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 1, 30));
    EXPECT_TRUE(slider->isPressed());
    EXPECT_EQ(slider->value(), 70);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 1, 30));
    EXPECT_FALSE(slider->isPressed());
    ASSERT_EQ(times.count(), 1);
    EXPECT_FLOAT_EQ(times.at(0).at(0).toFloat(), 7.0f);

    // Setting the value from code sends no report; the count rises only with the key release. An
    // arrow key reports the current value, and other keys such as A report nothing.
    slider->setValue(20);
    QTest::keyRelease(slider, Qt::Key_Left);
    ASSERT_EQ(times.count(), 2);
    EXPECT_FLOAT_EQ(times.at(1).at(0).toFloat(), 2.0f);
    QTest::keyRelease(slider, Qt::Key_A);
    EXPECT_EQ(times.count(), 2);

    // The wheel reports the value the slider ends with.
    Wheel(slider, QPoint(100, 30), 120);
    // The report may come after the wheel event has returned, so the test waits for it. It then
    // compares with the slider's own value and only requires that this has left 20.
    QTRY_COMPARE_WITH_TIMEOUT(times.count(), 3, 1000);
    EXPECT_FLOAT_EQ(times.at(2).at(0).toFloat(), slider->value() / 10.0f);
    EXPECT_NE(slider->value(), 20);

    surface->showScaleSlider(false);
    EXPECT_FALSE(slider->isVisible());
}

TEST_F(SubWidgetTest, OnlyLiveWindowsHaveAZoomSlider)
{
    surface->setOverlayMode(2);
    surface->showScaleSlider(true);
    EXPECT_EQ(surface->scaleSlider(), nullptr);
    // Must simply return, as no slider exists in this mode.
    surface->setScaleSliderValue(2.0f); // nothing to set
}

TEST_F(SubWidgetTest, AFloatingSurfaceDocksWhenClosed)
{
    QSignalSpy floating(surface, &QSubWidget::floatingChanged);
    surface->setFloating(true);
    EXPECT_TRUE(surface->isWindow());
    EXPECT_TRUE(surface->isFloating());
    // Closing docks the surface again instead of hiding it, so it stays visible and
    // floatingChanged fires twice, true and then false.
    EXPECT_TRUE(surface->close() == false) << "the close is refused";
    EXPECT_FALSE(surface->isWindow());
    EXPECT_FALSE(surface->isFloating());
    EXPECT_TRUE(surface->isVisible());
    ASSERT_EQ(floating.count(), 2);
    EXPECT_TRUE(floating.at(0).at(0).toBool());
    EXPECT_FALSE(floating.at(1).at(0).toBool());
}

TEST_F(SubWidgetTest, MessageTextIsDrawnCentredInWhite)
{
    surface->setMessageText("Unbinding Channel");
    // Row 150 is the vertical middle. Smoothed glyph edges are not pure white, so one white pixel
    // in the middle half is enough; the corner shows that the surface was not simply filled with
    // white.
    const QImage shot = surface->grab().toImage();
    int white = 0;
    for (int x = 100; x < 300; ++x)
        white += QColor(shot.pixel(x, 150)) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 0);
    EXPECT_NE(QColor(shot.pixel(5, 5)), QColor(Qt::white));
}

TEST_F(SubWidgetTest, EmptyWindowsShowTheBackgroundPicture)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    surface->setBackgroundPicture(&picture);
    EXPECT_EQ(QColor(surface->grab().toImage().pixel(200, 150)), QColor(0, 0, 200));
    surface->SetWndStatus(1);
    EXPECT_NE(QColor(surface->grab().toImage().pixel(200, 150)), QColor(0, 0, 200));
    // The surface belongs to the fixture and outlives the local image, so the pointer is withdrawn
    // before the image goes.
    surface->setBackgroundPicture(nullptr);
}

} // namespace
