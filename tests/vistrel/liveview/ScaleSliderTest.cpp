/*
 * Tests the zoom slider with its riding text label, and the shared event filter that paints tool
 * buttons. The slider is checked through its geometry and through pixels of a grabbed image, so no
 * window has to be shown. The painter is checked in two halves: the style option it fills from a
 * button's state, then which events it takes over.
 */
#include "../kit/KitTestSupport.h"
#include "ui/video/CScaleSlider.h"
#include "ui/video/CToolButtonPainter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

class ScaleSliderTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true };
};

TEST_F(ScaleSliderTest, TheLabelRidesOverTheValue)
{
    CScaleSlider slider;
    EXPECT_EQ(slider.objectName(), "ScaleSlider");
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 70);
    EXPECT_EQ(slider.pageStep(), 1);
    EXPECT_EQ(slider.label()->text(), "1.0");
    EXPECT_EQ(slider.label()->pos(), QPoint(5, 0));
    EXPECT_EQ(slider.label()->size(), QSize(25, 20));
    // The label lies on top of the slider, so it has to let clicks through to it.
    EXPECT_TRUE(slider.label()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(slider.isPressed());

    // 140 pixels over 70 steps give 2 per step, and the text is 1.0 plus a tenth per step. Below
    // the middle the label sits 5 pixels right of the position (34 * 2 + 5 = 73). From 35 on it
    // sits its own width of 25 to the left (70 - 25 = 45, 140 - 25 = 115), which keeps it inside
    // the slider.
    slider.resize(140, 60);
    const struct
    {
        int value;
        const char *text;
        int x;
    } cases[] = { { 35, "4.5", 45 }, { 34, "4.4", 73 }, { 70, "8.0", 115 }, { 0, "1.0", 5 } };
    for (const auto &c : cases) {
        slider.setValue(c.value);
        EXPECT_EQ(slider.label()->text(), c.text) << c.value;
        EXPECT_EQ(slider.label()->x(), c.x) << c.value;
    }
}

TEST_F(ScaleSliderTest, PaintsItsDotsOverWhatLiesBehindIt)
{
    // Over a red "picture": the slider paints its track and dots and leaves the rest.
    QWidget picture;
    picture.setAutoFillBackground(true);
    QPalette palette = picture.palette();
    palette.setColor(QPalette::Window, Qt::red);
    picture.setPalette(palette);
    picture.resize(300, 80);
    auto *slider = new CScaleSlider(&picture);
    // The skin leaves the groove see-through, so the painted track shows.
    slider->setStyleSheet(skinStyleSheet());
    // Whole-number division makes 50 / 70 zero, so this grab checks that painting still ends with
    // such a step. At 280 the step is 4.
    slider->setGeometry(0, 0, 50, 60); // step 0: every dot at x = 0
    EXPECT_FALSE(picture.grab().isNull());
    slider->setGeometry(0, 0, 280, 60);
    slider->setValue(0);
    const QImage shot = picture.grab().toImage();
    // A large white dot at position 10 (x = 40), the grey track between dots.
    EXPECT_EQ(QColor(shot.pixel(40, 30)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(46, 27)), QColor(Qt::gray));
    EXPECT_EQ(QColor(shot.pixel(46, 5)), QColor(Qt::red)) << "see-through off the track";
}

// Records whether the button's own paint handler ran. A filter that returns true keeps Qt from
// calling it, so the flag stays false.
class PaintNoter : public QToolButton
{
public:
    bool ownPaint = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ownPaint = true;
        QToolButton::paintEvent(event);
    }
};

TEST_F(ScaleSliderTest, ButtonStatesOfThePainter)
{
    QToolButton button;
    // setChecked() does nothing on a button that is not checkable, so the checked case below needs
    // this.
    button.setCheckable(true);
    QStyleOptionToolButton idle;
    CToolButtonPainter::initToolButtonOption(&button, &idle);
    EXPECT_TRUE(idle.state & QStyle::State_Raised);
    EXPECT_TRUE(idle.state & QStyle::State_Sunken);
    EXPECT_FALSE(idle.state & QStyle::State_On);
    EXPECT_EQ(idle.subControls, QStyle::SC_ToolButton);
    EXPECT_EQ(idle.activeSubControls, QStyle::SC_ToolButton);
    EXPECT_EQ(idle.features, QStyleOptionToolButton::PopupDelay) << "the default delayed pop-up";
    EXPECT_EQ(idle.toolButtonStyle, Qt::ToolButtonIconOnly);

    button.setDown(true);
    QStyleOptionToolButton down;
    CToolButtonPainter::initToolButtonOption(&button, &down);
    EXPECT_FALSE(down.state & QStyle::State_Raised);
    EXPECT_TRUE(down.state & QStyle::State_Sunken);
    EXPECT_TRUE(down.state & QStyle::State_AutoRaise);
    EXPECT_EQ(down.activeSubControls, QStyle::SC_None);
    button.setDown(false);

    button.setChecked(true);
    button.setText("Rec");
    // The pop-up mode alone brings the menu sub-control and the Menu feature; HasMenu stays off
    // because no menu is attached.
    button.setPopupMode(QToolButton::MenuButtonPopup);
    button.setArrowType(Qt::DownArrow);
    QStyleOptionToolButton checked;
    CToolButtonPainter::initToolButtonOption(&button, &checked);
    EXPECT_TRUE(checked.state & QStyle::State_On);
    EXPECT_TRUE(checked.state & QStyle::State_Selected);
    EXPECT_FALSE(checked.state & QStyle::State_Raised);
    EXPECT_TRUE(checked.subControls & QStyle::SC_ToolButtonMenu);
    EXPECT_TRUE(checked.features & QStyleOptionToolButton::Menu);
    EXPECT_TRUE(checked.features & QStyleOptionToolButton::Arrow);
    EXPECT_FALSE(checked.features & QStyleOptionToolButton::HasMenu);

    CToolButtonPainter::initToolButtonOption(nullptr, &idle); // nothing happens
    CToolButtonPainter::initToolButtonOption(&button, nullptr);
}

TEST_F(ScaleSliderTest, ThePainterTakesOnlyPaintEventsOfToolButtons)
{
    CToolButtonPainter *painter = CToolButtonPainter::instance();
    EXPECT_EQ(painter, CToolButtonPainter::instance());

    PaintNoter button;
    button.resize(20, 20);
    button.installEventFilter(painter);
    EXPECT_FALSE(button.grab().isNull());
    EXPECT_FALSE(button.ownPaint) << "the painter drew the button instead";

    // In the direct calls false leaves the event to its receiver: the label is no tool button, and
    // the Enter event is no paint event.
    QLabel label("text");
    QPaintEvent paint(QRect(0, 0, 10, 10));
    EXPECT_FALSE(painter->eventFilter(&label, &paint));
    QEvent enter(QEvent::Enter);
    EXPECT_FALSE(painter->eventFilter(&button, &enter));
    button.removeEventFilter(painter);
}

} // namespace
