// The PTZ pad, the PTZ panel and its preset tour dialog, driven by mouse
// input at scale 1 (level 0) unless a case sets another.
#include "../kit/KitTestSupport.h"
#include "ui/CDialogTitle.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CCommandButton.h"
#include "ui/video/CPTZButtons.h"
#include "ui/video/CPointTourDialog.h"
#include "ui/video/CPtzCtrlPanel.h"
#include "ui/video/PanelPlacement.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

using Calls = QList<QList<QVariant>>;

// Copies the recorded calls and empties the spy, so that a check sees only what happened since the
// one before and an unexpected extra signal fails right where it occurs.
Calls take(QSignalSpy &spy)
{
    Calls calls(spy.begin(), spy.end());
    spy.clear();
    return calls;
}

// Packs plain integers as variants, the form in which a spy stores a signal's arguments, so both
// sides compare directly.
QList<QVariant> call(std::initializer_list<int> values)
{
    QList<QVariant> list;
    for (int v : values)
        list.append(v);
    return list;
}

class PtzPanelTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true, ScaleConfig(0) };
};

// The ring has 16 points, 22.5 degrees apart, counted clockwise from the top. Points 0, 4, 8 and
// 12 lie on the axes and must not be off by a rounding step.
TEST_F(PtzPanelTest, PadRingsFollowTheScaleAndItsAxisPointsAreExact)
{
    CPTZButtons pad;
    EXPECT_EQ(pad.size(), QSize(94, 91));
    EXPECT_EQ(pad.outerRadius(), 46);
    EXPECT_EQ(pad.innerRadius(), 20);
    const QVector<QPoint> outer = CPTZButtons::ringPoints(46, 46);
    ASSERT_EQ(outer.size(), 16);
    EXPECT_EQ(outer[0], QPoint(46, 0));
    EXPECT_EQ(outer[4], QPoint(92, 46));
    EXPECT_EQ(outer[8], QPoint(46, 92));
    EXPECT_EQ(outer[12], QPoint(0, 46));
    EXPECT_EQ(outer[2], QPoint(79, 13)); // 46 + 46 sin 45 = 78.5, 46 - 32.5 = 13.5 rounded
    const QVector<QPoint> inner = CPTZButtons::ringPoints(46, 20);
    // The first argument is the centre and the second the radius, so point 4 of the inner ring
    // lies at 46 + 20 = 66.
    EXPECT_EQ(inner[4], QPoint(66, 46));
    EXPECT_EQ(CPTZButtons::padSize(4), QSize(188, 188));
    // A level above 4 gets the size of level 4.
    EXPECT_EQ(CPTZButtons::padSize(9), QSize(188, 188));
}

// Clicks the middle of eight sectors and then spots that belong to none. The codes do not follow
// the order around the ring, so the table pairs them by hand.
TEST_F(PtzPanelTest, EachSectorAnswersOnlyInsideItsShape)
{
    CPTZButtons pad;
    ASSERT_TRUE(ShowActive(&pad));
    // The native window exists only once the pad has been shown, so it is fetched after that.
    QWindow *window = pad.windowHandle();
    QSignalSpy spy(&pad, &CPTZButtons::clicked);
    // Through the window, so the press finds its button by the masks.
    auto click = [window](const QPoint &at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(window, button, {}, at);
        QTest::mouseRelease(window, button, {}, at);
    };
    const struct
    {
        int point;
        int code;
    } sectors[] = { { 0, 0 }, { 2, 6 }, { 4, 3 }, { 6, 7 }, { 8, 1 }, { 10, 5 }, { 12, 2 }, { 14, 4 } };
    for (const auto &sector : sectors) {
        // Turns the ring point into an angle from the top, clockwise. Radius 33 is halfway between
        // the rings of 20 and 46. For point 2 the angle is 45 degrees and 33 * 0.707 rounds to 23,
        // so the click lands at (69, 23).
        const double angle = sector.point * 3.1415927 / 8;
        const QPoint at(46 + static_cast<int>(std::lround(33 * std::sin(angle))),
            46 - static_cast<int>(std::lround(33 * std::cos(angle))));
        click(at);
        // A press sends the code with 1 and the release sends it with 0; the pair is what starts
        // and then ends a movement.
        EXPECT_EQ(take(spy), (Calls { call({ sector.code, 1 }), call({ sector.code, 0 }) })) << sector.point;
    }
    // The disabled centre disc, the corners outside the ring, a right button.
    for (const QPoint &at : { QPoint(46, 46), QPoint(50, 40), QPoint(2, 2), QPoint(92, 2), QPoint(2, 89) }) {
        // (50, 40) is about 7 pixels from the centre, well inside the inner radius of 20, while
        // the corners are more than 60 away, beyond the outer radius of 46.
        click(at);
        EXPECT_TRUE(take(spy).isEmpty()) << at.x() << "," << at.y();
    }
    // The spot lies inside the top sector, which answered a left click above, so only the mouse
    // button makes the difference.
    click(QPoint(46, 13), Qt::RightButton);
    EXPECT_TRUE(take(spy).isEmpty());
}

