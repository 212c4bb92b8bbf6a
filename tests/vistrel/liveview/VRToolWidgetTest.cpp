/*
 * Builds the VR tool strip for several VR types and checks which shape buttons it offers, which
 * stay checked and what a click reports. The constructor takes the type, then a mount and a shape,
 * and a button's id joins the last two as 11 * mount + shape. Clicks are driven through QTest and
 * read back from the signal and the button group. Sizes and skin pictures are checked apart from
 * clicks, and a CSkinTestHome exists before the widgets are built.
 */
#include "../kit/KitTestSupport.h"
#include "ui/video/CVRToolWidget.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Ids come in the group's own order. The ceiling and wall buttons are not in this group, so a
// checked mount does not show up here and has to be asked for through ceilingButton() or
// wallButton().
QList<int> CheckedIds(const CVRToolWidget &tool)
{
    QList<int> ids;
    for (QAbstractButton *button : tool.buttonGroup()->buttons()) {
        if (button->isChecked())
            ids.append(tool.buttonGroup()->id(button));
    }
    return ids;
}

class VRToolWidgetTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true };
};

TEST_F(VRToolWidgetTest, TwoRowTypesChooseAShapeOfTheirMount)
{
    CVRToolWidget tool(4, 0, 0, nullptr);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_EQ(tool.objectName(), "VRtoolWidget");
    EXPECT_EQ(tool.layoutKind(), 1);
    EXPECT_EQ(tool.buttonGroup()->buttons().size(), 12);
    QSignalSpy chosen(&tool, &CVRToolWidget::sig_setVRMountAndShapeType);

    // Id 16 is 11 * 1 + 5, so mount 1 and shape 5, the two values the signal must carry below.
    QAbstractButton *wallRectangle = tool.buttonGroup()->button(16);
    ASSERT_NE(wallRectangle, nullptr);
    EXPECT_EQ(wallRectangle->toolTip(), "Rectangle");
    QTest::mouseClick(wallRectangle, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 5);
    EXPECT_EQ(CheckedIds(tool), QList<int>({ 16 }));
    EXPECT_TRUE(tool.wallButton()->isChecked());
    EXPECT_FALSE(tool.ceilingButton()->isChecked());

    // A second click on the chosen shape keeps it chosen.
    QTest::mouseClick(wallRectangle, Qt::LeftButton);
    EXPECT_EQ(CheckedIds(tool), QList<int>({ 16 }));
    EXPECT_EQ(chosen.count(), 2);
}

TEST_F(VRToolWidgetTest, OneRowTypesUseTheirOwnSet)
{
    CVRToolWidget tool(3, 4, 5, nullptr);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_EQ(tool.layoutKind(), 2);
    EXPECT_EQ(tool.ceilingButton(), nullptr);
    QList<int> ids;
    for (QAbstractButton *button : tool.buttonGroup()->buttons())
        ids.append(tool.buttonGroup()->id(button));
    // Mount 4 starts at 11 * 4 = 44, so these are its shapes 0, 3, 5, 7 and 10. The constructor's
    // shape 5 gives the checked 49.
    EXPECT_EQ(ids, QList<int>({ 44, 47, 49, 51, 54 }));
    EXPECT_EQ(CheckedIds(tool), QList<int>({ 49 }));
    EXPECT_EQ(tool.buttonGroup()->button(44)->toolTip(), "Ball");
    EXPECT_TRUE(tool.buttonGroup()->button(44)->styleSheet().contains("VR_Cylinders_Normal.png"));

    QSignalSpy chosen(&tool, &CVRToolWidget::sig_setVRMountAndShapeType);
    QTest::mouseClick(tool.buttonGroup()->button(44), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 4);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 0);
    EXPECT_EQ(CheckedIds(tool), QList<int>({ 44 }));
}

TEST_F(VRToolWidgetTest, AMountWithoutThatShapeChecksOnlyTheMount)
{
    CVRToolWidget tool(1, 1, 0, nullptr);
    EXPECT_EQ(CheckedIds(tool), QList<int>({ 11 }));
    // Mount 0 with shape 10 would be id 10, for which type 1 has no button. The check on 11 must
    // still go, or the strip would show a shape of the mount just left.
    tool.setMountAndShape(0, 10);
    EXPECT_TRUE(CheckedIds(tool).isEmpty());
    EXPECT_TRUE(tool.ceilingButton()->isChecked());
    EXPECT_FALSE(tool.wallButton()->isChecked());
}

TEST_F(VRToolWidgetTest, TypeZeroStaysHiddenAndLargerTypesHaveNoButtons)
{
    CVRToolWidget none(0, 0, 0, nullptr);
    EXPECT_TRUE(none.isHidden());
    none.setMountAndShape(1, 5);
    EXPECT_TRUE(none.isHidden());
    EXPECT_TRUE(none.buttonGroup()->buttons().isEmpty());
    CVRToolWidget other(7, 0, 0, nullptr);
    EXPECT_TRUE(other.buttonGroup()->buttons().isEmpty());
    EXPECT_EQ(other.layoutKind(), 0);
}

TEST_F(VRToolWidgetTest, SizesFollowTheSizeMode)
{
    CVRToolWidget tool(2, 0, 0, nullptr);
    tool.setSmall(1);
    EXPECT_EQ(tool.ceilingButton()->size(), QSize(10, 10));
    EXPECT_EQ(tool.buttonGroup()->button(16)->size(), QSize(10, 10));
    tool.setSmall(0);
    EXPECT_EQ(tool.buttonGroup()->button(9)->size(), QSize(20, 20));
    // Eleven columns in two rows of 20-pixel buttons, so 220 by 40.
    EXPECT_EQ(tool.sizeHint(), QSize(11 * 20, 2 * 20));
}

TEST(VRToolWidgetScaleTest, ButtonsGrowWithTheInterfaceScale)
{
    // This home carries a scale of its own and comes before the widget, hence a plain TEST without
    // the fixture. ScaleConfig(4) doubles both modes: 20 becomes 40 and the small 10 becomes 20.
    CSkinTestHome home(true, ScaleConfig(4));
    CVRToolWidget tool(5, 4, 0, nullptr);
    EXPECT_EQ(tool.buttonGroup()->button(44)->maximumSize(), QSize(40, 40));
    tool.setSmall(1);
    EXPECT_EQ(tool.buttonGroup()->button(54)->size(), QSize(20, 20));
}

TEST_F(VRToolWidgetTest, EveryShapePictureIsInTheSkin)
{
    for (const char *name : { "Tool", "Ceiling", "Wall", "Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders",
             "Rectangle", "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R" }) {
        for (const char *state : { "Normal", "Select" }) {
            // One such name is VR_Ball_Hat_Select.png. QImage is null for a missing file and also
            // for one it cannot decode, and EXPECT lets one run name each bad picture.
            const QString path = skinPath() + QString("/icons/Faskel/VR_%1_%2.png").arg(name, state);
            EXPECT_FALSE(QImage(path).isNull()) << qPrintable(path);
        }
    }
}

} // namespace