// Walks through the panel's controls and checks the code and value they send. Lens buttons send a
// press and release pair, row buttons a single command with the chosen number, and the speed
// slider one command per step.
TEST_F(PtzPanelTest, ControlsComeOutAsCommandCodes)
{
    CPtzCtrlPanel panel;
    EXPECT_EQ(panel.objectName(), "PtzCtrlPanel");
    EXPECT_EQ(panel.size(), QSize(220, 180));
    EXPECT_TRUE(panel.titleBar()->maxButton()->isHidden());
    EXPECT_TRUE(panel.titleBar()->minButton()->isHidden());
    EXPECT_TRUE(panel.extendButton()->isHidden());
    EXPECT_EQ(panel.speedSlider()->value(), 5);
    EXPECT_EQ(panel.speedLabel()->text(), "5");
    QSignalSpy spy(&panel, &CPtzCtrlPanel::ptzContral);

    const char *names[] = { "ZoomReduce", "ZoomAdd", "FocusReduce", "FocusAdd", "IrisAdd", "IrisReduce" };
    // The lens buttons are addressed by their command code; names starts at code 8, so code 11
    // finds entry 3, FocusAdd.
    for (int code = 8; code <= 13; ++code) {
        CCommandButton *button = panel.lensButton(code);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), names[code - 8]);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(take(spy), (Calls { call({ code, 1 }), call({ code, 0 }) })) << code;
    }
    // A right press starts nothing, so nothing is left moving.
    QTest::mousePress(panel.lensButton(9), Qt::RightButton);
    QTest::mouseRelease(panel.lensButton(9), Qt::RightButton);
    EXPECT_TRUE(take(spy).isEmpty());

    // The two boxes get different numbers, so the table below shows which box a row button reads.
    panel.presetBox()->setCurrentText("255");
    panel.cruiseBox()->setCurrentText("1");
    const struct
    {
        int button;
        QList<QVariant> sent;
    } rows[] = { { 0, call({ 14, 255 }) }, { 1, call({ 15, 255 }) }, { 2, call({ 16, 255 }) }, { 3, call({ 17, 1 }) },
        { 4, call({ 18, 1 }) } };
    // Row buttons 0 to 2 send codes 14 to 16 with the preset 255, buttons 3 and 4 send 17 and 18
    // with the cruise 1. Unlike the lens buttons they have no release command.
    for (const auto &row : rows) {
        panel.rowButton(row.button)->click();
        EXPECT_EQ(take(spy), Calls { row.sent }) << row.button;
    }

    // The slider starts at 5, so three single steps give 6, 7 and 8, and label and command both
    // follow.
    for (int v = 6; v <= 8; ++v) {
        panel.speedSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(panel.speedLabel()->text(), QString::number(v));
    }
    EXPECT_EQ(take(spy), (Calls { call({ 24, 6 }), call({ 24, 7 }), call({ 24, 8 }) }));
}

// The click that opens the dialog returns only once the dialog has closed, so the checks on the
// open dialog must run from inside its event loop.
TEST_F(PtzPanelTest, SetTourRunsTheTourDialogModallyOnTheChosenCruise)
{
    CPtzCtrlPanel panel;
    panel.cruiseBox()->setCurrentText("3");
    QSignalSpy cruise(&panel, &CPtzCtrlPanel::cruiseControl);
    QSignalSpy ptz(&panel, &CPtzCtrlPanel::ptzContral);
    bool seen = false;
    // Queued before the click, the callback is run by the modal loop. It records its findings in a
    // flag that is tested after the click has returned.
    QTimer::singleShot(0, [&]() {
        CPointTourDialog *dialog = panel.tourDialog();
        seen = QApplication::activeModalWidget() == dialog && dialog->cruiseEdit()->text() == "3"
            && !dialog->cruiseEdit()->isEnabled();
        dialog->clearButton()->click();
        // Without this the modal loop would go on and the test would hang in the click below.
        dialog->closeButton()->click();
    });
    panel.rowButton(5)->click();
    EXPECT_TRUE(seen);
    // The panel keeps the dialog after it closes, so it can still be asked for here.
    EXPECT_FALSE(panel.tourDialog()->isVisible());
    EXPECT_TRUE(ptz.isEmpty());
    // The dialog's commands leave through the panel.
    EXPECT_EQ(take(cruise), Calls { call({ 21, 3, 0, 0 }) });
}

// Follows add, remove and clear through the dialog. The arguments are the command code, the cruise
// number, the preset and the stay time, with 0 for a value the command does not use.
TEST_F(PtzPanelTest, TourDialogSendsOnlyWhatTheCameraShouldDo)
{
    CPointTourDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CPointTourDialog");
    EXPECT_EQ(dialog.stayTimeEdit()->text(), "5");
    dialog.setTourNumber(7);
    dialog.presetBox()->setCurrentText("12");
    QSignalSpy spy(&dialog, &CPointTourDialog::cruiseControl);
    FancyMessageBox *toast = FancyMessageBox::instance();
    // The message box is one shared instance, so text from an earlier test has to go before its
    // silence can mean anything.
    toast->clear();

    // Added: no success of its own before the camera answers.
    dialog.addButton()->click();
    // Cruise 7, preset 12 and the default stay time of 5. Five seconds are accepted, so the 4
    // tried next is the highest refused value.
    EXPECT_EQ(take(spy), Calls { call({ 19, 7, 12, 5 }) });
    EXPECT_TRUE(toast->text().isEmpty());

    dialog.stayTimeEdit()->setText("4");
    dialog.addButton()->click();
    EXPECT_TRUE(take(spy).isEmpty());
    EXPECT_EQ(toast->text(), "Stay time must be more than 5 seconds");

    dialog.stayTimeEdit()->clear();
    dialog.addButton()->click();
    // An empty stay time stops an add as well, but not the remove that follows, which needs only
    // cruise and preset.
    EXPECT_TRUE(take(spy).isEmpty());
    dialog.removeButton()->click();
    EXPECT_EQ(take(spy), Calls { call({ 20, 7, 12, 0 }) });
    dialog.stayTimeEdit()->setText("30");
    dialog.clearButton()->click();
    // Clear works on the whole cruise, so the entered preset 12 and stay time 30 are sent as 0.
    EXPECT_EQ(take(spy), Calls { call({ 21, 7, 0, 0 }) });
    EXPECT_TRUE(dialog.isVisible());
}

// A refused key is dropped and typing goes on: in "05" the 0 is rejected and the 5 kept, in "123"
// the third digit finds no room.
TEST_F(PtzPanelTest, StayTimeTakesOneOrTwoDigitsWithoutALeadingZero)
{
    CPointTourDialog dialog;
    QLineEdit *edit = dialog.stayTimeEdit();
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = { { "0", "" }, { "05", "5" }, { "123", "12" }, { "9", "9" }, { "99", "99" } };
    for (const auto &c : cases) {
        edit->clear();
        // The text is typed key by key because setText would bypass the validator of a line edit.
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.kept) << c.typed;
    }
}

TEST_F(PtzPanelTest, TourDialogDragsByAnEmptySpotOnly)
{
    CPointTourDialog dialog;
    dialog.move(200, 150);
    ASSERT_TRUE(ShowActive(&dialog));
    // The position is read after showing, since showing may move the window.
    const QPoint start = dialog.pos();
    // Without a window manager the dialog moves itself.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(6, 100));
    QTest::mouseMove(&dialog, QPoint(46, 130));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(46, 130));
    // Press at (6, 100) and release at (46, 130): the dialog travels by exactly that difference.
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 30));

    const QPoint moved = dialog.pos();
    // The mouse events are sent to the dialog itself although the point lies over the field, so
    // the dialog has to look at what is under the press before it starts a drag.
    const QPoint onField = dialog.stayTimeEdit()->geometry().center();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, onField);
    QTest::mouseMove(&dialog, onField + QPoint(30, 30));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, onField + QPoint(30, 30));
    EXPECT_EQ(dialog.pos(), moved);
}

// Half of the space left over is added to the screen's origin: (1280 - 220) / 2 = 530 and (1024 -
// 180) / 2 = 422. When the panel is larger the rest is negative, and the offset becomes 0.
TEST(PanelPlacementTest, PanelsCentreOnTheScreenThatHoldsThem)
{
    // A second screen to the right of and below the first: its origin counts.
    EXPECT_EQ(centredOn(QRect(1920, 100, 1280, 1024), QSize(220, 180)), QPoint(1920 + 530, 100 + 422));
    // A panel larger than the screen keeps its corner on it.
    EXPECT_EQ(centredOn(QRect(-1280, 0, 1280, 1024), QSize(1500, 1100)), QPoint(-1280, 0));
    // Odd remainders lose their half pixel: 1219 / 2 gives 609 and 719 / 2 gives 359.
    EXPECT_EQ(centredOn(QRect(0, 0, 1440, 900), QSize(221, 181)), QPoint(609, 359));

    CSkinTestHome home(true, ScaleConfig(0));
    // Shown, the panel takes its layout's size and centres itself.
    CPtzCtrlPanel panel;
    // Moved off centre first, so that the final position can only come from showing the panel.
    panel.move(3, 4);
    panel.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel.pos(), centredOn(screen, panel.size()));
}

TEST(PtzPanelScaleTest, TourDialogKeepsItsPixelSizeAtEveryScale)
{
    for (int level : { 0, 2, 4 }) {
        // The home is set up anew per level and before the widgets, which take their scale from it
        // when they are created.
        CSkinTestHome home(true, ScaleConfig(level));
        CPointTourDialog dialog;
        EXPECT_EQ(dialog.size(), QSize(278, 177)) << level;
        EXPECT_EQ(dialog.closeButton()->size(), QSize(20, 20)) << level;
        // The button is 20 wide, so this leaves a margin of 5 to the right edge.
        EXPECT_EQ(dialog.closeButton()->x(), 278 - 25) << level;
        CPTZButtons pad;
        // The pad does follow the level, which proves that the level took effect while the dialog
        // kept its size.
        EXPECT_EQ(pad.size(), CPTZButtons::padSize(level)) << level;
    }
}

} // namespace
